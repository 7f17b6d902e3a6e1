// Shared set-up of the socket layer tests: memory, threads and occurrences
// are up, the test's thread is the user-interface thread (it ran NCPreInit),
// names resolve from a table instead of the system's name service, and the
// layer is started. Everything goes over loopback.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/net/TCPConnections.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/threads/ThreadManager.h"
#include "platform/PlatformSockets.h"
#include "support/CapturedReports.h"
#include "support/ProcessZone.h"
#include "support/TestThreads.h"

inline constexpr uint32_t kLoopback = 0x7F000001;
inline constexpr int kWaitMs = 20000;

// The names the tests resolve: "localhost" and this machine's name.
struct TestNameService {
    static std::mutex& NameLock() {
        static std::mutex lock;
        return lock;
    }
    static std::string& Name() {
        static std::string name;
        return name;
    }
    static std::atomic<int>& Lookups() {
        static std::atomic<int> n{0};
        return n;
    }
    // The name of the last lookup; lookups come from several threads.
    static std::string LastName() {
        std::lock_guard<std::mutex> const hold(NameLock());
        return Name();
    }
    static int32_t ByName(char const* name, uint32_t* ip) {
        ++Lookups();
        {
            std::lock_guard<std::mutex> const hold(NameLock());
            Name() = name;
        }
        char self[256] = {};
        PlatformGetHostName(self, sizeof self);
        if (std::strcmp(name, "localhost") == 0 || std::strcmp(name, self) == 0) {
            *ip = kLoopback;
            return 0;
        }
        return -1;
    }
    static int32_t ByAddr(uint32_t ip, char* name, size_t size) {
        ++Lookups();
        if (ip != kLoopback)
            return -1;
        std::snprintf(name, size, "localhost");
        return 0;
    }
    static PlatformNameService const* Service() {
        static PlatformNameService const s = {ByName, ByAddr};
        return &s;
    }
};

// What completion procedures saw.
struct Completions {
    struct Entry {
        NCEvt evt;
        MagicCookie_t conn;
        std::string thread;
        std::string bytes;  // of reads
    };
    std::mutex mutex;
    std::vector<Entry> entries;
    std::atomic<int> count{0};
    std::function<void(NCEvt*, MagicCookie_t)> also;  // called before the count goes up

    static int32_t Proc(NCEvt* evt, MagicCookie_t conn) {
        auto* self = reinterpret_cast<Completions*>(evt->arg);
        Entry e{*evt, conn, {}, {}};
        char name[kThNameSize] = {};
        if (ThThread t = ThThreadGetCurrent())
            ThThreadGetName(t, name);
        e.thread = name;
        if (evt->what == kNCEvtRead && evt->u.io.buffer && evt->u.io.done > 0)
            e.bytes.assign(static_cast<char const*>(evt->u.io.buffer), static_cast<size_t>(evt->u.io.done));
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->entries.push_back(e);
        }
        if (self->also)
            self->also(evt, conn);
        self->count.fetch_add(1);
        return 0;
    }
    uintptr_t Arg() { return reinterpret_cast<uintptr_t>(this); }
    Entry Last() {
        std::lock_guard<std::mutex> lock(mutex);
        return entries.empty() ? Entry{} : entries.back();
    }
};

class SocketTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        ASSERT_EQ(InitOccurrences(), mgNoErr);
        PlatformSetNameService(TestNameService::Service());
        NCPreInit();
        ASSERT_EQ(NCInit(), mgNoErr);
    }
    void TearDown() override {
        NCUninit();
        PlatformSetNameService(nullptr);
        CapturedReports reports;
        EndOccurrences();
        EXPECT_FALSE(reports.contains("leftover")) << reports.last().text;
    }

    // Runs the user-interface thread's handlers until the condition holds or
    // kWaitMs pass.
    static bool PumpUntil(std::function<bool()> const& done, int ms = kWaitMs) {
        return WaitFor(done, std::chrono::milliseconds(ms), OccurProcessCurrentGroup, std::chrono::microseconds(200));
    }
    static bool PumpUntilCount(Completions& c, int n, int ms = kWaitMs) {
        return PumpUntil([&] { return c.count.load() >= n; }, ms);
    }

    static NetAddr Loopback(uint16_t port) {
        NetAddr a;
        std::memset(&a, 0, sizeof a);
        a.kind = kNCAddrInternet;
        a.ip = kLoopback;
        a.port = port;
        return a;
    }

    // A listener on a port the system chooses.
    MagicCookie_t Listen(int32_t ioThread, uint16_t* port) {
        NetAddr params;
        NCListenParamsInit(&params, 0);
        params.ip = kLoopback;
        MagicCookie_t listener = 0;
        EXPECT_EQ(NCCreateListener2(&params, &listener, ioThread, port), mgNoErr);
        return listener;
    }

    // A connected pair: the client and the server's end, each in the mode given.
    void Connect(int32_t ioThread, MagicCookie_t* client, MagicCookie_t* server) {
        uint16_t port = 0;
        MagicCookie_t listener = Listen(ioThread, &port);
        ASSERT_NE(listener, 0u);
        Completions connected, accepted;
        NetAddr remote = Loopback(port);
        MgErr err = NCConnect2(nullptr, &remote, Completions::Proc, connected.Arg(), -1, client, nullptr, ioThread);
        ASSERT_TRUE(err == mgNoErr || err == ncInProgress) << err;
        if (err == ncInProgress) {
            ASSERT_TRUE(PumpUntilCount(connected, 1));
            ASSERT_EQ(connected.Last().evt.result, mgNoErr);
        }
        NetAddr peer;
        err = NCWaitOnListen(listener, -1, Completions::Proc, accepted.Arg(), server, &peer);
        ASSERT_TRUE(err == mgNoErr || err == ncInProgress) << err;
        if (err == ncInProgress) {
            ASSERT_TRUE(PumpUntilCount(accepted, 1));
            ASSERT_EQ(accepted.Last().evt.result, mgNoErr);
            *server = accepted.Last().evt.u.accept.conn;
        }
        ASSERT_NE(*server, 0u);
        EXPECT_EQ(NCClose(listener), mgNoErr);
    }

    struct ReadResult {
        MgErr err = mgNoErr;
        std::string bytes;
    };
    // A read that waits for its completion when it goes on in the background.
    ReadResult Read(MagicCookie_t conn, int32_t want, int32_t timeout, int32_t mode) {
        std::vector<char> buffer(static_cast<size_t>(want) + 1);
        Completions done;
        int32_t count = want;
        ReadResult r;
        r.err = NCRead2(conn, buffer.data(), &count, timeout, Completions::Proc, done.Arg(), mode);
        if (r.err == ncInProgress) {
            EXPECT_TRUE(PumpUntilCount(done, 1));
            Completions::Entry e = done.Last();
            r.err = e.evt.result;
            r.bytes = e.bytes;
        } else {
            r.bytes.assign(buffer.data(), static_cast<size_t>(count));
        }
        return r;
    }
    // A write that waits for its completion when it goes on in the background.
    MgErr Write(MagicCookie_t conn, std::string const& bytes) {
        Completions done;
        int32_t count = static_cast<int32_t>(bytes.size());
        MgErr err = NCWrite2(conn, bytes.data(), &count, -1, Completions::Proc, done.Arg());
        if (err == ncInProgress) {
            EXPECT_TRUE(PumpUntilCount(done, 1));
            err = done.Last().evt.result;
        }
        return err;
    }
    // Waits until the connection's socket has at least n bytes to read.
    static bool WaitReadable(MagicCookie_t conn) {
        int32_t fd = -1;
        if (NCGetSocket(conn, &fd) != mgNoErr)
            return false;
        PlatformPollEntry e = {fd, kPlatformPollRead, 0};
        return PlatformPoll(&e, 1, kWaitMs) == 1;
    }
};
