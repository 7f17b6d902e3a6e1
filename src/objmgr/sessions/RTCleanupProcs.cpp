#include "objmgr/sessions/RTCleanupProcs.h"

#include <map>
#include <utility>

#include "manager/threads/ThreadManager.h"

namespace {

struct Registrations {
    ThMutex mutex = nullptr;
    std::map<std::pair<RTCleanupProc, uint32_t>, int32_t> modes;
    Registrations() { ThMutexCreate(&mutex, "RTCleanupProcs"); }
};

Registrations& TheRegistrations() {
    static Registrations r;
    return r;
}

}  // namespace

MgErr RTSetCleanupProc(RTCleanupProc proc, uint32_t refnum, int32_t mode) {
    if (!proc)
        return mgArgErr;
    Registrations& r = TheRegistrations();
    ThMutexLock const lock(r.mutex);
    if (mode == 0)
        r.modes.erase({proc, refnum});
    else
        r.modes[{proc, refnum}] = mode;
    return mgNoErr;
}

int32_t RTCleanupModeOf(RTCleanupProc proc, uint32_t refnum) {
    Registrations& r = TheRegistrations();
    ThMutexLock const lock(r.mutex);
    auto const it = r.modes.find({proc, refnum});
    return it == r.modes.end() ? 0 : it->second;
}
