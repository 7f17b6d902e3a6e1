// The socket monitor: watch requests through the transfer buffer, one call
// per watched condition, a full buffer, descriptors closed behind its back,
// growth of the watch list and shutdown with a hung callback. Pipes serve as
// watched descriptors.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/net/SocketMonitor.h"
#include "manager/threads/ThreadManager.h"
#include "platform/PlatformSockets.h"
#include "support/CapturedReports.h"
#include "support/MonitorTestSupport.h"
#include "support/ProcessZone.h"
#include "support/TestThreads.h"

namespace ZB_FILE_LOCAL {

using Clock = std::chrono::steady_clock;

// Gives each test a monitor of its own. TearDown expects ShutdownNotify to succeed, which it does
// not while the loop hangs in a callback, so a test must let go of the monitor before it ends.
class SocketMonitorTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        ASSERT_EQ(InitNotify(), mgNoErr);
    }
    void TearDown() override { EXPECT_TRUE(ShutdownNotify()); }

    // Makes the two requests a watch consists of: StartNotify ties the descriptor to a callback
    // and argument, and ChangeNotify asks for the condition. Later calls carry no descriptor; the
    // callback and argument together find the entry, so each Watcher needs its own argument.
    static void Watch(Pipe& p, Watcher& w) {
        ASSERT_EQ(StartNotify(p.ReadEnd(), Watcher::Callback, w.Arg()), mgNoErr);
        ASSERT_EQ(ChangeNotify(Watcher::Callback, w.Arg(), kNotifyWatchRead), mgNoErr);
    }
    // DumpNotify writes its lines as reports, so they are captured for the length of the call and
    // returned in order: the transfer buffer's count, the watch list's count, then the entries.
    static std::vector<std::string> Dump() {
        CapturedReports reports;
        DumpNotify();
        std::vector<std::string> lines;
        for (CapturedReport const& r : reports.all())
            lines.push_back(r.text);
        return lines;
    }
};

TEST_F(SocketMonitorTest, AWatchedConditionFiresOncePerRequest) {
    Pipe p;
    Watcher w;
    Watch(p, w);
    p.Fill();
    ASSERT_TRUE(WaitFor([&] { return w.calls.load() == 1; }));
    EXPECT_EQ(w.events.load(), kNotifyRead);
    // Still readable, but not asked for again.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // The pause gives a wrong second call time to happen before the count is checked.
    EXPECT_EQ(w.calls.load(), 1);
    // The pipe was not drained, so the new request fires without another Fill.
    ASSERT_EQ(ChangeNotify(Watcher::Callback, w.Arg(), kNotifyWatchRead), mgNoErr);
    ASSERT_TRUE(WaitFor([&] { return w.calls.load() == 2; }));
    // Ignoring before the condition holds leaves nothing to fire.
    Pipe q;
    Watcher v;
    Watch(q, v);
    ASSERT_EQ(ChangeNotify(Watcher::Callback, v.Arg(), kNotifyIgnoreRead), mgNoErr);
    q.Fill();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(v.calls.load(), 0);
    EXPECT_EQ(StopNotify(Watcher::Callback, w.Arg()), mgNoErr);
    EXPECT_EQ(StopNotify(Watcher::Callback, v.Arg()), mgNoErr);
    EXPECT_EQ(ChangeNotify(Watcher::Callback, v.Arg(), 5), mgArgErr);
}

