// The lock behind mutual-exclusion semaphores: one word holding the owner's
// thread id, taken and given with one atomic operation when nobody waits.
// Owner-recursive. With priority inheritance the host kernel queues the
// waiters by priority, lends the highest waiter's priority to the owner and
// hands the lock to that waiter on the last give; without it waiters sleep on
// the word and race for it when woken.
#pragma once

#include <atomic>
#include <cstdint>

class PlatformFutexMutex {
public:
    enum class Result { kOk, kTimedOut, kFailed };

    explicit PlatformFutexMutex(bool inheritPriority) : m_inherit(inheritPriority) {}
    PlatformFutexMutex(PlatformFutexMutex const&) = delete;
    PlatformFutexMutex& operator=(PlatformFutexMutex const&) = delete;

    // Takes the lock when it is free, with one compare-and-swap; false also
    // when the caller's thread has not been identified yet (TryLock does).
    bool TryLockFree() {
        uint32_t seen = 0;
        uint32_t const self = t_self;
        return self != 0 &&
               m_word.compare_exchange_strong(seen, self, std::memory_order_acquire, std::memory_order_relaxed);
    }

    // Takes the lock when it is free or already the caller's.
    bool TryLock() {
        uint32_t const self = Self();
        uint32_t seen = 0;
        if (m_word.compare_exchange_strong(seen, self, std::memory_order_acquire, std::memory_order_relaxed))
            return true;
        if ((seen & kOwnerMask) != self)
            return false;
        m_extra.store(m_extra.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return true;
    }

    // The caller's last give while nobody waits, with one compare-and-swap;
    // false for anything else, which Unlock then handles.
    bool UnlockFree() {
        uint32_t seen = t_self;
        return seen != 0 && m_extra.load(std::memory_order_relaxed) == 0 &&
               m_word.compare_exchange_strong(seen, 0, std::memory_order_release, std::memory_order_relaxed);
    }

    // After a failed TryLock: waits at most `timeoutNs` (negative: for ever).
    Result LockWaiting(int64_t timeoutNs);

    // False when the caller is not the owner.
    bool Unlock() {
        uint32_t const self = Self();
        if (int32_t const extra = m_extra.load(std::memory_order_relaxed)) {
            if (!HeldByCaller())
                return false;
            m_extra.store(extra - 1, std::memory_order_relaxed);
            return true;
        }
        uint32_t seen = self;
        if (m_word.compare_exchange_strong(seen, 0, std::memory_order_release, std::memory_order_relaxed))
            return true;
        if ((seen & kOwnerMask) != self)
            return false;
        UnlockContended();
        return true;
    }

    // True when some thread other than the caller holds the lock.
    bool HeldByOther() const {
        uint32_t const owner = m_word.load(std::memory_order_relaxed) & kOwnerMask;
        return owner != 0 && owner != Self();
    }
    bool HeldByCaller() const { return (m_word.load(std::memory_order_relaxed) & kOwnerMask) == Self(); }

    // Whether the host can lend priorities through a lock word; mutexes do
    // without inheritance where it cannot.
    static bool HostInheritsPriority();

private:
    // The kernel's bits of the word besides the owner's id.
    static constexpr uint32_t kWaiters = 0x80000000u;
    static constexpr uint32_t kOwnerMask = 0x3FFFFFFFu;

    // The calling thread's id, read from the host once per thread.
    static uint32_t Self() {
        uint32_t id = t_self;
        return id ? id : FetchSelf();
    }
    static uint32_t FetchSelf();

    Result LockInheriting(int64_t timeoutNs);
    Result LockSleeping(uint32_t self, int64_t timeoutNs);
    void UnlockContended();

    // Initial-exec: the engine is linked into its programs, so the word is
    // read at a fixed place of the thread instead of through the C library.
    [[gnu::tls_model("initial-exec")]] static constinit thread_local uint32_t t_self;

    // The word is tried before anything else is read: a read of it just
    // before the atomic operation would slow down every take and give.
    std::atomic<uint32_t> m_word{0};
    // Takes by the owner beyond the first; changed only by the owner.
    std::atomic<int32_t> m_extra{0};
    bool const m_inherit;
};
