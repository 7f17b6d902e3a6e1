// Helpers of the socket monitor tests: pipes as watched descriptors, an
// entry's recorded calls, and a gate that holds the monitor thread inside a
// callback.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "manager/net/SocketMonitor.h"
#include "platform/PlatformSockets.h"
#include "support/TestThreads.h"

struct Pipe {
    int32_t fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(PlatformPipeCreate(fds), 0); }
    ~Pipe() {
        for (int32_t fd : fds) {
            if (fd >= 0)
                PlatformPipeClose(fd);
        }
    }
    Pipe(Pipe const&) = delete;
    Pipe& operator=(Pipe const&) = delete;
    int32_t ReadEnd() const { return fds[0]; }
    void Fill() {
        unsigned char byte = 7;
        EXPECT_EQ(PlatformPipeWrite(fds[1], &byte, 1), 1);
    }
    void CloseReadEnd() {
        PlatformPipeClose(fds[0]);
        fds[0] = -1;
    }
};

// Records the calls of one entry.
struct Watcher {
    std::atomic<int> calls{0};
    std::atomic<int> events{0};
    std::function<void()> also;  // runs on the monitor thread before the count goes up

    static void Callback(uintptr_t arg, int32_t events) {
        auto* w = reinterpret_cast<Watcher*>(arg);
        w->events.store(events);
        if (w->also)
            w->also();
        w->calls.fetch_add(1);
    }
    uintptr_t Arg() { return reinterpret_cast<uintptr_t>(this); }
};

// Holds the monitor thread inside a callback until opened.
struct Gate {
    Pipe pipe;
    Watcher watcher;
    std::atomic<bool> open{false};
    std::function<void()> onOpen;  // runs on the monitor thread once opened

    void CloseOn() {
        watcher.also = [this] {
            while (!open.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (onOpen)
                onOpen();
        };
        ASSERT_EQ(StartNotify(pipe.ReadEnd(), Watcher::Callback, watcher.Arg()), mgNoErr);
        ASSERT_EQ(ChangeNotify(Watcher::Callback, watcher.Arg(), kNotifyWatchRead), mgNoErr);
        pipe.Fill();
        // Inside the callback once its events are stored.
        ASSERT_TRUE(WaitFor([&] { return watcher.events.load() != 0; }));
    }
    // Lets the callback return, and waits until it has.
    void Open() {
        open.store(true);
        EXPECT_TRUE(WaitFor([&] { return watcher.calls.load() == 1; }));
    }
};
