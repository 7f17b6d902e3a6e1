// Lookups over a VI's list of panel observers by a predicate; the caller
// holds the list's lock where the list may change.
#pragma once

#include "server/panel/FPObserver.h"
#include "vi/VirtualInstrument.h"

// The first observer pred accepts; null when none does.
template <class Pred>
FPObserver* FindFPObserver(VirtualInstrument* vi, Pred pred) {
    for (FPObserver* o = vi ? vi->GetLocalObserver() : nullptr; o; o = o->next)
        if (pred(o))
            return o;
    return nullptr;
}

// Takes the first observer pred accepts out of the list: it, or null.
template <class Pred>
FPObserver* UnlinkFPObserver(VirtualInstrument* vi, Pred pred) {
    FPObserver* prev = nullptr;
    for (FPObserver* o = vi ? vi->GetLocalObserver() : nullptr; o; prev = o, o = o->next) {
        if (!pred(o))
            continue;
        if (prev)
            prev->next = o->next;
        else
            vi->SetLocalObserver(o->next);
        o->next = nullptr;
        return o;
    }
    return nullptr;
}
