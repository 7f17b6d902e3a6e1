#include "platform/PlatformTasks.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/PlatformClock.h"

namespace {

#if defined(ZB_SANITIZED)
constexpr std::size_t kMinStackSize = std::size_t{1} << 20;  // instrumented frames are far larger
#else
constexpr std::size_t kMinStackSize = 64 * 1024;
#endif
constexpr std::size_t kThreadNameSize = 16;  // the host's limit, terminator included

struct Task {
    int32_t id = 0;
    int32_t priority = kTaskPriorityDefault;  // guarded by the table's mutex
    pthread_t thread{};
    bool spawned = false;
    std::atomic<bool> finished{false};
    std::string name;
    TaskEntry entry = nullptr;
    void* argument = nullptr;
};

// Every live task by id. Never destroyed, so that threads still running at
// exit find it intact.
class TaskTable {
public:
    std::mutex& Mutex() { return m_mutex; }

    // Callers hold Mutex().
    int32_t Add(std::shared_ptr<Task> task) {
        do {
            m_lastId = m_lastId == INT32_MAX ? 1 : m_lastId + 1;
        } while (m_tasks.count(m_lastId));
        task->id = m_lastId;
        m_tasks.emplace(m_lastId, std::move(task));
        return m_lastId;
    }
    Task* Find(int32_t id) {
        auto it = m_tasks.find(id);
        return it == m_tasks.end() ? nullptr : it->second.get();
    }
    template <typename F>
    void ForEach(F f) const {
        for (auto const& [id, task] : m_tasks)
            f(id, *task);
    }
    std::shared_ptr<Task> Remove(int32_t id) {
        auto it = m_tasks.find(id);
        if (it == m_tasks.end())
            return nullptr;
        std::shared_ptr<Task> task = std::move(it->second);
        m_tasks.erase(it);
        return task;
    }

private:
    std::mutex m_mutex;
    std::unordered_map<int32_t, std::shared_ptr<Task>> m_tasks;
    int32_t m_lastId = 0;
};

TaskTable& Tasks() {
    static TaskTable* const s_tasks = new TaskTable;
    return *s_tasks;
}

// Cleared for good once the host refuses real-time scheduling.
std::atomic<bool> s_realTimeAllowed{true};

thread_local int32_t t_selfId = 0;

// Unregisters a thread that got its id from taskIdSelf when the thread ends.
struct AdoptedTask {
    int32_t id = 0;
    ~AdoptedTask() {
        if (!id)
            return;
        std::lock_guard<std::mutex> lock(Tasks().Mutex());
        Tasks().Remove(id);
    }
};
thread_local AdoptedTask t_adopted;

int OsPriority(int32_t priority) {
    int lo = sched_get_priority_min(SCHED_FIFO);
    int hi = sched_get_priority_max(SCHED_FIFO);
    return lo + (kTaskPriorityLowest - priority) * (hi - lo) / kTaskPriorityLowest;
}

void ApplyPriority(pthread_t thread, int32_t priority) {
    if (!s_realTimeAllowed.load())
        return;
    sched_param param{};
    param.sched_priority = OsPriority(priority);
    if (pthread_setschedparam(thread, SCHED_FIFO, &param) == EPERM)
        s_realTimeAllowed.store(false);
}

bool ValidPriority(int32_t priority) {
    return priority >= kTaskPriorityHighest && priority <= kTaskPriorityLowest;
}

std::size_t StackSize(int32_t requested) {
    long hostMin = sysconf(_SC_THREAD_STACK_MIN);
    long page = sysconf(_SC_PAGESIZE);
    std::size_t size = std::max<std::size_t>(requested > 0 ? static_cast<std::size_t>(requested) : 0, kMinStackSize);
    size = std::max<std::size_t>(size, hostMin > 0 ? static_cast<std::size_t>(hostMin) : 0);
    if (page > 0)
        size = (size + static_cast<std::size_t>(page) - 1) / static_cast<std::size_t>(page) * static_cast<std::size_t>(page);
    return size;
}

void* TaskMain(void* p) {
    std::shared_ptr<Task> task;
    {
        std::unique_ptr<std::shared_ptr<Task>> holder(static_cast<std::shared_ptr<Task>*>(p));
        task = std::move(*holder);
    }
    t_selfId = task->id;
    char threadName[kThreadNameSize];
    std::snprintf(threadName, sizeof threadName, "%s", task->name.c_str());
    pthread_setname_np(pthread_self(), threadName);
    task->entry(task->argument);
    task->finished.store(true);
    return nullptr;
}

// Creates the thread, at the task's priority where real-time scheduling is allowed.
int CreateThread(Task& task, std::size_t stackSize, std::shared_ptr<Task>* holder) {
    for (;;) {
        bool realTime = s_realTimeAllowed.load();
        pthread_attr_t attr;
        if (int rc = pthread_attr_init(&attr))
            return rc;
        int rc = pthread_attr_setstacksize(&attr, stackSize);
        if (rc == 0 && realTime) {
            sched_param param{};
            param.sched_priority = OsPriority(task.priority);
            pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED);
            pthread_attr_setschedpolicy(&attr, SCHED_FIFO);
            pthread_attr_setschedparam(&attr, &param);
        }
        if (rc == 0)
            rc = pthread_create(&task.thread, &attr, TaskMain, holder);
        pthread_attr_destroy(&attr);
        if (rc != EPERM || !realTime)
            return rc;
        s_realTimeAllowed.store(false);
    }
}

