/*
 * Implements both semaphore kinds behind one handle, choosing between them by the kind tag and a
 * static cast instead of virtual calls. A take or give of a mutex first tries the inline path from
 * the header and falls back to TakeAny or GiveAny, which also handle null handles and binary
 * semaphores. A binary semaphore is a flag under a mutex with a condition variable; a mutex
 * semaphore delegates to its futex lock. Failures store their reason through errnoSet before
 * returning ERROR or null.
 */
#include "platform/PlatformSemaphores.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

#include "platform/PlatformClock.h"

namespace {

STATUS Fail(int32_t error) {
    errnoSet(error);
    return ERROR;
}

std::chrono::nanoseconds TicksToDuration(int32_t ticks) {
    // Widening before multiplying matters: 100 ticks times 1000000000 already exceeds 32 bits. At
    // 60 ticks a second they give 1666666666 ns, rounded down.
    return std::chrono::nanoseconds(int64_t{ticks} * 1000000000 / sysClkRateGet());
}

class BinarySemaphore final : public PlatformSemaphore {
public:
    explicit BinarySemaphore(bool full) : PlatformSemaphore(Kind::kBinary), m_full(full) {}

    [[gnu::noinline]] STATUS Take(int32_t ticks) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_full) {
            if (ticks == NO_WAIT)
                return Fail(S_objLib_OBJ_UNAVAILABLE);
            // The condition is checked again after each wake-up, since wake-ups can be spurious
            // and another taker may have emptied the semaphore before the woken thread got the
            // mutex.
            auto full = [this] { return m_full; };
            if (ticks == WAIT_FOREVER)
                m_cond.wait(lock, full);
            else if (!m_cond.wait_for(lock, TicksToDuration(ticks), full))
                return Fail(S_objLib_OBJ_TIMEOUT);
        }
        m_full = false;
        return OK;
    }

    [[gnu::noinline]] STATUS Give() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_full = true;
        m_cond.notify_one();
        return OK;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_full;
};

int64_t TicksToNanoseconds(int32_t ticks) {
    // No finite wait can collide with -1, because TakeAny has already turned every negative tick
    // count into WAIT_FOREVER.
    return ticks == WAIT_FOREVER ? -1 : TicksToDuration(ticks).count();
}

class MutexSemaphore final : public PlatformMutexSemaphore {
public:
    using PlatformMutexSemaphore::PlatformMutexSemaphore;

    STATUS Take(int32_t ticks) { return lock.TryLock() ? OK : TakeWaiting(ticks); }

    [[gnu::noinline]] STATUS TakeWaiting(int32_t ticks) {
        if (ticks == NO_WAIT)
            return Fail(S_objLib_OBJ_UNAVAILABLE);
        switch (lock.LockWaiting(TicksToNanoseconds(ticks))) {
        case PlatformFutexMutex::Result::kOk:
            return OK;
        case PlatformFutexMutex::Result::kTimedOut:
            return Fail(S_objLib_OBJ_TIMEOUT);
        case PlatformFutexMutex::Result::kFailed:
            break;
        }
        return Fail(S_objLib_OBJ_ID_ERROR);
    }

    STATUS Give() { return lock.Unlock() ? OK : Fail(S_semLib_INVALID_OPERATION); }

    // OK when the semaphore may be freed.
    STATUS Shutdown() {
        if (lock.HeldByOther())
            return Fail(S_objLib_OBJ_UNAVAILABLE);
        // A mutex its owner took three times needs three unlocks, hence the loop. Ownership by
        // another task is ruled out first, so only the caller's own levels are undone.
        while (lock.HeldByCaller())
            lock.Unlock();
        return OK;
    }
};

}  // namespace

extern "C" SEM_ID semBCreate(int32_t options, int32_t initialState) {
    if ((options & ~SEM_Q_PRIORITY) != 0 || (initialState != SEM_EMPTY && initialState != SEM_FULL)) {
        errnoSet(S_semLib_INVALID_OPTION);
        return nullptr;
    }
    SEM_ID sem = new (std::nothrow) BinarySemaphore(initialState == SEM_FULL);
    if (!sem)
        errnoSet(S_memLib_NOT_ENOUGH_MEMORY);
    return sem;
}

extern "C" SEM_ID semMCreate(int32_t options) {
    constexpr int32_t kKnown = SEM_Q_PRIORITY | SEM_DELETE_SAFE | SEM_INVERSION_SAFE;
    bool inversionSafe = (options & SEM_INVERSION_SAFE) != 0;
    // Priority inheritance without priority queuing is refused: 0x8 alone fails, while 0x9 passes.
    if ((options & ~kKnown) != 0 || (inversionSafe && !(options & SEM_Q_PRIORITY))) {
        errnoSet(S_semLib_INVALID_OPTION);
        return nullptr;
    }
    SEM_ID sem = new (std::nothrow) MutexSemaphore(inversionSafe);
    if (!sem)
        errnoSet(S_memLib_NOT_ENOUGH_MEMORY);
    return sem;
}

namespace {

bool IsMutex(SEM_ID sem) {
    return sem && sem->kind == PlatformSemaphore::Kind::kMutex;
}

[[gnu::noinline]] STATUS TakeAny(SEM_ID sem, int32_t ticks) {
    if (!sem)
        return Fail(S_objLib_OBJ_ID_ERROR);
    // Any negative count waits without limit, so -5 acts like -1.
    if (ticks < 0)
        ticks = WAIT_FOREVER;
    return IsMutex(sem) ? static_cast<MutexSemaphore*>(sem)->Take(ticks)
                        : static_cast<BinarySemaphore*>(sem)->Take(ticks);
}

[[gnu::noinline]] STATUS GiveAny(SEM_ID sem) {
    if (!sem)
        return Fail(S_objLib_OBJ_ID_ERROR);
    return IsMutex(sem) ? static_cast<MutexSemaphore*>(sem)->Give() : static_cast<BinarySemaphore*>(sem)->Give();
}

}  // namespace

// A free mutex is taken and given before anything else is looked at.
extern "C" STATUS semTake(SEM_ID sem, int32_t ticks) {
    // The kind is tested first because semMTakeFree casts to a mutex unchecked. A null handle
    // fails that test and gets its error from TakeAny.
    return IsMutex(sem) && semMTakeFree(sem) ? OK : TakeAny(sem, ticks);
}

extern "C" STATUS semGive(SEM_ID sem) {
    return IsMutex(sem) && semMGiveFree(sem) ? OK : GiveAny(sem);
}

extern "C" STATUS semDelete(SEM_ID sem) {
    if (!sem)
        return Fail(S_objLib_OBJ_ID_ERROR);
    if (sem->kind == PlatformSemaphore::Kind::kBinary) {
        // The base struct has no virtual destructor, so the delete must go through the real type.
        delete static_cast<BinarySemaphore*>(sem);
        return OK;
    }
    auto* mutex = static_cast<MutexSemaphore*>(sem);
    // After a refused shutdown the mutex still exists and its handle stays valid.
    if (mutex->Shutdown() != OK)
        return ERROR;
    delete mutex;
    return OK;
}
