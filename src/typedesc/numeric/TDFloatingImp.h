// The six floating-point and complex leaves, all of one template over their
// plain code: TDFloat32Imp, TDFloat64Imp and TDFloatExtImp (0x09 to 0x0B),
// and TDComplex64Imp, TDComplex128Imp and TDComplexExtImp (0x0C to 0x0E), a
// real part followed by an imaginary part. They may carry units, and then
// report their code with 0x10 added. An extended value is a double in
// memory and the converter's extended form (16 bytes, or 8 in native order)
// when flattened.
#pragma once

#include <cstdint>
#include <new>

#include "typedesc/numeric/TDNumericCodes.h"
#include "typedesc/numeric/TDNumericImp.h"

template <TDTypeCode kPlainCode>
class TDFloatingImp final : public TDBasicNumericImp {
    static_assert(KindCarriesUnits(kPlainCode));

public:
    static constexpr TDTypeCode kCode = kPlainCode;
    static constexpr bool kEnum = false;
    static constexpr uint32_t kParts = IsComplexKind(kCode) ? 2 : 1;
    // The kind of one part: single, double or extended.
    static constexpr TDTypeCode kPartKind = IsComplexKind(kCode) ? kCode - 3 : kCode;
    static constexpr uint32_t kPartSize = kPartKind == 0x09 ? 4 : 8;

    TDFloatingImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDBasicNumericImp(name, typedefAttr, gNullEnumImpPtr, gNullUnitsImpPtr) {}
    TDFloatingImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr, TDUnitsImpPtr const& unitsAttr)
        : TDBasicNumericImp(name, typedefAttr, gNullEnumImpPtr, unitsAttr) {}
    TDFloatingImp(TDIter flat, uint32_t version) : TDBasicNumericImp(flat, version) {}

    static constexpr bool IsOwnCode(TDTypeCode code) { return code == kCode || code == (kCode | kNumericAttributeBit); }

    // Computed on every call from the presence of the units, whatever they hold.
    TDTypeCode GetTypeCode() const override { return HasUnits() ? kCode | kNumericAttributeBit : kCode; }
    TDImpPtr NewInstance() const override {
        return TDImpPtr(new (std::nothrow) TDFloatingImp(gNullNameImpPtr, gNullTypedefImpPtr));
    }
    int32_t DataSizeCore(int32_t) const override { return static_cast<int32_t>(kParts * kPartSize); }
    // Reads count flattened values (TDFloatingImp.cpp).
    int32_t ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const override;
};

extern template class TDFloatingImp<0x09>;
extern template class TDFloatingImp<0x0A>;
extern template class TDFloatingImp<0x0B>;
extern template class TDFloatingImp<0x0C>;
extern template class TDFloatingImp<0x0D>;
extern template class TDFloatingImp<0x0E>;

using TDFloat32Imp = TDFloatingImp<0x09>;
using TDFloat64Imp = TDFloatingImp<0x0A>;
using TDFloatExtImp = TDFloatingImp<0x0B>;
using TDComplex64Imp = TDFloatingImp<0x0C>;
using TDComplex128Imp = TDFloatingImp<0x0D>;
using TDComplexExtImp = TDFloatingImp<0x0E>;
