// Many threads creating, resizing, checking and disposing handles at once.

#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "manager/memory/MemZone.h"
#include "support/MemoryTestSupport.h"
#include "support/TestThreads.h"

namespace ZB_FILE_LOCAL {

struct Held {
    UHandle handle;
    uChar tag;
};

bool Intact(Held const& held) {
    int32_t size = DSGetHandleSize(held.handle);
    for (int32_t i = 0; i < size; ++i) {
        if ((*held.handle)[i] != held.tag)
            return false;
    }
    return true;
}

// One worker: its own handles, random operations, every result checked. Peaks
// of many live handles per thread make the zone add master-pointer blocks
// while other threads take and return master pointers and check handles.
void Work(unsigned seed, int rounds, int peak, std::vector<UHandle> const* foreign, int* failures) {
    std::mt19937 rng(seed);
    std::vector<Held> held;
    auto fail = [&] { ++*failures; };
    for (int round = 0; round < rounds; ++round) {
        int target = (round % 2 == 0) ? peak : 8;
        while (int(held.size()) < target) {
            uint32_t size = rng() % 64;
            UHandle h = DSNewHandle(size);
            if (!h) {
                fail();
                break;
            }
            uChar tag = uChar(rng());
            std::memset(*h, tag, size);
            held.push_back({h, tag});
        }
        for (int op = 0; op < 4 * peak; ++op) {
            Held& one = held[rng() % held.size()];
            switch (rng() % 4) {
            case 0: {
                int32_t old = DSGetHandleSize(one.handle);
                uint32_t size = rng() % 256;
                if (DSSetHandleSize(one.handle, size) != mgNoErr) {
                    fail();
                    break;
                }
                if (int32_t(size) > old)
                    std::memset(*one.handle + old, one.tag, size - old);
                if (!Intact(one))
                    fail();
                break;
            }
            case 1:
                if (DSCheckHandle(one.handle) != mgNoErr || DSRecoverHandle(*one.handle) != one.handle)
                    fail();
                break;
            case 2:
                // Another thread's handles may be live or gone: only the call must be safe.
                if (!foreign->empty())
                    DSHandleIsValid((*foreign)[rng() % foreign->size()]);
                break;
            default:
                if (!Intact(one))
                    fail();
                break;
            }
        }
        while (int(held.size()) > target / 2) {
            if (DSDisposeHandle(held.back().handle) != mgNoErr)
                fail();
            held.pop_back();
        }
    }
    for (Held const& h : held) {
        if (DSDisposeHandle(h.handle) != mgNoErr)
            fail();
    }
}

TEST_F(MemoryTest, EightThreadsShareTheZone) {
    constexpr int kThreads = 8;
    // Peaks of 8 x 7000 live handles exceed the first 50000 master pointers.
    const bool emulated = std::getenv("ZB_EMULATED") != nullptr;
    const int rounds = emulated ? 4 : 6;
    const int peak = emulated ? 1500 : 7000;

    // Addresses that once were handles, checked by every worker while it runs.
    std::vector<UHandle> foreign;
    for (int i = 0; i < 64; ++i)
        foreign.push_back(DSNewHandle(1));
    for (UHandle h : foreign)
        DSDisposeHandle(h);

    std::vector<int> failures(kThreads, 0);
    RunOnThreads(kThreads, [&](int t) { Work(1000u + t, rounds, peak, &foreign, &failures[t]); });
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;

    gMemoryDebugger = true;
    EXPECT_EQ(DSHeapCheck(0), mgNoErr);
    gMemoryDebugger = false;
    EXPECT_EQ(m_reports.count(kDAbort), 0u);
}

// Free master pointers a thread keeps for itself go back to the zone when the
// thread ends. Under memory checking every take comes from the zone's free
// chain, where they are then first in line.
TEST_F(MemoryTest, StockOfAnEndedThreadGoesBackToTheZone) {
    UHandle h = nullptr;
    std::thread([&] {
        h = DSNewHandle(1);
        DSDisposeHandle(h);
    }).join();
    gMemoryDebugger = true;
    UHandle again = DSNewHandle(1);
    EXPECT_EQ(again, h);
    DSDisposeHandle(again);
    gMemoryDebugger = false;
}

TEST_F(MemoryTest, ThreadThatOnlyDisposesGivesItsStockBack) {
    gMemoryDebugger = true;
    UHandle h = DSNewHandle(1);
    gMemoryDebugger = false;
    std::thread([h] { EXPECT_EQ(DSDisposeHandle(h), mgNoErr); }).join();
    gMemoryDebugger = true;
    UHandle again = DSNewHandle(1);
    EXPECT_EQ(again, h);
    DSDisposeHandle(again);
    gMemoryDebugger = false;
    EXPECT_EQ(m_reports.count(kDAbort), 0u);
}

// While no more threads live than there are counter shards, each has a shard
// of its own and no count is lost, also after earlier threads ended and gave
// their shards back.
TEST_F(MemoryTest, CountsOfManyThreadsAddUp) {
    constexpr int kThreads = 8;
    constexpr int kHandles = 20000;
    uint32_t zero[4] = {};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        MemSetCounters(zero);
        RunOnThreads(kThreads, [&](int) {
            for (int i = 0; i < kHandles; ++i)
                DSDisposeHandle(DSNewHandle(uint32_t(i % 300)));
        });
        EXPECT_EQ(Counters()[MemZoneRec::kNewHandles], uint32_t(kThreads * kHandles));
        EXPECT_EQ(Counters()[MemZoneRec::kAllocations], uint32_t(kThreads * kHandles));
    }
}

}  // namespace ZB_FILE_LOCAL
