/*
 * Builds fired user events that own a deep copy of their datum, and forwards oracle questions to
 * two installable procedures. FireUserEvent makes the event first and copies the datum afterwards,
 * because a small datum is stored inside the event itself. The type record is reference counted,
 * so the event can still free its datum after the user event let go of the record. Blocks from
 * NewEventDataCopy go back through DisposeEventDataCopy.
 */
#include "exec/sync/EventOracle.h"

#include <cstring>
#include <new>

#include "manager/memory/MemoryManager.h"
#include "manager/time/TimeManager.h"

HookSlot<EventOracleHasRegistrationProc> gEventOracleHasRegistration("exec.EventOracleHasRegistration");
HookSlot<EventOracleDispatchProc> gEventOracleDispatch("exec.EventOracleDispatch");

UserEventTypeRec* NewUserEventTypeRec(TDR const& type) {
    return new (std::nothrow) UserEventTypeRec{1, type};
}

void ReleaseUserEventTypeRec(UserEventTypeRec* rec) {
    if (rec && AtomicDecrement(&rec->count) == 0)
        delete rec;
}

void* NewEventDataCopy(TDR const& type, void const* data, MgErr* err) {
    int32_t const size = type.DataSizeCore(0);
    if (size < 0) {
        *err = mgArgErr;
        return nullptr;
    }
    // A type of size 0 still gets one byte, so that null can be read as a lack of memory.
    void* const copy = DSNewPClr(static_cast<uint32_t>(size > 0 ? size : 1));
    if (!copy) {
        *err = mFullErr;
        return nullptr;
    }
    *err = type.CopyData(data, copy, nullptr, 0);
    if (!*err)
        return copy;
    // The block was cleared first, so the parts a failed copy did not reach are zero when they are
    // deflated.
    DisposeEventDataCopy(type, copy);
    return nullptr;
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
    // The new record points at the same datum; just the type record gains a holder.
    if (m_typeRec)
        AtomicIncrement(&m_typeRec->count);
}

UserEventFiredD::~UserEventFiredD() {
    ReleaseUserEventTypeRec(m_typeRec);
}

UserEventFiredEvent::~UserEventFiredEvent() { DropData(); }

void UserEventFiredEvent::DropData() {
    // A datum in m_inline is deflated but has no block to dispose of. This runs before the
    // record's destructor drops the type record, whose type is needed here.
    if (m_rec.m_typeRec && m_rec.m_data == m_inline)
        m_rec.m_typeRec->type.DeflateData(m_inline, 1);
    else if (m_rec.m_typeRec)
        DisposeEventDataCopy(m_rec.m_typeRec->type, m_rec.m_data);
    m_rec.m_data = nullptr;
}

MgErr UserEventFiredEvent::CopyDataIn(void const* data) {
    if (!m_rec.m_typeRec)
        return mgArgErr;
    TDR const& type = m_rec.m_typeRec->type;
    int32_t const size = type.DataSizeCore(0);
    MgErr err = mgNoErr;
    // With 16 inline bytes, a size of 16 stays in the event and 17 goes to a block. A negative
    // size also takes this path, for NewEventDataCopy to report mgArgErr.
    if (size < 0 || static_cast<std::size_t>(size) > sizeof m_inline) {
        m_rec.m_data = NewEventDataCopy(type, data, &err);
        return err;
    }
    std::memset(m_inline, 0, sizeof m_inline);
    m_rec.m_data = m_inline;
    err = type.CopyData(data, m_inline, nullptr, 0);
    if (err)
        DropData();
    return err;
}

EventPtr FireUserEvent(uint32_t source, MagicCookie_t ref, UserEventTypeRec* typeRec, void const* data, MgErr* err) {
    EventPtr event = EventPtr::Make<UserEventFiredEvent>(std::in_place, MilliSecs(), source, kUserEventType, 0, ref,
                                                         typeRec, nullptr);
    *err = event ? static_cast<UserEventFiredEvent*>(event.Get())->CopyDataIn(data) : mFullErr;
    if (*err)
        event.Reset();
    return event;
}

int32_t EventOracleHasRegistration(int32_t table, uint32_t source, uint32_t type, uint32_t flags, uint32_t* ref) {
    EventOracleHasRegistrationProc const has = gEventOracleHasRegistration.load();
    return has ? has(table, source, type, flags, ref) : 0;
}

int32_t EventOracleDispatch(EventPtr const& event, int32_t table) {
    EventOracleDispatchProc const dispatch = gEventOracleDispatch.load();
    return dispatch ? dispatch(event, table) : 0;
}
