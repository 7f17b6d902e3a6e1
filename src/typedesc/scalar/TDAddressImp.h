// The descriptors of data that are one raw address: the pointer (code
// 0x80), the C string (0x34) and the Pascal string (0x35), and the data part
// they share with the pointer to a type (0x83, TDPtrToImp.h). A datum is one
// address, sizeof(void*) bytes in memory and 4 in flattened data; the
// descriptors never follow it. A pointer datum is placed unaligned, so such
// data are reached with memcpy, never through a void**.
#pragma once

#include <cstdint>
#include <new>

#include "typedesc/container/TDContainer.h"
#include "typedesc/core/descriptor/TD.h"
#include "typedesc/scalar/TDScalarLeaf.h"

// The data of an address kind over its descriptor base.
template <class Base>
class TDAddressData : public Base {
public:
    using Base::Base;

    int32_t DataSizeCore(int32_t) const override { return static_cast<int32_t>(sizeof(void*)); }
    // Consumes 4 flattened bytes per datum and stores null addresses: an
    // address is never taken from outside bytes.
    int32_t ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const override;
    // Refused with the report into a type of another kind; into its own
    // kind nothing is written (addresses are not copied).
    MgErr CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t options) const override;
};

extern template class TDAddressData<TDImp>;
extern template class TDAddressData<TDSingleContainerImp>;

using TDAddressImp = TDAddressData<TDImp>;

inline constexpr TDTypeCode kTDPtrCode = 0x80;
inline constexpr TDTypeCode kTDCStrCode = 0x34;
inline constexpr TDTypeCode kTDPStrCode = 0x35;

// The address kind of the code: its predicate answers true, and the string
// pointers answer the string family's data shape.
template <TDTypeCode kCodeV>
class TDAddressLeafImp final : public TDScalarLeaf<kCodeV, TDAddressImp> {
    using Leaf = TDScalarLeaf<kCodeV, TDAddressImp>;

public:
    using Leaf::kCode;
    using Leaf::Leaf;

    TDTypeCode GetTypeCode() const override { return kCode; }
    TDImpPtr NewInstance() const override {
        return TDImpPtr(new (std::nothrow) TDAddressLeafImp(gNullNameImpPtr, gNullTypedefImpPtr));
    }
    // A pointer reports every call and answers 0 (placed unaligned).
    int32_t GetAlignment(int32_t n) const override;
    int32_t DataShape(ShapeType) const override { return kCode == kTDPtrCode ? 0 : 2; }
    bool IsPtr() const override { return kCode == kTDPtrCode; }
    bool IsCStr() const override { return kCode == kTDCStrCode; }
    bool IsPStr() const override { return kCode == kTDPStrCode; }
};

extern template class TDAddressLeafImp<kTDPtrCode>;
extern template class TDAddressLeafImp<kTDCStrCode>;
extern template class TDAddressLeafImp<kTDPStrCode>;

using TDPtrImp = TDAddressLeafImp<kTDPtrCode>;
using TDCStrImp = TDAddressLeafImp<kTDCStrCode>;
using TDPStrImp = TDAddressLeafImp<kTDPStrCode>;
