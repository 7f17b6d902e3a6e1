// The substring descriptor (0x3F): its datum is a SubStringRec, a view of
// text that lives elsewhere (pointer, length, stride), which it never
// allocates or releases. The size word limits the view. Substrings have no
// flattened data.
#pragma once

#include <cstdint>

#include "manager/text/SubStringRec.h"
#include "typedesc/string/TDStringLeaf.h"

class TDSubStringImp final : public TDStringLeaf<0x3F, TDSubStringImp> {
public:
    using TDStringLeaf::TDStringLeaf;

    int32_t DataSizeCore(int32_t) const override { return static_cast<int32_t>(sizeof(SubStringRec)); }
    int32_t GetAlignment(int32_t) const override { return static_cast<int32_t>(alignof(SubStringRec)); }
    // fill 0 zeroes the record; otherwise it is kept.
    MgErr InflateDefData(void* data, int32_t fill) const override;
    int32_t DeflateData(void*, void*, int32_t) const override { return 0; }
    int32_t ShrinkData(void*, void*, int32_t) const override { return 0; }
    // Reported; consumes nothing and sets the error word to 0.
    int32_t ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const override;
    // The record is copied; both view the same text.
    MgErr CopyData(void const* src, void* dst, int32_t options, ZBContext* context) const override;
    // Into a substring: the record, its length limited by the destination's
    // size word. Into a string: the viewed text copied. Else refused.
    MgErr CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t options) const override;
    MgErr ResetToDefaultData(void* data) const override;
    int32_t CmpTD(TDImp const* other, int32_t options) const override;
    bool IsString() const override { return true; }
    bool IsSubStringOnly() const override { return true; }
    bool IsSubType() const override { return true; }

    // A string descriptor of this size word, attributes and flags, in no
    // dictionary.
    TDImpPtr MakeStringTD() const;
};