int32_t Resolve(int32_t tid) {
    return tid == 0 ? taskIdSelf() : tid;
}

int32_t Fail(int32_t error) {
    errnoSet(error);
    return ERROR;
}

// Runs f on the task tid names (0: the caller) under the table's lock; an unknown task fails
// with S_objLib_OBJ_ID_ERROR.
template <class F>
STATUS WithTask(int32_t tid, F f) {
    tid = Resolve(tid);
    std::lock_guard<std::mutex> lock(Tasks().Mutex());
    Task* task = Tasks().Find(tid);
    if (!task)
        return Fail(S_objLib_OBJ_ID_ERROR);
    f(*task);
    return OK;
}

}  // namespace

extern "C" int32_t taskSpawn(char const* name, int32_t priority, int32_t, int32_t stackSize, TaskEntry entry,
                             void* argument) {
    if (!entry)
        return Fail(S_taskLib_ILLEGAL_OPERATION);
    if (!ValidPriority(priority))
        return Fail(S_taskLib_ILLEGAL_PRIORITY);
    try {
        auto task = std::make_shared<Task>();
        task->priority = priority;
        task->spawned = true;
        task->entry = entry;
        task->argument = argument;
        auto holder = std::make_unique<std::shared_ptr<Task>>(task);

        std::lock_guard<std::mutex> lock(Tasks().Mutex());
        int32_t id = Tasks().Add(task);
        task->name = name ? std::string(name) : "t" + std::to_string(id);
        if (CreateThread(*task, StackSize(stackSize), holder.get()) != 0) {
            Tasks().Remove(id);
            return Fail(S_memLib_NOT_ENOUGH_MEMORY);
        }
        holder.release();  // now owned by the thread
        return id;
    } catch (std::bad_alloc const&) {
        return Fail(S_memLib_NOT_ENOUGH_MEMORY);
    }
}

extern "C" STATUS taskDelete(int32_t tid) {
    tid = Resolve(tid);
    std::shared_ptr<Task> task;
    {
        std::lock_guard<std::mutex> lock(Tasks().Mutex());
        Task* found = Tasks().Find(tid);
        if (!found)
            return Fail(S_objLib_OBJ_ID_ERROR);
        if (!found->spawned)
            return Fail(S_taskLib_ILLEGAL_OPERATION);
        task = Tasks().Remove(tid);
    }
    if (task->finished.load()) {
        pthread_join(task->thread, nullptr);
        return OK;
    }
    pthread_detach(task->thread);
    return Fail(S_taskLib_TASK_DETACHED);
}

