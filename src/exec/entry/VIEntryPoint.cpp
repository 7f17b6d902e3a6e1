#include "exec/entry/VIEntryPoint.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <set>
#include <utility>

#include "context/app/ZBContext.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/entry/EntryPointRefs.h"
#include "exec/kernel/EntryPointContexts.h"
#include "exec/kernel/ExecContextCommands.h"
#include "exec/kernel/SynchGo.h"
#include "exec/sched/ExecMessages.h"
#include "exec/sched/ExecPosting.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/sched/VIExecState.h"
#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/ThreadManager.h"
#include "manager/time/TimeManager.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "exec/VIEntryPoint";
constexpr MgErr kBadEntryPointArgs = 1018;
constexpr MgErr kUnknownVIRef = 1026;
constexpr MgErr kEntryPointClosed = 1122;
constexpr int32_t kMsgVIRefDestroy = 22;

std::atomic<int32_t> gUIWaitBoundMs{30000};

// A new clone waits paused for a debugger when the source VI's context has
// its debug server on and waiting on launch; a clone of a clone, or one
// already paused, is left as it is.
void PauseNewClone(VirtualInstrument* vi, VirtualInstrument* clone) {
    ZBContext* const context = ExecVIContext(vi);
    if (!clone || !context || (ExecVIFlags3(clone) & kVIFlag3Clone) || (ExecVIExecState(clone) & kExecStatePauseBit))
        return;
    ContextConfig const& config = context->Config();
    if (!config.debugServerEnabled || !config.debugServerWaitOnLaunch)
        return;
    if (ZBContext* const owner = ExecVIContext(clone))
        owner->DoPauseCommand(clone);
}

// A clone of the VI with its proxy-caller header; the reference is given
// back when the header cannot be had.
MgErr OpenClone(VirtualInstrument* vi, VIEPCacheEntry* entry) {
    uint32_t ref = 0;
    if (MgErr const err = OpenEntryPointRef(vi, &ref))
        return err;
    DSHeader* header = nullptr;
    if (EPVIRefHeader(ref, &header) || !header) {
        EPReleaseVIRef(ref);
        return kUnknownVIRef;
    }
    *entry = VIEPCacheEntry{header, ref, 1};
    return mgNoErr;
}

// The first free entry, taken; -1 when none is free.
int32_t TakeFreeEntry(VIENTRYPOINT* record) {
    int32_t const inUse = record->inUse.load(std::memory_order_acquire);
    for (int32_t i = 0; i < inUse; ++i) {
        ThMutexAcquire(record->mutex);
        int32_t const wasFree = std::exchange(record->cache[i].free, 0);
        ThMutexRelease(record->mutex);
        if (wasFree)
            return i;
    }
    return -1;
}

// The records not yet freed: a posted growth taken off the queue before
// FreeRecord purged it grows only one of these.
std::mutex gLiveRecordsMutex;
std::set<VIENTRYPOINT const*> gLiveRecords;

void EnterLive(VIENTRYPOINT const* record) {
    std::lock_guard lock(gLiveRecordsMutex);
    gLiveRecords.insert(record);
}

void LeaveLive(VIENTRYPOINT const* record) {
    std::lock_guard lock(gLiveRecordsMutex);
    gLiveRecords.erase(record);
}

// A hold on a live record that still has one, so that it outlives the growth.
bool HoldIfLive(VIENTRYPOINT* record) {
    std::lock_guard lock(gLiveRecordsMutex);
    if (!gLiveRecords.contains(record))
        return false;
    for (int32_t holds = record->holds.load(); holds > 0;)
        if (record->holds.compare_exchange_weak(holds, holds + 1))
            return true;
    return false;
}

bool DropHold(VIENTRYPOINT* record);

int32_t PostedIncrease(intptr_t arg, intptr_t, intptr_t, intptr_t) {
    auto* const record = reinterpret_cast<VIENTRYPOINT*>(arg);
    if (!HoldIfLive(record))
        return 0;
    IncreaseVIEPCache(record);
    DropHold(record);
    return 0;
}

// On the user-interface thread: grow, and while the cache cannot grow run
// the event loop, so that releases posted here can run, for a bounded time.
int32_t TakeOnUIThread(VIENTRYPOINT* record) {
    uint32_t const start = MilliSecs();
    for (;;) {
        int32_t const index = TakeFreeEntry(record);
        if (index >= 0 || record->sticky.load() || record->closing.load())
            return index;
        int32_t const before = record->inUse.load();
        IncreaseVIEPCache(record);
        if (record->inUse.load() != before || record->sticky.load())
            continue;
        if (static_cast<int32_t>(MilliSecs() - start) >= gUIWaitBoundMs.load()) {
            DebugStream(kFile, __LINE__, _rcsid_, kDWarn)
                << "every clone of the entry point is busy and none was released on the user-interface thread";
            return -1;
        }
        ThMsgPump(0);
        WSleep(1);
    }
}