TEST_F(SocketMonitorTest, AReadableAndWritableSocketGetsOneCallWithBoth) {
    constexpr uint32_t kLoopback = 0x7F000001;
    int32_t listener = PlatformSocketCreate(kPlatformAfInet, kPlatformSockStream);
    ASSERT_GE(listener, 0);
    // Port 0 lets the system pick a free one, which is read back below for the client.
    ASSERT_EQ(PlatformSocketBind(listener, kLoopback, 0), 0);
    ASSERT_EQ(PlatformSocketListen(listener, 1), 0);
    uint16_t port = 0;
    PlatformSocketGetName(listener, nullptr, &port);
    int32_t client = PlatformSocketCreate(kPlatformAfInet, kPlatformSockStream);
    ASSERT_EQ(PlatformSocketConnect(client, kLoopback, port), 0);
    int32_t server = PlatformSocketAccept(listener, nullptr, nullptr);
    ASSERT_GE(server, 0);
    ASSERT_EQ(PlatformSocketSend(client, "x", 1), 1);
    // Waits until the byte has arrived. Without this the monitor might find the socket writable
    // first and readable later, and make two calls instead of one.
    PlatformPollEntry e = {server, kPlatformPollRead, 0};
    ASSERT_EQ(PlatformPoll(&e, 1, 5000), 1);
    Watcher w;
    // Both watch requests land in one batch while the monitor is held.
    Gate gate;
    ASSERT_NO_FATAL_FAILURE(gate.CloseOn());
    // The closed gate keeps the monitor inside a callback, so the three requests gather in the
    // buffer. Otherwise it could apply the read watch and fire before the write watch was made.
    ASSERT_EQ(StartNotify(server, Watcher::Callback, w.Arg()), mgNoErr);
    ASSERT_EQ(ChangeNotify(Watcher::Callback, w.Arg(), kNotifyWatchRead), mgNoErr);
    ASSERT_EQ(ChangeNotify(Watcher::Callback, w.Arg(), kNotifyWatchWrite), mgNoErr);
    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return w.calls.load() == 1; }));
    EXPECT_EQ(w.events.load(), kNotifyRead | kNotifyWrite);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(w.calls.load(), 1);
    ASSERT_EQ(ChangeNotify(Watcher::Callback, w.Arg(), kNotifyWatchWrite), mgNoErr);
    ASSERT_TRUE(WaitFor([&] { return w.calls.load() == 2; }));
    // The byte is still unread, but the read watch was used up by the first call, so just the
    // write is reported.
    EXPECT_EQ(w.events.load(), kNotifyWrite);
    EXPECT_EQ(StopNotify(Watcher::Callback, w.Arg()), mgNoErr);
    EXPECT_EQ(StopNotify(Watcher::Callback, gate.watcher.Arg()), mgNoErr);
    for (int32_t fd : {client, server, listener})
        PlatformSocketClose(fd);
}

TEST_F(SocketMonitorTest, AStartFollowedByAStopBeforeTheMonitorAppliedItLeavesNothing) {
    Gate gate;
    ASSERT_NO_FATAL_FAILURE(gate.CloseOn());
    Pipe p;
    Watcher w;
    ASSERT_EQ(StartNotify(p.ReadEnd(), Watcher::Callback, w.Arg()), mgNoErr);
    ASSERT_EQ(ChangeNotify(Watcher::Callback, w.Arg(), kNotifyWatchRead), mgNoErr);
    // With the start still in the buffer, the stop cancels the waiting requests in place instead
    // of adding one of its own.
    ASSERT_EQ(StopNotify(Watcher::Callback, w.Arg()), mgNoErr);
    {
        std::vector<std::string> dump = Dump();
        ASSERT_FALSE(dump.empty());
        // The start and the watch, both cancelled; no stop request.
        EXPECT_EQ(dump[0], "Xfer: 2 entries");
    }
    CapturedReports reports;
    gate.Open();
    p.Fill();
    ASSERT_TRUE(WaitFor([&] { return gate.watcher.calls.load() == 1; }));
    // The buffer is applied after the walk; another request makes sure of it.
    Pipe q;
    Watcher v;
    Watch(q, v);
    q.Fill();
    ASSERT_TRUE(WaitFor([&] { return v.calls.load() == 1; }));
    // The pipe p was filled after its watch was cancelled, so a request that survived would have
    // fired by now.
    EXPECT_EQ(w.calls.load(), 0);
    EXPECT_FALSE(reports.contains("without matching event"));
    std::vector<std::string> dump = Dump();
    ASSERT_GE(dump.size(), 2u);
    // The three are the monitor's own entry, the gate and v; w did not get into the list.
    EXPECT_EQ(dump[1], "Xevt: 3 out of 8 active ");
    StopNotify(Watcher::Callback, gate.watcher.Arg());
    StopNotify(Watcher::Callback, v.Arg());
}

