/*
 * Logs when VIs start and stop and keeps a list of data spaces, whose records go to the event log
 * when a data space is removed or when logging is switched off. The installed hooks call the run
 * and list functions, and the records are assembled in one shared buffer. TraceToolInit opens the
 * list and TraceToolUninit closes it; additions and removals outside that span do nothing. Code
 * that holds both locks takes the list's before the buffer's.
 */
#include "exec/diag/TraceTool.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "exec/dataspace/DataSpace.h"
#include "exec/dataspace/DataSpaceTracing.h"
#include "exec/diag/TraceToolBuffer.h"
#include "exec/sched/ElementTracing.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/sched/VICodeVIServices.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/diag/EventTracing.h"
#include "manager/path/PathText.h"
#include "platform/PlatformDetailedLogging.h"

namespace {

// The first byte is the length, 28. The literal is split because the E that follows would
// otherwise be read as a further digit of the hex escape.
constexpr unsigned char kVITracingKey[] = "\x1c" "EventLogging.EnableVITracing";
constexpr int16_t kProbeVIType = 1;

CTraceToolBuffer gEnumerationBuffer;
std::set<DSHeader*> gDSList;
// Lives as long as the process: execution threads may still add or remove
// a data space while the tool is being shut down.
std::mutex gListMutex;
std::atomic<bool> gListOpen{false};
std::atomic<int32_t> gVITracingTokenPresent{0};
std::atomic<int32_t> gLogVIEvents{0};
std::atomic<int32_t> gDetailedLoggingEnabled{0};
std::atomic<int32_t> gLoggingState{0};

void PutWord(std::vector<uint8_t>& out, uint32_t w) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(w >> shift));
}

// The count is a plain field of the header, so concurrent changes must go through this reference
// to be atomic.
std::atomic_ref<uint32_t> RunCount(DSHeader* ds) {
    return std::atomic_ref<uint32_t>(ds->traceRunCount);
}

// A record that does not fit is left out.
void AppendRecord(DSHeader const* ds) {
    std::vector<uint8_t> const record = TraceDataSpaceRecord(ds);
    gEnumerationBuffer.Append(record.data(), static_cast<int32_t>(record.size()));
}

// The caller holds the buffer's lock, so that size and data belong to the same records.
void LogBuffer(int32_t event) {
    EventLoggingLogUserBuffer(event, gEnumerationBuffer.Size(), gEnumerationBuffer.Data());
}

}  // namespace