// Elsewhere: the user-interface thread grows the cache while the caller waits.
int32_t TakeElsewhere(VIENTRYPOINT* record) {
    for (;;) {
        int32_t const index = TakeFreeEntry(record);
        if (index >= 0 || record->sticky.load() || record->closing.load())
            return index;
        ExecPostUserProc(PostedIncrease, 1, kAnyLoop, reinterpret_cast<intptr_t>(record), 0, 0, 0, 1, nullptr);
        ThEventWait(record->event);
    }
}

// Releases the clones' references and frees the record.
void FreeRecord(VIENTRYPOINT* record) {
    LeaveLive(record);
    // A growth still queued for the user-interface thread would find it gone.
    WPurgePostedProc(PostedIncrease, reinterpret_cast<intptr_t>(record), 0, 0, 0);
    record->mainRef = 0;
    record->mainHeader = nullptr;
    record->waiters.store(0);
    bool const direct = CurrentECIsUISystem();
    int32_t const inUse = record->inUse.load();
    for (int32_t i = 0; record->cache && i < inUse; ++i) {
        uint32_t const ref = record->cache[i].ref;
        if (ref && direct) {
            EPReleaseVIRef(ref);
        } else if (ref) {
            EPMarkVIRefForRelease(ref);
            PostExecMessage(kMsgVIRefDestroy, static_cast<intptr_t>(ref));
        }
        record->cache[i] = VIEPCacheEntry{nullptr, 0, 1};
    }
    if (record->event)
        ThEventDestroy(record->event);
    if (record->mutex)
        ThMutexDestroy(record->mutex);
    delete[] record->cache;
    delete record;
}

// Drops one hold; the last frees the record. True when this one did.
bool DropHold(VIENTRYPOINT* record) {
    if (record->holds.fetch_sub(1) != 1)
        return false;
    FreeRecord(record);
    return true;
}

}  // namespace

void SetEntryPointUIWaitBound(int32_t ms) {
    gUIWaitBoundMs.store(ms);
}

