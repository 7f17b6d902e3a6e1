#include "server/net/SocketCoverSupport.h"

#include <atomic>

#include "exec/dataspace/CleanupTable.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/sched/ElementTracing.h"
#include "exec/sched/RunQueue.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

// The VI's data space, run when the data space is cleaned up.
constexpr int32_t kCleanupWithDataSpace = kCleanupOutermostDS;

QElement* CurrentElement() {
    ExecContext* const context = GetCurrentEC();
    return context ? context->current : nullptr;
}

}  // namespace

extern "C" MgErr ActiveConnCleanup(uint32_t conn) {
    return NCClose(conn);
}

void RegisterConnCleanup(MagicCookie_t conn) {
    RTSetCleanupProc(ActiveConnCleanup, conn, kCleanupWithDataSpace);
}

void RemoveConnCleanup(MagicCookie_t conn) {
    RTSetCleanupProc(ActiveConnCleanup, conn, kCleanupRemove);
}

void ResumeWaitingVI(QElement** waitingElement) {
    if (QElement* const element = std::atomic_ref<QElement*>(*waitingElement).exchange(nullptr))
        EnQRunQ(element);
}

bool IsCoverEvent(NCEvt const* evt, int32_t kind, char const* callback) {
    if (evt && evt->what == kind && evt->arg)
        return true;
    DebugStream(kSocketCoverSource, __LINE__, _rcsid_, kDWarn) << "wrong event for " << callback;
    return false;
}

CoverTracing::CoverTracing() : m_element(CurrentElement()) {
    if (m_element)
        StopElementTracing(m_element);
}

void CoverTracing::Completed(MgErr err) {
    if (m_element && err != ncInProgress)
        StartElementTracing(m_element);
}