extern "C" STATUS taskDelay(int32_t ticks) {
    if (ticks < 0)
        return Fail(S_taskLib_ILLEGAL_OPERATION);
    if (ticks == 0) {
        sched_yield();
        return OK;
    }
    int32_t rate = sysClkRateGet();
    PlatformTimeSpec duration{ticks / rate, static_cast<int32_t>(int64_t{ticks % rate} * 1000000000 / rate)};
    return PlatformNanoSleep(&duration) == 0 ? OK : Fail(S_taskLib_ILLEGAL_OPERATION);
}

extern "C" int32_t taskIdSelf(void) {
    if (t_selfId == 0) {
        auto task = std::make_shared<Task>();
        task->thread = pthread_self();
        std::lock_guard<std::mutex> lock(Tasks().Mutex());
        t_selfId = Tasks().Add(std::move(task));
        t_adopted.id = t_selfId;
    }
    return t_selfId;
}

extern "C" int32_t PlatformProcessId(void) {
    return static_cast<int32_t>(::getpid());
}

extern "C" int32_t taskIsReady(int32_t tid) {
    tid = Resolve(tid);
    std::lock_guard<std::mutex> lock(Tasks().Mutex());
    Task* task = Tasks().Find(tid);
    return task && !task->finished.load() ? 1 : 0;
}

extern "C" STATUS taskPriorityGet(int32_t tid, int32_t* priority) {
    if (!priority)
        return Fail(S_taskLib_ILLEGAL_OPERATION);
    return WithTask(tid, [priority](Task& task) { *priority = task.priority; });
}

extern "C" STATUS taskPrioritySet(int32_t tid, int32_t priority) {
    if (!ValidPriority(priority))
        return Fail(S_taskLib_ILLEGAL_PRIORITY);
    return WithTask(tid, [priority](Task& task) {
        task.priority = priority;
        if (!task.finished.load())
            ApplyPriority(task.thread, priority);
    });
}

extern "C" int32_t taskIdListGet(int32_t idList[], int32_t maxTasks) {
    if (!idList || maxTasks <= 0)
        return 0;
    std::vector<int32_t> ids;
    {
        std::lock_guard<std::mutex> lock(Tasks().Mutex());
        Tasks().ForEach([&](int32_t id, Task const& task) {
            if (!task.finished.load())
                ids.push_back(id);
        });
    }
    std::sort(ids.begin(), ids.end());
    int32_t n = static_cast<int32_t>(std::min<std::size_t>(ids.size(), static_cast<std::size_t>(maxTasks)));
    std::copy_n(ids.begin(), n, idList);
    return n;
}

extern "C" STATUS taskNameGet(int32_t tid, char* name, int32_t size) {
    if (!name || size <= 0)
        return Fail(S_taskLib_ILLEGAL_OPERATION);
    return WithTask(tid, [name, size](Task& task) {
        std::snprintf(name, static_cast<std::size_t>(size), "%s", task.name.c_str());
    });
}

extern "C" STATUS taskCpuTimeGet(int32_t tid, uint64_t* nanoseconds) {
    if (!nanoseconds)
        return Fail(S_taskLib_ILLEGAL_OPERATION);
    bool read = false;
    const STATUS status = WithTask(tid, [&](Task& task) {
        clockid_t clock;
        timespec ts{};
        if (task.finished.load() || pthread_getcpuclockid(task.thread, &clock) != 0 || clock_gettime(clock, &ts) != 0)
            return;
        *nanoseconds = static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
        read = true;
    });
    return status == OK && read ? OK : Fail(S_taskLib_ILLEGAL_OPERATION);
}
