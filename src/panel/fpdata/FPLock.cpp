#include "panel/fpdata/FPLock.h"

#include <atomic>

#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace zb::fpdata {

namespace {

thread_local int32_t t_held = 0;
std::atomic<int32_t> s_nestings{0};

}  // namespace

FPLock::FPLock(ThMutex m) : m_mutex(m) {
    if (t_held++ > 0) {
        s_nestings.fetch_add(1, std::memory_order_relaxed);
        DebugStream("panel/fpexec", __LINE__, _rcsid_, kDWarnInternal) << "front-panel data locks nested";
    }
    ThMutexAcquire(m_mutex);
}

FPLock::~FPLock() {
    ThMutexRelease(m_mutex);
    --t_held;
}

int32_t FPLockNestings() {
    return s_nestings.load(std::memory_order_relaxed);
}

}  // namespace zb::fpdata
