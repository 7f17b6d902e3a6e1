/*
 * Checks that the process-wide barrier runs exactly where it is reported available, and that it
 * orders memory for a thread that uses only a compiler fence. The second test plays numbered
 * rounds: go starts one, done closes it, and both threads store the round number.
 */
#include "platform/PlatformProcessBarrier.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ZB_FILE_LOCAL {

TEST(PlatformProcessBarrier, RunsWhereAvailableAndOnlyThere) {
    bool const available = ProcessBarrierAvailable();
    EXPECT_EQ(ProcessBarrier(), available);
    EXPECT_EQ(ProcessBarrierAvailable(), available);
}

// Store buffering: one thread stores and loads with a compiler barrier only,
// the other stores, runs the barrier and loads; never do both miss the
// other's store.
TEST(PlatformProcessBarrier, NoThreadKeepsItsStoreFromTheOtherAcrossIt) {
    if (!ProcessBarrierAvailable())
        GTEST_SKIP() << "no process-wide barrier on this system";
    constexpr int kRounds = 500;
    std::atomic<int> x{0}, y{0}, go{0}, done{0};
    int seenByLight = 0, seenByHeavy = 0;
    std::thread light([&] {
        for (int r = 1; r <= kRounds; ++r) {
            while (go.load(std::memory_order_acquire) != r)
                std::this_thread::yield();
            x.store(r, std::memory_order_relaxed);
            // Stops the compiler from moving the load above the store but emits no processor
            // fence; that ordering must come from ProcessBarrier on the other thread.
            std::atomic_signal_fence(std::memory_order_seq_cst);
            seenByLight = y.load(std::memory_order_relaxed);
            done.fetch_add(1, std::memory_order_acq_rel);
        }
    });
    int bothMissed = 0;
    for (int r = 1; r <= kRounds; ++r) {
        go.store(r, std::memory_order_release);
        y.store(r, std::memory_order_relaxed);
        EXPECT_TRUE(ProcessBarrier());
        seenByHeavy = x.load(std::memory_order_relaxed);
        // Once done reaches r, the plain write to seenByLight is visible here and both results
        // belong to round r.
        while (done.load(std::memory_order_acquire) != r)
            std::this_thread::yield();
        if (seenByLight != r && seenByHeavy != r)
            ++bothMissed;
    }
    light.join();
    EXPECT_EQ(bothMissed, 0);
}

}  // namespace ZB_FILE_LOCAL
