#include "platform/PlatformSemaphores.h"

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <new>

#include "platform/PlatformClock.h"

struct PlatformSemaphore {
    virtual ~PlatformSemaphore() = default;
    virtual STATUS Take(int32_t ticks) = 0;
    virtual STATUS Give() = 0;
    // OK when the semaphore may be freed.
    virtual STATUS Shutdown() { return OK; }
};

namespace {

STATUS Fail(int32_t error) {
    errnoSet(error);
    return ERROR;
}

std::chrono::nanoseconds TicksToDuration(int32_t ticks) {
    return std::chrono::nanoseconds(int64_t{ticks} * 1000000000 / sysClkRateGet());
}

class BinarySemaphore final : public PlatformSemaphore {
public:
    explicit BinarySemaphore(bool full) : m_full(full) {}

    STATUS Take(int32_t ticks) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_full) {
            if (ticks == NO_WAIT)
                return Fail(S_objLib_OBJ_UNAVAILABLE);
            auto full = [this] { return m_full; };
            if (ticks == WAIT_FOREVER)
                m_cond.wait(lock, full);
            else if (!m_cond.wait_for(lock, TicksToDuration(ticks), full))
                return Fail(S_objLib_OBJ_TIMEOUT);
        }
        m_full = false;
        return OK;
    }

    STATUS Give() override {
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

// User-mode emulation (ZB_EMULATED set) loses the owners of contended
// priority-inheriting futexes, so mutexes there do without inheritance.
bool PriorityInheritanceUsable() {
    static bool const s_usable = std::getenv("ZB_EMULATED") == nullptr;
    return s_usable;
}

// Identifies the calling thread as a mutex owner.
void const* SelfToken() {
    static thread_local char const t_token = 0;
    return &t_token;
}

class MutexSemaphore final : public PlatformSemaphore {
public:
    // Fails when the host cannot make the mutex.
    static MutexSemaphore* Create(bool inheritPriority) {
        auto* sem = new (std::nothrow) MutexSemaphore;
        if (sem && sem->Init(inheritPriority) != 0) {
            delete sem;
            return nullptr;
        }
        return sem;
    }

    ~MutexSemaphore() override {
        if (m_initialised)
            pthread_mutex_destroy(&m_mutex);
    }

    STATUS Take(int32_t ticks) override {
        int rc;
        if (ticks == WAIT_FOREVER) {
            rc = pthread_mutex_lock(&m_mutex);
        } else if (ticks == NO_WAIT) {
            rc = pthread_mutex_trylock(&m_mutex);
        } else {
            timespec deadline{};
            clock_gettime(CLOCK_REALTIME, &deadline);
            int64_t nanos = deadline.tv_nsec + TicksToDuration(ticks).count();
            deadline.tv_sec += static_cast<time_t>(nanos / 1000000000);
            deadline.tv_nsec = static_cast<long>(nanos % 1000000000);
            rc = pthread_mutex_timedlock(&m_mutex, &deadline);
        }
        if (rc == EBUSY)
            return Fail(S_objLib_OBJ_UNAVAILABLE);
        if (rc == ETIMEDOUT)
            return Fail(S_objLib_OBJ_TIMEOUT);
        if (rc != 0)
            return Fail(S_objLib_OBJ_ID_ERROR);
        if (m_depth++ == 0)
            m_owner.store(SelfToken());
        return OK;
    }

    STATUS Give() override {
        if (m_owner.load() != SelfToken())
            return Fail(S_semLib_INVALID_OPERATION);
        if (--m_depth == 0)
            m_owner.store(nullptr);
        pthread_mutex_unlock(&m_mutex);
        return OK;
    }

    STATUS Shutdown() override {
        void const* owner = m_owner.load();
        if (owner && owner != SelfToken())
            return Fail(S_objLib_OBJ_UNAVAILABLE);
        while (owner && Give() == OK)
            owner = m_owner.load();
        return OK;
    }

private:
    MutexSemaphore() = default;

    int Init(bool inheritPriority) {
        pthread_mutexattr_t attr;
        if (int rc = pthread_mutexattr_init(&attr))
            return rc;
        int rc = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
        // Hosts without priority-inheriting futexes refuse such a mutex: then a plain one.
        bool inherit = rc == 0 && inheritPriority && PriorityInheritanceUsable();
        if (inherit && pthread_mutexattr_setprotocol(&attr, PTHREAD_PRIO_INHERIT) == 0 &&
            pthread_mutex_init(&m_mutex, &attr) == 0) {
            m_initialised = true;
        } else if (rc == 0) {
            pthread_mutexattr_setprotocol(&attr, PTHREAD_PRIO_NONE);
            rc = pthread_mutex_init(&m_mutex, &attr);
            m_initialised = rc == 0;
        }
        pthread_mutexattr_destroy(&attr);
        return rc;
    }

    pthread_mutex_t m_mutex;
    bool m_initialised = false;
    std::atomic<void const*> m_owner{nullptr};
    int32_t m_depth = 0;  // changed only by the owner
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
    if ((options & ~kKnown) != 0 || (inversionSafe && !(options & SEM_Q_PRIORITY))) {
        errnoSet(S_semLib_INVALID_OPTION);
        return nullptr;
    }
    SEM_ID sem = MutexSemaphore::Create(inversionSafe);
    if (!sem)
        errnoSet(S_memLib_NOT_ENOUGH_MEMORY);
    return sem;
}

extern "C" STATUS semTake(SEM_ID sem, int32_t ticks) {
    if (!sem)
        return Fail(S_objLib_OBJ_ID_ERROR);
    return sem->Take(ticks < 0 ? WAIT_FOREVER : ticks);
}

extern "C" STATUS semGive(SEM_ID sem) {
    return sem ? sem->Give() : Fail(S_objLib_OBJ_ID_ERROR);
}

extern "C" STATUS semDelete(SEM_ID sem) {
    if (!sem)
        return Fail(S_objLib_OBJ_ID_ERROR);
    if (sem->Shutdown() != OK)
        return ERROR;
    delete sem;
    return OK;
}
