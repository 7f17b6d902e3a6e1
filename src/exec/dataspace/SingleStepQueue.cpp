/*
 * Parks elements stopped by single-stepping in a one-level queue that belongs to the data space.
 * DSSingleStepStop creates the queue on demand; the other calls work on an existing one and report
 * or ignore its absence. An element leaves singly through DSSingleStepTakeFirst, which
 * DSSingleStepPutBack can undo at the tail, or with all the others through
 * DSSingleStepEmptyIntoRunQ.
 */
#include "exec/dataspace/SingleStepQueue.h"

#include <vector>

#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/RunQueue.h"
#include "manager/report/ThMutex.h"

namespace {

constexpr int32_t kNoQueue = -1;

// The data space's mutex for the scope of the object.
class RightsHold {
public:
    // A data space without a mutex is used unlocked, and the destructor makes the same test.
    explicit RightsHold(DSHeader* ds) : m_mutex(ds->viEntry.dsRights) {
        if (m_mutex)
            ThMutexAcquire(m_mutex);
    }
    ~RightsHold() {
        if (m_mutex)
            ThMutexRelease(m_mutex);
    }
    // A copy would release the same mutex a second time.
    RightsHold(RightsHold const&) = delete;
    RightsHold& operator=(RightsHold const&) = delete;

private:
    ThMutex m_mutex;
};

// Returns a reference so that DSSingleStepStop can store a new queue directly in the data space.
ExecQ*& QueueOf(DSHeader* ds) {
    return DataSpaceOf(ds)->Life().ssQ;
}

bool Usable(DSHeader const* ds) {
    return ds && DataSpaceOf(ds);
}

void Append(ExecQ* queue, QElement* element) {
    // A single level keeps the order the elements stopped in.
    element->level = 0;
    execq::Append(queue->level[0], element);
    // The count is kept apart from the links, so it has to be raised with each append.
    execq::AddCount(queue, 1);
}

}  // namespace

MgErr DSSingleStepStop(DSHeader* ds, QElement* element) {
    if (!Usable(ds) || !element)
        return mgArgErr;
    RightsHold hold(ds);
    ExecQ*& queue = QueueOf(ds);
    if (!queue)
        if (MgErr err = NewExecQ(&queue, 1))
            return err;
    // An element can be linked in one queue at a time; appending a linked one would break the
    // queue that holds it.
    if (!ElementIsLinked(element))
        Append(queue, element);
    return mgNoErr;
}

int32_t DSSingleStepTakeFirst(DSHeader* ds, QElement* element) {
    if (!Usable(ds))
        return kNoQueue;
    RightsHold hold(ds);
    ExecQ* const queue = QueueOf(ds);
    if (!queue)
        return kNoQueue;
    if (!element || FirstInExecQ(queue) != element)
        return 0;
    // The mutex has been held since the comparison, so the head removed here is still the given
    // element.
    DeQUnprotected(queue);
    return 1;
}

int32_t DSSingleStepPutBack(DSHeader* ds, QElement* element) {
    if (!Usable(ds))
        return kNoQueue;
    RightsHold hold(ds);
    ExecQ* const queue = QueueOf(ds);
    if (!queue)
        return kNoQueue;
    if (!element || ElementIsLinked(element))
        return 0;
    Append(queue, element);
    return 1;
}

void DSSingleStepEmptyIntoRunQ(DSHeader* ds) {
    if (!Usable(ds))
        return;
    // Elements are collected under the mutex and queued after its release; the vector keeps their
    // stopping order.
    std::vector<QElement*> stopped;
    {
        RightsHold hold(ds);
        ExecQ* const queue = QueueOf(ds);
        while (QElement* const element = queue ? DeQUnprotected(queue) : nullptr)
            stopped.push_back(element);
    }
    // The run queues take their own locks, never inside the data space's.
    for (QElement* const element : stopped)
        EnQRunQ(element);
}

int32_t DSSingleStepCount(DSHeader* ds) {
    if (!Usable(ds))
        return kNoQueue;
    RightsHold hold(ds);
    ExecQ* const queue = QueueOf(ds);
    return queue ? ExecQCount(queue) : kNoQueue;
}

void DSDisposeSingleStepQueue(DataSpace* ds) {
    ExecQ*& queue = ds->Life().ssQ;
    if (!queue)
        return;
    while (DeQUnprotected(queue)) {
    }
    DisposeExecQ(queue);
    // With the pointer cleared, a second call returns at once.
    queue = nullptr;
}
