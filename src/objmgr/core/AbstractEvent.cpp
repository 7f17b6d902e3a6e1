/*
 * Builds, prints and reports on the common event record. Event objects print through PrintEventD,
 * and RefCountedPtr calls ReportEmptyRefCountedPtr when an empty pointer is dereferenced.
 */
#include "objmgr/core/AbstractEvent.h"

#include "manager/report/DebugStream.h"
#include "manager/threads/CookieJar.h"

static const char _rcsid_[] = "";
namespace {
constexpr char kModule[] = "objmgr/core/AbstractEvent";
}  // namespace

EventD::EventD() {
    DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Shouldn't Call this default constructor";
}

// Fields not listed keep their zero defaults, so a producer that needs m_uid, m_dispatch or m_ref
// must set them afterwards.
EventD::EventD(UHandle heap, int32_t, uint32_t time, uint32_t source, uint32_t type, int32_t flags)
    : m_heap(heap), m_flags(static_cast<uint32_t>(flags)), m_eSource(source), m_eType(type), m_time(time) {}

// The sequence number, dispatch bits and time are not among the printed fields.
void PrintEventD(EventD const& r) {
    auto hex = [](unsigned long v) { return DbgFmtNum(v, "%lx"); };
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "\t\t\t\tm_heap = " << static_cast<void const*>(r.m_heap);
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "\t\t\t\tm_uid = 0x" << hex(r.m_uid);
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "\t\t\t\tm_flags = 0x" << hex(r.m_flags);
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "\t\t\t\tm_callback = 0x" << hex(r.m_callback);
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "\t\t\t\tm_cbarg = " << static_cast<void const*>(r.m_cbarg);
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "\t\t\t\tm_eSource = " << r.m_eSource;
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "\t\t\t\tm_eType = 0x" << hex(r.m_eType);
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "\t\t\t\tm_ref = " << DbgFmtCookie(r.m_ref);
}

// The report carries this function's place, not that of the dereference. If it returns, operator->
// still gives its caller null.
void ReportEmptyRefCountedPtr() {
    DebugStream(kModule, __LINE__, _rcsid_, kDAbort) << "RefCountedPtr-> pointee invalid";
}
