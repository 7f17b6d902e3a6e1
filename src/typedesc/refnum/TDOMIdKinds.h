// The classes of the identity kinds and the two factories that build the
// identity of a kind: from its flat form inside a flat refnum descriptor and
// from its saved form. Each class enters its kinds at start-up; a kind
// without a class gives a null identity.
#pragma once

#include <cstddef>
#include <cstdint>

#include "typedesc/refnum/TDOMIdImp.h"

class ZBContext;

// A new private identity of the flat identity at flat, whose enclosing flat
// descriptor ends at end (the kind word lies before it); null when the body
// would reach past end.
using TDOMIdFlatBuilder = TDOMIdImpPtr (*)(unsigned short const* flat, uint8_t const* end, ZBContext* context,
                                           uint32_t version);
// The empty identity of the kind whose saved body ConstructRIDo reads.
using TDOMIdSavedBuilder = TDOMIdImpPtr (*)(RIDoKind kind);

// Either member may be null: that form of the kind gives no identity.
struct TDOMIdKindClass {
    TDOMIdFlatBuilder fromFlat = nullptr;
    TDOMIdSavedBuilder forSaved = nullptr;
};

// Makes the class, which must outlive every use, the one of the kind (0 to
// 34); null removes it. A later registration replaces an earlier one.
void RegisterTDOMIdKind(RIDoKind kind, TDOMIdKindClass const* cls);

// The class of an identity class Imp that builds its identities with
// `static TDOMIdImpPtr NewFromFlat(unsigned short const*, uint8_t const* end,
// uint32_t version)` and `static TDOMIdImpPtr ForSaved(RIDoKind)`; entered
// for each of the kinds.
template <class Imp>
inline constexpr TDOMIdKindClass kTDOMIdKindClassOf{
    [](unsigned short const* flat, uint8_t const* end, ZBContext*, uint32_t version) {
        return Imp::NewFromFlat(flat, end, version);
    },
    [](RIDoKind kind) { return Imp::ForSaved(kind); }};

template <class Imp, size_t N>
void RegisterTDOMIdKinds(RIDoKind const (&kinds)[N]) {
    for (RIDoKind const kind : kinds)
        RegisterTDOMIdKind(kind, &kTDOMIdKindClassOf<Imp>);
}
// Null for a kind without class, 35 and above included.
TDOMIdKindClass const* FindTDOMIdKind(uint32_t kind);

// The identity of the flat identity at flat within [flat, end), built by its
// kind's class and not interned; kind-8 flags of the versions that wrote them
// swapped are read repaired (TDFlatRIDo). Null for a null flat identity, one
// without room for its kind or body, or a kind without class.
TDOMIdImpPtr NewRIDoFromFlat(unsigned short const* flat, uint8_t const* end, ZBContext* context,
                             uint32_t version);
// The identity of the saved form: the kind (int16, taken as 16 bits), then
// the body the kind's empty identity reads; null for a kind without class, a
// reader in error or a body that does not read.
TDOMIdImpPtr NewRIDoFromReader(TDDataReader* reader);