TEST_F(SocketMonitorTest, RequestsMadeWhileTheMonitorRunsACallbackApplyBeforeItsNextWait) {
    Pipe p;
    Watcher w;
    // Filled before the watch exists, so no later write can hide a request that was left lying in
    // the buffer.
    p.Fill();
    Gate gate;
    ASSERT_NO_FATAL_FAILURE(gate.CloseOn());
    Watch(p, w);
    gate.Open();
    // If the monitor went to wait without first applying what came in during the callback, nothing
    // would wake it and this would time out.
    ASSERT_TRUE(WaitFor([&] { return w.calls.load() == 1; }));
    EXPECT_EQ(w.events.load(), kNotifyRead);
    // The next request, made while it waits, wakes it.
    ASSERT_EQ(ChangeNotify(Watcher::Callback, w.Arg(), kNotifyWatchRead), mgNoErr);
    ASSERT_TRUE(WaitFor([&] { return w.calls.load() == 2; }));
    EXPECT_EQ(StopNotify(Watcher::Callback, w.Arg()), mgNoErr);
    EXPECT_EQ(StopNotify(Watcher::Callback, gate.watcher.Arg()), mgNoErr);
}

TEST_F(SocketMonitorTest, AStopAskedForTwiceIsReported) {
    Pipe p;
    Watcher w;
    Watch(p, w);
    p.Fill();
    // The call proves that w is in the watch list, so the stops below cannot simply cancel a start
    // that is still in the buffer.
    ASSERT_TRUE(WaitFor([&] { return w.calls.load() == 1; }));
    Gate gate;
    // Holding the monitor keeps the first stop in the buffer when the second is made; once
    // applied, there would be no entry left for the second to meet.
    ASSERT_NO_FATAL_FAILURE(gate.CloseOn());
    CapturedReports reports;
    EXPECT_EQ(StopNotify(Watcher::Callback, w.Arg()), mgNoErr);
    // The repeated stop still returns success; the warning is the only sign of it.
    EXPECT_EQ(StopNotify(Watcher::Callback, w.Arg()), mgNoErr);
    EXPECT_TRUE(reports.contains("StopNotify called twice for the same event"));
    EXPECT_EQ(reports.last().level, kDWarnInternal);
    gate.Open();
    StopNotify(Watcher::Callback, gate.watcher.Arg());
}

TEST_F(SocketMonitorTest, The33rdRequestOfABatchIsRefusedWith42) {
    Gate gate;
    ASSERT_NO_FATAL_FAILURE(gate.CloseOn());
    Pipe p;
    Watcher w;
    ASSERT_EQ(StartNotify(p.ReadEnd(), Watcher::Callback, w.Arg()), mgNoErr);
    // The start took one entry, so the loop begins at 1 and fills the rest: 1 + 31 = 32. The
    // repeats take room because the start they belong to is itself still in the buffer.
    for (int i = 1; i < kNotifyXferEntries; ++i)
        ASSERT_EQ(ChangeNotify(Watcher::Callback, w.Arg(), kNotifyWatchRead), mgNoErr) << i;
    // The request is kept as a function so that it runs in the loop below, under a capture of its
    // own.
    struct Full {
        std::function<MgErr()> request;
        char const* text;
    };
    Pipe q;
    Watcher v;
    Full const cases[] = {
        {[&] { return ChangeNotify(Watcher::Callback, w.Arg(), kNotifyWatchRead); }, "ChangeNotify:\t Xfer buffer full"},
        {[&] { return StartNotify(q.ReadEnd(), Watcher::Callback, v.Arg()); }, "StartNotify: Xfer buffer full"},
        {[&] { return StopNotify(Watcher::Callback, gate.watcher.Arg()); }, "StopNotify:  Xfer buffer full"}};
    // The three kinds of request are each refused with their own message. The texts are compared
    // whole, so the tab and the double space in them count.
    for (Full const& f : cases) {
        CapturedReports reports;
        EXPECT_EQ(f.request(), bogusError);
        EXPECT_EQ(reports.last().text, f.text);
    }
    gate.Open();
    p.Fill();
    // The many equal watches in the batch add up to one call, and the refused requests did no harm
    // to it.
    ASSERT_TRUE(WaitFor([&] { return w.calls.load() == 1; }));
    EXPECT_EQ(StopNotify(Watcher::Callback, w.Arg()), mgNoErr);
    EXPECT_EQ(StopNotify(Watcher::Callback, gate.watcher.Arg()), mgNoErr);
}

