#include "typedesc/scalar/TDScalarFamily.h"

#include <new>

#include "typedesc/core/descriptor/TDKindHandles.h"
#include "typedesc/core/descriptor/TDKindTable.h"
#include "typedesc/scalar/TDAddressImp.h"
#include "typedesc/scalar/TDBooleanImp.h"
#include "typedesc/scalar/TDPolyVIImp.h"
#include "typedesc/scalar/TDPtrToImp.h"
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

// Saved records of void and the Boolean, which hold no record indices, and
// of the pointer to a type, which holds its element's, are kept by the
// flat-type cache.
template <class Leaf>
TDImpPtr RecordPrototype(uint8_t code) {
    bool const kept = BuiltInEntry(code) >= 0 || code == TDPtrToImp::kCode;
    return kept ? LeafForSaved<Leaf>(code, 0, 0) : TDImpPtr();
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
    KindOf<TDCStrImp>(), KindOf<TDPStrImp>(),       KindOf<TDPolyVIImp>(),  KindOf<TDPtrToImp>(),
};

}  // namespace

void RegisterTDScalarKinds() {
    for (ScalarKind const& k : kScalarKinds)
        RegisterTDKind(k.code, &k.kind);
}
