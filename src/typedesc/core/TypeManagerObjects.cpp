/*
 * Interns descriptors and makes separate copies of them. CheckInTD returns the shared object equal
 * to its argument, while CloneTD makes an instance without entering it in the dictionary.
 * UnephemeralizePart changes a checked-in part only through such a clone, because other holders
 * may share the original.
 */
#include "typedesc/core/TypeManagerObjects.h"

Dictionary<TDImpPtr, TDImp> gTDDictionary;
TDImpPtr gNullImpPtr;

TDImpPtr CheckInTD(TDImp const* td) {
    if (!td)
        return TDImpPtr();
    TDImpPtr found = gTDDictionary.Find(*td);
    if (found)
        return found;
    TDImpPtr copy = td->NewInstance();
    if (!copy)
        return copy;
    td->MemberCheckIn(copy);
    // Another thread may have entered an equal descriptor since Find; Add then points copy at that
    // one.
    if (gTDDictionary.Add(copy) != mgNoErr)
        return TDImpPtr();
    return copy;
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
    // Asking first lets a part with nothing to change keep its shared object.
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
