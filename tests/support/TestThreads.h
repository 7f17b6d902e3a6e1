// Thread helpers for tests: bounded waits for a condition, and a body run on
// several threads at once.
#pragma once

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

// Polls until the condition holds or the bound passes, running between() and
// pausing before each new look. False when the bound passed first.
inline bool WaitFor(std::function<bool()> const& done, std::chrono::milliseconds bound,
                    std::function<void()> const& between, std::chrono::microseconds pause) {
    auto const deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (between)
            between();
        std::this_thread::sleep_for(pause);
    }
    return true;
}

// Polls every millisecond until the condition holds or the bound passes.
inline bool WaitFor(std::function<bool()> const& done,
                    std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    return WaitFor(done, bound, nullptr, std::chrono::milliseconds(1));
}

// Runs body(i) for i from 0 to n - 1, each on its own thread, and joins them all.
template <typename Body>
void RunOnThreads(int n, Body const& body) {
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        threads.emplace_back([&body, i] { body(i); });
    for (std::thread& t : threads)
        t.join();
}
