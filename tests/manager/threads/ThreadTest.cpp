// The thread manager: creation and registration, the thread table, names,
// priorities, user data and the lock-based word operations.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/report/ThMutex.h"
#include "manager/threads/ThreadManager.h"
#include "manager/time/TimeManager.h"
#include "support/CapturedReports.h"
#include "support/ProcessZone.h"
#include "support/TestThreads.h"

namespace ZB_FILE_LOCAL {

// The test program's main thread is the engine's start-up thread, as the
// caller of the module entry is, from before the first test.
class StartUpThreadEnvironment : public testing::Environment {
public:
    // Puts the main thread into the table, where it takes slot 0. Later tests rely on this:
    // spawned threads are expected above index 0, and ThThreadGetIndex(nullptr) on the main thread
    // must give 0.
    void SetUp() override {
        ThInit();
        ThInitStartUpThread();
    }
};
// Registered during static initialization, so SetUp runs when the tests start, ahead of the first
// one. GoogleTest takes ownership of the environment object; nothing here may delete it.
testing::Environment* const gStartUpThread = testing::AddGlobalTestEnvironment(new StartUpThreadEnvironment);

class ThreadTest : public testing::Test {
protected:
    // A fatal assertion in SetUp makes GoogleTest skip the test body, so no test runs without the
    // process zone.
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    }
};

// Holds spawned threads in their entry until released.
class Gate {
public:
    void Wait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate covers both spurious wakeups and a gate opened before the thread arrives:
        // m_open is already true then and the wait ends at once.
        m_cv.wait(lock, [this] { return m_open; });
    }
    void Open() {
        // The flag changes under the same mutex that Wait holds while testing it, so a thread
        // cannot miss the notification between its test and its sleep. The gate never closes
        // again; use a new Gate for each test.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
};

// What a new thread sees of itself, the moment it starts.
struct SelfView {
    // Guards the plain fields below: the entry stores it last, and a reader that has seen true may
    // read index and current without a lock.
    std::atomic<bool> done{false};
    // No table index is -1, so a value the thread never wrote is recognized.
    int32_t index = -1;
    ThThread current = nullptr;
    // Null lets the entry run straight through. The gate must outlive the thread that waits on it.
    Gate* gate = nullptr;

    static int32_t Entry(void* arg) {
        auto* v = static_cast<SelfView*>(arg);
        // A null handle asks for the calling thread's own index. This is the entry's first call,
        // so it shows whether the record is registered before the new thread runs.
        v->index = ThThreadGetIndex(nullptr);
        v->current = ThThreadGetCurrent();
        if (v->gate)
            v->gate->Wait();
        // The entry does not touch the view after this store, so the test may let the view go out
        // of scope once WaitDone has returned.
        v->done.store(true);
        return 0;
    }
};

