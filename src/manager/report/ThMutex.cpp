#include "manager/report/ThMutex.h"

#include <atomic>
#include <new>

#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "manager/ThMutex";

std::atomic<ThAllocTrackerHook const*> s_tracker{nullptr};

// Kept out of the acquire and release paths, which then need no room for a report.
[[gnu::cold, gnu::noinline]] void ReportFatal(int line, char const* text) {
    DebugStream(kModule, line, _rcsid_, kDAbort) << text;
}

}  // namespace

MgErr PlatformMutexVxWorks::Acquire() {
    return semTake(m_sem, WAIT_FOREVER) == OK ? mgNoErr : bogusError;
}

MgErr PlatformMutexVxWorks::Release() {
    return semGive(m_sem) == OK ? mgNoErr : bogusError;
}

MgErr PlatformMutexVxWorks::Init() {
    m_sem = semMCreate(SEM_Q_PRIORITY | SEM_INVERSION_SAFE);
    return m_sem ? mgNoErr : mFullErr;
}

MgErr PlatformMutexVxWorks::Uninit() {
    if (m_sem && semDelete(m_sem) != OK)
        return bogusError;
    m_sem = nullptr;
    return mgNoErr;
}

void ThMutexSetAllocTracker(ThAllocTrackerHook const* hook) {
    s_tracker.store(hook);
}

namespace {

ThMutex NewMutex() {
    auto* rec = new (std::nothrow) ThMutexRec{nullptr, kThMutexVerifier};
    if (!rec)
        return nullptr;
    auto* platform = new (std::nothrow) PlatformMutexVxWorks;
    if (!platform || platform->Init() != mgNoErr) {
        delete platform;
        delete rec;
        return nullptr;
    }
    rec->platform = platform;
    return rec;
}

}  // namespace

extern "C" MgErr ThMutexCreate(ThMutex* out, char const*) {
    if (!out)
        return mgArgErr;
    ThMutex const rec = NewMutex();
    *out = rec;
    if (!rec)
        return mFullErr;
    if (ThAllocTrackerHook const* t = s_tracker.load())
        t->recordNew(t->tracker, reinterpret_cast<intptr_t>(rec), sizeof *rec, kModule, __LINE__);
    return mgNoErr;
}

ThMutex ThMutexCreateForProcess(char const*) {
    return NewMutex();
}

extern "C" void ThMutexDestroy(ThMutex m) {
    if (!m)
        return;
    if (m->verifier != kThMutexVerifier) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "bad mutex verifier in ThMutexDestroy";
        return;
    }
    if (ThAllocTrackerHook const* t = s_tracker.load())
        t->recordRelease(t->tracker, reinterpret_cast<intptr_t>(m));
    if (m->platform->Uninit() != mgNoErr)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "DestroyPlatformMutex failed";
    delete m->platform;
    delete m;
}

extern "C" void ThMutexAcquire(ThMutex m) {
    if (!m)
        return;
    if (m->verifier != kThMutexVerifier) {
        ReportFatal(__LINE__, "bad mutex verifier in ThMutexAcquire");
        return;
    }
    if (semMTakeFree(m->platform->Semaphore()))
        return;
    if (m->platform->Acquire() != mgNoErr)
        ReportFatal(__LINE__, "PlatformMutex acquire failed");
}

extern "C" void ThMutexRelease(ThMutex m) {
    if (!m)
        return;
    if (m->verifier != kThMutexVerifier) {
        ReportFatal(__LINE__, "bad mutex verifier in ThMutexRelease");
        return;
    }
    if (semMGiveFree(m->platform->Semaphore()))
        return;
    if (m->platform->Release() != mgNoErr)
        ReportFatal(__LINE__, "PlatformMutex release failed");
}
