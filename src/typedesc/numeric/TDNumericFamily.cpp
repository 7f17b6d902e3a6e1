#include "typedesc/numeric/TDNumericFamily.h"

#include <new>

#include "typedesc/core/TDKindHandles.h"
#include "typedesc/core/TDKindTable.h"
#include "typedesc/numeric/TDIntegerImp.h"

namespace {

// The empty descriptor a saved record of the code starts from: one of an
// enumeration code holds an empty enumeration, which the record's replaces.
template <class Leaf>
TDImpPtr LeafForSaved(uint8_t code, int32_t, int32_t) {
    if constexpr (Leaf::kEnum) {
        if (IsEnumCode(code))
            return TDImpPtr(new (std::nothrow) Leaf(gNullNameImpPtr, gNullTypedefImpPtr,
                                                    TDEnumImpPtr(new (std::nothrow) TDEnumImp)));
    }
    return TDImpPtr(new (std::nothrow) Leaf(gNullNameImpPtr, gNullTypedefImpPtr));
}

// The built-in descriptors of the numeric kinds are numbered by their codes.
int32_t BuiltInEntry(uint8_t code) {
    return code;
}

// Saved records of integers hold no record indices: the plain leaf rewrites
// none of them.
template <class Leaf>
TDImpPtr RecordPrototype(uint8_t) {
    return TDImpPtr(new (std::nothrow) Leaf(gNullNameImpPtr, gNullTypedefImpPtr));
}

template <class Leaf>
constexpr TDKindClass LeafKindClass() {
    TDKindClass kind;
    kind.fromFlat = LeafFromFlat<Leaf>;
    kind.forSaved = LeafForSaved<Leaf>;
    kind.builtInEntry = BuiltInEntry;
    kind.recordPrototype = RecordPrototype<Leaf>;
    return kind;
}

template <class Leaf>
constexpr TDKindClass kLeafKind = LeafKindClass<Leaf>();

template <class... Leaves>
void RegisterLeaves() {
    (RegisterTDKind(static_cast<uint8_t>(Leaves::kCode), &kLeafKind<Leaves>), ...);
    ((Leaves::kEnum ? RegisterTDKind(static_cast<uint8_t>(Leaves::kCode | kNumericAttributeBit), &kLeafKind<Leaves>)
                    : void()),
     ...);
}

}  // namespace

void RegisterTDNumericKinds() {
    RegisterLeaves<TDInt8Imp, TDInt16Imp, TDInt32Imp, TDInt64Imp, TDUInt8Imp, TDUInt16Imp, TDUInt32Imp,
                   TDUInt64Imp>();
}
