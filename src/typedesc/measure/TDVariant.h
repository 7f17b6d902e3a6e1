// The variant descriptor (code 0x53). A datum is one pointer to a ZbVariant,
// null for the empty variant; the datum owns the variant it points to. The
// variant objects belong to the variant layer, which the operations call
// (TDMeasureServices.h).
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TD.h"

class TDZBVariantImp final : public TDImp {
public:
    static constexpr TDTypeCode kCode = 0x53;
    static constexpr bool IsOwnCode(TDTypeCode code) { return code == kCode; }
    static constexpr int32_t kSlotSize = static_cast<int32_t>(sizeof(void*));

    TDZBVariantImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr) : TDImp(name, typedefAttr) {}
    TDZBVariantImp(TDIter flat, uint32_t version) : TDImp(flat, version) {}

    TDTypeCode GetTypeCode() const override { return kCode; }
    TDImpPtr NewInstance() const override;
    int32_t DataSizeCore(int32_t) const override { return kSlotSize; }
    // Mode 0 takes the slot as uninitialised and leaves the empty variant;
    // other modes keep a variant the slot holds.
    MgErr InflateDefData(void* data, int32_t mode) const override;
    // Releases the variant; the bytes released less what the slot still
    // takes (flag 0).
    int32_t DeflateData(void* data, void* end, int32_t flag) const override;
    int32_t DataShape(ShapeType) const override { return 1; }
    int32_t ShrinkData(void* data, void* end, int32_t flag) const override;
    // Flattened variants after version 0x06002054, old OLE variants up to it;
    // a null data reads and drops them.
    int32_t ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const override;
    MgErr CopyData(void const* src, void* dst, int32_t options, ZBContext* context) const override;
    // Out of a variant: into a variant as a copy, into any other type as the
    // variant's datum (into a variant from another type never comes here).
    MgErr CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t options) const override;
    MgErr ResetToDefaultData(void* data) const override;
    // 0 against any variant; else 0x100, 0x10 with option 0x2000.
    int32_t CmpTD(TDImp const* other, int32_t options) const override;
    bool IsZbVariant() const override { return true; }
};
