// The descriptor classes of the refnum kinds. Each kind's class enters
// itself at start-up with what the descriptor factory (code 0x70, by the kind
// at offset 4) and the two refnum factories build; the factories build
// nothing for a kind without a class.
#pragma once

#include <cstdint>
#include <new>

#include "typedesc/core/descriptor/TDKindTable.h"
#include "typedesc/core/descriptor/TDName.h"
#include "typedesc/core/descriptor/TDTypedef.h"
#include "typedesc/refnum/TDOMIdImp.h"

struct TDRefnumKindClass {
    // A new private descriptor of the whole flat refnum descriptor (typedef
    // wrappers included) of the kind; null for bytes the class cannot read.
    TDKindFlatBuilder fromFlat = nullptr;
    // The blank descriptor of the kind (its identity of the kind with its
    // defaults), whose parts a saved record fills.
    TDImpPtr (*forSaved)(int32_t kind) = nullptr;
    // A new private descriptor that carries the identity, without name and
    // typedef.
    TDImpPtr (*fromRIDo)(TDOMIdImpPtr const& rido) = nullptr;
    // Whether ConstructRefnumFromRIDo (from flat identities) and
    // ConstructRefnumFromTDROMId (from identity handles) build the kind.
    bool byFlatRIDo = false;
    bool byRIDoHandle = false;
};

// A new private descriptor of the refnum class around the identity, without
// name and typedef.
template <class Imp>
TDImpPtr NewRefnumOfRIDo(TDOMIdImpPtr const& rido) {
    return TDImpPtr(new (std::nothrow) Imp(rido, gNullNameImpPtr, gNullTypedefImpPtr));
}

// The flat builder of refnum classes read without a context.
template <class Imp>
TDImpPtr RefnumOfFlat(TDIter flat, uint32_t, uint32_t version) {
    return Imp::NewFromFlat(flat, nullptr, version);
}

// The class of a kind that both refnum factories build around an identity.
template <class Imp>
constexpr TDRefnumKindClass RIDoRefnumKindClass(TDKindFlatBuilder fromFlat, TDImpPtr (*forSaved)(int32_t)) {
    return {.fromFlat = fromFlat,
            .forSaved = forSaved,
            .fromRIDo = NewRefnumOfRIDo<Imp>,
            .byFlatRIDo = true,
            .byRIDoHandle = true};
}

// Makes the class, which must outlive every use, the one of the kind (0 to
// 34); null removes it.
void RegisterTDRefnumKind(int32_t kind, TDRefnumKindClass const* cls);
// Null for a kind without class.
TDRefnumKindClass const* FindTDRefnumKind(int32_t kind);

// Enters every identity kind and refnum kind and the dispatch of code 0x70
// by kind; the identity dictionary joins the purge of the type
// dictionaries. Again changes nothing.
void RegisterTDRefnumKinds();
