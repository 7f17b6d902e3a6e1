// A gate for name look-ups that must hang: each look-up sleeps until the test
// wakes the gate (10 s at most) and counts its answer. The holder's end wakes
// it and waits until no bounded look-up still runs.
#pragma once

#include <atomic>
#include <chrono>

#include <gtest/gtest.h>

#include "server/base/BoundedLookup.h"
#include "support/TestGate.h"
#include "support/TestThreads.h"

class SleepingLookUps {
public:
    SleepingLookUps() {
        Gate::Close();
        Answered() = 0;
    }
    ~SleepingLookUps() { Drain(); }
    SleepingLookUps(SleepingLookUps const&) = delete;
    SleepingLookUps& operator=(SleepingLookUps const&) = delete;

    static void Wake() { Gate::Open(); }
    static std::atomic<int>& Answered() {
        static std::atomic<int> n{0};
        return n;
    }
    // Called by a look-up: sleeps until woken, then counts the answer.
    static void Sleep() {
        Gate::Pass(std::chrono::seconds(10));
        ++Answered();
    }

protected:
    // Wakes every sleeper and waits until no bounded look-up still runs.
    static void Drain() {
        Wake();
        EXPECT_TRUE(WaitFor([] { return RunningLookups() == 0; }, std::chrono::seconds(10)));
    }

private:
    using Gate = TestGate<SleepingLookUps>;
};
