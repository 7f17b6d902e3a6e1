#include "exec/code/VIDebugHooks.h"

#include <algorithm>

#include <atomic>
#include <cstdlib>

#include "context/app/ZBContext.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ElementTracing.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/sched/ExecMessages.h"
#include "exec/sched/ExecPanelData.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/sched/RunQueue.h"
#include "exec/code/VICallSupport.h"
#include "exec/sched/VICodeVIServices.h"
#include "exec/code/VIRunSteps.h"
#include "manager/report/DebugStream.h"
#include "manager/report/MGConfigSettings.h"

static const char _rcsid_[] = "";

ExecDebugHooks gExecDebugHooks;

namespace {

constexpr char kFile[] = "exec/VIDebugHooks";
constexpr int32_t kHiliteWords = 3;
// The setting that asks for anxious deallocation.
constexpr int kAnxiousSetting = 39;
constexpr int32_t kPanelUpdateMode = 4;
constexpr int32_t kCallRecordNode = 6;

// Table A: the flags in byte 3 of a node's entry; byte 7 of the table (byte
// 3 of entry 1) holds the table's own flags.
constexpr uint32_t kNodeBreakpoint = 0x01;
constexpr uint32_t kNodeHighlight = 0x02;
constexpr uint32_t kNodeWatched = 0x04;
constexpr uint32_t kNodeStepAfter = 0x2C;
constexpr uint32_t kNodeStepCleared = 0x24;
constexpr uint32_t kNodeStepped = 0x40;
constexpr uint32_t kNodeStepBefore = 0x54;
constexpr uint32_t kNodeStepInLoop = 0x3C;
constexpr uint32_t kNodeNodeWordMask = 0x74;
constexpr uint32_t kNodeStopCleared = 0x64;
// Byte 2 of a node's entry once its parked element is released.
constexpr uint32_t kNodeResumed = 0x0200;
constexpr uint32_t kNodeResumedMask = 0xFF00;

// Call-site flags the panel tests read and clear.
constexpr uint32_t kSiteRemoteDebug = 0x800000;
constexpr uint32_t kSiteStartPending = 0x200000;

template <class Fn, class... Args>
void Tell(HookSlot<Fn> const& slot, Args... args) {
    if (Fn const fn = slot.load())
        fn(args...);
}

VirtualInstrument* VIOf(DSHeader const* ds) {
    return ds ? static_cast<VirtualInstrument*>(ds->vi) : nullptr;
}

uint8_t NodeFlags(uint32_t const* entry) {
    return entry ? WordByte(*entry, 3) : 0;
}

uint32_t* TableAFlags(DSHeader* ds) {
    return TableAEntry(ds, 1);
}

// The owner of the VI element (the caller), its call site's node entry in
// the caller's table A and the caller's header.
struct CallerSite {
    QElement* owner = nullptr;
    VICallSite* site = nullptr;
    DSHeader* header = nullptr;
    uint32_t* nodeEntry = nullptr;
};

CallerSite CallerOf(DSHeader* ds) {
    CallerSite c;
    c.owner = vicall::Owner(&ds->viEntry);
    c.site = c.owner ? vicall::CallSiteOf(c.owner) : nullptr;
    c.header = c.owner ? c.owner->ds : nullptr;
    if (c.site && c.header)
        c.nodeEntry = TableAEntry(c.header, RelaxedLoad(c.site->node));
    return c;
}

void PostCallSiteNotify(DSHeader* ds, CallerSite const& c) {
    PostExecMessage(kExecMsgCallSiteNotify, reinterpret_cast<intptr_t>(ds->vi), reinterpret_cast<intptr_t>(ds),
                    reinterpret_cast<intptr_t>(c.header), c.site ? RelaxedLoad(c.site->node) : 0);
}

// Into the data space's wait queue, made on first use; under "dsRights".
void Park(DSHeader* ds, QElement* e) {
    if (!ds->waitQueue && NewExecQ(&ds->waitQueue, 1) != mgNoErr) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "no wait queue to park an element in";
        return;
    }
    if (!ElementIsLinked(e))
        EnQUnprotected(ds->waitQueue, e);
}

