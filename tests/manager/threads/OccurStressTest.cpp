// One thread fires an occurrence while engine threads register strict
// handlers and wait for them on their own groups: every firing is consumed
// exactly once by every handler.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/threads/ThreadManager.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

constexpr int kWorkers = 4;
constexpr int kFirings = 5000;

// Lets a worker sleep until its group's wake-up procedure is called.
struct Wakeup {
    std::mutex mutex;
    std::condition_variable cv;
    bool woken = false;

    static void Proc(uintptr_t data) {
        auto* w = reinterpret_cast<Wakeup*>(data);
        std::lock_guard<std::mutex> lock(w->mutex);
        w->woken = true;
        w->cv.notify_one();
    }
    void WaitBriefly() {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait_for(lock, std::chrono::milliseconds(20), [this] { return woken; });
        woken = false;
    }
};

struct Worker {
    Occurrence occ = 0;
    std::atomic<int> calls{0};
    std::atomic<int> registrations{0};
    std::atomic<bool> finished{false};
    std::atomic<bool> gaveUp{false};
    Wakeup wakeup;

    static void Callback(uintptr_t data) { reinterpret_cast<Worker*>(data)->calls.fetch_add(1); }

    static int32_t Run(void* arg) {
        auto* w = static_cast<Worker*>(arg);
        int32_t slot = ThThreadGetIndex(nullptr);
        ThreadGroupSetProc(slot, Wakeup::Proc, reinterpret_cast<uintptr_t>(&w->wakeup));
        OccHandler h = AllocOccurHdlrStrict(w->occ, Callback, reinterpret_cast<uintptr_t>(w));
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (w->calls.load() < kFirings && !w->gaveUp.load()) {
            int before = w->calls.load();
            OnOccurrence(h, 0);
            w->registrations.fetch_add(1);
            while (w->calls.load() == before) {
                OccurProcessGroup(ThreadGroupOf(slot));
                if (w->calls.load() != before)
                    break;
                if (std::chrono::steady_clock::now() > deadline) {
                    w->gaveUp.store(true);
                    break;
                }
                w->wakeup.WaitBriefly();
            }
        }
        // No firing is left over: the next registration arms the handler.
        int after = w->calls.load();
        OnOccurrence(h, 0);
        OccurProcessGroup(ThreadGroupOf(slot));
        if (w->calls.load() != after)
            w->calls.fetch_add(1000000);
        DeallocOccurHdlr(h);
        ThreadGroupSetProc(slot, nullptr, 0);
        w->finished.store(true);
        return 0;
    }
};

// A thread-safe strict handler that re-arms itself from its callback, on the firing thread.
struct SelfArming {
    OccHandler hdlr = 0;
    std::atomic<int> calls{0};
    static void Callback(uintptr_t data) {
        auto* s = reinterpret_cast<SelfArming*>(data);
        s->calls.fetch_add(1);
        OnOccurrence(s->hdlr, 0);
    }
};

TEST(OccurStressTest, EveryFiringIsConsumedExactlyOnceByEveryHandler) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    ThInit();
    ASSERT_EQ(InitOccurrences(), mgNoErr);
    Occurrence occ = AllocOccur();

    SelfArming safe;
    safe.hdlr = AllocThreadSafeOccurHdlr(occ, SelfArming::Callback, reinterpret_cast<uintptr_t>(&safe));
    // Bound and never registered: must not disturb the others.
    OccHandler idle = AllocOccurHdlrStrict(occ, SelfArming::Callback, 0);
    OnOccurrence(safe.hdlr, 0);

    Worker workers[kWorkers];
    ThThread threads[kWorkers] = {};
    for (int i = 0; i < kWorkers; ++i) {
        workers[i].occ = occ;
        ASSERT_EQ(ThThreadCreate(&threads[i], Worker::Run, &workers[i], "occurrence stress"), mgNoErr);
    }
    std::thread firer([occ] {
        for (int i = 0; i < kFirings; ++i) {
            Occur(occ);
            if (i % 16 == 0)
                std::this_thread::yield();
        }
    });
    firer.join();
    for (int i = 0; i < kWorkers; ++i) {
        while (!workers[i].finished.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ThThreadDestroy(threads[i]);
        EXPECT_FALSE(workers[i].gaveUp.load()) << "worker " << i << " saw " << workers[i].calls.load();
        EXPECT_EQ(workers[i].calls.load(), kFirings) << "worker " << i;
        EXPECT_GE(workers[i].registrations.load(), kFirings) << "worker " << i;
    }
    EXPECT_EQ(safe.calls.load(), kFirings);
    // The handlers go first: the self-arming one would re-register on a deallocated occurrence.
    DeallocOccurHdlr(safe.hdlr);
    DeallocOccurHdlr(idle);
    DeallocOccur(occ);
    EndOccurrences();
}

}  // namespace ZB_FILE_LOCAL