TEST_F(SocketMonitorTest, AWatchAskedForAgainWhileTheListHoldsItTakesNoRoomAndStillFiresOnce) {
    Pipe p;
    Watcher w;
    Watch(p, w);
    // The watch is in the list once the monitor has taken the gate's requests after it.
    Gate gate;
    ASSERT_NO_FATAL_FAILURE(gate.CloseOn());
    // Twice the buffer's size while the monitor cannot empty it: these succeed only if a watch
    // already held takes no entry.
    for (int i = 0; i < 2 * kNotifyXferEntries; ++i)
        ASSERT_EQ(ChangeNotify(Watcher::Callback, w.Arg(), kNotifyWatchRead), mgNoErr) << i;
    // Not in the list yet: each request for it takes its room, to the buffer's end.
    Pipe q;
    Watcher v;
    ASSERT_EQ(StartNotify(q.ReadEnd(), Watcher::Callback, v.Arg()), mgNoErr);
    // The start and these repeats fill the buffer exactly, which also shows that the repeats for w
    // took none of it. The next request is the one refused.
    for (int i = 1; i < kNotifyXferEntries; ++i)
        ASSERT_EQ(ChangeNotify(Watcher::Callback, v.Arg(), kNotifyWatchRead), mgNoErr) << i;
    CapturedReports reports;
    EXPECT_EQ(ChangeNotify(Watcher::Callback, v.Arg(), kNotifyWatchRead), bogusError);
    gate.Open();
    p.Fill();
    q.Fill();
    ASSERT_TRUE(WaitFor([&] { return w.calls.load() == 1 && v.calls.load() == 1; }));
    EXPECT_EQ(w.events.load(), kNotifyRead);
    EXPECT_EQ(StopNotify(Watcher::Callback, w.Arg()), mgNoErr);
    EXPECT_EQ(StopNotify(Watcher::Callback, v.Arg()), mgNoErr);
    EXPECT_EQ(StopNotify(Watcher::Callback, gate.watcher.Arg()), mgNoErr);
}