bool RunsRemotely(DSHeader const* ds) {
    ZBContext* const context = ExecVIContext(VIOf(ds));
    return context && context->IsRemoteExecution();
}

bool PanelOpenToRun(DSHeader const* ds) {
    return (ExecVIInstrState(VIOf(ds)) & kVIStatePanelOpenToRun) != 0;
}

}  // namespace

int32_t RunStartPanelTest(DSHeader* ds) {
    if (!ds)
        return 0;
    CallerSite const c = CallerOf(ds);
    uint32_t const flags = c.site ? RelaxedLoad(c.site->flags) : 0;
    uint32_t const high = flags >> 16;
    if ((flags & 0xFFFF) == 0) {
        ds->pendingStart = 0;
        RelaxedStore(ds->retryRequested, 0);
        RelaxedStore(ds->startedFromTop, 1);
        RelaxedStore(ds->panelTestPending, 0);
        if (ds->panelActivity[1] & 0x4)
            QueueUpdate(ds, 0, ds->viEntry.element.index, kPanelUpdateMode);
        return 0;
    }
    ds->panelActive &= static_cast<uint8_t>(~0x2);
    if (ds->panelActive || high) {
        uint8_t const retry = static_cast<uint8_t>((ds->panelActivity[2] | ((high >> 12) & 1)) ? 1 : 0);
        uint8_t start = static_cast<uint8_t>(((high & 0x40) ? 0x2 : 0) | (ds->panelActivity[1] & ~0x4) |
                                             ((high >> 15) & 1) | ((high & 0x2000) ? 0x8 : 0));
        if (retry)
            start |= 0x3;
        RelaxedStore(ds->retryRequested, retry);
        ds->pendingStart = start;
        RelaxedStore(ds->startedFromTop,
                     (ds->panelActivity[0] || (high & 0x9080) || (start & 0x1) || retry) ? uint8_t{1} : uint8_t{0});
        uint32_t* const tableFlags = TableAFlags(ds);
        if (ds->tableA && ((ds->debugFlags & 0x10) || (flags & kSiteRemoteDebug))) {
            auto const* const values = static_cast<int32_t const*>(ds->tableB);
            if (ds->tableBCount <= 0 || !values) {
                if (tableFlags)
                    *tableFlags |= kNodeWatched;
            } else {
                for (int32_t i = 0; i < ds->tableBCount; ++i) {
                    if (values[i] == 1) {
                        if (tableFlags)
                            *tableFlags |= kNodeStepped;
                    } else if (uint32_t* const entry = TableAEntry(ds, values[i])) {
                        *entry |= kNodeWatched;
                    }
                }
            }
            bool const callerStops = (NodeFlags(c.nodeEntry) & (kNodeBreakpoint | kNodeHighlight)) != 0;
            if (callerStops)
                ds->panelService |= 0x2;
            if (callerStops || (NodeFlags(tableFlags) & kNodeBreakpoint))
                PostCallSiteNotify(ds, c);
        }
    } else {
        ds->pendingStart = 0;
        RelaxedStore(ds->startedFromTop, 0);
        RelaxedStore(ds->retryRequested, 0);
    }
    if (c.site)
        std::atomic_ref<uint32_t>(c.site->flags).fetch_and(~kSiteStartPending, std::memory_order_relaxed);
    RelaxedStore(ds->panelTestPending, 0);
    if (ds->panelActivity[1] & 0x4)
        QueueUpdate(ds, 0, ds->viEntry.element.index, kPanelUpdateMode);
    return 0;
}

int32_t RunEndPanelTest(DSHeader* ds) {
    if (!ds)
        return 1;
    ds->panelService &= static_cast<uint8_t>(~0x2);
    QElement* const vi = &ds->viEntry.element;
    if (RelaxedLoad(vi->abort) == 1)
        return 1;
    CallerSite const c = CallerOf(ds);
    if ((ds->callSiteFlagged && (NodeFlags(c.nodeEntry) & (kNodeBreakpoint | kNodeHighlight))) ||
        (NodeFlags(TableAFlags(ds)) & kNodeBreakpoint))
        PostCallSiteNotify(ds, c);
    bool const noDealloc = !(ds->panelOptions & 0x1) && !((ds->panelOptions & 0x2) && ds->frontPanel);
    if (noDealloc && !ds->deallocWanted && !gMGConfigSettings[kAnxiousSetting])
        return 1;
    StopElementTracing(vi);
    PostExecMessage(kExecMsgAnxiousDealloc, reinterpret_cast<intptr_t>(ds), reinterpret_cast<intptr_t>(vi));
    return 0;
}

