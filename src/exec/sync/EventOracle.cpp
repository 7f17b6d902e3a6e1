#include "exec/sync/EventOracle.h"

#include <new>

#include "manager/memory/MemoryManager.h"

HookSlot<EventOracleHasRegistrationProc> gEventOracleHasRegistration("exec.EventOracleHasRegistration");
HookSlot<EventOracleDispatchProc> gEventOracleDispatch("exec.EventOracleDispatch");

UserEventTypeRec* NewUserEventTypeRec(TDR const& type) {
    return new (std::nothrow) UserEventTypeRec{1, type};
}

void ReleaseUserEventTypeRec(UserEventTypeRec* rec) {
    if (rec && AtomicDecrement(&rec->count) == 0)
        delete rec;
}

void DisposeEventDataCopy(TDR const& type, void* data) {
    if (!data)
        return;
    type.DeflateData(data, 1);
    DSDisposePtr(static_cast<UPtr>(data));
}

UserEventFiredD::UserEventFiredD(uint32_t time, uint32_t source, uint32_t type, int32_t flags, MagicCookie_t ref,
                                 UserEventTypeRec* typeRec, void* data)
    : EventD(nullptr, 0, time, source, type, flags), m_data(data), m_typeRec(typeRec) {
    m_ref = ref;
    if (m_typeRec)
        AtomicIncrement(&m_typeRec->count);
}

UserEventFiredD::UserEventFiredD(UserEventFiredD const& other)
    : EventD(other), m_data(other.m_data), m_typeRec(other.m_typeRec) {
    if (m_typeRec)
        AtomicIncrement(&m_typeRec->count);
}

UserEventFiredD::~UserEventFiredD() {
    ReleaseUserEventTypeRec(m_typeRec);
}

UserEventFiredEvent::~UserEventFiredEvent() {
    if (m_rec.m_typeRec)
        DisposeEventDataCopy(m_rec.m_typeRec->type, m_rec.m_data);
    m_rec.m_data = nullptr;
}

int32_t EventOracleHasRegistration(int32_t table, uint32_t source, uint32_t type, uint32_t flags, uint32_t* ref) {
    EventOracleHasRegistrationProc const has = gEventOracleHasRegistration.load();
    return has ? has(table, source, type, flags, ref) : 0;
}

int32_t EventOracleDispatch(EventPtr const& event, int32_t table) {
    EventOracleDispatchProc const dispatch = gEventOracleDispatch.load();
    return dispatch ? dispatch(event, table) : 0;
}
