/*
 * Holds the updates that execution threads want carried out for a data space, and drains them in
 * order. QueueUpdate appends a record under the queue's lock, then either posts one message or
 * puts the data space into the update batch. ProcessUpdateQueue, reached from the message or the
 * batch flush, takes the records out one by one and hands each to CarryOut. The posted and batched
 * marks stop further requests while one is waiting, so they must be cleared before draining
 * begins.
 */
#include "panel/fpdata/UpdateQueue.h"

#include <new>

#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ElementTracing.h"
#include "exec/sched/ExecPosting.h"
#include "exec/sched/ExecSettings.h"
#include "exec/sched/RunQueue.h"
#include "exec/sched/VIEntryRecord.h"
#include "manager/app/EventQueue.h"
#include "manager/report/DebugStream.h"
#include "panel/fpdata/FPDCOView.h"
#include "panel/fpdata/FPDataHooks.h"
#include "panel/fpdata/FPLock.h"
#include "panel/fpdata/TransferData.h"
#include "panel/fpdata/UpdateBatch.h"

static const char _rcsid_[] = "";

namespace zb::fpdata {

namespace {

constexpr char kModule[] = "panel/fpexec";
constexpr int32_t kCallLevel = 1;
constexpr int32_t kDequeueRoom = 8;
// Elements 1 and 2 are the data space's own; clones follow.
constexpr int32_t kFixedElements = 3;

// A post that fails leaves none waiting, so the next update posts again.
MgErr PostOnce(HeapUpdateQueue* q, DataSpace* ds, VirtualInstrument* vi) {
    // The exchange lets one thread post. The others return without error, because the message
    // already waiting will also process the records they added.
    if (q->posted.exchange(1, std::memory_order_acq_rel))
        return mgNoErr;
    MgErr const err = PostUpdateMessage(ds, vi, 0);
    if (err)
        q->posted.store(0, std::memory_order_release);
    return err;
}

void Resume(DSHeader* ds, uint32_t index) {
    if (QElement* const qe = QEFromIdx(ds, static_cast<int32_t>(index)))
        EnQRunQ(qe);
}

void Synchronize(DataSpace* ds, uint32_t b) {
    DSHeader* const h = ds->Header();
    // With a cloneCount of 2 the limit is 5: index 4 passes, 5 is reported and nothing is resumed.
    if (b >= static_cast<uint32_t>(h->cloneCount) + kFixedElements) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "bad QE Index in kUQSynchronize branch";
        return;
    }
    // When the hook answers true the element is left to it; otherwise it goes back on the run
    // queue here.
    if (AskFPHook(gFPDataHooks.rtSynchronize, false, ds, static_cast<int32_t>(b)))
        return;
    Resume(h, b);
}

void CarryOut(DataSpace* ds, int32_t kind, uint32_t a, uint32_t b) {
    switch (kind) {
        case kUQNoop:
            DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "kUQNoop!!!";
            return;
        case kUQDCOUpdate:
            // Here a is the object's index. A null frontPanel makes the update skip the remote
            // panel hook.
            UpdateFPDCOFromTransfer(ds->Header(), static_cast<int32_t>(a), ds->Header()->frontPanel);
            return;
        case kUQSynchronize:
            Synchronize(ds, b);
            return;
        case kUQExecState:  // the panel's operation is empty without a display
        case 5:
        case 6:
        case 7:
            return;
        default:
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Unknown update message";
    }
}

}  // namespace

HeapUpdateQueue* NewHeapUpdateQueue(int32_t capacity) {
    auto* q = new (std::nothrow) HeapUpdateQueue;
    if (!q)
        return nullptr;
    // Each failure from here on goes through DisposeHeapUpdateQueue, so a half-built queue is
    // never returned.
    if (kThreadedApp && ThMutexCreate(&q->mutex, "heapUpdateQueue") != mgNoErr) {
        DisposeHeapUpdateQueue(q);
        return nullptr;
    }
    try {
        q->records = std::make_unique<std::vector<UpdateQueueRecord>>();
        q->records->reserve(static_cast<size_t>(capacity > 0 ? capacity : 0));
    } catch (std::bad_alloc const&) {
        DisposeHeapUpdateQueue(q);
        return nullptr;
    }
    return q;
}

void DisposeHeapUpdateQueue(HeapUpdateQueue* queue) {
    if (!queue)
        return;
    ThMutexDestroy(queue->mutex);
    queue->magic = 0;
    delete queue;
}

HeapUpdateQueue* UpdateQueueOf(DSHeader const* ds) {
    DataSpace* const space = DataSpaceOf(ds);
    auto* const q = space ? static_cast<HeapUpdateQueue*>(space->Life().updateQueue) : nullptr;
    // A queue without the expected magic is treated as no queue, which the callers already handle.
    return q && q->magic == kUpdateQueueMagic ? q : nullptr;
}

MgErr PostUpdateMessage(DataSpace* ds, VirtualInstrument* vi, int32_t dropIfEqual) {
    return ExecPostZBMessage(static_cast<int32_t>(wAPPWIND), kMsgProcessUpdateQueue, reinterpret_cast<intptr_t>(ds),
                             reinterpret_cast<intptr_t>(vi), 0, 0, 0, dropIfEqual, kAnyLoop, kCallLevel);
}

