/*
 * Builds driver-declared events and checks whether one may fire. The constructors turn C text into
 * names and mark the code as posted; SetParamType must succeed before GetParamType or Fire gets
 * past its first check.
 */
#include "objmgr/OMRCGenEvent.h"

#include <algorithm>
#include <cstring>

#include "manager/memory/MemoryManager.h"
#include "objmgr/OMRCClass.h"
#include "objmgr/ObjMgrServices.h"

OMRCEvent::OMRCEvent(char const* name, int32_t code) {
    unsigned char pname[256];
    // The length must fit the Pascal string's first byte, so a name of 300 characters keeps its
    // first 255.
    std::size_t const n = name ? std::min<std::size_t>(std::strlen(name), 255) : 0;
    pname[0] = static_cast<unsigned char>(n);
    if (n)
        std::memcpy(pname + 1, name, n);
    SetName(pname);
    SetCode(code);
}

OMRCGenEvent::OMRCGenEvent(char const* name, char const* description, int32_t code, void* extra)
    : OMRCEvent(name, code), m_extra(extra) {
    // Code 5 is posted as 0x40000005, and Fire looks up registrations by this marked code.
    SetWords(code | kPostedBit, kPostedBit);
    if (description)
        OMCopyText(&m_description, description);
}

OMRCGenEvent::~OMRCGenEvent() {
    DSDisposePtr(static_cast<UPtr>(m_extra));
}

MgErr OMRCGenEvent::SetParamType(TDR const& type) {
    // The old type is replaced before the check, so a failed call leaves the event without a
    // parameter type.
    m_paramType = TDRCluster(type.GetTDImpPtr(), 1);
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

MgErr OMRCGenEvent::Fire(uint32_t session, TDROMId const& id, void*) {
    if (!m_paramType.GetTDImpPtr())
        return mFullErr;
    auto registered = GetObjMgrServices().eventRegistered;
    if (!registered || !registered(id.GetRIDoKind(), PostedCode(), session))
        return mgArgErr;
    // The event data of the library's block are not converted yet.
    return mgNotSupported;
}
