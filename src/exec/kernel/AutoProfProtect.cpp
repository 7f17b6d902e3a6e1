/*
 * Guards nest through a per-thread count, so an inner guard changes only the count and never
 * acquires the mutex again.
 */
#include "exec/kernel/AutoProfProtect.h"

#include "exec/kernel/ExecSystems.h"
#include "manager/threads/ThreadManager.h"

thread_local int32_t AutoProfProtect::m_profNestCount = 0;

AutoProfProtect::AutoProfProtect() : m_mutex(ExecProfileMutex()) {
    if (m_profNestCount++ == 0)
        ThMutexAcquire(m_mutex);
}

AutoProfProtect::~AutoProfProtect() {
    if (--m_profNestCount == 0)
        ThMutexRelease(m_mutex);
}
