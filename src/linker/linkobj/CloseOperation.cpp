// Starting and finishing the close operation, its passes and the deletion
// of what a pass queued.

#include "linker/linkobj/CloseOperation.h"

#include "context/app/ZBContext.h"
#include "linker/linkobj/LinkObjQueue.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/ThreadManager.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "linker/CloseOperation";
// The marks a pass leaves, cleared when it ends.
constexpr uint64_t kPassMarks = kLinkObjConsentVisited | kLinkObjRemoving | kLinkObjNeedsRemove;

// The delayed context uninitialisations may open and finish a close
// operation of their own; that one does not run them again.
bool s_destroyingContexts = false;

}  // namespace

LinkObj::CloseOperation LinkObj::CloseOperation::gCloseOp;
int32_t LinkObj::CloseOperation::gOutOfOrderClose = 0;

MgErr LinkObj::StartCloseOp(int32_t kind, int32_t, int32_t opType) {
    CloseOperation& op = CloseOperation::gCloseOp;
    // An operation already open keeps its state, kind and protected object, and the result is
    // mgNoErr all the same; CloseOpInProgress tells beforehand whether a call would open one.
    if (op.state != CloseOperation::kIdle) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "LinkObj::CloseOperation::StartCloseOp() called when save state machine is not idle";
        return mgNoErr;
    }
    ClearDynFlagsInAll(kLinkObjTransientMarks);
    op.protectedObj = nullptr;
    if (opType != 0)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
            << "You've requested an unsupported op type... non-close optypes are only valid in !AppLibs";
    // Kind 0 gives purging 0 and kCloseRequested, the one state in which CloseOpEnqueue fills
    // closeList. Kind 1 gives purging 1 and kPurgeRequested, so later requests gather on purgeList
    // until Run moves them over.
    op.purging = kind > 0 ? 1 : 0;
    op.state = kind == 0 ? CloseOperation::kCloseRequested : CloseOperation::kPurgeRequested;
    op.RetakeHeldBack();
    return mgNoErr;
}

MgErr LinkObj::FinishCloseOp(int32_t) {
    if (!ThIsStartUpThread()) {
        DebugStream(kModule, __LINE__, _rcsid_, kDAbort)
            << "The close operation should only ever execute in the UI thread.";
        return mgNoErr;
    }
    CloseOperation& op = CloseOperation::gCloseOp;
    op.Run();
    op.protectedObj = nullptr;
    if (!s_destroyingContexts) {
        s_destroyingContexts = true;
        ZBContext::ProcessDelayedUnInits();
        s_destroyingContexts = false;
    }
    return mgNoErr;
}

bool LinkObj::CloseOpInProgress() {
    return CloseOperation::gCloseOp.state != CloseOperation::kIdle;
}

MgErr LinkObj::CloseOpEnqueue(LinkObj* obj, int32_t closeIt) {
    CloseOperation& op = CloseOperation::gCloseOp;
    // closeIt counts only before the passes start: a request made while one runs goes on purgeList
    // whatever closeIt says, and kClearing gives it another pass. The mark follows a successful
    // insertion, so a failed one leaves no mark behind.
    bool const toClose = op.state == CloseOperation::kCloseRequested && closeIt != 0;
    MgErr const err = (toClose ? op.closeList : op.purgeList).Insert(obj, LinkObjList::kEnd);
    if (err == mgNoErr)
        obj->SetDynFlags(toClose ? kLinkObjOnCloseList : kLinkObjOnPurgeList);
    return err;
}

// The lists hold plain pointers, so an entry left for a deleted object would be followed by the
// next pass. The inner loop deletes until nothing is found, which takes repeated entries too.
void LinkObj::CloseOpForget(LinkObj* obj) {
    CloseOperation& op = CloseOperation::gCloseOp;
    for (LinkObjList* list : {&op.closeList, &op.purgeList, &op.heldBack})
        while (list->FindAndDelete(obj)) {
        }
}

void LinkObj::CloseOperation::Queue(LinkObjQueue* queue, LinkObj* obj) {
    // Queued once: a second deletion would free it twice.
    if (obj->CloseOpQueued())
        return;
    queue->Push(obj);
    obj->SetCloseOpQueued(1);
}

void LinkObj::CloseOperation::MovePurgeListToCloseList() {
    for (int32_t i = 0; i < purgeList.Size(); ++i) {
        LinkObj* const obj = purgeList[i];
        // An object that cannot be inserted drops out with neither mark; a purge mark left on it
        // would make RetakeHeldBack pass it over later.
        if (closeList.Insert(obj, LinkObjList::kEnd) != mgNoErr) {
            obj->ClearDynFlags(kLinkObjOnPurgeList);
            continue;
        }
        obj->ClearDynFlags(kLinkObjOnPurgeList);
        obj->SetDynFlags(kLinkObjOnCloseList);
    }
    purgeList.Clear();
}

