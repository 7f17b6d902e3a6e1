#include "typedesc/scalar/TDScalarFamily.h"

#include <new>

#include "typedesc/core/TDKindHandles.h"
#include "typedesc/core/TDKindTable.h"
#include "typedesc/scalar/TDAddressImp.h"
#include "typedesc/scalar/TDBooleanImp.h"
#include "typedesc/scalar/TDPolyVIImp.h"
#include "typedesc/scalar/TDVoidImp.h"

namespace {

template <class Leaf>
TDImpPtr LeafForSaved(uint8_t, int32_t, int32_t) {
    return TDImpPtr(new (std::nothrow) Leaf(gNullNameImpPtr, gNullTypedefImpPtr));
}

// The built-in descriptors of void and the Boolean.
int32_t BuiltInEntry(uint8_t code) {
    return code == TDVoidImp::kCode ? 0 : code == TDBooleanImp::kCode ? 16 : -1;
}

// Saved records of void and the Boolean are kept by the flat-type cache;
// they hold no record indices.
template <class Leaf>
TDImpPtr RecordPrototype(uint8_t code) {
    return BuiltInEntry(code) < 0 ? TDImpPtr() : LeafForSaved<Leaf>(code, 0, 0);
}

// A class of the table and the code it is entered for.
struct ScalarKind {
    uint8_t code;
    TDKindClass kind;
};

template <class Leaf>
constexpr ScalarKind KindOf() {
    return {static_cast<uint8_t>(Leaf::kCode), {.fromFlat = LeafFromFlat<Leaf>,
                                                .forSaved = LeafForSaved<Leaf>,
                                                .builtInEntry = BuiltInEntry,
                                                .recordPrototype = RecordPrototype<Leaf>}};
}

constexpr ScalarKind kScalarKinds[] = {
    KindOf<TDVoidImp>(), KindOf<TDBooleanU16Imp>(), KindOf<TDBooleanImp>(), KindOf<TDPtrImp>(),
    KindOf<TDCStrImp>(), KindOf<TDPStrImp>(),       KindOf<TDPolyVIImp>(),
};

}  // namespace

void RegisterTDScalarKinds() {
    for (ScalarKind const& k : kScalarKinds)
        RegisterTDKind(k.code, &k.kind);
}
