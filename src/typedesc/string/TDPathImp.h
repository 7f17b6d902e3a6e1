// The path descriptor (0x32): a string-family descriptor whose datum is one
// handle slot holding a path (or null). It defaults to the empty absolute
// path, reads flattened paths ("PTH0", length, body) and converts only into
// paths; no data operation consults the size word.
#pragma once

#include <cstdint>

#include "typedesc/string/TDStringLeaf.h"

class TDPathImp final : public TDStringLeaf<0x32, TDPathImp> {
public:
    using TDStringLeaf::TDStringLeaf;

    // The empty absolute path, unless fill is nonzero and the slot holds a
    // path; 2 without memory, the slot null.
    MgErr InflateDefData(void* data, int32_t fill) const override;
    // Empties the path in place, or with release disposes it; 0.
    int32_t DeflateData(void* start, void* end, int32_t release) const override;
    // Mode 0 empties a path of components in place; the bytes given back.
    int32_t ShrinkData(void* start, void* end, int32_t mode) const override;
    // count flattened paths through the bounded path reader, stopping at the
    // first error, which stays in *err; nothing when *err is set on entry.
    int32_t ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const override;
    MgErr CopyData(void const* src, void* dst, int32_t options, ZBContext* context) const override;
    // Only into a path; refused with a report otherwise.
    MgErr CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t options) const override;
    // Empties a path in place; a null slot stays null.
    MgErr ResetToDefaultData(void* data) const override;
    int32_t CmpTD(TDImp const* other, int32_t options) const override;
    bool IsPath() const override { return true; }
};
