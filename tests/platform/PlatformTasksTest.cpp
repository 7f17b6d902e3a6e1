/*
 * Spawns real threads through the task calls and compares what each thread sees of itself with
 * what the caller asked for. SpawnRecorder starts RecordSelf, which fills a Seen and signals
 * started; the thread then idles until release is set, and Finish sets it and deletes the task.
 * The Seen belongs to the test, so the thread has to be done with it before the test returns. A
 * refused call gives ERROR, with the reason in errnoGet.
 */
#include "platform/PlatformTasks.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/PlatformClock.h"
#include "support/TestThreads.h"

namespace ZB_FILE_LOCAL {

// What a task saw of itself.
struct Seen {
    // The plain fields are written before set_value and read after the wait on it, which orders
    // the accesses; release and finished cross threads later and are atomic for that reason. A
    // promise gives out one future, so a Seen serves a single spawn.
    std::promise<void> started;
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    int32_t selfId = 0;
    void* argument = nullptr;
    std::size_t stackSize = 0;
    int policy = -1;
    int osPriority = 0;
    char threadName[16] = {};

    void Wait() {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

void RecordSelf(void* p) {
    auto* seen = static_cast<Seen*>(p);
    seen->selfId = taskIdSelf();
    seen->argument = p;
    pthread_attr_t attr;
    // If the attributes can't be read, stackSize stays 0 and the stack size test fails instead of
    // passing unchecked.
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstacksize(&attr, &seen->stackSize);
        pthread_attr_destroy(&attr);
    }
    sched_param param{};
    pthread_getschedparam(pthread_self(), &seen->policy, &param);
    seen->osPriority = param.sched_priority;
    // Linux limits a thread name to 16 bytes with its terminator, so this buffer is large enough.
    pthread_getname_np(pthread_self(), seen->threadName, sizeof seen->threadName);
    seen->started.set_value();
    seen->Wait();
    seen->finished.store(true);
}

// Spawns RecordSelf and waits until it has looked at itself.
int32_t SpawnRecorder(Seen& seen, char const* name = "tRecorder", int32_t priority = 100,
                      int32_t stackSize = 0x20000) {
    int32_t tid = taskSpawn(name, priority, VX_FP_TASK, stackSize, RecordSelf, &seen);
    // A refused spawn never runs RecordSelf, so waiting for started would block for good.
    if (tid != ERROR)
        seen.started.get_future().wait();
    return tid;
}

// The order matters: release lets the task function return, taskIsReady then falls to 0, and from
// that point taskDelete answers OK instead of ERROR with S_taskLib_TASK_DETACHED.
void Finish(Seen& seen, int32_t tid) {
    seen.release.store(true);
    ASSERT_TRUE(WaitFor([tid] { return taskIsReady(tid) == 0; }));
    EXPECT_EQ(OK, taskDelete(tid));
}

TEST(PlatformTasks, SpawnedTaskRunsWithItsArgumentAndId) {
    Seen seen;
    int32_t tid = SpawnRecorder(seen);
    ASSERT_GT(tid, 0);
    EXPECT_EQ(&seen, seen.argument);
    EXPECT_EQ(tid, seen.selfId);
    EXPECT_EQ(1, taskIsReady(tid));
    Finish(seen, tid);
    EXPECT_EQ(0, taskIsReady(tid));
}

TEST(PlatformTasks, TaskIdsAreDistinctAndKeptPerThread) {
    int32_t self = taskIdSelf();
    EXPECT_GT(self, 0);
    EXPECT_EQ(self, taskIdSelf());
    std::set<int32_t> ids{self};
    std::vector<Seen> seen(8);
    std::vector<int32_t> tids;
    // The tasks are finished in a later loop, so all eight are alive together and no id can be one
    // reused from an ended task. With the test thread's own id the set must hold nine; a repeated
    // id would leave it smaller.
    for (Seen& s : seen) {
        tids.push_back(SpawnRecorder(s));
        ids.insert(tids.back());
    }
    EXPECT_EQ(seen.size() + 1, ids.size());
    for (std::size_t i = 0; i < seen.size(); ++i)
        Finish(seen[i], tids[i]);
}

TEST(PlatformTasks, NamesAreGivenOrMade) {
    Seen named, unnamed, longNamed;
    int32_t a = SpawnRecorder(named, "tWorker");
    int32_t b = SpawnRecorder(unnamed, nullptr);
    int32_t c = SpawnRecorder(longNamed, "tAVeryLongTaskNameIndeed");
    EXPECT_STREQ("tWorker", named.threadName);
    // A null name becomes t and the decimal id, so task 12 would be called t12.
    EXPECT_EQ("t" + std::to_string(b), unnamed.threadName);
    // Fifteen characters are left, because the terminator takes the sixteenth byte.
    EXPECT_STREQ("tAVeryLongTaskN", longNamed.threadName);
    Finish(named, a);
    Finish(unnamed, b);
    Finish(longNamed, c);
}

TEST(PlatformTasks, StackSizeIsHonouredAndRaisedToTheMinimum) {
    Seen large, tiny;
    int32_t a = SpawnRecorder(large, "tLarge", 100, 4 << 20);
    int32_t b = SpawnRecorder(tiny, "tTiny", 100, 100);
    EXPECT_GE(large.stackSize, std::size_t{4} << 20);
    // The request for 100 bytes is not refused but raised, to 16384 at the least.
    EXPECT_GE(tiny.stackSize, std::size_t{16} << 10);
    Finish(large, a);
    Finish(tiny, b);
}

TEST(PlatformTasks, PrioritiesRoundTrip) {
    Seen seen;
    int32_t tid = SpawnRecorder(seen, "tPrio", 110);
    int32_t priority = -1;
    ASSERT_EQ(OK, taskPriorityGet(tid, &priority));
    EXPECT_EQ(110, priority);
    // 0 and 255 are the ends of the accepted range; -1 and 256 are refused in
    // BadArgumentsAreRefused.
    for (int32_t p : {0, 6, 80, 90, 100, 110, 255}) {
        ASSERT_EQ(OK, taskPrioritySet(tid, p)) << p;
        ASSERT_EQ(OK, taskPriorityGet(tid, &priority));
        EXPECT_EQ(p, priority);
    }
    Finish(seen, tid);
}

TEST(PlatformTasks, ThreadsNotSpawnedHereGetAnIdAndPriority) {
    int32_t id = 0;
    int32_t before = -1, after = -1;
    STATUS setByZero = ERROR;
    std::thread t([&] {
        id = taskIdSelf();
        // In the priority calls, task id 0 means the calling thread.
        taskPriorityGet(0, &before);
        setByZero = taskPrioritySet(0, 120);
        taskPriorityGet(id, &after);
    });
    // The join puts the thread's writes to the four locals before the checks that read them.
    t.join();
    EXPECT_GT(id, 0);
    EXPECT_EQ(kTaskPriorityDefault, before);
    EXPECT_EQ(OK, setByZero);
    EXPECT_EQ(120, after);
    // The id ends with its thread.
    int32_t priority = 0;
    EXPECT_EQ(ERROR, taskPriorityGet(id, &priority));
    EXPECT_EQ(S_objLib_OBJ_ID_ERROR, errnoGet());
    EXPECT_EQ(0, taskIsReady(id));
}

TEST(PlatformTasks, BadArgumentsAreRefused) {
    struct Case {
        char const* what;
        std::function<STATUS()> call;
        int32_t error;
    };
    Seen seen;
    int32_t tid = SpawnRecorder(seen);
    int32_t priority = 0;
    Case const cases[] = {
        {"spawn without entry", [] { return taskSpawn("t", 100, 0, 0x10000, nullptr, nullptr); },
         S_taskLib_ILLEGAL_OPERATION},
        {"spawn at priority 256", [] { return taskSpawn("t", 256, 0, 0x10000, RecordSelf, nullptr); },
         S_taskLib_ILLEGAL_PRIORITY},
        {"spawn at priority -1", [] { return taskSpawn("t", -1, 0, 0x10000, RecordSelf, nullptr); },
         S_taskLib_ILLEGAL_PRIORITY},
        {"set priority 256", [tid] { return taskPrioritySet(tid, 256); }, S_taskLib_ILLEGAL_PRIORITY},
        {"set priority -1", [tid] { return taskPrioritySet(tid, -1); }, S_taskLib_ILLEGAL_PRIORITY},
        {"get priority into null", [tid] { return taskPriorityGet(tid, nullptr); }, S_taskLib_ILLEGAL_OPERATION},
        {"get priority of unknown task", [&priority] { return taskPriorityGet(0x7FFFFFF0, &priority); },
         S_objLib_OBJ_ID_ERROR},
        {"set priority of unknown task", [] { return taskPrioritySet(0x7FFFFFF0, 10); }, S_objLib_OBJ_ID_ERROR},
        {"delete unknown task", [] { return taskDelete(0x7FFFFFF0); }, S_objLib_OBJ_ID_ERROR},
        {"delete a thread not spawned here", [] { return taskDelete(taskIdSelf()); },
         S_taskLib_ILLEGAL_OPERATION},
        {"negative delay", [] { return taskDelay(-1); }, S_taskLib_ILLEGAL_OPERATION},
    };
    for (Case const& c : cases) {
        // Without the reset, a code left by the previous row could satisfy this one.
        errnoSet(0);
        EXPECT_EQ(ERROR, c.call()) << c.what;
        EXPECT_EQ(c.error, errnoGet()) << c.what;
    }
    // The refused settings of 256 and -1 must leave the spawn priority of 100 in place.
    ASSERT_EQ(OK, taskPriorityGet(tid, &priority));
    EXPECT_EQ(100, priority);
    Finish(seen, tid);
}

TEST(PlatformTasks, DeletingARunningTaskDetachesItWithoutStoppingIt) {
    Seen seen;
    int32_t tid = SpawnRecorder(seen);
    errnoSet(0);
    EXPECT_EQ(ERROR, taskDelete(tid));
    EXPECT_EQ(S_taskLib_TASK_DETACHED, errnoGet());
    // The thread is still inside Wait here, so after a detach taskIsReady can't tell whether it
    // has ended; finished is polled for that.
    EXPECT_EQ(0, taskIsReady(tid));
    // The thread still runs and finishes on its own.
    seen.release.store(true);
    EXPECT_TRUE(WaitFor([&seen] { return seen.finished.load(); }));
    EXPECT_EQ(ERROR, taskDelete(tid));
    EXPECT_EQ(S_objLib_OBJ_ID_ERROR, errnoGet());
}

TEST(PlatformTasks, DelayWaitsForTheTicks) {
    EXPECT_EQ(OK, taskDelay(0));
    uint32_t before = tickGet();
    EXPECT_EQ(OK, taskDelay(5));
    // Unsigned subtraction stays right if the tick counter wraps between the reads: from
    // 0xFFFFFFFE to 3 it gives 5.
    EXPECT_GE(tickGet() - before, 5u);
}

TEST(PlatformTasks, RealTimePrioritiesReachTheHostScheduler) {
    Seen high, low;
    int32_t a = SpawnRecorder(high, "tHigh", 10);
    int32_t b = SpawnRecorder(low, "tLow", 200);
    bool realTime = high.policy == SCHED_FIFO;
    // Both tasks are finished before the skip, because GTEST_SKIP returns at once while the
    // threads would still be using high and low.
    Finish(high, a);
    Finish(low, b);
    if (!realTime)
        GTEST_SKIP() << "the host does not allow this process real-time scheduling";
    EXPECT_EQ(SCHED_FIFO, low.policy);
    // The scales run in opposite directions: the smaller task number, 10 against 200, must get the
    // larger host priority.
    EXPECT_GT(high.osPriority, low.osPriority);
}

}  // namespace ZB_FILE_LOCAL
