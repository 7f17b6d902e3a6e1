// The string (0x30) and picture (0x33) descriptors. Both hold their datum
// as the string family does; a string also converts into substring views
// and into refnums found by resource name, and compares against
// substrings, tags and refnum tags.
#pragma once

#include <cstdint>

#include "typedesc/string/TDStringLeaf.h"

class TDStringImp final : public TDStringLeaf<0x30, TDStringImp> {
public:
    using TDStringLeaf::TDStringLeaf;

    // Into a substring: a view of the text (pointer, count, stride 1; a null
    // string gives a null view) limited by the destination's size word and
    // never reaching past the text. Into a refnum: the refnum of the
    // resource the text names; a null string leaves it unchanged. Else as
    // the string family converts.
    MgErr CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t options) const override;
    // Unbounded strings through one look-up of the copier.
    MgErr CopyDataRun(void const* src, void* dst, int32_t n, int32_t options, ZBContext* context) const override;
    // The handles disposed as one run.
    int32_t ReleaseDataRun(void* start, int32_t n) const override;
    int32_t CmpTD(TDImp const* other, int32_t options) const override;
    bool IsString() const override { return true; }
    bool IsStringOnly() const override { return true; }

    // A substring descriptor of this size word, attributes and flags, in no
    // dictionary.
    TDImpPtr MakeSubStringTD() const;
};

class TDPictImp final : public TDStringLeaf<0x33, TDPictImp> {
public:
    using TDStringLeaf::TDStringLeaf;

    int32_t CmpTD(TDImp const* other, int32_t options) const override;
    bool IsPict() const override { return true; }
};
