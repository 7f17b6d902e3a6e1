/*
 * Takes and gives back a heap's scratch fields, with m_reason nonzero exactly while a reservation
 * is held.
 */
#include "panel/load/AutoScratchReserve.h"

#include "manager/report/DebugStream.h"
#include "objheap/ObjScratch.h"

static const char _rcsid_[] = "";

void AutoScratchReserve::reserve(int32_t reason) {
    if (m_reason) {
        DebugStream("panel/AutoMagicZB", __LINE__, _rcsid_, kDWarn) << "Multiple reserves invalid";
        return;
    }
    if (reason <= 0 || !m_heap)
        return;
    ReserveObjScratch(m_heap, reason);
    m_reason = reason;
}

void AutoScratchReserve::release() {
    if (!m_reason)
        return;
    ReleaseObjScratch(m_heap, m_reason);
    // Zeroing lets the destructor run after an early release without releasing twice.
    m_reason = 0;
}