MgErr QueueUpdate(DSHeader* ds, uint32_t a, uint32_t b, int32_t kind) {
    DataSpace* const space = DataSpaceOf(ds);
    if (!space)
        return mgArgErr;
    // A VI that waits for its panel counts as stopped meanwhile.
    if (kind == kUQSynchronize)
        if (QElement* const qe = QEFromIdx(ds, static_cast<int32_t>(b)))
            StopElementTracing(qe);
    HeapUpdateQueue* const q = UpdateQueueOf(ds);
    // With no queue nothing would later wake an element waiting to synchronize, so it is resumed
    // at once. Other updates are dropped without error.
    if (!q) {
        if (kind == kUQSynchronize)
            Resume(ds, b);
        return mgNoErr;
    }
    {
        FPLock const lock(q->mutex);
        if (!q->records)
            return mFullErr;
        try {
            // Added before posted or batched is tested. A thread that finds the mark set can then
            // rely on its record being in the queue when the draining starts.
            q->records->push_back(UpdateQueueRecord{space, kind, a, b});
        } catch (std::bad_alloc const&) {
            return mFullErr;
        }
    }
    auto* const vi = static_cast<VirtualInstrument*>(ds->vi);
    // A rate of 0 turns batching off. Synchronize and execution-state records skip the batch at
    // any rate; the message they post drains the whole queue, so updates queued earlier are still
    // carried out first.
    if (GetExecSettings().fpUpdateRate.load(std::memory_order_relaxed) == 0 || kind == kUQSynchronize ||
        kind == kUQExecState)
        return PostOnce(q, space, vi);
    // A quick test without the batch lock; AddDCOUpdateBatch repeats it under the lock.
    if (q->batched.load(std::memory_order_acquire))
        return mgNoErr;
    return AddDCOUpdateBatch(space, vi, &q->batched);
}

MgErr DequeueUpdate(DSHeader* ds, void** handle, uint32_t* a, uint32_t* b, int32_t* kind, int32_t* count) {
    *handle = nullptr;
    *a = *b = 0;
    *kind = *count = 0;
    HeapUpdateQueue* const q = UpdateQueueOf(ds);
    if (!q)
        return mgNoErr;
    FPLock const lock(q->mutex);
    try {
        if (!q->records) {
            q->records = std::make_unique<std::vector<UpdateQueueRecord>>();
            q->records->reserve(kDequeueRoom);
        }
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    std::vector<UpdateQueueRecord>& list = *q->records;
    if (list.empty())
        return mgNoErr;
    // The count includes the record being taken: with three waiting it is 3 and two remain. A
    // count of 0 tells the caller that nothing was taken.
    UpdateQueueRecord const first = list.front();
    *count = static_cast<int32_t>(list.size());
    list.erase(list.begin());
    *handle = first.dataSpace;
    *a = first.a;
    *b = first.b;
    *kind = first.kind;
    return mgNoErr;
}

void ProcessUpdateQueue(DataSpace* dsh, VirtualInstrument* vi, int32_t fromMessage) {
    DataSpace* const ds = FindVIDataSpace(vi, dsh);
    HeapUpdateQueue* const q = ds ? UpdateQueueOf(ds->Header()) : nullptr;
    if (!q)
        return;
    // Carrying out a record can lead back here. The nested call leaves a 2 and returns, so records
    // are not taken out of turn, and the outer call posts a message at its end.
    if (q->processing != 0) {
        q->processing = 2;
        return;
    }
    q->processing = 1;
    // Cleared before the first record is taken. A record added too late for this run's count then
    // finds 0 and posts a new message.
    if (fromMessage)
        q->posted.store(0, std::memory_order_release);
    // Taken out of the batch before draining for the same reason: a later update can enter the
    // batch again.
    if (GetExecSettings().fpUpdateRate.load(std::memory_order_relaxed) != 0)
        RemoveDCOUpdateBatch(ds, vi, &q->batched);
    void* handle = nullptr;
    uint32_t a = 0, b = 0;
    int32_t kind = 0, count = 0;
    MgErr err = DequeueUpdate(ds->Header(), &handle, &a, &b, &kind, &count);
    // The first count sets the number of rounds: with 3, two more records are fetched inside the
    // loop. Records added meanwhile wait for their own message or batch.
    for (int32_t i = 0; i < count; ++i) {
        // A record whose data space is no longer found for this VI is carried out as kUQNoop,
        // which just prints a debug line.
        DataSpace* const target = err ? nullptr : FindVIDataSpace(vi, static_cast<DataSpace*>(handle));
        CarryOut(target ? target : ds, target ? kind : int32_t{kUQNoop}, a, b);
        if (i + 1 < count) {
            int32_t left = 0;
            err = DequeueUpdate(ds->Header(), &handle, &a, &b, &kind, &left);
            if (!left)
                break;
        }
    }
    // Posted directly, not through PostOnce: a nested call returns before clearing posted, and a
    // mark still set would stop the post.
    if (q->processing == 2)
        PostUpdateMessage(ds, vi, 1);
    q->processing = 0;
}

}  // namespace zb::fpdata
