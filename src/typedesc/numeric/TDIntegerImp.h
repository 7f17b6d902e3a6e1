// The eight integer leaves, one class per width and signedness, all of one
// template: TDInt8Imp to TDInt64Imp (codes 0x01 to 0x04) and TDUInt8Imp to
// TDUInt64Imp (0x05 to 0x08). The unsigned 8-, 16- and 32-bit leaves may
// carry an enumeration, whose items name the values; they then report their
// code with 0x10 added. The others never carry an attribute.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "typedesc/numeric/TDNumericCodes.h"
#include "typedesc/numeric/TDNumericImp.h"

// The plain code of the integer kind of Value.
template <class Value>
constexpr TDTypeCode IntegerCode() {
    static_assert(std::is_integral_v<Value> && (sizeof(Value) == 1 || sizeof(Value) == 2 || sizeof(Value) == 4 ||
                                                 sizeof(Value) == 8));
    TDTypeCode const width = sizeof(Value) == 1 ? 1 : sizeof(Value) == 2 ? 2 : sizeof(Value) == 4 ? 3 : 4;
    return std::is_signed_v<Value> ? width : width + 4;
}

template <class Value>
class TDIntegerImp final : public TDBasicNumericImp {
public:
    static constexpr TDTypeCode kCode = IntegerCode<Value>();
    static constexpr bool kEnum = KindCarriesEnum(kCode);

    TDIntegerImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDBasicNumericImp(name, typedefAttr, gNullEnumImpPtr, gNullUnitsImpPtr) {}
    TDIntegerImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr, TDEnumImpPtr const& enumAttr)
        requires kEnum
        : TDBasicNumericImp(name, typedefAttr, enumAttr, gNullUnitsImpPtr) {}
    TDIntegerImp(TDIter flat, uint32_t version) : TDBasicNumericImp(flat, version) {}

    // The plain code, and the enumeration's for the leaves that carry one.
    static constexpr bool IsOwnCode(TDTypeCode code) {
        return code == kCode || (kEnum && code == (kCode | kNumericAttributeBit));
    }

    // Computed on every call from the presence of the enumeration.
    TDTypeCode GetTypeCode() const override {
        return kEnum && TDBasicNumericImp::HasEnum() ? kCode | kNumericAttributeBit : kCode;
    }
    TDImpPtr NewInstance() const override {
        return TDImpPtr(new (std::nothrow) TDIntegerImp(gNullNameImpPtr, gNullTypedefImpPtr));
    }
    int32_t DataSizeCore(int32_t) const override { return static_cast<int32_t>(sizeof(Value)); }
    // Reads count flattened values (TDIntegerImp.cpp).
    int32_t ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const override;
    void CopyNumericData(void const* src, void* dst) const override {
        Value v;
        std::memcpy(&v, src, sizeof v);
        std::memcpy(dst, &v, sizeof v);
    }
};

extern template class TDIntegerImp<int8_t>;
extern template class TDIntegerImp<int16_t>;
extern template class TDIntegerImp<int32_t>;
extern template class TDIntegerImp<int64_t>;
extern template class TDIntegerImp<uint8_t>;
extern template class TDIntegerImp<uint16_t>;
extern template class TDIntegerImp<uint32_t>;
extern template class TDIntegerImp<uint64_t>;

using TDInt8Imp = TDIntegerImp<int8_t>;
using TDInt16Imp = TDIntegerImp<int16_t>;
using TDInt32Imp = TDIntegerImp<int32_t>;
using TDInt64Imp = TDIntegerImp<int64_t>;
using TDUInt8Imp = TDIntegerImp<uint8_t>;
using TDUInt16Imp = TDIntegerImp<uint16_t>;
using TDUInt32Imp = TDIntegerImp<uint32_t>;
using TDUInt64Imp = TDIntegerImp<uint64_t>;
