// A gate that test code opens and that waiting threads pass, each within a
// bound. One gate per tag type, so that plain functions (name services,
// callbacks) can wait on it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

template <class Tag>
class TestGate {
public:
    static void Close() {
        std::lock_guard<std::mutex> const lock(Of().mutex);
        Of().open = false;
    }
    static void Open() {
        std::lock_guard<std::mutex> const lock(Of().mutex);
        Of().open = true;
        Of().opened.notify_all();
    }
    static bool IsOpen() {
        std::lock_guard<std::mutex> const lock(Of().mutex);
        return Of().open;
    }
    // Whether the gate opened within the bound.
    template <class Rep, class Period>
    static bool Pass(std::chrono::duration<Rep, Period> bound) {
        std::unique_lock<std::mutex> lock(Of().mutex);
        return Of().opened.wait_for(lock, bound, [] { return Of().open; });
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    static State& Of() {
        static State state;
        return state;
    }
};
