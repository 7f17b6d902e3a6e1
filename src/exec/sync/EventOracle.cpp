#include "exec/sync/EventOracle.h"

#include "manager/memory/MemoryManager.h"

HookSlot<EventOracleHasRegistrationProc> gEventOracleHasRegistration("exec.EventOracleHasRegistration");
HookSlot<EventOracleDispatchProc> gEventOracleDispatch("exec.EventOracleDispatch");

void InitUserEventFiredD(UserEventFiredD* record, uint32_t time, int32_t sourceKind, int32_t eventCode,
                         int32_t reserved, MagicCookie_t refnum, TDR const& type, void* data) {
    record->time = time;
    record->sourceKind = sourceKind;
    record->eventCode = eventCode;
    record->reserved = reserved;
    record->refnum = refnum;
    record->type = type;
    record->data = data;
}

void DisposeEventData(UserEventFiredD& record) {
    if (record.data) {
        record.type.DeflateData(record.data, 1);
        DSDisposePtr(static_cast<UPtr>(record.data));
        record.data = nullptr;
    }
}

int32_t EventOracleHasRegistration(int32_t list, int32_t sourceKind, int32_t eventCode, int32_t reserved,
                                   void* filter) {
    EventOracleHasRegistrationProc const has = gEventOracleHasRegistration.load();
    return has ? has(list, sourceKind, eventCode, reserved, filter) : 0;
}

void EventOracleDispatch(UserEventFiredEvent* event, int32_t reserved, int32_t which) {
    if (EventOracleDispatchProc const dispatch = gEventOracleDispatch.load())
        dispatch(event, reserved, which);
}
