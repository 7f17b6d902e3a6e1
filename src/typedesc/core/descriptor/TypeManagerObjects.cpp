#include "typedesc/core/descriptor/TypeManagerObjects.h"

Dictionary<TDImpPtr, TDImp> gTDDictionary;
TDImpPtr gNullImpPtr;

// One holder is returned on every path, so a hit hands back the count the
// look-up took without another round on the shared count.
TDImpPtr CheckInTD(TDImp const* td) {
    TDImpPtr interned = td ? gTDDictionary.Find(*td) : TDImpPtr();
    if (interned || !td)
        return interned;
    interned = td->NewInstance();
    if (interned) {
        td->MemberCheckIn(interned);
        if (gTDDictionary.Add(interned) != mgNoErr)
            interned = nullptr;
    }
    return interned;
}

TDImpPtr CloneTD(TDImp const* td) {
    if (!td)
        return TDImpPtr();
    TDImpPtr copy = td->NewInstance();
    td->MemberCloneOrCheckOut(copy);
    return copy;
}

int32_t UnephemeralizePart(TDImpPtr& part, int32_t queryOnly, bool& replaced) {
    replaced = false;
    if (!part)
        return 0;
    if (queryOnly || !part->IsCheckedIn())
        return part->UnephemeralizeTD(queryOnly);
    if (!part->UnephemeralizeTD(1))
        return 0;
    TDImpPtr copy = CloneTD(part.get());
    if (!copy)
        return 0;
    int32_t const r = copy->UnephemeralizeTD(0);
    part = std::move(copy);
    replaced = true;
    return r;
}
