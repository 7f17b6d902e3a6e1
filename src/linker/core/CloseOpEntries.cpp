// The entries of the single close operation: it starts when none is in
// progress, takes the objects asked to close or purge on its two lists and,
// when it finishes, the delayed uninitialisations of contexts run (once, not
// again from inside themselves). It removes no object yet: the objects it
// took leave its lists again as they were.

#include "context/app/ZBContext.h"
#include "linker/core/LinkObj.h"

namespace {

bool s_closeOpInProgress = false;
// Opened as a close (kind 0) rather than a purge.
bool s_closing = false;
bool s_processingUnInits = false;
LinkObjList s_closeList;
LinkObjList s_purgeList;

// Empties the list, taking the list's flag off each object.
void Release(LinkObjList& list, uint64_t flag) {
    for (LinkObj* obj : list)
        obj->ClearDynFlags(flag);
    list.Clear();
}

}  // namespace

MgErr LinkObj::StartCloseOp(int32_t kind, int32_t, int32_t) {
    if (s_closeOpInProgress)
        return mgArgErr;
    s_closeOpInProgress = true;
    s_closing = kind == 0;
    ClearDynFlagsInAll(kLinkObjTransientMarks);
    return mgNoErr;
}

MgErr LinkObj::CloseOpEnqueue(LinkObj* obj, int32_t closeIt) {
    bool const toClose = s_closeOpInProgress && s_closing && closeIt;
    MgErr const err = (toClose ? s_closeList : s_purgeList).Insert(obj, LinkObjList::kEnd);
    if (err == mgNoErr)
        obj->SetDynFlags(toClose ? kLinkObjOnCloseList : kLinkObjOnPurgeList);
    return err;
}

void LinkObj::CloseOpForget(LinkObj* obj) {
    while (s_closeList.FindAndDelete(obj)) {
    }
    while (s_purgeList.FindAndDelete(obj)) {
    }
}

void LinkObj::FinishCloseOp(int32_t) {
    Release(s_closeList, kLinkObjOnCloseList);
    Release(s_purgeList, kLinkObjOnPurgeList);
    s_closeOpInProgress = false;
    s_closing = false;
    if (s_processingUnInits)
        return;
    s_processingUnInits = true;
    ZBContext::ProcessDelayedUnInits();
    s_processingUnInits = false;
}

bool LinkObj::CloseOpInProgress() {
    return s_closeOpInProgress;
}
