// The void descriptor (code 0x00): a type whose datum occupies no bytes.
#pragma once

#include <new>

#include "typedesc/scalar/TDScalarLeaf.h"

class TDVoidImp final : public TDScalarLeaf<0x00> {
public:
    using TDScalarLeaf::TDScalarLeaf;

    TDTypeCode GetTypeCode() const override { return kCode; }
    TDImpPtr NewInstance() const override {
        return TDImpPtr(new (std::nothrow) TDVoidImp(gNullNameImpPtr, gNullTypedefImpPtr));
    }
    int32_t DataSizeCore(int32_t) const override { return 0; }
    int32_t DefinedType(int32_t) const override { return 0; }
    MgErr CopyData(void const*, void*, int32_t, ZBContext*) const override { return mgNoErr; }
    // Only into void; refused with a report into anything else.
    MgErr CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t options) const override;
    int32_t CmpTD(TDImp const* other, int32_t) const override { return other && other->IsVoid() ? 0 : 0x100; }
    bool IsVoid() const override { return true; }
};
