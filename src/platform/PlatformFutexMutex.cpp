#include "platform/PlatformFutexMutex.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>

namespace {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "the kernel sees the lock word as a plain 32-bit word");
// The futex call takes the C library's timespec on both builds.
static_assert(sizeof(timespec::tv_sec) == sizeof(long), "timespec as the futex call takes it");

// How long a waiter tries for the lock before it sleeps, where there is more
// than one processor: long enough for an owner on another processor to finish
// a short section, so that threads taking turns at a lock do not have to wake
// each other every time, and short enough to bound how long a waiter goes
// without lending its priority.
constexpr int64_t kSpinNs = 20000;
// Spins between two looks at the clock.
constexpr int kSpinsPerLook = 16;

long Futex(std::atomic<uint32_t>* word, int op, uint32_t value, timespec const* timeout) {
    return syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), op, value, timeout, nullptr, 0);
}

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

bool SpinningHelps() {
    static bool const s_helps = sysconf(_SC_NPROCESSORS_ONLN) > 1;
    return s_helps;
}

timespec ToTimespec(int64_t ns) {
    timespec t{};
    t.tv_sec = static_cast<time_t>(ns / 1000000000);
    t.tv_nsec = static_cast<long>(ns % 1000000000);
    return t;
}

}  // namespace

[[gnu::tls_model("initial-exec")]] constinit thread_local uint32_t PlatformFutexMutex::t_self = 0;

uint32_t PlatformFutexMutex::FetchSelf() {
    // A forked child runs as another thread id.
    static int const s_atFork = pthread_atfork(nullptr, nullptr, [] { t_self = 0; });
    (void)s_atFork;
    t_self = static_cast<uint32_t>(syscall(SYS_gettid));
    return t_self;
}

// User-mode emulation (ZB_EMULATED set) loses the owners of contended
// priority-inheriting lock words, so it counts as a host without them. Where
// the call exists, giving a lock nobody holds is refused as not permitted.
bool PlatformFutexMutex::HostInheritsPriority() {
    static bool const s_inherits = [] {
        if (std::getenv("ZB_EMULATED"))
            return false;
        std::atomic<uint32_t> probe{0};
        return Futex(&probe, FUTEX_UNLOCK_PI_PRIVATE, 0, nullptr) != 0 && errno != ENOSYS;
    }();
    return s_inherits;
}

PlatformFutexMutex::Result PlatformFutexMutex::LockWaiting(int64_t timeoutNs) {
    using Clock = std::chrono::steady_clock;
    uint32_t const self = Self();
    Clock::time_point const spinEnd = Clock::now() + std::chrono::nanoseconds(kSpinNs);
    for (int i = 1; SpinningHelps(); ++i) {
        CpuRelax();
        uint32_t w = m_word.load(std::memory_order_relaxed);
        if (w == 0 && m_word.compare_exchange_strong(w, self, std::memory_order_acquire, std::memory_order_relaxed))
            return Result::kOk;
        if (i % kSpinsPerLook == 0 && Clock::now() >= spinEnd)
            break;
    }
    return m_inherit ? LockInheriting(timeoutNs) : LockSleeping(self, timeoutNs);
}

PlatformFutexMutex::Result PlatformFutexMutex::LockInheriting(int64_t timeoutNs) {
    timespec deadline{};
    if (timeoutNs > 0) {
        clock_gettime(CLOCK_REALTIME, &deadline);
        deadline = ToTimespec(int64_t(deadline.tv_sec) * 1000000000 + deadline.tv_nsec + timeoutNs);
    }
    for (;;) {
        if (Futex(&m_word, FUTEX_LOCK_PI_PRIVATE, 0, timeoutNs > 0 ? &deadline : nullptr) == 0) {
            // Pairs with the release of the thread that handed the lock over.
            (void)m_word.load(std::memory_order_acquire);
            return Result::kOk;
        }
        if (errno == ETIMEDOUT)
            return Result::kTimedOut;
        if (errno != EAGAIN && errno != EINTR)
            return Result::kFailed;
    }
}

PlatformFutexMutex::Result PlatformFutexMutex::LockSleeping(uint32_t self, int64_t timeoutNs) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point const deadline = Clock::now() + std::chrono::nanoseconds(timeoutNs > 0 ? timeoutNs : 0);
    uint32_t w = m_word.load(std::memory_order_relaxed);
    for (;;) {
        // Taken with the waiters bit, since others may still sleep on the word.
        if (w == 0) {
            if (m_word.compare_exchange_weak(w, self | kWaiters, std::memory_order_acquire,
                                             std::memory_order_relaxed))
                return Result::kOk;
            continue;
        }
        if (!(w & kWaiters) &&
            !m_word.compare_exchange_weak(w, w | kWaiters, std::memory_order_relaxed, std::memory_order_relaxed))
            continue;
        timespec left{};
        if (timeoutNs > 0) {
            int64_t const ns = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()).count();
            if (ns <= 0)
                return Result::kTimedOut;
            left = ToTimespec(ns);
        }
        Futex(&m_word, FUTEX_WAIT_PRIVATE, w | kWaiters, timeoutNs > 0 ? &left : nullptr);
        w = m_word.load(std::memory_order_relaxed);
    }
}

void PlatformFutexMutex::UnlockContended() {
    if (!m_inherit) {
        m_word.store(0, std::memory_order_release);
        Futex(&m_word, FUTEX_WAKE_PRIVATE, 1, nullptr);
        return;
    }
    // Publishes the owner's writes to the waiter that the kernel hands the lock to.
    m_word.fetch_or(0, std::memory_order_release);
    while (Futex(&m_word, FUTEX_UNLOCK_PI_PRIVATE, 0, nullptr) != 0 && (errno == EAGAIN || errno == EINTR)) {
    }
}
