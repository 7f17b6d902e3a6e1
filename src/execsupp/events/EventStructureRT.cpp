#include "execsupp/events/EventStructureRT.h"

#include <cstring>

#include "execsupp/events/DynEventReg.h"
#include "execsupp/events/EventOracle.h"
#include "manager/report/DebugStream.h"
#include "manager/time/TimeManager.h"
#include "objmgr/core/AbstractEvent.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "execsupp/events/EventStructureRT";

bool ValidNode(EventNodeInfo const* nodeInfo) {
    return nodeInfo && nodeInfo->caseTable && DSCheckHandle(nodeInfo->caseTable) == mgNoErr;
}

// The case record i of the table; the count comes first.
EventCaseRecord CaseAt(UHandle table, int32_t i) {
    EventCaseRecord record{};
    std::memcpy(&record, *table + sizeof(int32_t) + static_cast<std::size_t>(i) * sizeof record, sizeof record);
    return record;
}

// The records the handle really holds, at most its count.
int32_t CaseCount(UHandle table) {
    int32_t count = 0;
    int32_t const size = DSGetHandleSize(table);
    if (size < static_cast<int32_t>(sizeof count))
        return 0;
    std::memcpy(&count, *table, sizeof count);
    int32_t const room = (size - static_cast<int32_t>(sizeof count)) / static_cast<int32_t>(sizeof(EventCaseRecord));
    return count < 0 ? 0 : (count < room ? count : room);
}

struct Front {
    uint32_t type = 0, source = 0, flags = 0, time = 0, ref = 0;
};

}  // namespace

extern "C" {

MgErr EventNodeRTInit(void*, EventNodeInfo const* nodeInfo, int32_t* queueSlot, int32_t* busySlot, int32_t init) {
    if (!ValidNode(nodeInfo) || !nodeInfo->occurrence || !queueSlot)
        return mgArgErr;
    if (init)
        return gEventOracle.CreateQueueObject(queueSlot, nodeInfo->occurrence, 0);
    if (busySlot && *busySlot)
        gEventOracle.DoneProcessing(*busySlot, nullptr);
    if (*queueSlot)
        gEventOracle.DestroyQueueObject(*queueSlot, 1);
    *queueSlot = 0;
    if (busySlot)
        *busySlot = 0;
    return mgNoErr;
}

int32_t GetEventRTData(EventNodeRTRecord const* record, EventNodeInfo const* nodeInfo, int32_t queue,
                       EventD** dataOut, int32_t dynamic, OccHandler timeoutHandler) {
    // Checked before an event is taken, so that a refusal leaves no handler
    // on the front event.
    if (!dataOut || !nodeInfo || !nodeInfo->caseTable)
        return kEventRTBadArgs;
    Front f;
    f.type = gEventOracle.PeekFrontEvent(queue, &f.source, &f.flags, &f.time, &f.ref);
    EventD* data = nullptr;
    bool const empty = f.type == 0 && f.source == 0;
    if (empty) {
        if (timeoutHandler && !HandlerTimedOut(timeoutHandler))
            return kEventRTNothing;
        f.type = kTimeoutEvent;
        f.flags = 1;
    } else {
        data = gEventOracle.GetFrontEventData(queue);
    }
    UHandle const heap = record && (f.source == 1 || (f.source == 0 && !(f.flags & 1))) ? record->panelHeap : nullptr;
    bool const timeout = f.source == 0 && f.type == kTimeoutEvent;
    if (!heap && !dynamic && !timeout && f.source == 0 && !(f.flags & 1))
        return kEventRTNoPanelHeap;
    UHandle const table = nodeInfo->caseTable;
    for (int32_t i = 0, n = CaseCount(table); i < n; ++i) {
        EventCaseRecord const c = CaseAt(table, i);
        if (c.type != f.type || c.source != f.source || c.flags != f.flags || (c.dynamic != 0) != (dynamic != 0))
            continue;
        if (timeout)
            return c.result;
        if (!dynamic && !(data && heap == data->m_heap && c.uid == data->m_uid))
            continue;
        *dataOut = data;
        return c.result;
    }
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
        << "GetEventRTData: qID " << queue << " event " << DbgFmtType<uint32_t>(f.type, "%x") << ", flags " << f.flags << ", ref " << f.ref
        << ": no handling diag!";
    if (data)
        *dataOut = data;
    return kEventRTNothing;
}

MgErr EventNodeDoneProcessing(int32_t queue, EventNodeContext* nodeContext, uintptr_t a, uintptr_t b, uintptr_t c,
                              QElement** waiting, int32_t skipHook) {
    if (!nodeContext)
        return mgNoErr;
    if (!skipHook && nodeContext->hook)
        nodeContext->hook(nodeContext->hookArg, nodeContext, a, b, c, waiting);
    gEventOracle.DoneProcessing(queue, waiting);
    return mgNoErr;
}

int32_t GetPendingEventRTInfo(int32_t* queue, int32_t count, uint32_t const* registrations,
                              uint32_t* registrationOut, uint32_t* typeOut, uint32_t* sourceOut, uint32_t* flagsOut,
                              uint32_t* refOut) {
    if (registrationOut)
        *registrationOut = 0;
    bool remembered = false;
    uint32_t oldest = 0;
    auto const write = [&](Front const& f) {
        if (typeOut)
            *typeOut = f.type;
        if (sourceOut)
            *sourceOut = f.source;
        if (flagsOut)
            *flagsOut = f.flags;
        if (refOut)
            *refOut = f.ref;
        oldest = f.time;
        remembered = true;
    };
    Front own;
    if (queue && *queue) {
        own.type = gEventOracle.PeekFrontEvent(*queue, &own.source, &own.flags, &own.time, &own.ref);
        if (own.type != 0 || own.source != 0)
            write(own);
    }
    int32_t position = 0;
    for (int32_t i = 0; registrations && i < count; ++i) {
        int32_t regQueue = 0;
        if (!DynEventRegQueue(registrations[i], &regQueue))
            continue;
        Front f;
        f.type = gEventOracle.PeekFrontEvent(regQueue, &f.source, &f.flags, &f.time, &f.ref);
        if (f.type == 0 && f.source == 0)
            continue;
        if (remembered && MillisecCmp(f.time, oldest) >= 0)
            continue;
        if (queue)
            *queue = regQueue;
        if (registrationOut)
            *registrationOut = registrations[i];
        write(f);
        position = i + 1;
    }
    return position;
}

void DynEventCheckRegInfo(int32_t count, uint32_t const* newRefs, uint32_t* currentRefs, Occurrence occurrence) {
    for (int32_t i = 0; newRefs && currentRefs && i < count; ++i) {
        if (newRefs[i] == currentRefs[i])
            continue;
        int32_t queue = 0;
        if (DynEventRegQueue(currentRefs[i], &queue))
            gEventOracle.UnobserveQueue(queue, occurrence);
        if (DynEventRegQueue(newRefs[i], &queue)) {
            gEventOracle.ObserveQueue(queue, occurrence);
            currentRefs[i] = newRefs[i];
        } else {
            currentRefs[i] = 0;
        }
    }
}

}  // extern "C"