void LinkObj::CloseOperation::Run() {
    if (closeList.Size() == 0) {
        if (purgeList.Size() == 0) {
            state = kIdle;
        } else {
            purging = 1;
            MovePurgeListToCloseList();
            state = kPurgeRequested;
        }
    }
    while (state != kIdle) {
        switch (state) {
        case kCloseRequested:
            if (purging)
                MovePurgeListToCloseList();
            state = kPurgeRequested;
            break;
        case kPurgeRequested:
            state = kMarking;
            break;
        case kMarking:
            // Marking ends for the whole list before any test starts, because objects that hold
            // one another may leave together and the tests need the marks of the full group.
            for (int32_t i = 0; i < closeList.Size(); ++i)
                closeList[i]->BroadcastNeedsRemoveMark(0);
            state = kTesting;
            break;
        case kTesting:
            for (int32_t i = 0; i < closeList.Size(); ++i)
                closeList[i]->BroadcastNeedsRemoveTestClear();
            state = kRemoving;
            break;
        case kRemoving:
            RemovePass();
            state = kClearing;
            break;
        case kClearing:
            // Marking reaches past the listed objects to what they hold, and RemovePass has
            // emptied closeList, so the marks are cleared in every registered object.
            ClearDynFlagsInAll(kPassMarks);
            // Purge requests made during the pass get a pass of their own.
            if (purgeList.Size() > 0) {
                // Take a close with A on closeList and B on purgeList. The first pass starts from
                // A alone, since purging is 0; if B is still listed here, purging becomes 1,
                // kCloseRequested moves B to closeList and a second pass decides on B.
                state = kCloseRequested;
                purging = 1;
            } else {
                state = kIdle;
                purging = 0;
            }
            break;
        default:
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
                << "Unknown state in LinkObj::CloseOperation::FinishCloseOp()";
            state = kIdle;
            break;
        }
    }
}

void LinkObj::CloseOperation::RemovePass() {
    // This must come before BroadcastRemove, which clears the needs-remove mark tested here.
    for (int32_t i = 0; i < closeList.Size(); ++i)
        if (closeList[i]->HasDynFlags(kLinkObjNeedsRemove))
            closeList[i]->PrepareToLeaveMemory();
    if (gOutOfOrderClose)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "gOutOfOrderClose is already set";
    gOutOfOrderClose = 1;
    {
        LinkObjQueue queue;
        for (int32_t i = 0; i < closeList.Size(); ++i)
            BroadcastRemove(closeList[i], &queue);
        closeList.Clear();
        // What this pass deletes needs no pass of its own.
        for (int32_t i = purgeList.Size() - 1; i >= 0; --i) {
            // The walk runs from the end so that Delete moves only entries already seen: dropping
            // entry 2 leaves entries 1 and 0 where they were.
            if (purgeList[i]->CloseOpQueued()) {
                purgeList[i]->ClearDynFlags(kLinkObjOnPurgeList);
                purgeList.Delete(i);
            }
        }
        // Stopping comes before deletion: VIs that keep running are taken off the queue with what
        // they hold, so RemoveQueued does not reach them.
        StopQueuedVIs(&queue);
        RemoveQueued(&queue);
    }
    gOutOfOrderClose = 0;
}

MgErr LinkObj::CloseOperation::BroadcastRemove(LinkObj* obj, LinkObjQueue* queue) {
    try {
        if (!obj->HasDynFlags(kLinkObjNeedsRemove)) {
            obj->ClearDynFlags(kLinkObjOnCloseList);
            return mgNoErr;
        }
        // Cleared before the refees are queued: an object listed twice is found without the mark
        // the second time and is not handled again. One that dodges removal is not queued here,
        // but EnqueueRefees runs for it as well.
        obj->ClearDynFlags(kLinkObjNeedsRemove | kLinkObjOnCloseList);
        if (obj->ShouldDodgeRemoval())
            obj->ClearDynFlags(kLinkObjTransientMarks);
        else
            Queue(queue, obj);
        return obj->EnqueueRefees(queue);
    } catch (...) {
        // RemovePass does not read the result, so an exception over one object still lets it go on
        // with the rest of closeList.
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Catch exception in LinkObj::BroadcastRemove";
        return 2;
    }
}

MgErr LinkObj::CloseOperation::RemoveQueued(LinkObjQueue* queue) {
    while (LinkObj* obj = queue->Pop()) {
        // Cleared first, because a successful RemoveNoRecurse deletes the object and it must not
        // be touched afterwards.
        obj->SetCloseOpQueued(0);
        if (MgErr err = obj->RemoveNoRecurse()) {
            // The objects left stay in memory; a later removal must be
            // allowed to take them.
            for (LinkObj* left : queue->Elements())
                left->SetCloseOpQueued(0);
            return err;
        }
    }
    return mgNoErr;
}

void LinkObj::CloseOperation::RetakeHeldBack() {
    for (int32_t i = 0; i < heldBack.Size(); ++i) {
        LinkObj* const obj = heldBack[i];
        if (!obj->HasDynFlags(kLinkObjOnCloseList | kLinkObjOnPurgeList) &&
            purgeList.Insert(obj, LinkObjList::kEnd) == mgNoErr)
            obj->SetDynFlags(kLinkObjOnPurgeList);
    }
    heldBack.Clear();
}

MgErr RetryHeldBackCloses() {
    LinkObj::CloseOperation& op = LinkObj::CloseOperation::gCloseOp;
    // With an operation open, StartCloseOp would only report and FinishCloseOp would carry out
    // that other operation. Otherwise kind 1 opens a purge, StartCloseOp puts the held-back
    // objects on purgeList and FinishCloseOp runs it.
    if (op.heldBack.Size() == 0 || op.state != LinkObj::CloseOperation::kIdle)
        return mgNoErr;
    LinkObj::StartCloseOp(1, 0, 0);
    return LinkObj::FinishCloseOp(0);
}