// Polls with no time limit. A thread held by a Gate has to be released first, or this loop never
// ends.
void WaitDone(SelfView& v) {
    while (!v.done.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(ThreadTest, NewThreadSeesItsOwnIndexAtOnce) {
    // Sized once, before any thread starts, because each thread keeps a pointer to its element.
    std::vector<SelfView> views(8);
    std::vector<ThThread> threads(views.size());
    for (size_t i = 0; i < views.size(); ++i)
        ASSERT_EQ(ThThreadCreate(&threads[i], SelfView::Entry, &views[i], "self view"), mgNoErr);
    for (size_t i = 0; i < views.size(); ++i) {
        WaitDone(views[i]);
        // The record stays readable after the entry has returned; only ThThreadDestroy ends its
        // life, so it comes last.
        EXPECT_EQ(views[i].index, threads[i]->index);
        EXPECT_EQ(views[i].current, threads[i]);
        EXPECT_EQ(ThThreadGetIndex(threads[i]), threads[i]->index);
        ThThreadDestroy(threads[i]);
    }
}

TEST_F(ThreadTest, NewRecordIsRegisteredAndClean) {
    // The closed gate keeps the new thread inside its entry while the main thread inspects the
    // record.
    Gate gate;
    SelfView v;
    v.gate = &gate;
    ThThread t = nullptr;
    ASSERT_EQ(ThThreadCreate(&t, SelfView::Entry, &v, "record"), mgNoErr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->verifier, 0x54687264u);
    EXPECT_EQ(t->adopted, 0);
    EXPECT_EQ(t->userDataA, 0u);
    EXPECT_EQ(t->userDataB, 0u);
    // Index 0 belongs to the start-up thread, and kThMaxThreads is what ThThreadGetIndex answers
    // for an unknown thread, so a real index lies strictly between them.
    EXPECT_GT(t->index, 0);
    EXPECT_LT(t->index, kThMaxThreads);
    gate.Open();
    WaitDone(v);
    ThThreadDestroy(t);
}

TEST_F(ThreadTest, FreedSlotIsReusedByTheNextThread) {
    SelfView a, b;
    ThThread ta = nullptr, tb = nullptr;
    ASSERT_EQ(ThThreadCreate(&ta, SelfView::Entry, &a, nullptr), mgNoErr);
    // Copied now, because the record must not be read after ThThreadDestroy.
    int32_t slot = ta->index;
    WaitDone(a);
    ThThreadDestroy(ta);
    ASSERT_EQ(ThThreadCreate(&tb, SelfView::Entry, &b, nullptr), mgNoErr);
    EXPECT_EQ(tb->index, slot);
    WaitDone(b);
    ThThreadDestroy(tb);
}

TEST_F(ThreadTest, NamesAreCutTo63CharactersOrMadeFromTheRecord) {
    std::string longName(64, 'n');
    // The 64th character differs from the rest, so a name cut one place too late shows up as a
    // trailing X.
    longName.back() = 'X';
    struct Case {
        char const* name;
        bool fromRecord;
    } const cases[] = {{"Zembrol Occurrence Thread", false}, {longName.c_str(), false}, {nullptr, true}};
    for (Case const& k : cases) {
        SelfView v;
        ThThread t = nullptr;
        ASSERT_EQ(ThThreadCreate(&t, SelfView::Entry, &v, k.name), mgNoErr);
        char name[kThNameSize] = {};
        ThThreadGetName(t, name);
        std::string expected;
        if (k.fromRecord) {
            char buf[kThNameSize];
            // An unnamed thread is called "zb" followed by its record's address as %p prints it,
            // so the expected text can only be built after creation.
            std::snprintf(buf, sizeof buf, "zb%p", static_cast<void*>(t));
            expected = buf;
        } else {
            // The short name passes through substr unchanged; the 64-character one loses its X and
            // leaves 63 times 'n'.
            expected = std::string(k.name).substr(0, 63);
        }
        EXPECT_EQ(std::string(name), expected);
        WaitDone(v);
        ThThreadDestroy(t);
    }
}

TEST_F(ThreadTest, The2049thLiveThreadFailsWith2) {
    Gate gate;
    // One view for each table slot. Since the start-up thread holds one slot, creation has to fail
    // before the views run out.
    std::vector<SelfView> views(kThMaxThreads);
    std::vector<ThThread> threads;
    CapturedReports reports;
    MgErr err = mgNoErr;
    // The size test keeps the index into views in range even if creation never fails.
    while (err == mgNoErr && threads.size() < views.size()) {
        SelfView& v = views[threads.size()];
        v.gate = &gate;
        ThThread t = nullptr;
        err = ThThreadCreate(&t, SelfView::Entry, &v, "filler");
        if (err == mgNoErr)
            threads.push_back(t);
        else
            EXPECT_EQ(t, nullptr);
    }
    EXPECT_EQ(err, mFullErr);
    EXPECT_LT(threads.size(), views.size()) << "slot 0 is the start-up thread's";
    EXPECT_TRUE(reports.contains("Thread Array full!!"));
    EXPECT_FALSE(views[threads.size()].done.load()) << "no task was started for the refused thread";

    // Starts as a non-null value, so the null check below proves that the failing call itself
    // clears the handle.
    ThThread adopted = reinterpret_cast<ThThread>(1);
    reports.clear();
    EXPECT_EQ(ThThreadAdoptCurrent(&adopted), mFullErr);
    EXPECT_EQ(adopted, nullptr);
    EXPECT_TRUE(reports.contains("Thread Array full!!"));

    // All filler threads wait on this one gate; opening it before the loop lets each WaitDone
    // finish.
    gate.Open();
    for (size_t i = 0; i < threads.size(); ++i) {
        WaitDone(views[i]);
        ThThreadDestroy(threads[i]);
    }
    // Destroying the fillers must give their slots back, so one more creation succeeds.
    SelfView again;
    ThThread t = nullptr;
    EXPECT_EQ(ThThreadCreate(&t, SelfView::Entry, &again, "after"), mgNoErr);
    WaitDone(again);
    ThThreadDestroy(t);
}

TEST_F(ThreadTest, ForeignTaskIsUnknownUntilAdopted) {
    CapturedReports reports;
    // Started by std::thread and not by ThThreadCreate, so no record exists for it until it adopts
    // itself.
    std::thread foreign([] {
        EXPECT_EQ(ThThreadGetCurrent(), nullptr);
        // kThMaxThreads is the answer for "no such thread". The call also files the report that is
        // checked after the join.
        EXPECT_EQ(ThThreadGetIndex(nullptr), kThMaxThreads);
        EXPECT_FALSE(ThIsStartUpThread());
        ThThread me = nullptr;
        // In a lambda, a failed ASSERT leaves only the lambda; the checks after the join still
        // run.
        ASSERT_EQ(ThThreadAdoptCurrent(&me), mgNoErr);
        EXPECT_EQ(me->adopted, 1);
        EXPECT_EQ(ThThreadGetCurrent(), me);
        EXPECT_EQ(ThThreadGetIndex(nullptr), me->index);
        ThThreadDestroy(me);  // an adopted task is not deleted: this thread goes on
        EXPECT_EQ(ThThreadGetCurrent(), nullptr);
    });
    foreign.join();
    EXPECT_TRUE(reports.contains("bad ThThread in ThThreadGetIndex()"));
    EXPECT_TRUE(ThIsStartUpThread());
    EXPECT_NE(ThThreadGetCurrent(), nullptr);
    EXPECT_EQ(ThThreadGetIndex(nullptr), 0);
}

// ThSysPriority looks up a level's system value. A non-null second argument replaces the table
// entry, and a non-null third one receives the value held before; passing null for the second only
// reads.
TEST_F(ThreadTest, PriorityLevelsMapToTheSystemTable) {
    int32_t const expected[kThNumPriorities] = {110, 100, 90, 80, 6};
    for (int32_t level = 0; level < kThNumPriorities; ++level) {
        int32_t prio = -1;
        EXPECT_EQ(ThSysPriority(level, nullptr, &prio), 0);
        EXPECT_EQ(prio, expected[level]) << level;
    }
    // Valid levels run from 0 to 4, so 5 is the first one too high. A bad level returns 1.
    EXPECT_EQ(ThSysPriority(5, nullptr, nullptr), 1);
    EXPECT_EQ(ThSysPriority(-1, nullptr, nullptr), 1);
    int32_t info[3] = {};
    ThGetPrioInfo(info);
    EXPECT_EQ(info[0], 1);
    EXPECT_EQ(info[1], 3);
    EXPECT_EQ(info[2], 1);
    int32_t again[3] = {};
    ThGetPriorityInfo(again);
    EXPECT_EQ(std::vector<int32_t>(again, again + 3), std::vector<int32_t>(info, info + 3));
}

TEST_F(ThreadTest, SetAndGetPriorityOfAThread) {
    Gate gate;
    SelfView v;
    v.gate = &gate;
    ThThread t = nullptr;
    ASSERT_EQ(ThThreadCreate(&t, SelfView::Entry, &v, "priorities"), mgNoErr);
    // Each level must survive the way through the system value and back, for example level 1 to
    // 100 and back to 1.
    for (int32_t level = 0; level < kThNumPriorities; ++level) {
        EXPECT_EQ(ThThreadSetPriority(t, level), mgNoErr);
        EXPECT_EQ(ThThreadGetPriority(t), level);
    }
    CapturedReports reports;
    // A priority the table no longer holds.
    ThThreadSetPriority(t, kThHigh);
    // The thread keeps the old system value of kThHigh while the table entry changes to 95. Its
    // priority then matches no entry, so the lookup reports it and falls back to kThBackground.
    int32_t other = 95, old = 0;
    ThSysPriority(kThHigh, &other, &old);
    EXPECT_EQ(ThThreadGetPriority(t), kThBackground);
    EXPECT_TRUE(reports.contains("priority is too high"));
    // The table is shared by the whole process; without putting the old value back, later tests
    // would see 95.
    ThSysPriority(kThHigh, &old, nullptr);
    gate.Open();
    WaitDone(v);
    ThThreadDestroy(t);
}

TEST_F(ThreadTest, BadArgumentsAreReported) {
    CapturedReports reports;
    ThThread self = ThThreadGetCurrent();
    int32_t level = ThThreadGetPriority(self);
    // The status stays mgNoErr for a bad level, so the report is the only sign of the refusal.
    // Clearing the reports on each pass keeps the first one from satisfying the second check.
    for (int32_t bad : {5, -1}) {
        reports.clear();
        EXPECT_EQ(ThThreadSetPriority(self, bad), mgNoErr);
        EXPECT_TRUE(reports.contains("bad argument to ThThreadSetPriority()")) << bad;
    }
    EXPECT_EQ(ThThreadGetPriority(self), level) << "nothing changed";
    reports.clear();
    ThThreadSetPriority(nullptr, kThNormal);
    EXPECT_TRUE(reports.contains("bad argument to ThThreadSetPriority()"));
    EXPECT_EQ(ThThreadGetPriority(nullptr), kThBackground);

    // A zeroed record on the stack has verifier 0 instead of 0x54687264. ThThreadDestroy has to
    // notice that before it tries to release anything.
    THTHREADREC fake{};
    reports.clear();
    ThThreadDestroy(&fake);
    EXPECT_TRUE(reports.contains("threadp does not have correct verifier in ThThreadDestroy"));
    reports.clear();
    EXPECT_EQ(ThThreadGetIndex(&fake), kThMaxThreads);
    EXPECT_TRUE(reports.contains("bad ThThread in ThThreadGetIndex()"));
    ThThreadDestroy(nullptr);
}

TEST_F(ThreadTest, UserDataHoldsAPointerAndATag) {
    ThThread self = ThThreadGetCurrent();
    uintptr_t a = 0;
    ThThreadSetData(self, reinterpret_cast<uintptr_t>(this), 0x54657374);
    EXPECT_EQ(ThThreadGetData(self, &a), 0x54657374u);
    EXPECT_EQ(a, reinterpret_cast<uintptr_t>(this));
    EXPECT_EQ(ThThreadGetData(self, nullptr), 0x54657374u);
    // The start-up thread's record outlives this test, so the pointer to the fixture is taken out
    // again.
    ThThreadSetData(self, 0, 0);
    // A non-zero start value shows that reading from a null handle really writes 0. The set on a
    // null handle is ignored.
    a = 5;
    ThThreadSetData(nullptr, 1, 2);
    EXPECT_EQ(ThThreadGetData(nullptr, &a), 0u);
    EXPECT_EQ(a, 0u);
}

TEST_F(ThreadTest, CompareAndSwapTakesTheNewValueBeforeTheExpectedOne) {
    ThMutex m = nullptr;
    ASSERT_EQ(ThMutexCreate(&m, "cas"), mgNoErr);
    // Every operation must give the same results with a mutex and with a null lock.
    for (ThMutex lock : {m, static_cast<ThMutex>(nullptr)}) {
        uintptr_t word = 5;
        // Arguments are word, new value, expected value. The word is 5 as expected, so it becomes
        // 9; the second call still expects 5, finds 9, returns 0 and changes nothing.
        EXPECT_EQ(ThCompareAndSwap(&word, 9, 5, lock), 1);
        EXPECT_EQ(word, 9u);
        EXPECT_EQ(ThCompareAndSwap(&word, 1, 5, lock), 0);
        EXPECT_EQ(word, 9u);
        // All bits set but the lowest. With 64-bit pointers this does not fit in 32 bits, so an
        // operation that handled only half the word would be caught.
        uintptr_t big = ~static_cast<uintptr_t>(0) - 1;
        EXPECT_EQ(ThCompareAndSwap(&word, big, 9, lock), 1);
        EXPECT_EQ(word, big) << "the whole pointer-sized word";
        EXPECT_EQ(ThExchange(&word, 3, lock), big);
        EXPECT_EQ(word, 3u);

        uint32_t a[2] = {1, 2}, b[2] = {0, 0};
        // The flag gives the direction: true copies a to b, false copies b to a. The 7 put into
        // b[0] therefore comes back in a[0].
        ThLockedCopyPair(a, b, true, lock);
        EXPECT_EQ(b[0], 1u);
        EXPECT_EQ(b[1], 2u);
        b[0] = 7;
        ThLockedCopyPair(a, b, false, lock);
        EXPECT_EQ(a[0], 7u);
    }
    ThMutexDestroy(m);
}

TEST_F(ThreadTest, CompareAndSwapFromManyThreadsLosesNoIncrement) {
    ThMutex m = nullptr;
    ASSERT_EQ(ThMutexCreate(&m, "cas"), mgNoErr);
    uintptr_t word = 0;
    // Four threads with 5000 increments each must end at exactly 20000; one lost update would make
    // the sum smaller.
    RunOnThreads(4, [&](int) {
        for (int i = 0; i < 5000; ++i) {
            uintptr_t seen;
            // Retries until the swap succeeds. If another thread changed the word after it was
            // read, the expected value no longer matches and the loop reads again.
            do
                seen = std::atomic_ref<uintptr_t>(word).load();
            while (!ThCompareAndSwap(&word, seen + 1, seen, m));
        }
    });
    EXPECT_EQ(word, 20000u);
    ThMutexDestroy(m);
}

TEST_F(ThreadTest, SleepUntilSleepsOnlyForAFutureTime) {
    uint32_t now = MilliSecs();
    // A time already past, or equal to now, returns the given now without sleeping.
    EXPECT_EQ(ThSleepUntil(now - 10, now), now);
    EXPECT_EQ(ThSleepUntil(now, now), now);
    uint32_t woke = ThSleepUntil(now + 20, now);
    EXPECT_GE(MillisecCmp(woke, now + 20), 0);
}

TEST_F(ThreadTest, TimeTextIsEmptyOnThisPlatform) { EXPECT_EQ(ThTimeText(nullptr, nullptr, nullptr, nullptr), 0); }

}  // namespace ZB_FILE_LOCAL
