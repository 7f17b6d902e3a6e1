// The saved forms write an absent session class or user-defined kind name
// as an empty name, which reads back present (the flat forms read an empty
// one as absent): an identity or type holding such a name reads back from
// its saved form as one that compares alike but is not the same.
#pragma once

#include "typedesc/core/TDHandles.h"
#include "typedesc/core/TDTraverse.h"
#include "typedesc/refnum/TDRefnumImp.h"
#include "typedesc/refnum/TDUserDefinedRIDo.h"

inline bool HasAbsentSessionName(TDOMIdImp const& id) {
    if (!id.IsIOBaseRIDo())
        return false;
    auto const& io = static_cast<TDIOBaseRIDoImp const&>(id);
    return !io.HasIOClass() ||
           (id.IsUserDefinedRIDo() && !static_cast<TDUserDefinedRIDoImp const&>(id).HasUserDefinedKind());
}

// Some refnum in the type, at any depth, has such an identity.
inline bool HoldsAbsentSessionName(TDR const& td) {
    bool found = false;
    if (td.IsEmpty())
        return found;
    td.GetTDImpPtr()->Traverse(
        [](TDImp* t, void* context) -> int32_t {
            TDRefnumImp const* const refnum = AsRefnumImp(t);
            TDOMIdImpPtr const rido = refnum ? refnum->GetRIDo() : TDOMIdImpPtr();
            if (rido && HasAbsentSessionName(*rido))
                *static_cast<bool*>(context) = true;
            return 0;
        },
        &found, TDShouldRecurse_Always);
    return found;
}
