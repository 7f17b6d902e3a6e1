/*
 * Measures how long the runs of VIs take and, on request, how their memory grows. Starting a
 * context's profiling gives the data spaces of its profilable VIs a record; switches and transfers
 * then charge time to the clock of the queue element concerned. At the end of a run ProfileVIExit
 * gathers those clocks into one statistics block, adds the time that callees left in this data
 * space's nodes, and passes the run to the caller's node. A callee must therefore exit before its
 * caller to count in that caller's run. A mutex guards the set of profiling contexts, but not the
 * records and clocks.
 */
#include "exec/diag/VIProfiler.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <mutex>
#include <set>

#include "context/app/ContextServices.h"
#include "context/app/ZBContext.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/sched/ElementTracing.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/sched/VICodeVIServices.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "platform/PlatformThreadTime.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "exec/VIProfiler";
constexpr int32_t kFirstRunElement = 2;

std::atomic<ProfClockFn> gClock{HRTimeNow};
std::mutex gContextsLock;
std::set<ZBContext const*> gProfilingContexts;

DebugStream Report(int line, _DebugOutputLevel level) {
    return DebugStream(kModule, line, _rcsid_, level);
}

// A clone is profiled under its source VI, so its callee list and the caller's node are looked up
// by that VI; a clone without a source stands for itself.
VirtualInstrument* ProfiledVI(DSHeader const* ds) {
    auto* vi = static_cast<VirtualInstrument*>(ds->vi);
    if (vi && (ExecVIFlags3(vi) & kVIFlag3Clone))
        if (VirtualInstrument* source = ExecVICloneSource(vi))
            return source;
    return vi;
}

ProfNode* FirstNode(DSHeader const* ds) {
    return static_cast<ProfNode*>(ds->paramTable);
}

int32_t NodeCount(DSHeader const* ds) {
    int32_t n = 0;
    for (ProfNode* node = FirstNode(ds); node; node = node->next)
        ++n;
    return n;
}

// Null means that the element is not timed: it is missing, its data space has no record, or its
// index lies outside the slots fixed at allocation.
ProfClock* ClockOf(QElement const* element) {
    if (!element)
        return nullptr;
    ProfileRecord const* record = ProfRecordOf(element->ds);
    if (!record || !record->clocks || element->index < 0 || element->index >= record->clockSlots)
        return nullptr;
    return reinterpret_cast<ProfClock*>(record->clocks) + element->index;
}

_HRTime Now() {
    _HRTime now{};
    gClock.load(std::memory_order_relaxed)(&now);
    return now;
}

// Adds the time since start to the sum.
void Charge(_HRTime now, _HRTime start, _HRTime* sum) {
    // The start is left as it is, so charging twice from the same start counts the stretch twice.
    _HRTime stretch{};
    HRTimeSub(now, start, &stretch);
    AddTime(sum, stretch);
}

// Index 2 is the data space's own element and the clones follow: index 5 is clones[2]. An index
// beyond the clones gives null.
QElement* ElementOf(DSHeader* ds, int32_t index) {
    if (index == kFirstRunElement)
        return &ds->viEntry.element;
    int32_t const clone = index - kFirstRunElement - 1;
    return ds->clones && clone >= 0 && clone < ds->cloneCount ? &ds->clones[clone] : nullptr;
}

// A cleared block of count items of the size, then more bytes; null when
// its size does not fit a pointer block.
void* NewBlock(int64_t count, size_t size, int64_t more = 0) {
    if (count < 0 || more < 0 || count > (int64_t{UINT32_MAX} - more) / static_cast<int64_t>(size))
        return nullptr;
    return DSNewPClr(static_cast<uint32_t>(count * static_cast<int64_t>(size) + more));
}

ProfEntry* FindEntry(ProfEntry* table, int32_t count, void const* key) {
    for (int32_t i = 0; i < count; ++i)
        if (table[i].key == key)
            return &table[i];
    return nullptr;
}

