// The execution profiler's nesting lock: the first guard of a thread's
// nesting takes the profiler's mutex and its last one gives it back, so
// that a guard waits for a profiling pass that holds it. The count is per
// thread: a mutex is given back by the thread that took it.
#pragma once

#include <cstdint>

#include "manager/report/ThMutex.h"

class AutoProfProtect {
public:
    AutoProfProtect();
    ~AutoProfProtect();
    AutoProfProtect(AutoProfProtect const&) = delete;
    AutoProfProtect& operator=(AutoProfProtect const&) = delete;

    static thread_local int32_t m_profNestCount;

private:
    ThMutex m_mutex;
};