TEST_F(SocketMonitorTest, TheMonitorsOwnRequestsBeyondTheBufferAreKeptInOrder) {
    // More than the 32 entries of the transfer buffer, so the requests made in one callback cannot
    // all fit.
    constexpr int kPipes = 40;
    std::vector<std::unique_ptr<Pipe>> pipes;
    std::vector<std::unique_ptr<Watcher>> watchers;
    for (int i = 0; i < kPipes; ++i) {
        pipes.push_back(std::make_unique<Pipe>());
        watchers.push_back(std::make_unique<Watcher>());
        pipes.back()->Fill();
        ASSERT_EQ(StartNotify(pipes.back()->ReadEnd(), Watcher::Callback, watchers.back()->Arg()), mgNoErr);
    }
    Pipe trigger;
    Watcher starter;
    std::atomic<int> refused{0};
    std::atomic<bool> onMonitor{false};
    // Runs on the monitor's thread, the one that empties the buffer. It cannot wait for room
    // there, so requests past the buffer's end must be kept elsewhere and not refused. The results
    // go into atomics, as the test's thread reads them.
    starter.also = [&] {
        onMonitor.store(NotifyOnMonitorThread());
        for (auto& w : watchers) {
            if (ChangeNotify(Watcher::Callback, w->Arg(), kNotifyWatchRead) != mgNoErr)
                refused.fetch_add(1);
        }
    };
    // Watched after its callback body is set, so the monitor cannot call it half prepared.
    Watch(trigger, starter);
    trigger.Fill();
    ASSERT_TRUE(WaitFor([&] {
        for (auto& w : watchers) {
            if (w->calls.load() != 1)
                return false;
        }
        return true;
    }));
    EXPECT_TRUE(onMonitor.load());
    EXPECT_FALSE(NotifyOnMonitorThread());
    EXPECT_EQ(refused.load(), 0);
    std::vector<std::string> dump = Dump();
    ASSERT_GE(dump.size(), 2u);
    // 40 pipes, the starter and the monitor's own entry make 42, so the list has grown past the 8
    // entries seen in the smaller tests.
    EXPECT_EQ(dump[1], "Xevt: 42 out of 64 active ");
    for (auto& w : watchers)
        StopNotify(Watcher::Callback, w->Arg());
    StopNotify(Watcher::Callback, starter.Arg());
}

TEST_F(SocketMonitorTest, ADescriptorClosedBehindTheMonitorsBackIsNoLongerWatched) {
    Pipe p, q;
    // High above the low numbers another thread of the process (the
    // runtime's, an emulator's) may be given once this one is closed.
    int32_t const high = fcntl(p.fds[0], F_DUPFD_CLOEXEC, 512);
    ASSERT_GE(high, 512);
    PlatformPipeClose(p.fds[0]);
    // The pipe now owns the high descriptor, so CloseReadEnd closes that one, and without telling
    // the monitor.
    p.fds[0] = high;
    Watcher w, v;
    Watch(p, w);
    Watch(q, v);
    CapturedReports reports;
    p.CloseReadEnd();
    // A request wakes the monitor, whose next wait sees the closed descriptor
    // (a watch asked for again while held would change nothing and wake it not).
    ASSERT_EQ(ChangeNotify(Watcher::Callback, v.Arg(), kNotifyIgnoreRead), mgNoErr);
    ASSERT_EQ(ChangeNotify(Watcher::Callback, v.Arg(), kNotifyWatchRead), mgNoErr);
    ASSERT_TRUE(WaitFor([&] { return reports.contains("[bad]"); }));
    EXPECT_TRUE(reports.contains("NetLoop: select: sysErr = " + std::to_string(EBADF)));
    q.Fill();
    ASSERT_TRUE(WaitFor([&] { return v.calls.load() == 1; }));
    EXPECT_EQ(w.calls.load(), 0);
    // It does not spin on the closed descriptor.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Counts the reports that begin with this text; rfind with position 0 matches at the start
    // only, and each match adds 1. A loop that kept waiting on the closed descriptor would add
    // many in the 50 ms.
    size_t failed = 0;
    for (CapturedReport const& r : reports.all())
        failed += r.text.rfind("NetLoop: select: sysErr", 0) == 0;
    EXPECT_EQ(failed, 1u);
    StopNotify(Watcher::Callback, w.Arg());
    StopNotify(Watcher::Callback, v.Arg());
}