// The call-by-reference entries of the keys not present yet; the table grows
// once by their number.
MgErr AddCallByRefKeys(ProfileRecord* record, DSHeader const* ds) {
    int32_t missing = 0;
    for (ProfNode* node = FirstNode(ds) ? FirstNode(ds)->next : nullptr; node; node = node->next) {
        void* const key = reinterpret_cast<void*>(uintptr_t{node->key});
        // Only dynamic nodes that were called need an entry. Two nodes with the same new key are
        // both counted here, so the table may get spare room; the second loop searches the entries
        // added so far and enters the key once.
        if (!node->vi && node->called && !FindEntry(record->callByRefs, record->callByRefCount, key))
            ++missing;
    }
    if (missing == 0)
        return mgNoErr;
    int64_t const count = int64_t{record->callByRefCount} + missing;
    auto* grown = static_cast<ProfEntry*>(count > INT32_MAX ? nullptr : NewBlock(count, sizeof(ProfEntry)));
    if (!grown)
        return mFullErr;
    for (int32_t i = 0; i < record->callByRefCount; ++i)
        grown[i] = record->callByRefs[i];
    int32_t used = record->callByRefCount;
    for (ProfNode* node = FirstNode(ds)->next; node; node = node->next) {
        void* const key = reinterpret_cast<void*>(uintptr_t{node->key});
        if (!node->vi && node->called && !FindEntry(grown, used, key))
            grown[used++].key = key;
    }
    DSDisposePtr(reinterpret_cast<UPtr>(record->callByRefs));
    record->callByRefs = grown;
    record->callByRefCount = used;
    return mgNoErr;
}

// Walks from the main data space along nextDataSpace until fn returns false or a data space has no
// header. The link is read after fn returns, so fn must leave the header in place.
template <class Fn>
void ForEachDataSpace(VirtualInstrument* vi, Fn fn) {
    auto const mainDS = gVICodeVIHooks.mainDataSpace.load();
    DataSpace* space = mainDS ? mainDS(vi) : nullptr;
    while (space && space->Header()) {
        DSHeader* const header = space->Header();
        if (!fn(header))
            return;
        space = static_cast<DataSpace*>(header->nextDataSpace);
    }
}

}  // namespace

bool ProfilableVIType(int16_t type) {
    return type == 2 || type == 10 || type == 12 || type == 13;
}

MgErr AllocProfStats(DSHeader* ds) {
    if (!ds || ds->profileRecord)
        return mgNoErr;
    VirtualInstrument* const vi = ProfiledVI(ds);
    if (!ProfilableVIType(ExecVIType(vi)))
        return mgNoErr;
    std::vector<VirtualInstrument*> callees;
    for (VirtualInstrument* callee : ExecVICallees(vi))
        if (ProfilableVIType(ExecVIType(callee)))
            callees.push_back(callee);
    auto* record = reinterpret_cast<ProfileRecord*>(DSNewPClr(sizeof(ProfileRecord)));
    if (!record)
        return mFullErr;
    // Three more than the clones, because slots are indexed by element: 0 and 1 precede the first
    // run element, 2 is the data space's own, and 3 onwards are clones. With 4 clones there are 7
    // slots, 0 to 6.
    int64_t const slots = int64_t{ds->cloneCount > 0 ? ds->cloneCount : 0} + 3;
    int64_t const nodes = NodeCount(ds);
    record->clockSlots = static_cast<int32_t>(std::min<int64_t>(slots, INT32_MAX));
    record->subVICount = static_cast<int32_t>(callees.size());
    record->subVIs = callees.empty() ? nullptr
                                     : static_cast<ProfEntry*>(NewBlock(static_cast<int64_t>(callees.size()),
                                                                        sizeof(ProfEntry)));
    // One block holds the clocks and then the nodes' statistics. A time takes 8 bytes and a clock
    // 32, so 7 slots and 3 nodes need 224 + 336 = 560 bytes.
    int64_t const blockBytes = nodes * static_cast<int64_t>(sizeof(ProfStats));
    record->clocks = static_cast<uint8_t*>(
        slots > INT32_MAX || blockBytes > INT32_MAX ? nullptr : NewBlock(slots, sizeof(ProfClock), blockBytes));
    if ((!callees.empty() && !record->subVIs) || !record->clocks) {
        DSDisposePtr(reinterpret_cast<UPtr>(record->subVIs));
        DSDisposePtr(record->clocks);
        DSDisposePtr(reinterpret_cast<UPtr>(record));
        return mFullErr;
    }
    for (size_t i = 0; i < callees.size(); ++i)
        record->subVIs[i].key = callees[i];
    auto* blocks = reinterpret_cast<ProfStats*>(record->clocks + slots * sizeof(ProfClock));
    for (ProfNode* node = FirstNode(ds); node; node = node->next)
        node->statistics = blocks++;
    // Attached last, when everything has been obtained, so that a failure above leaves the data
    // space without a record.
    ds->profileRecord = record;
    return mgNoErr;
}

MgErr InitAllocProfStats(DSHeader* ds) {
    return ds && ContextProfiles(ExecVIContext(ProfiledVI(ds))) ? AllocProfStats(ds) : MgErr{mgNoErr};
}

