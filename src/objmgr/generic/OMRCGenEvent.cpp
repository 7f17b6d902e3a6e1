#include "objmgr/generic/OMRCGenEvent.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "manager/memory/MemoryManager.h"
#include "manager/time/TimeManager.h"
#include "objmgr/core/OMRCClass.h"
#include "objmgr/core/ObjMgrServices.h"
#include "objmgr/generic/GenClassEvent.h"
#include "objmgr/generic/RCGenEventData.h"

OMRCEvent::OMRCEvent(char const* name, int32_t code) {
    unsigned char pname[256];
    std::size_t const n = name ? std::min<std::size_t>(std::strlen(name), 255) : 0;
    pname[0] = static_cast<unsigned char>(n);
    if (n)
        std::memcpy(pname + 1, name, n);
    SetName(pname);
    SetCode(code);
}

OMRCGenEvent::OMRCGenEvent(char const* name, char const* description, int32_t code, void* extra)
    : OMRCEvent(name, code), m_extra(extra) {
    SetWords(code | kPostedBit, kPostedBit);
    if (description)
        OMCopyText(&m_description, description);
}

OMRCGenEvent::~OMRCGenEvent() {
    DSDisposePtr(static_cast<UPtr>(m_extra));
}

MgErr OMRCGenEvent::SetParamType(TDR const& type) {
    std::lock_guard lock(m_nativeLock);
    m_paramType = TDRCluster(type.GetTDImpPtr(), 1);
    m_nativeType = TDRCluster(TDImpPtr());
    return m_paramType.GetTDImpPtr() ? mgNoErr : mgArgErr;
}

MgErr OMRCGenEvent::GetParamType(TDRCluster* out) const {
    if (!out)
        return mgArgErr;
    if (!m_paramType.GetTDImpPtr())
        return mFullErr;
    *out = m_paramType;
    return mgNoErr;
}

MgErr OMRCGenEvent::BuildNativeType() {
    std::lock_guard lock(m_nativeLock);
    if (!m_nativeType.IsEmpty())
        return mgNoErr;
    if (m_paramType.IsEmpty())
        return mFullErr;
    TDRCluster native{TDImpPtr()};
    if (MgErr err = BuildRCGenNativeType(m_paramType, &native))
        return err;
    m_nativeType = native;
    return mgNoErr;
}

MgErr OMRCGenEvent::ConvertData(void const* raw, std::size_t rawSize, UPtr* data) {
    if (MgErr err = BuildNativeType())
        return err;
    return ConvertRCGenEventData(m_paramType, m_nativeType, raw, rawSize, data);
}

void OMRCGenEvent::DisposeNativeData(UPtr* data) {
    DisposeRCGenNativeData(m_nativeType, data);
}

MgErr OMRCGenEvent::Fire(uint32_t session, TDROMId const& id, void* raw) {
    if (m_paramType.IsEmpty())
        return mFullErr;
    ObjMgrServices const& services = GetObjMgrServices();
    int32_t const kind = id.GetRIDoKind();
    if (!services.eventRegistered || !services.eventRegistered(kind, PostedCode(), session))
        return mgArgErr;
    void const* block = nullptr;
    if (raw)
        std::memcpy(&block, raw, sizeof block);
    UPtr data = nullptr;
    if (MgErr err = ConvertData(block, RCGenRawEventSize(m_paramType), &data))
        return err;
    // The event takes the converted datum itself, so that what it carries
    // stays valid while it is queued.
    GenClassEventD const record(MilliSecs(), static_cast<uint32_t>(kind), static_cast<uint32_t>(PostedCode()), data,
                                session, m_nativeType, session);
    EventPtr const event = EventPtr::Make<GenClassEventFiredEvent>(record);
    if (!event) {
        DisposeNativeData(&data);
        return mFullErr;
    }
    if (services.postGenClassEvent)
        services.postGenClassEvent(event);
    return mgNoErr;
}
