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