int32_t SingleNodeExec(QElement* element, int32_t when, int32_t, int32_t, int32_t node, int32_t next) {
    if (when < 0 || when > 2) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "SingleNodeExec() bad whenCalled value!!";
        return 0;
    }
    DSHeader* const ds = element ? element->ds : nullptr;
    if (!ds)
        return 0;
    VirtualInstrument* const vi = VIOf(ds);
    bool stopped = false, paused = false, breakpoint = false, fromEntry = false;
    uint32_t mask = 0, nodeWord = 0;
    int32_t answer = 0;
    {
        DSRightsHold rights(ds);
        uint32_t* const entry = TableAEntry(ds, node);
        uint32_t const f = NodeFlags(entry);
        if (when == 2) {
            if (f & kNodeStepAfter) {
                *entry &= ~kNodeStepCleared;
                if (uint32_t* const after = TableAEntry(ds, next))
                    *after |= kNodeStepped;
            }
            if (f & kNodeHighlight) {
                HiliteAdd(ds, element);
                answer = 1;
                stopped = paused = true;
                Park(ds, element);
            }
        } else {
            mask = f & (when == 0 ? kNodeStepBefore : kNodeStepInLoop);
            answer = (f & (kNodeBreakpoint | kNodeHighlight)) || mask ? 1 : 0;
            uint32_t const* const hilite = (f & kNodeHighlight) ? HiliteAdd(ds, element) : HiliteEntry(element);
            stopped = answer != 0;
            if ((f & kNodeBreakpoint) || mask) {
                Park(ds, element);
                breakpoint = true;
                fromEntry = hilite && (f & (kNodeBreakpoint | kNodeNodeWordMask));
                nodeWord = fromEntry ? hilite[1] : static_cast<uint32_t>(node);
                *entry &= ~kNodeStopCleared;
            } else if (answer) {
                Park(ds, element);
                paused = true;
            }
        }
    }
    // Told once "dsRights" is released: they may take locks of their own.
    if (stopped) {
        Tell(gExecDebugHooks.remoteElementStopped, ds, element);
        StopElementTracing(element);
    }
    if (breakpoint)
        Tell(gExecDebugHooks.breakpointAt, vi, static_cast<int32_t>(mask), nodeWord, fromEntry ? 1 : 0);
    if (paused)
        Tell(gExecDebugHooks.viPaused, vi);
    return answer;
}

void ReleaseParkedElements(DSHeader* ds) {
    if (!ds || !ds->waitQueue)
        return;
    bool const panelOpen = PanelOpenToRun(ds);
    bool const remote = RunsRemotely(ds);
    while (QElement* const e = DeQUnprotected(ds->waitQueue)) {
        if (int32_t const* const call = CallRecordOf(e))
            if (uint32_t* const entry = TableAEntry(ds, call[kCallRecordNode]))
                *entry = (*entry & ~kNodeResumedMask) | kNodeResumed;
        if (panelOpen && HiliteRemove(ds, e))
            Tell(gExecDebugHooks.remoteHighlightRemoved, ds, e);
        if (!remote) {
            ExecContext* const owner = RelaxedLoad(e->owner);
            if (PrEQ* const rq = owner ? RelaxedLoad(owner->runQueue) : nullptr)
                EnQProtected(rq, e);
            else
                EnQRunQ(e);
        }
        Tell(gExecDebugHooks.remoteElementReleased, ds, e);
    }
}

void ReleaseParkedElementsLocked(DSHeader* ds) {
    if (!ds)
        return;
    DSRightsHold rights(ds);
    ReleaseParkedElements(ds);
}