TEST_F(SocketMonitorTest, StartsThatFindNoRoomWaitUntilTheListCanGrow) {
    constexpr int kPipes = 10;
    std::vector<std::unique_ptr<Pipe>> pipes;
    std::vector<std::unique_ptr<Watcher>> watchers;
    for (int i = 0; i < kPipes; ++i) {
        pipes.push_back(std::make_unique<Pipe>());
        watchers.push_back(std::make_unique<Watcher>());
        pipes.back()->Fill();
    }
    Gate gate;
    ASSERT_NO_FATAL_FAILURE(gate.CloseOn());
    // Ten pipes with two requests each make 20, which the buffer of 32 takes while the gate is
    // closed.
    for (int i = 0; i < kPipes; ++i)
        Watch(*pipes[i], *watchers[i]);
    CapturedReports reports;
    // The list holds 8 entries; the next allocation, the larger one, fails.
    MemInjectAllocFailures(1);
    // The monitor's entry and the gate already use 2 of the 8 places, so six starts fit and four
    // need the larger list. The injected failure is set before the gate opens, so that it meets
    // this growth.
    gate.Open();
    ASSERT_TRUE(WaitFor([&] {
        for (auto& w : watchers) {
            if (w->calls.load() != 1)
                return false;
        }
        return true;
    }));
    MemInjectAllocFailures(0);
    EXPECT_TRUE(reports.contains("AdjustNotifyList:  failed to allocate new event list structures"));
    // A watch applied while its start was still waiting for room would find no entry and be
    // reported, so the two must stay in order.
    EXPECT_FALSE(reports.contains("without matching event"));
    for (auto& w : watchers)
        StopNotify(Watcher::Callback, w->Arg());
    StopNotify(Watcher::Callback, gate.watcher.Arg());
}

TEST_F(SocketMonitorTest, DumpNotifyListsTheEntriesAndWhatTheyWatch) {
    Pipe p;
    Watcher w;
    Watch(p, w);
    // The request waits in the transfer list until the loop takes it over.
    std::vector<std::string> dump;
    // Waits for the moment when the buffer is empty and there are four lines: two counts, the
    // monitor's own entry and then w's at index 3.
    ASSERT_TRUE(WaitFor([&] {
        dump = Dump();
        return dump.size() == 4 && dump[0] == "Xfer: 0 entries";
    }));
    EXPECT_EQ(dump[0], "Xfer: 0 entries");
    EXPECT_EQ(dump[1], "Xevt: 2 out of 8 active ");
    std::string entry = dump[3];
    // The callback's address differs between runs, so the check stops at its "0x" prefix.
    EXPECT_EQ(entry.rfind("\t  fd=" + std::to_string(p.ReadEnd()) + ", cb=0x", 0), 0u) << entry;
    EXPECT_NE(entry.find(", watching events: \" read \""), std::string::npos) << entry;
    StopNotify(Watcher::Callback, w.Arg());
}

TEST_F(SocketMonitorTest, ShutdownReturnsAfterAboutFiveSecondsWhenTheLoopHangsInACallback) {
    Gate gate;
    ASSERT_NO_FATAL_FAILURE(gate.CloseOn());
    CapturedReports reports;
    auto start = Clock::now();
    // The gate is still closed, so the loop cannot answer and the call has to give up and return
    // false.
    EXPECT_FALSE(ShutdownNotify());
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    // Allows 100 ms for clock differences below the limit and two seconds of delay above it.
    EXPECT_GE(waited, kNotifyShutdownWaitMs - 100);
    EXPECT_LT(waited, kNotifyShutdownWaitMs + 2000);
    EXPECT_TRUE(reports.contains("Shutting down net loop thread"));
    EXPECT_TRUE(reports.contains("Event loop not responding, continuing..."));
    // Requests find no monitor now.
    EXPECT_EQ(ChangeNotify(Watcher::Callback, gate.watcher.Arg(), kNotifyWatchRead), mgArgErr);
    // The hung thread ends once its callback returns; a new monitor starts.
    gate.Open();
    // Starting again must work right after the gate opens, without waiting for the old thread to
    // end. A fresh pipe and watcher then show that the new monitor delivers calls, and it is the
    // one that TearDown shuts down.
    ASSERT_EQ(InitNotify(), mgNoErr);
    Pipe p;
    Watcher w;
    Watch(p, w);
    p.Fill();
    ASSERT_TRUE(WaitFor([&] { return w.calls.load() == 1; }));
    StopNotify(Watcher::Callback, w.Arg());
}

}  // namespace ZB_FILE_LOCAL