extern "C" {

MgErr OpenEntryPointRef(VirtualInstrument* vi, uint32_t* ref) {
    if (!vi || !ref)
        return 1;
    MgErr const err = EPOpenVIRef(vi, kEntryPointOpenOptions, ref);
    if (!err)
        PauseNewClone(vi, EPResolveVIRef(*ref));
    return err;
}

MgErr NewVIEntryPoint(VIENTRYPOINT** out, uint32_t ref) {
    if (!out)
        return 1;
    *out = nullptr;
    VirtualInstrument* const vi = ref ? EPResolveVIRef(ref) : nullptr;
    if (!vi)
        return ref ? kUnknownVIRef : 1;
    auto* const record = new (std::nothrow) VIENTRYPOINT{};
    if (!record)
        return mFullErr;
    record->holds.store(1);
    EnterLive(record);
    MgErr err = mgNoErr;
    VIEPCacheEntry first{};
    if ((err = OpenClone(vi, &first)) != mgNoErr) {
        LeaveLive(record);
        delete record;
        return err;
    }
    record->mainRef = first.ref;
    record->mainHeader = first.header;
    record->cache = new (std::nothrow) VIEPCacheEntry[kVIEPCacheSize]{};
    if (ThEventCreate(&record->event, nullptr, 0) || ThMutexCreate(&record->mutex, nullptr) || !record->cache) {
        err = mFullErr;
        if (record->cache) {
            record->cache[0] = first;
            record->inUse.store(1);
        } else {
            EPReleaseVIRef(first.ref);
        }
    } else {
        record->cache[0] = first;
        record->inUse.store(1);
        if ((err = OpenClone(vi, &record->cache[1])) == mgNoErr)
            record->inUse.store(2);
    }
    if (err) {
        VIENTRYPOINT* doomed = record;
        DisposeEntryPointDS(&doomed);
        return err;
    }
    *out = record;
    return mgNoErr;
}

MgErr ReserveEntryPointDS(VIENTRYPOINT* record, DSHeader** header, int32_t* index) {
    if (header)
        *header = nullptr;
    if (index)
        *index = -1;
    if (!record || !header || !index || record->closing.load())
        return kBadEntryPointArgs;
    if (MgErr const err = record->sticky.load())
        return err;
    if (!GetEntryPointEC())
        return kBadEntryPointArgs;
    // Held while waiting, so that a disposal meanwhile cannot free the record.
    record->holds.fetch_add(1);
    bool const onUIThread = ThIsStartUpThread();
    int32_t taken = -1;
    if (onUIThread) {
        taken = TakeOnUIThread(record);
    } else {
        record->waiters.fetch_add(1);
        taken = TakeElsewhere(record);
        if (record->waiters.fetch_sub(1) > 1)
            ThEventSignal(record->event);
    }
    if (taken < 0) {
        // The context lent for this call goes back with it.
        ReleaseEntryPointEC(0);
        MgErr err = record->sticky.load();
        if (!err)
            err = kBadEntryPointArgs;
        DropHold(record);
        return err;
    }
    *header = record->cache[taken].header;
    *index = taken;
    record->reserved.fetch_add(1);
    return mgNoErr;
}

MgErr ReleaseEntryPointDS(VIENTRYPOINT* record, DSHeader* header, int32_t index) {
    if (!record || !header || !record->cache || index < 0 || index >= record->inUse.load())
        return kBadEntryPointArgs;
    ThMutexAcquire(record->mutex);
    // A free slot has no reservation to give back: a second release is
    // refused and changes nothing.
    bool const wasFree = record->cache[index].free != 0;
    if (!wasFree) {
        record->cache[index].header = header;
        record->cache[index].free = 1;
    }
    ThMutexRelease(record->mutex);
    if (wasFree)
        return kBadEntryPointArgs;
    ThEventSignal(record->event);
    ReleaseEntryPointEC(0);
    bool const closed = record->reserved.fetch_sub(1) == 1 && record->closing.load();
    DropHold(record);
    return closed ? kEntryPointClosed : mgNoErr;
}

void IncreaseVIEPCache(VIENTRYPOINT* record) {
    if (!record || !record->mainHeader || !record->cache || record->sticky.load())
        return;
    int32_t const inUse = record->inUse.load();
    int32_t const wanted = (record->waiters.load() + 2) & ~1;
    int32_t const add = std::min(wanted, kVIEPCacheSize - inUse);
    VirtualInstrument* vi = static_cast<VirtualInstrument*>(record->mainHeader->vi);
    if (ExecVIType(vi) == kPxCallerVIType)
        if (DataSpace* const linked = static_cast<DataSpace*>(record->mainHeader->linkedDataSpace))
            vi = linked->VI();
    MgErr err = mgNoErr;
    int32_t added = 0;
    while (added < add && (err = OpenClone(vi, &record->cache[inUse + added])) == mgNoErr)
        ++added;
    if (added == 0 && err == mgNoErr)
        return;
    if (err)
        record->sticky.store(err);
    record->inUse.store(inUse + added, std::memory_order_release);
    ThEventSignal(record->event);
}

MgErr ExecEntryPointCall(DSHeader* header, ExecContext* context, int32_t keep) {
    bool const acquired = !context;
    if (acquired)
        context = GetEntryPointEC();
    MgErr err = kBadEntryPointArgs;
    if (header && context) {
        int32_t const saved = TakeHandleOS(context, keep);
        if (auto* const table = static_cast<ParamTable*>(header->paramTable))
            table->flags |= 0xFFFFu;
        err = SynchGo(context, DataSpaceOf(header));
        if (saved)
            SetHandleOS(context, saved);
    }
    if (acquired && context)
        ReleaseEntryPointEC(0);
    return err;
}

void DisposeEntryPointDS(VIENTRYPOINT** pointer) {
    VIENTRYPOINT* const record = pointer ? *pointer : nullptr;
    if (!record || record->closing.exchange(1))
        return;
    // Callers waiting for a clone give up.
    if (record->event)
        ThEventSignal(record->event);
    if (record->reserved.load() > 0) {
        int32_t const inUse = record->inUse.load();
        for (int32_t i = 0; i < inUse; ++i) {
            ThMutexAcquire(record->mutex);
            bool const reserved = !record->cache[i].free;
            ThMutexRelease(record->mutex);
            if (reserved)
                ExecResetVI(DataSpaceOf(record->cache[i].header), 1);
        }
    }
    if (DropHold(record))
        *pointer = nullptr;
}

void HoldEntryPoint(VIENTRYPOINT* record) {
    if (record)
        record->holds.fetch_add(1);
}

void DropEntryPointHold(VIENTRYPOINT* record) {
    if (record)
        DropHold(record);
}

int32_t EntryPointIsClosing(VIENTRYPOINT const* record) {
    return record ? record->closing.load() : 0;
}

MgErr SetEntryPointAttr(VIENTRYPOINT* record, void const* value) {
    if (!record || !record->mainRef)
        return kBadEntryPointArgs;
    return EPSetVIRefAttribute(record->mainRef, kEntryPointAttribute, value);
}

}  // extern "C"