std::vector<uint8_t> TraceDataSpaceRecord(DSHeader const* ds) {
    std::vector<uint8_t> out;
    PutWord(out, ds->uniqueId);
    PutWord(out, ds->ownPriority);
    PutWord(out, ds->priority);
    PutWord(out, static_cast<uint32_t>(ds->execSystem));
    PutWord(out, ds->callerHolds);
    std::string name = PathTextString(static_cast<Path_t**>(ds->viPath));
    if (size_t const slash = name.rfind('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    // The name is padded with zeros to whole words and each word's bytes are written last to
    // first: abcde takes 2 words, written as d c b a, then three zeros and e.
    size_t const words = (name.size() + 3) / 4;
    name.resize(words * 4, '\0');
    PutWord(out, static_cast<uint32_t>(words));
    for (size_t w = 0; w < words; ++w)
        for (int b = 3; b >= 0; --b)
            out.push_back(static_cast<uint8_t>(name[w * 4 + static_cast<size_t>(b)]));
    std::vector<VirtualInstrument*> const callees =
        ExecVICallees(static_cast<VirtualInstrument const*>(ds->vi));
    PutWord(out, static_cast<uint32_t>(callees.size()));
    auto const mainDS = gVICodeVIHooks.mainDataSpace.load();
    for (VirtualInstrument* callee : callees) {
        // A callee without a main data space gives id 0, so the number of ids still matches the
        // count written before.
        DataSpace const* space = mainDS && callee ? mainDS(callee) : nullptr;
        DSHeader const* header = space ? space->Header() : nullptr;
        PutWord(out, header ? header->uniqueId : 0);
    }
    return out;
}

void TraceToolEnableLogging(int32_t on, int32_t level, int32_t mask) {
    int32_t const wanted = on ? 1 : 0;
    if (wanted == gLoggingState.load()) {
        gLoggingState.store(wanted);
        return;
    }
    if (wanted) {
        EventLoggingEnable(1);
        gLogVIEvents.store(VITracingEnabled());
    } else {
        TraceToolEnableDetailedLogging(0, level, mask);
        EventLoggingLogUserEvent(kTraceLoggingOffEvent, 0);
        // The exchange lets only one caller write the closing dump, and a removal that reads the
        // flag afterwards logs no record of its own.
        if (gLogVIEvents.exchange(0)) {
            std::lock_guard list(gListMutex);
            gEnumerationBuffer.Lock();
            for (DSHeader* ds : gDSList)
                AppendRecord(ds);
            LogBuffer(kTraceAllRecordsEvent);
            gEnumerationBuffer.UnlockAndClear();
        }
        EventLoggingLogThreadInfo();
        // Switched off last, after the closing event, the records and the thread information have
        // been handed over.
        EventLoggingEnable(0);
    }
    gLoggingState.store(wanted);
}

int32_t TraceToolEnableDetailedLogging(int32_t on, int32_t level, int32_t mask) {
    gDetailedLoggingEnabled.store(on ? 1 : 0);
    SetDetailedLogging(on, level, mask);
    if (on)
        EventLoggingSetFlags(0x110000, 3);
    else
        EventLoggingSetFlags(0x100000, 2);
    return 0;
}

void TraceToolConfigure(int32_t enableVITracing, int32_t threadTracing, int32_t* bufferSize) {
    int32_t const current = VITracingEnabled();
    // When the configuration holds the tracing key, its value stands: the request is replaced by
    // the current setting and nothing is stored.
    bool const locked = gVITracingTokenPresent.load() != 0;
    EventLoggingConfigure(current, locked ? current : enableVITracing, threadTracing, bufferSize);
    if (!locked)
        SetVITracingEnabled(enableVITracing);
}

void TraceToolInit() {
    // Only the call that opens the list reads the configuration; a repeated call goes straight to
    // the event logging below.
    if (!gListOpen.exchange(true)) {
        int32_t value = 0;
        if (CfgGetDefault(kCfgBoolean, kVITracingKey, &value) == mgNoErr) {
            gVITracingTokenPresent.store(1);
        } else {
            value = 0;
            gVITracingTokenPresent.store(0);
        }
        SetVITracingEnabled(value);
    }
    InitEventLoggingMgr(VITracingEnabled());
}

void TraceToolUninit() {
    // The list closes first: a removal under way holds its lock while it
    // logs through the buffer, and none starts after.
    {
        std::lock_guard list(gListMutex);
        gListOpen.store(false);
        gLogVIEvents.store(0);
        gDSList.clear();
    }
    gEnumerationBuffer.Lock();
    gEnumerationBuffer.Free();
    gEnumerationBuffer.UnlockAndClear();
    UnInitEventLoggingMgr();
    gLoggingState.store(0);
    gVITracingTokenPresent.store(0);
}

void TraceVIRunStart(QElement* element) {
    if (!element || !element->ds)
        return;
    DSHeader* const ds = element->ds;
    // fetch_add returns the old count, hence the + 1. Two overlapping runs take the count through
    // 1, 2, 1, 0 and log events 260, 259, 257 and 258.
    if (RunCount(ds).fetch_add(1) + 1 == 1)
        EventLoggingLogUserEvent(kTraceStartEvent, 1, ds->uniqueId);
    else
        EventLoggingLogUserEvent(kTraceStartOtherRunsEvent, 2, ds->uniqueId, element->index);
}

void TraceVIRunStop(QElement* element) {
    if (!element || !element->ds)
        return;
    DSHeader* const ds = element->ds;
    if (RunCount(ds).fetch_sub(1) - 1 == 0)
        EventLoggingLogUserEvent(kTraceStopEvent, 1, ds->uniqueId);
    else
        EventLoggingLogUserEvent(kTraceStopOtherRunsEvent, 2, ds->uniqueId, element->index);
}

void TraceVISubrExit(QElement* element) {
    if (!element || !element->ds)
        return;
    // Lowers the same count as TraceVIRunStop, but logs one event whether or not other runs
    // remain.
    RunCount(element->ds).fetch_sub(1);
    EventLoggingLogUserEvent(kTraceSubrExitEvent, 1, element->ds->uniqueId);
}

void TraceToolAddDataSpaceImpl(DSHeader* ds) {
    if (!ds || !gListOpen.load() || ExecVIType(static_cast<VirtualInstrument const*>(ds->vi)) == kProbeVIType)
        return;
    std::lock_guard list(gListMutex);
    // Checked again under the lock, because TraceToolUninit may have closed and emptied the list
    // since the first check.
    if (gListOpen.load())
        gDSList.insert(ds);
}

void TraceToolRemoveDataSpaceImpl(DSHeader* ds) {
    if (!ds || !gListOpen.load())
        return;
    std::lock_guard list(gListMutex);
    auto const it = gDSList.find(ds);
    if (it == gDSList.end())
        return;
    // The record is built while the data space is still listed; the list lock, held throughout,
    // keeps the dump of all records from running meanwhile.
    if (gLogVIEvents.load()) {
        gEnumerationBuffer.Lock();
        AppendRecord(ds);
        LogBuffer(kTraceDisposedRecordEvent);
        gEnumerationBuffer.UnlockAndClear();
    }
    gDSList.erase(it);
}

void InstallTraceToolHooks() {
    SetTraceVIRunStart(TraceVIRunStart);
    SetTraceVIRunStop(TraceVIRunStop);
    SetTraceVISubrExit(TraceVISubrExit);
    SetTraceToolAddDataSpace(TraceToolAddDataSpaceImpl);
    SetTraceToolRemoveDataSpace(TraceToolRemoveDataSpaceImpl);
}
