// The saved forms write an absent session class or user-defined kind name
// as an empty name, which reads back present (the flat forms read an empty
// one as absent): an identity or type holding such a name reads back from
// its saved form as one that compares alike but is not the same. Measurement
// data come back with the carried cluster of their flavor.
#pragma once

#include <cstring>

#include "manager/memory/MemoryManager.h"
#include "typedesc/container/TDBlockContainer.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/core/descriptor/TDTraverse.h"
#include "typedesc/refnum/TDAutoRIDo.h"
#include "typedesc/refnum/TDIVIOMId.h"
#include "typedesc/refnum/TDRefnumImp.h"
#include "typedesc/refnum/TDUserDefinedRIDo.h"

// The identity itself names a session class and lacks a name.
inline bool LacksSessionName(TDOMIdImp const& id) {
    if (!id.IsIOBaseRIDo())
        return false;
    auto const& io = static_cast<TDIOBaseRIDoImp const&>(id);
    return !io.HasIOClass() ||
           (id.IsUserDefinedRIDo() && !static_cast<TDUserDefinedRIDoImp const&>(id).HasUserDefinedKind());
}

// The walk over every part of a descriptor, also the element of a repeated
// block of no copies, which Traverse passes over.
struct EveryPartWalk {
    TDVisitor visit;
    void* context;
};

inline int32_t VisitEveryPart(TDImp* td, void* walk) {
    auto const* const w = static_cast<EveryPartWalk const*>(walk);
    if (int32_t const r = w->visit(td, w->context))
        return r;
    auto* const repeated = dynamic_cast<TDRepeatedBlockImp*>(td);
    if (repeated && repeated->GetCount() == 0 && repeated->GetEltTDImp())
        return repeated->GetEltTDImp()->Traverse(VisitEveryPart, walk, TDShouldRecurse_Always);
    return 0;
}

// Traverse of the descriptor or the identity with visit over every part.
template <class T>
int32_t TraverseEveryPart(T& what, TDVisitor visit, void* context) {
    EveryPartWalk walk{visit, context};
    return what.Traverse(VisitEveryPart, &walk, TDShouldRecurse_Always);
}

using RIDoPredicate = bool (*)(TDOMIdImp const&);

template <RIDoPredicate P>
bool AnyRIDo(TDOMIdImp const& id);

// Marks *context when the descriptor is a refnum whose identity answers P.
template <RIDoPredicate P>
int32_t MarkRefnumRIDo(TDImp* td, void* context) {
    TDRefnumImp const* const refnum = AsRefnumImp(td);
    TDOMIdImpPtr const rido = refnum ? refnum->GetRIDo() : TDOMIdImpPtr();
    if (rido && AnyRIDo<P>(*rido))
        *static_cast<bool*>(context) = true;
    return 0;
}

// The identity, a refnum in the types it holds at any depth, or an identity
// in its IVI records, answers P.
template <RIDoPredicate P>
bool AnyRIDo(TDOMIdImp const& id) {
    bool found = P(id);
    TraverseEveryPart(const_cast<TDOMIdImp&>(id), MarkRefnumRIDo<P>, &found);
    if (id.IsIVIOMId()) {
        auto const& ivi = static_cast<TDIVIOMIdImp const&>(id);
        for (uint32_t i = 0; !found && i < ivi.GetSubTypeCount(); ++i) {
            TDIVISubTypeImpPtr const record = ivi.GetSubType(i);
            found = record && record->GetRIDoImpPtr() && AnyRIDo<P>(*record->GetRIDoImpPtr());
        }
    }
    return found;
}

// Some refnum in the type, at any depth, has an identity answering P.
template <RIDoPredicate P>
bool AnyRIDoIn(TDR const& td) {
    bool found = false;
    if (!td.IsEmpty())
        TraverseEveryPart(*td.GetTDImpPtr(), MarkRefnumRIDo<P>, &found);
    return found;
}

inline bool HasAbsentSessionName(TDOMIdImp const& id) { return AnyRIDo<LacksSessionName>(id); }
inline bool HoldsAbsentSessionName(TDR const& td) { return AnyRIDoIn<LacksSessionName>(td); }

// An automation identity that claims no GUIDs (it has none then) but holds
// words: the saved form drops them.
inline bool HasUnflaggedAutoWords(TDOMIdImp const& id) {
    if (!id.IsAutoRIDo())
        return false;
    auto const& a = static_cast<TDAutoRIDoImp const&>(id);
    return a.GetHasGUIDs() == 0 && (a.GetAuxWord1() != -1 || a.GetAuxWord2() != -1);
}

// It reads back from the saved form as the default identity.
inline bool DropsUnflaggedAutoWords(TDOMIdImp const& id, TDOMIdImp const& back) {
    return HasUnflaggedAutoWords(id) && back.IsSameAs(TDAutoRIDoImp());
}

// Some identity held inside this one has such words: only the kind survives
// its saved form.
inline bool HoldsNestedUnflaggedAutoWords(TDOMIdImp const& id) {
    return !HasUnflaggedAutoWords(id) && AnyRIDo<HasUnflaggedAutoWords>(id);
}

// Some refnum in the type, at any depth, has such an identity.
inline bool HoldsUnflaggedAutoWords(TDR const& td) { return AnyRIDoIn<HasUnflaggedAutoWords>(td); }

// Both types write the same flat form, as types that read back alike from
// their saved forms do though they compare apart (an absent name come back
// empty inside an identity that compares apart from every other object).
inline bool SameFlatTD(TDR const& a, TDR const& b) {
    uint32_t const size = a.GetFlatTDSize(0);
    uint8_t* const fa = a.NewFlatTD(0);
    uint8_t* const fb = b.NewFlatTD(0);
    bool const same = fa && fb && size == b.GetFlatTDSize(0) && std::memcmp(fa, fb, size) == 0;
    DSDisposePtr(fa);
    DSDisposePtr(fb);
    return same;
}

// Marks *found at measurement data.
inline int32_t MarkMeasureData(TDImp* td, void* found) {
    if (td->IsMDT())
        *static_cast<bool*>(found) = true;
    return *static_cast<bool*>(found) ? 1 : 0;
}

// Measurement data in the types the identity holds, where the walks of the
// descriptors do not go too.
inline bool HoldsOwnMeasureData(TDOMIdImp const& id) {
    bool found = false;
    TraverseEveryPart(const_cast<TDOMIdImp&>(id), MarkMeasureData, &found);
    return found;
}

// Measurement data anywhere in the type: in its parts, in an identity it
// holds, or in one in an IVI record.
inline bool HoldsMeasureData(TDR const& td) {
    bool found = false;
    if (!td.IsEmpty())
        TraverseEveryPart(*td.GetTDImpPtr(), MarkMeasureData, &found);
    return found || AnyRIDoIn<HoldsOwnMeasureData>(td);
}
