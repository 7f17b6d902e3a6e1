// The descriptor classes of the refnum kinds. Each kind's class enters
// itself at start-up with what the descriptor factory (code 0x70, by the kind
// at offset 4) and the two refnum factories build; a kind without a class is
// left to the descriptor class registered for code 0x70 before the refnum
// family, and the refnum factories build nothing for it.
#pragma once

#include <cstdint>

#include "typedesc/core/TDKindTable.h"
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

// Makes the class, which must outlive every use, the one of the kind (0 to
// 34); null removes it.
void RegisterTDRefnumKind(int32_t kind, TDRefnumKindClass const* cls);
// Null for a kind without class.
TDRefnumKindClass const* FindTDRefnumKind(int32_t kind);

// Enters the basic, container, object-reference, I/O and user-defined
// identities, the simple, container, object-reference and user-defined
// refnum kinds, the .NET and automation kinds and the dispatch of code 0x70 by kind, whose kinds without class go to the class code 0x70 had before;
// the identity dictionary joins the purge of the type dictionaries. Again
// changes nothing.
void RegisterTDRefnumKinds();
