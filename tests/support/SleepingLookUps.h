// A gate for name look-ups that must hang: each look-up sleeps until the test
// wakes the gate (10 s at most) and counts its answer. The holder's end wakes
// it and waits until no bounded look-up still runs.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include "server/base/BoundedLookup.h"
#include "support/TestThreads.h"

class SleepingLookUps {
public:
    SleepingLookUps() {
        std::lock_guard<std::mutex> const lock(Mutex());
        Awake() = false;
        Answered() = 0;
    }
    ~SleepingLookUps() { Drain(); }
    SleepingLookUps(SleepingLookUps const&) = delete;
    SleepingLookUps& operator=(SleepingLookUps const&) = delete;

    static void Wake() {
        std::lock_guard<std::mutex> const lock(Mutex());
        Awake() = true;
        Woken().notify_all();
    }
    static std::atomic<int>& Answered() {
        static std::atomic<int> n{0};
        return n;
    }
    // Called by a look-up: sleeps until woken, then counts the answer.
    static void Sleep() {
        std::unique_lock<std::mutex> lock(Mutex());
        Woken().wait_for(lock, std::chrono::seconds(10), [] { return Awake(); });
        ++Answered();
    }

protected:
    // Wakes every sleeper and waits until no bounded look-up still runs.
    static void Drain() {
        Wake();
        EXPECT_TRUE(WaitFor([] { return RunningLookups() == 0; }, std::chrono::seconds(10)));
    }

private:
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
    static std::condition_variable& Woken() {
        static std::condition_variable c;
        return c;
    }
    static bool& Awake() {
        static bool awake = false;
        return awake;
    }
};