void EndVIDebugging(VirtualInstrument* vi) {
    uint32_t const state = ExecVIInstrState(vi);
    if (!(state & kVIStatePanelOpenToRun))
        return;
    ExecSetVIInstrState(vi, state & ~kVIStatePanelOpenToRun);
    Tell(gExecDebugHooks.endPanelDebugging, vi);
    if (!(state & kVIStateQueuedToRun)) {
        DataSpace* const main = VICodeMainDataSpace(vi);
        if (DSHeader* const ds = main ? main->Header() : nullptr) {
            DSRightsHold rights(ds);
            ReleaseParkedElements(ds);
            HiliteFree(ds);
        }
    }
    Tell(gExecDebugHooks.remoteDebuggingEnded, vi);
}

uint32_t* HiliteTable(DSHeader* ds) {
    if (!ds || ds->cloneCount < 0)
        return nullptr;
    if (!ds->highlightTable) {
        size_t const entries = static_cast<size_t>(ds->cloneCount) + 3;
        ds->highlightTable = static_cast<uint32_t*>(std::calloc(entries, kHiliteWords * sizeof(uint32_t)));
    }
    return ds->highlightTable;
}

intptr_t SteppedProbesEnd(DSHeader const* ds, intptr_t first, intptr_t count) {
    intptr_t const nodes = ds ? ds->tableACount : 0;
    if (!ds || !ds->probeList || first <= 0 || count <= 0 || first >= nodes)
        return first;
    return first + std::min(count, nodes - first);
}

uint32_t* HiliteEntry(QElement* element) {
    DSHeader* const ds = element ? element->ds : nullptr;
    if (!ds || !ds->highlightTable || element->index < 0 || int64_t{element->index} > int64_t{ds->cloneCount} + 2)
        return nullptr;
    return ds->highlightTable + kHiliteWords * element->index;
}

bool HiliteOnList(DSHeader* ds, QElement const* element) {
    uint32_t const* const table = ds ? ds->highlightTable : nullptr;
    if (!table || !element || element->index <= 0)
        return false;
    int64_t const last = int64_t{ds->cloneCount} + 2;
    // Bounded by the number of entries, so that a damaged chain ends.
    uint32_t at = table[0];
    for (int64_t steps = 0; at != 0 && int64_t{at} <= last && steps <= last; ++steps) {
        if (static_cast<int32_t>(at) == element->index)
            return true;
        at = table[kHiliteWords * at];
    }
    return false;
}

uint32_t* HiliteAdd(DSHeader* ds, QElement* element) {
    if (!ds || !element || element->ds != ds || element->index <= 0 || !HiliteTable(ds))
        return nullptr;
    uint32_t* const entry = HiliteEntry(element);
    if (!entry)
        return nullptr;
    if (HiliteOnList(ds, element)) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "already on hilitelist?";
        return entry;
    }
    entry[0] = ds->highlightTable[0];
    ds->highlightTable[0] = static_cast<uint32_t>(element->index);
    return entry;
}

bool HiliteRemove(DSHeader* ds, QElement* element) {
    if (!HiliteOnList(ds, element))
        return false;
    uint32_t* const table = ds->highlightTable;
    uint32_t const index = static_cast<uint32_t>(element->index);
    for (uint32_t at = 0;; at = table[kHiliteWords * at]) {
        if (table[kHiliteWords * at] == index) {
            table[kHiliteWords * at] = table[kHiliteWords * index];
            table[kHiliteWords * index] = 0;
            return true;
        }
    }
}

int32_t HilitePop(DSHeader* ds) {
    uint32_t* const table = ds ? ds->highlightTable : nullptr;
    if (!table || table[0] == 0 || int64_t{table[0]} > int64_t{ds->cloneCount} + 2)
        return 0;
    uint32_t const first = table[0];
    table[0] = table[kHiliteWords * first];
    table[kHiliteWords * first] = 0;
    return static_cast<int32_t>(first);
}

void HiliteFree(DSHeader* ds) {
    if (!ds)
        return;
    std::free(ds->highlightTable);
    ds->highlightTable = nullptr;
}

void DisposeDebugState(DSHeader* ds) {
    if (!ds)
        return;
    HiliteFree(ds);
    DisposeExecQ(ds->waitQueue);
    ds->waitQueue = nullptr;
}
