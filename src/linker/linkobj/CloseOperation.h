// The single close operation and its leak proofer. Callers open it with
// LinkObj::StartCloseOp (or join one already open), hand objects to it
// through LinkObj::Purge and carry it out with LinkObj::FinishCloseOp, on the
// user-interface thread only.
//
// A VI that keeps running after it was stopped by force is not deleted: it
// stays in memory with what it holds, held back for the next close
// operation, or for RetryHeldBackCloses at shutdown.
#pragma once

#include <cstdint>

#include "linker/base/LinkLists.h"
#include "linker/linkobj/LinkObj.h"
#include "manager/report/HookCensus.h"

class LinkObjQueue;
class VirtualInstrument;

class LinkObj::CloseOperation {
public:
    enum State : int32_t {
        kIdle = 0,
        kCloseRequested = 1,
        kPurgeRequested = 2,
        kMarking = 3,
        kTesting = 4,
        kRemoving = 5,
        kClearing = 6,
    };

    int32_t purging = 0;
    // Never removed during this operation (the VI being loaded).
    LinkObj* protectedObj = nullptr;
    LinkObjList closeList;  // each carries kLinkObjOnCloseList
    LinkObjList purgeList;  // each carries kLinkObjOnPurgeList
    LinkObjList viList;
    LinkObjList otherList;
    int32_t state = kIdle;
    // Objects kept from deletion because a VI among them would not stop.
    LinkObjList heldBack;

    static CloseOperation gCloseOp;
    // 1 while objects are being queued and removed.
    static int32_t gOutOfOrderClose;

    // Pushes the object and marks it queued.
    static void Queue(LinkObjQueue* queue, LinkObj* obj);

private:
    friend class LinkObj;

    // The steps of FinishCloseOp.
    void Run();
    void MovePurgeListToCloseList();
    void RemovePass();
    // Queues obj when it carries the needs-remove mark, then its refees.
    static MgErr BroadcastRemove(LinkObj* obj, LinkObjQueue* queue);
    void StopQueuedVIs(LinkObjQueue* queue);
    // Takes the VIs that would not stop, and what they hold, out of the queue.
    void HoldBack(LinkObjList const& survivors);
    // The first failed deletion ends it; the objects left lose their mark.
    static MgErr RemoveQueued(LinkObjQueue* queue);
    // The held-back objects go on the purge list again.
    void RetakeHeldBack();
};

class LinkObj::LeakProofer {
public:
    void Start(int32_t purgeFlag);
    // 1 when obj was appended to the tracked list.
    int32_t Add(LinkObj* obj);
    // 1 when obj was on the tracked list.
    int32_t Remove(LinkObj* obj);
    // Moves the tracked objects into out when active.
    void Collect(LinkObjList* out, bool active);
    // Purges the tracked objects and stops.
    void Finish();
    bool IsRunning() const { return running; }

    static LeakProofer gLeakProofer;

private:
    bool running = false;
    bool purgeFlag = false;
    LinkObjList tracked;
};

// At shutdown, once the execution systems have stopped: purges what the
// close operation held back because a VI would not stop. 0.
MgErr RetryHeldBackCloses();

// Stops a running VI so that it can leave memory: mode 1 only when nothing
// else still holds it, mode 2 in any case. Callers read the VI's execution
// state afterwards; the result is 0, or mgArgErr for a null VI.
MgErr AbortVIForClose(VirtualInstrument* vi, int32_t mode);

// What the close operation and its leak proofer ask of the VI link objects,
// whose classes sit above them and install both at start-up
// (InstallCloseOpVIHooks). Without them no object counts as a VI.
struct CloseOpVIHooks {
    // The VI of a VI link object; null for any other object.
    HookSlot<VirtualInstrument* (*)(LinkObj const* obj)> viOf{"CloseOpVIHooks.viOf"};
    // The data-space and heap link objects of a VI link object (null when
    // there is none); left alone for any other object.
    HookSlot<void (*)(LinkObj const* obj, LinkObj** dataSpace, LinkObj** heap)> viParts{"CloseOpVIHooks.viParts"};
};

CloseOpVIHooks& GetCloseOpVIHooks();
// The VI of a VI link object through the hook; null without it.
VirtualInstrument* CloseOpVIOf(LinkObj const* obj);
