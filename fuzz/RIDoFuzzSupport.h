// The saved forms write an absent session class or user-defined kind name
// as an empty name, which reads back present (the flat forms read an empty
// one as absent): an identity or type holding such a name reads back from
// its saved form as one that compares alike but is not the same.
#pragma once

#include "typedesc/core/TDHandles.h"
#include "typedesc/core/TDTraverse.h"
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
    const_cast<TDOMIdImp&>(id).Traverse(MarkRefnumRIDo<P>, &found, TDShouldRecurse_Always);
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
        td.GetTDImpPtr()->Traverse(MarkRefnumRIDo<P>, &found, TDShouldRecurse_Always);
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
