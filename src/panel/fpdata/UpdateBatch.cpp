/*
 * Collects data spaces with waiting updates in one process-wide list, so that a timer can process
 * them together. An entry and its batched flag change together under the batch lock, which keeps a
 * data space from being listed twice. Adding starts the timer, and removing the last entry stops
 * it. The flush copies one entry at a time and releases the lock before ProcessUpdateQueue, which
 * itself calls RemoveDCOUpdateBatch to take the entry out.
 */
#include "panel/fpdata/UpdateBatch.h"

#include <memory>
#include <new>
#include <vector>

#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecSettings.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/report/DebugStream.h"
#include "manager/report/ThMutex.h"
#include "panel/fpdata/FPDCOView.h"
#include "panel/fpdata/FPDataHooks.h"
#include "panel/fpdata/FPLock.h"
#include "panel/fpdata/UpdateQueue.h"

static const char _rcsid_[] = "";

namespace zb::fpdata {

namespace {

using BatchList = std::vector<DCOUpdateBatchEntry>;

struct Batch {
    ThMutex mutex = ThMutexCreateForProcess("gBatchDCOUpdatesMutex");
    std::unique_ptr<BatchList> list;
};

// Created on first use and never deleted, so the mutex stays usable until the process ends.
Batch& TheBatch() {
    static Batch* const batch = new Batch;
    return *batch;
}

bool SameEntry(DCOUpdateBatchEntry const& a, DCOUpdateBatchEntry const& b) {
    // Compares addresses without following them, so it also works for an entry whose VI is gone.
    return a.dataSpace == b.dataSpace && a.vi == b.vi;
}

}  // namespace

MgErr AddDCOUpdateBatch(DataSpace* dsh, VirtualInstrument* vi, std::atomic<int32_t>* batched) {
    if (!batched)
        return mgNoErr;
    Batch& b = TheBatch();
    bool start = false;
    {
        FPLock const lock(b.mutex);
        // QueueUpdate tests the flag without this lock, so two threads can both arrive having seen
        // 0. The second one finds 1 here and adds nothing.
        if (batched->load(std::memory_order_acquire))
            return mgNoErr;
        try {
            if (!b.list) {
                b.list = std::make_unique<BatchList>();
                b.list->reserve(kBatchGrowBy);
            }
            // Asks for 128 more places at a time, for example from 128 to 256 and then 384.
            if (b.list->size() == b.list->capacity())
                b.list->reserve(b.list->capacity() + kBatchGrowBy);
            b.list->push_back(DCOUpdateBatchEntry{dsh, vi});
        } catch (std::bad_alloc const&) {
            return mFullErr;
        }
        // Set only after the entry is in the list. When memory runs out the flag stays 0, and the
        // next update tries again.
        batched->store(1, std::memory_order_release);
        start = true;
    }
    if (start)
        CallFPHook(gFPDataHooks.startBatchTimer, GetExecSettings().fpUpdateRate.load(std::memory_order_relaxed));
    return mgNoErr;
}

void RemoveDCOUpdateBatch(DataSpace* dsh, VirtualInstrument* vi, std::atomic<int32_t>* batched) {
    Batch& b = TheBatch();
    bool empty = false;
    {
        FPLock const lock(b.mutex);
        if (!b.list)
            return;
        if (batched && batched->load(std::memory_order_acquire) == 1) {
            DCOUpdateBatchEntry const key{dsh, vi};
            for (auto it = b.list->end(); it != b.list->begin();) {
                --it;
                if (SameEntry(*it, key)) {
                    b.list->erase(it);
                    batched->store(0, std::memory_order_release);
                    // The erase invalidates the iterator, so the search must end here.
                    break;
                }
            }
        }
        empty = b.list->empty();
    }
    if (empty)
        CallFPHook(gFPDataHooks.stopBatchTimer);
}

void FlushDCOUpdateBatch() {
    // The count is fixed at the start. An update queued while entries are processed goes to the
    // end of the list and does not lengthen this run.
    int32_t const n = DCOUpdateBatchCount();
    Batch& b = TheBatch();
    for (int32_t i = 0; i < n; ++i) {
        DCOUpdateBatchEntry entry{};
        {
            FPLock const lock(b.mutex);
            if (!b.list || b.list->empty())
                return;
            entry = b.list->front();
        }
        auto* const vi = static_cast<VirtualInstrument*>(entry.vi);
        auto* const ds = static_cast<DataSpace*>(entry.dataSpace);
        HeapUpdateQueue* queue = nullptr;
        // The VI may have gone since the entry was added, so it is looked up before use. An entry
        // with no live VI or no queue is erased below.
        if (AskFPHook(gFPDataHooks.isLiveVI, false, vi)) {
            DataSpace* const own = FindVIDataSpace(vi, ds);
            queue = own ? UpdateQueueOf(own->Header()) : nullptr;
            if (queue)
                ProcessUpdateQueue(ds, vi, 0);
        } else {
            DebugStream("panel/fpexec", __LINE__, _rcsid_, kDPrintf)
                << "data.vi " << DbgFmtPtr(vi) << " not on any Testset";
        }
        if (queue)
            continue;  // processing took the entry out
        FPLock const lock(b.mutex);
        if (!b.list)
            return;
        for (auto it = b.list->begin(); it != b.list->end(); ++it)
            if (SameEntry(*it, entry)) {
                b.list->erase(it);
                break;
            }
    }
    // An entry that a nested processing kept waits for the next period.
    if (DCOUpdateBatchCount() > 0)
        CallFPHook(gFPDataHooks.startBatchTimer, GetExecSettings().fpUpdateRate.load(std::memory_order_relaxed));
}

void DisposeDCOUpdateBatch() {
    Batch& b = TheBatch();
    FPLock const lock(b.mutex);
    // Frees the list but not the mutex; a later AddDCOUpdateBatch makes a new list.
    b.list.reset();
}

int32_t DCOUpdateBatchCount() {
    Batch& b = TheBatch();
    FPLock const lock(b.mutex);
    return b.list ? static_cast<int32_t>(b.list->size()) : 0;
}

}  // namespace zb::fpdata
