#include "typedesc/numeric/TDNumericFamily.h"

#include <new>

#include "typedesc/core/descriptor/TDKindHandles.h"
#include "typedesc/core/descriptor/TDKindTable.h"
#include "typedesc/numeric/TDFloatingImp.h"
#include "typedesc/numeric/TDIntegerImp.h"

namespace {

// The empty descriptor a saved record of the code starts from: one of an
// attribute code holds an empty attribute, which the record's replaces.
template <class Leaf>
TDImpPtr LeafForSaved(uint8_t code, int32_t, int32_t) {
    if constexpr (KindCarriesEnum(Leaf::kCode)) {
        if (IsEnumCode(code))
            return TDImpPtr(new (std::nothrow) Leaf(gNullNameImpPtr, gNullTypedefImpPtr,
                                                    TDEnumImpPtr(new (std::nothrow) TDEnumImp)));
    }
    if constexpr (KindCarriesUnits(Leaf::kCode)) {
        if (IsUnitsCode(code))
            return TDImpPtr(new (std::nothrow) Leaf(gNullNameImpPtr, gNullTypedefImpPtr,
                                                    TDUnitsImpPtr(new (std::nothrow) TDUnitsImp)));
    }
    return TDImpPtr(new (std::nothrow) Leaf(gNullNameImpPtr, gNullTypedefImpPtr));
}

// The built-in descriptors of the numeric kinds are numbered by their codes.
int32_t BuiltInEntry(uint8_t code) {
    return code;
}

// Saved records of numeric leaves hold no record indices: the plain leaf rewrites
// none of them.
template <class Leaf>
TDImpPtr RecordPrototype(uint8_t) {
    return TDImpPtr(new (std::nothrow) Leaf(gNullNameImpPtr, gNullTypedefImpPtr));
}

// The kind of the leaf's plain code, and of its attribute code: records of
// units are never cached, so that one has no record prototype.
template <class Leaf, bool kUnitsCode>
constexpr TDKindClass LeafKindClass() {
    TDKindClass kind;
    kind.fromFlat = LeafFromFlat<Leaf>;
    kind.forSaved = LeafForSaved<Leaf>;
    kind.builtInEntry = BuiltInEntry;
    kind.recordPrototype = kUnitsCode ? nullptr : RecordPrototype<Leaf>;
    return kind;
}

template <class Leaf>
constexpr TDKindClass kLeafKind = LeafKindClass<Leaf, false>();
template <class Leaf>
constexpr TDKindClass kAttributeKind = LeafKindClass<Leaf, KindCarriesUnits(Leaf::kCode)>();

template <class... Leaves>
void RegisterLeaves() {
    (RegisterTDKind(static_cast<uint8_t>(Leaves::kCode), &kLeafKind<Leaves>), ...);
    ((KindCarriesEnum(Leaves::kCode) || KindCarriesUnits(Leaves::kCode)
          ? RegisterTDKind(static_cast<uint8_t>(Leaves::kCode | kNumericAttributeBit), &kAttributeKind<Leaves>)
          : void()),
     ...);
}

}  // namespace

void RegisterTDNumericKinds() {
    RegisterLeaves<TDInt8Imp, TDInt16Imp, TDInt32Imp, TDInt64Imp, TDUInt8Imp, TDUInt16Imp, TDUInt32Imp,
                   TDUInt64Imp, TDFloat32Imp, TDFloat64Imp, TDFloatExtImp, TDComplex64Imp, TDComplex128Imp,
                   TDComplexExtImp>();
}
