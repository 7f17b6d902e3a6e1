#include "exec/code/ResetList.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/sched/ExecMessages.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/sched/RunQueue.h"
#include "exec/sched/VIEntryRecord.h"
#include "exec/code/VIRunSteps.h"
#include "manager/app/WindowManager.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

HookSlot<void (*)()> gResetFlushRemotePanels("ExecResetServices.flushRemotePanels");

namespace {

constexpr char kFile[] = "exec/ResetList";
constexpr intptr_t kPanelNotification = 1000;

struct ResetList {
    std::mutex lock;
    std::vector<DSHeader*> entries;  // sorted
};

ResetList& List() {
    static ResetList list;
    return list;
}

std::atomic<bool> gResetInProgress{false};

void NoteCount(ResetList& list) {
    gResetInProgress.store(!list.entries.empty(), std::memory_order_release);
}

std::vector<DSHeader*> Snapshot() {
    ResetList& list = List();
    std::lock_guard<std::mutex> hold(list.lock);
    return list.entries;
}

bool IsWaiting(uint8_t state) {
    return state >= 2 && state <= 4;
}

}  // namespace

MgErr InitResetList() {
    ResetList& list = List();
    std::lock_guard<std::mutex> hold(list.lock);
    list.entries.clear();
    try {
        list.entries.reserve(kResetListInitialRoom);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    NoteCount(list);
    return mgNoErr;
}

void FinishResetList() {
    ResetList& list = List();
    std::lock_guard<std::mutex> hold(list.lock);
    std::vector<DSHeader*>().swap(list.entries);
    NoteCount(list);
}

bool ResetInProgress() {
    return gResetInProgress.load(std::memory_order_acquire);
}

bool ResetListInsert(DSHeader* ds) {
    if (!ds)
        return false;
    ResetList& list = List();
    std::lock_guard<std::mutex> hold(list.lock);
    auto const at = std::lower_bound(list.entries.begin(), list.entries.end(), ds);
    if (at != list.entries.end() && *at == ds)
        return false;
    list.entries.insert(at, ds);
    NoteCount(list);
    return true;
}

bool ResetListContains(DSHeader const* ds) {
    ResetList& list = List();
    std::lock_guard<std::mutex> hold(list.lock);
    return std::binary_search(list.entries.begin(), list.entries.end(), const_cast<DSHeader*>(ds));
}

int32_t ResetListCount() {
    ResetList& list = List();
    std::lock_guard<std::mutex> hold(list.lock);
    return static_cast<int32_t>(list.entries.size());
}

void ResetDSRemove(DSHeader* ds) {
    DebugStream(kFile, __LINE__, _rcsid_, kDPrintf)
        << "ResetDSRemove: removing dsh " << static_cast<void const*>(ds) << " from "
        << DbgFmtPStr(ExecVIName(ds ? static_cast<VirtualInstrument*>(ds->vi) : nullptr));
    ResetList& list = List();
    std::lock_guard<std::mutex> hold(list.lock);
    std::erase(list.entries, ds);
    NoteCount(list);
}

int32_t ResetElementsOfDS(QElement* top) {
    DSHeader* const ds = top ? top->ds : nullptr;
    if (!ds)
        return 1;
    DSRightsHold rights(ds);
    int32_t clear = 1;
    for (int32_t index = top->index; QElement* const e = index == top->index ? top : QEFromIdx(ds, index); ++index) {
        if (RelaxedLoad(e->abort))
            clear = 0;
        // An element still linked somewhere is left where it is: queuing it
        // twice would break both queues.
        if (IsWaiting(RelaxedLoad(e->state)) && !ElementIsLinked(e)) {
            RelaxedStore(e->state, uint8_t{0});
            EnQRunQ(e);
        }
    }
    return clear;
}

namespace {

// Readies an element whose panel notification was purged: state 1, queued.
void ReadyPurgedElement(QElement* e) {
    DSRightsHold rights(e->ds);
    RelaxedStore(e->state, uint8_t{1});
    if (!ElementIsLinked(e))
        EnQRunQ(e);
}

}  // namespace

int32_t ResetExecOpenCloseFPEvents(WEvent const* event, intptr_t data) {
    if (!event || (event->what != kPanelNotification && event->what != -kPanelNotification))
        return 0;
    if (event->data[0] != 1 && event->data[0] != 2)
        return 0;
    auto* const e = reinterpret_cast<QElement*>(event->data[2]);
    if (!e || !e->ds || RelaxedLoad(e->abort) != 1)
        return 0;
    if (auto* const later = reinterpret_cast<std::vector<QElement*>*>(data))
        later->push_back(e);
    else
        ReadyPurgedElement(e);
    return 1;
}

int32_t ProcessResetList() {
    if (!CurrentECIsUISystem())
        return ResetInProgress() ? 0 : 1;
    if (!ResetInProgress())
        return 1;
    // The event queue's lock is held while the predicate runs: the elements
    // are readied after it, under their "dsRights".
    std::vector<QElement*> purged;
    WPurgeEvents(ResetExecOpenCloseFPEvents, reinterpret_cast<intptr_t>(&purged));
    for (QElement* const e : purged)
        ReadyPurgedElement(e);
    if (auto const flush = gResetFlushRemotePanels.load())
        flush();
    for (DSHeader* const ds : Snapshot()) {
        // Under "dsRights", so that no reset marks an element between the
        // walk and the removal.
        DSRightsHold rights(ds);
        if (ResetElementsOfDS(&ds->topElement))
            ResetDSRemove(ds);
    }
    return ResetInProgress() ? 0 : 1;
}

namespace {

struct RunEnds {
    std::vector<DSHeader*> listed;  // sorted
    std::vector<WEvent> taken;
};

// Message 6 names the data space, 7 its header; neither is dereferenced
// unless it is on the list.
int32_t TakeRunEnd(WEvent const* event, intptr_t data) {
    auto* const ends = reinterpret_cast<RunEnds*>(data);
    if (!event || event->what != kExecMessageEvent)
        return 0;
    auto const& listed = ends->listed;
    bool mine = false;
    if (event->data[0] == kExecMsgResumeRun)
        mine = std::binary_search(listed.begin(), listed.end(), reinterpret_cast<DSHeader*>(event->data[1]));
    else if (event->data[0] == kExecMsgFinishDataSpace)
        mine = std::any_of(listed.begin(), listed.end(), [event](DSHeader const* h) {
            return DataSpaceOf(h) == reinterpret_cast<DataSpace*>(event->data[1]);
        });
    if (mine)
        ends->taken.push_back(*event);
    return mine ? 1 : 0;
}

}  // namespace

int32_t DeliverPendingRunEnds() {
    if (!CurrentECIsUISystem() || !ResetInProgress())
        return 0;
    RunEnds ends{Snapshot(), {}};
    WPurgeEvents(TakeRunEnd, reinterpret_cast<intptr_t>(&ends));
    // Delivered once the event queue's lock is released.
    for (WEvent& e : ends.taken)
        WSendEvent(&e);
    return static_cast<int32_t>(ends.taken.size());
}