void FreeProfStats(DSHeader* ds) {
    ProfileRecord* const record = ProfRecordOf(ds);
    if (!record)
        return;
    // The nodes point into the clocks block, so their pointers are cleared before it is disposed
    // of.
    for (ProfNode* node = FirstNode(ds); node; node = node->next)
        node->statistics = nullptr;
    DSDisposePtr(reinterpret_cast<UPtr>(record->subVIs));
    DSDisposePtr(reinterpret_cast<UPtr>(record->callByRefs));
    DSDisposePtr(record->clocks);
    DSDisposePtr(reinterpret_cast<UPtr>(record));
    ds->profileRecord = nullptr;
}

bool ContextProfiles(ZBContext const* context) {
    std::lock_guard<std::mutex> lock(gContextsLock);
    return context && gProfilingContexts.count(context) != 0;
}

namespace {

template <class Fn>
void ForEachContextVI(ZBContext* context, Fn fn) {
    auto const next = GetContextServices().nextVI;
    for (VirtualInstrument* vi = context ? context->FirstVI() : nullptr; vi; vi = next ? next(vi) : nullptr)
        if (!(ExecVIFlags3(vi) & kVIFlag3Clone))
            if (!fn(vi))
                return;
}

void SetContextProfiles(ZBContext const* context, bool on) {
    std::lock_guard<std::mutex> lock(gContextsLock);
    if (on)
        gProfilingContexts.insert(context);
    else
        gProfilingContexts.erase(context);
}

}  // namespace

void FreeContextProfStats(ZBContext* context) {
    if (ContextProfiles(context) || !NoContextHasTraceFlags())
        return;
    ForEachContextVI(context, [](VirtualInstrument* vi) {
        ForEachDataSpace(vi, [](DSHeader* ds) {
            FreeProfStats(ds);
            return true;
        });
        return true;
    });
}

void FreeAllProfStats() {
    if (VIProfileState() != 0)
        return;
    std::set<ZBContext const*> contexts;
    {
        std::lock_guard<std::mutex> lock(gContextsLock);
        contexts = gProfilingContexts;
    }
    for (ZBContext const* context : contexts)
        FreeContextProfStats(const_cast<ZBContext*>(context));
}

MgErr ProfileStartStop(int32_t on, ZBContext* context) {
    // Set before the walk, so that a data space going through InitAllocProfStats meanwhile gets
    // its record too.
    SetContextProfiles(context, on != 0);
    MgErr err = mgNoErr;
    if (on) {
        ForEachContextVI(context, [&err](VirtualInstrument* vi) {
            ForEachDataSpace(vi, [&err](DSHeader* ds) {
                err = AllocProfStats(ds);
                return err == mgNoErr;
            });
            return err == mgNoErr;
        });
        if (err == mgNoErr) {
            ThreadTimeCounterInit();
            return mgNoErr;
        }
    }
    // Reached on switching off and on a failed start. The context must leave the set first,
    // because FreeContextProfStats keeps the records of a context that still profiles.
    SetContextProfiles(context, false);
    FreeContextProfStats(context);
    // A failed start never reached ThreadTimeCounterInit, so there is nothing to undo in that
    // case.
    if (err == mgNoErr)
        ThreadTimeCounterUnInit();
    return err;
}

void SetProfileClock(ProfClockFn clock) {
    gClock.store(clock ? clock : HRTimeNow, std::memory_order_relaxed);
}

void ProfileSwitchVI(QElement* from, QElement* to) {
    // One reading serves both clocks, so no time is lost or counted twice between the two
    // elements.
    _HRTime const now = Now();
    if (ProfClock* clock = ClockOf(from))
        Charge(now, clock->runStart, &clock->runTime);
    if (ProfClock* clock = ClockOf(to))
        clock->runStart = now;
}

void ProfileTransferStart(QElement* element, ProfTransferRecord* record) {
    ExecContext const* context = element ? element->owner : nullptr;
    if (!context || !(context->traceFlags & kTraceFlagProfiling))
        return;
    // Stops the run clock, which keeps the transfer out of the element's own time;
    // ProfileTransferEnd starts it again.
    ProfileSwitchVI(element, nullptr);
    _HRTime const now = Now();
    if (record)
        record->start = now;
    else if (ProfClock* clock = ClockOf(element))
        clock->transferStart = now;
}

void ProfileTransferEnd(QElement* element, ProfTransferRecord* record) {
    ExecContext const* context = element ? element->owner : nullptr;
    if (!context || !(context->traceFlags & kTraceFlagProfiling))
        return;
    _HRTime const now = Now();
    ProfClock* const clock = ClockOf(element);
    // With a record the time goes there alone and not into the element's transfer time. Start and
    // end must agree on whether a record is passed, since each kind keeps its own start.
    if (record) {
        Charge(now, record->start, &record->accumulated);
        ++record->samples;
    } else if (clock) {
        Charge(now, clock->transferStart, &clock->transferTime);
    }
    if (clock)
        clock->runStart = now;
}

void ProfileVIExit(DSHeader* ds) {
    if (!ds)
        return;
    // Charges the stretch still open on the data space's own element before the clocks are read
    // and cleared below.
    ProfileSwitchVI(&ds->viEntry.element, nullptr);
    ProfileRecord* const record = ProfRecordOf(ds);
    if (!record) {
        Report(__LINE__, kDPrintf) << "!!! Called ProfileVIExit on DS with no profStats";
        return;
    }
    bool const memory = gVIProfile.memory != 0;
    ProfStats s{};
    s.runs = 1;
    for (int32_t index = kFirstRunElement; index < record->clockSlots; ++index) {
        QElement* const element = ElementOf(ds, index);
        ProfClock* const clock = element ? ClockOf(element) : nullptr;
        if (!clock)
            continue;
        AddTime(&s.times[kProfOwn], clock->runTime);
        AddTime(&s.times[kProfTransfer], clock->transferTime);
        HRTimeClear(&clock->runTime);
        HRTimeClear(&clock->transferTime);
    }
    for (int i = 0; i < 3; ++i) {
        AddTime(&s.times[kProfFurther1 + i], record->further[i]);
        HRTimeClear(&record->further[i]);
    }
    // Own time, the three further times and transfers, indices 0 to 4, make the total: 6 ms,
    // nothing and 2 ms give 8 ms.
    for (int i = kProfOwn; i < kProfTotal; ++i)
        AddTime(&s.times[kProfTotal], s.times[i]);
    // For a single run the total is both extremes, and merging widens the range. Callees' time is
    // not part of it.
    s.times[kProfShortest] = s.times[kProfLongest] = s.times[kProfTotal];
    if (memory) {
        auto const* space = static_cast<DataSpace const*>(ds->dataSpace);
        int32_t const bytes = space ? space->Size() : 0;
        int32_t const count = 0;
        if (bytes < record->baselineBytes || count < record->baselineCount)
            Report(__LINE__, kDWarnInternal) << "ProfileVIExit: backup object data size problem!";
        // One run's growth is its own average, minimum and maximum, so all three places get the
        // same figure.
        for (int i = 0; i < 3; ++i) {
            s.bytes[i] = bytes - record->baselineBytes;
            s.counts[i] = count - record->baselineCount;
        }
    }
    // New keys get their entries first. If the table cannot grow, FindEntry gives null below and
    // the key's statistics are dropped, while its time still counts for the callees.
    AddCallByRefKeys(record, ds);
    for (ProfNode* node = FirstNode(ds) ? FirstNode(ds)->next : nullptr; node; node = node->next) {
        if (!node->statistics)
            continue;
        ProfEntry* entry = nullptr;
        if (node->vi)
            entry = FindEntry(record->subVIs, record->subVICount, node->vi);
        else if (node->called)
            entry = FindEntry(record->callByRefs, record->callByRefCount,
                              reinterpret_cast<void*>(uintptr_t{node->key}));
        else
            continue;
        // The additive merge sums the memory figures instead of averaging them: a growth of 40
        // already in the entry and 60 from the node become 100.
        if (entry)
            MergeProfStats(*node->statistics, &entry->stats, memory, ProfMerge::kAdditive);
        // A callee's figure includes its own callees, so a call tree adds up level by level: a VI
        // of 8 ms calling one of 5 ms, which calls one of 2 ms, has 7 ms of callees and 15 ms in
        // all. The node is then emptied for the next run.
        AddTime(&s.times[kProfCallees], node->statistics->times[kProfTotalWithCallees]);
        *node->statistics = ProfStats{};
    }
    s.times[kProfTotalWithCallees] = s.times[kProfTotal];
    AddTime(&s.times[kProfTotalWithCallees], s.times[kProfCallees]);
    MergeProfStats(s, &record->accumulated, memory, ProfMerge::kWeighted);
    // The caller's node for this VI receives the run.
    auto const* caller = static_cast<DataSpace const*>(ds->callerDataSpace);
    DSHeader const* callerDS = caller ? caller->Header() : nullptr;
    VirtualInstrument* const vi = ProfiledVI(ds);
    for (ProfNode* node = callerDS ? FirstNode(callerDS) : nullptr; node; node = node->next)
        if (node->vi == vi && node->statistics) {
            // Only the first matching node takes the run, so the caller's exit does not count it
            // twice.
            MergeProfStats(s, node->statistics, memory, ProfMerge::kWeighted);
            break;
        }
}

void InstallProfilerHooks() {
    SetProfileSwitchVI(ProfileSwitchVI);
    SetProfileVIExit(ProfileVIExit);
}
