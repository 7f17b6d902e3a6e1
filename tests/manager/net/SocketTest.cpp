// The socket layer over loopback: listeners, connects, the four read modes,
// writes, closing, completion threads, argument checks and the error mapping.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "manager/net/NetAddress.h"
#include "manager/net/SocketMonitor.h"
#include "manager/net/TCPConnections.h"
#include "manager/time/TimeManager.h"
#include "support/CapturedReports.h"
#include "support/SlotExpectations.h"
#include "support/SocketTestSupport.h"
#include "support/TestThreads.h"

namespace ZB_FILE_LOCAL {

// Runs the socket layer against real loopback sockets and checks the two ways an operation can
// end: at once, through its return value and outputs, or later, through a procedure recorded in a
// Completions object after ncInProgress. Mode 1 runs these procedures on the monitor thread,
// recognised by this name; mode 0 holds them back until the test thread pumps its handlers.
// Buffers and Completions objects therefore have to outlive the operations that use them. The last
// tests check the error mapping, a failed start and the slot numbers without the fixture.
constexpr char kMonitorThread[] = "Zembrol Socket Monitor Thread";

TEST_F(SocketTest, AListenerOnPortZeroReportsThePortTheSystemChose) {
    uint16_t port = 0;
    MagicCookie_t listener = Listen(1, &port);
    ASSERT_NE(listener, 0u);
    EXPECT_NE(port, 0);
    int32_t fd = -1;
    ASSERT_EQ(NCGetSocket(listener, &fd), mgNoErr);
    uint16_t bound = 0;
    // Asks the system itself for the bound port, so the reported one is not merely compared with
    // the layer's own record.
    ASSERT_EQ(PlatformSocketGetName(fd, nullptr, &bound), 0);
    EXPECT_EQ(bound, port);
    EXPECT_EQ(NCClose(listener), mgNoErr);
    // The cookie is dead after the close, and the failing call overwrites the old descriptor with
    // -1.
    EXPECT_EQ(NCGetSocket(listener, &fd), mgArgErr);
    EXPECT_EQ(fd, -1);
}

TEST_F(SocketTest, WaitOnListenWithTimeOutZeroFailsUntilAConnectionWasAcceptedThenReturnsItAtOnce) {
    uint16_t port = 0;
    MagicCookie_t listener = Listen(1, &port);
    Completions unused;
    MagicCookie_t conn = 0;
    NetAddr peer;
    // A time-out of 0 only looks: with no connection there it fails at once and leaves no wait
    // armed.
    EXPECT_EQ(NCWaitOnListen(listener, 0, Completions::Proc, unused.Arg(), &conn, &peer), ncTimeOutErr);
    EXPECT_EQ(conn, 0u);
    MagicCookie_t client = 0;
    uint16_t clientPort = 0;
    NetAddr remote = Loopback(port);
    Completions connected;
    MgErr err =
        NCConnect2(nullptr, &remote, Completions::Proc, connected.Arg(), -1, &client, &clientPort, 1);
    ASSERT_TRUE(err == mgNoErr || err == ncInProgress) << err;
    EXPECT_NE(clientPort, 0);
    // Kept apart because the loop below reuses err.
    bool connectPending = err == ncInProgress;
    // The monitor accepts in the background; the wait then takes it at once.
    ASSERT_TRUE(PumpUntil([&] {
        err = NCWaitOnListen(listener, 0, Completions::Proc, unused.Arg(), &conn, &peer);
        return err != ncTimeOutErr;
    }));
    EXPECT_EQ(err, mgNoErr);
    EXPECT_NE(conn, 0u);
    EXPECT_EQ(peer.kind, kNCAddrInternet);
    EXPECT_EQ(peer.ip, kLoopback);
    // The port NCConnect2 reported for the client is the one the listener sees, which proves that
    // this very connection was accepted.
    EXPECT_EQ(peer.port, clientPort);
    EXPECT_EQ(unused.count.load(), 0);
    // A connect still pending must deliver its completion before the connections are closed and
    // the Completions object goes away.
    if (connectPending) {
        EXPECT_TRUE(PumpUntilCount(connected, 1));
    }
    for (MagicCookie_t c : {conn, client, listener})
        EXPECT_EQ(NCClose(c), mgNoErr);
}

TEST_F(SocketTest, APendingWaitCompletesWithTheAcceptedConnectionAndASecondWaitIsRefused) {
    for (int32_t ioThread : {0, 1}) {
        SCOPED_TRACE(ioThread);
        uint16_t port = 0;
        MagicCookie_t listener = Listen(ioThread, &port);
        Completions accepted;
        MagicCookie_t conn = 0;
        ASSERT_EQ(NCWaitOnListen(listener, -1, Completions::Proc, accepted.Arg(), &conn, nullptr), ncInProgress);
        // A listener holds one armed wait at a time. The refusal leaves the first wait in force,
        // and that one completes below.
        EXPECT_EQ(NCWaitOnListen(listener, -1, Completions::Proc, accepted.Arg(), &conn, nullptr), ncAddrInUseErr);
        MagicCookie_t client = 0;
        NetAddr remote = Loopback(port);
        Completions connected;
        MgErr err = NCConnect2(nullptr, &remote, Completions::Proc, connected.Arg(), -1, &client, nullptr, ioThread);
        ASSERT_TRUE(err == mgNoErr || err == ncInProgress) << err;
        ASSERT_TRUE(PumpUntilCount(accepted, 1));
        if (err == ncInProgress) {
            ASSERT_TRUE(PumpUntilCount(connected, 1));
        }
        Completions::Entry e = accepted.Last();
        EXPECT_EQ(e.evt.what, kNCEvtAccept);
        EXPECT_EQ(e.evt.result, mgNoErr);
        // The completion names the listener it belongs to; the new connection comes in the event's
        // accept part and has to be closed separately.
        EXPECT_EQ(e.conn, listener);
        EXPECT_NE(e.evt.u.accept.conn, 0u);
        EXPECT_EQ(e.evt.u.accept.remote.ip, kLoopback);
        // Completions of mode 0 run on the test thread, which is recorded with an empty name.
        EXPECT_EQ(e.thread, ioThread ? kMonitorThread : "");
        for (MagicCookie_t c : {e.evt.u.accept.conn, client, listener})
            EXPECT_EQ(NCClose(c), mgNoErr);
    }
}

// Client sockets of the system's own, closed at the end.
struct PlainClients {
    // Owned by this object: the destructor closes each one, so tests need no clean-up of their own
    // when an assertion ends them early.
    std::vector<int32_t> fds;
    // One more, connecting to the port; a blocking one has connected when it returns.
    bool Connect(uint16_t port, bool nonBlocking) {
        int32_t fd = PlatformSocketCreate(kPlatformAfInet, kPlatformSockStream);
        if (fd < 0)
            return false;
        // Stored before the steps that can still fail, so the destructor closes the descriptor in
        // those cases too.
        fds.push_back(fd);
        if (nonBlocking && PlatformSocketSetNonBlocking(fd, 1) != 0)
            return false;
        // A non-blocking connect usually returns with EINPROGRESS, which counts as started; a
        // blocking one must have succeeded outright.
        return PlatformSocketConnect(fd, kLoopback, port) == 0 || (nonBlocking && errnoGet() == EINPROGRESS);
    }
    ~PlainClients() {
        for (int32_t fd : fds)
            PlatformSocketClose(fd);
    }
};

// A listener of user-interface mode with n clients connecting to it.
#define ZB_LISTEN_WITH_CLIENTS(listener, clients, n, nonBlocking) \
    uint16_t port = 0;                                            \
    MagicCookie_t listener = Listen(0, &port);                    \
    ASSERT_NE(listener, 0u);                                      \
    PlainClients clients;                                         \
    for (int i = 0; i < (n); ++i)                                 \
        ASSERT_TRUE(clients.Connect(port, nonBlocking)) << i

TEST_F(SocketTest, TheBacklogHoldsABurstOfConnectsUntilTheUserInterfaceThreadAcceptsThem) {
    // As many clients as the web server serves at once connect while this
    // thread runs no handlers. A connect that finds the backlog full is
    // dropped and tried again only after seconds.
    constexpr int kBurst = 64;
    // Non-blocking, so that all 64 connects are under way without this thread waiting for one
    // after another.
    ZB_LISTEN_WITH_CLIENTS(listener, clients, kBurst, true);
    for (int i = 0; i < kBurst; ++i) {
        // A socket whose connect is under way becomes writable when the connect has ended, in
        // success or failure; the error option read next tells which.
        PlatformPollEntry e = {clients.fds[static_cast<size_t>(i)], kPlatformPollWrite, 0};
        ASSERT_EQ(PlatformPoll(&e, 1, kWaitMs), 1) << i;
        // Starts at -1 so that a call which writes nothing cannot pass for success.
        int32_t sockErr = -1;
        ASSERT_EQ(PlatformSocketGetOption(e.fd, PlatformSockOption::kError, &sockErr), 0);
        EXPECT_EQ(sockErr, 0) << i;
    }
    std::vector<MagicCookie_t> accepted;
    Completions unused;
    // Pumping is what lets this listener accept, as it is in user-interface mode. Each turn takes
    // at most one connection, so the loop needs at least 64 turns.
    EXPECT_TRUE(PumpUntil([&] {
        MagicCookie_t conn = 0;
        NetAddr peer;
        if (NCWaitOnListen(listener, 0, Completions::Proc, unused.Arg(), &conn, &peer) == mgNoErr)
            accepted.push_back(conn);
        return accepted.size() == kBurst;
    }));
    EXPECT_EQ(unused.count.load(), 0);
    for (MagicCookie_t c : accepted)
        EXPECT_EQ(NCClose(c), mgNoErr);
    EXPECT_EQ(NCClose(listener), mgNoErr);
}

// Connections that wait together in the backlog when an armed wait sees the
// listener readable are taken together: the wait completes with the first
// and the next waits find the others at once.
TEST_F(SocketTest, AnArmedWaitTakesTheConnectionsWaitingInTheBacklogTogether) {
    constexpr int kWaiting = 3;
    // Blocking connects have finished when they return, so all three connections are there before
    // the wait is armed.
    ZB_LISTEN_WITH_CLIENTS(listener, clients, kWaiting, false);
    Completions accepted;
    MagicCookie_t conn = 0;
    ASSERT_EQ(NCWaitOnListen(listener, -1, Completions::Proc, accepted.Arg(), &conn, nullptr), ncInProgress);
    ASSERT_TRUE(PumpUntilCount(accepted, 1));
    ASSERT_EQ(accepted.Last().evt.result, mgNoErr);
    std::vector<MagicCookie_t> conns{accepted.Last().evt.u.accept.conn};
    for (int i = 1; i < kWaiting; ++i) {
        // No handlers are pumped between these calls, so they succeed only if the other
        // connections were taken along with the first.
        EXPECT_EQ(NCWaitOnListen(listener, 0, Completions::Proc, accepted.Arg(), &conn, nullptr), mgNoErr) << i;
        conns.push_back(conn);
    }
    // The later connections came back by return value; just the armed wait used the procedure.
    EXPECT_EQ(accepted.count.load(), 1);
    for (MagicCookie_t c : conns)
        EXPECT_EQ(NCClose(c), mgNoErr);
    EXPECT_EQ(NCClose(listener), mgNoErr);
}

TEST_F(SocketTest, AWaitWithATimeOutAndNoConnectionEndsWith56) {
    uint16_t port = 0;
    MagicCookie_t listener = Listen(0, &port);
    Completions accepted;
    MagicCookie_t conn = 0;
    // With 50 ms to wait and no client, the wait is armed first and fails later through its
    // completion, unlike a time-out of 0, which fails in the call.
    ASSERT_EQ(NCWaitOnListen(listener, 50, Completions::Proc, accepted.Arg(), &conn, nullptr), ncInProgress);
    ASSERT_TRUE(PumpUntilCount(accepted, 1));
    EXPECT_EQ(accepted.Last().evt.what, kNCEvtAccept);
    EXPECT_EQ(accepted.Last().evt.result, ncTimeOutErr);
    // The listener keeps serving waits.
    EXPECT_EQ(NCWaitOnListen(listener, 0, Completions::Proc, accepted.Arg(), &conn, nullptr), ncTimeOutErr);
    EXPECT_EQ(NCClose(listener), mgNoErr);
}

TEST_F(SocketTest, ClosingAListenerEndsItsWaitWith66) {
    uint16_t port = 0;
    MagicCookie_t listener = Listen(0, &port);
    Completions accepted;
    MagicCookie_t conn = 0;
    ASSERT_EQ(NCWaitOnListen(listener, -1, Completions::Proc, accepted.Arg(), &conn, nullptr), ncInProgress);
    EXPECT_EQ(NCClose(listener), mgNoErr);
    // Nothing is pumped after the close, so the procedure must have run inside NCClose, even in
    // user-interface mode.
    ASSERT_EQ(accepted.count.load(), 1);
    EXPECT_EQ(accepted.Last().evt.what, kNCEvtAccept);
    EXPECT_EQ(accepted.Last().evt.result, ncConnClosedErr);
}

// Each case: what the peer sends, the read, and what the first and the next read deliver.
struct ReadCase {
    // Also becomes the last part of the test's name, so it must be unique and hold only letters,
    // digits or underscores.
    char const* name;
    int32_t mode;
    int32_t want;
    // In milliseconds; -1 waits without limit and 0 does not wait.
    int32_t timeout;
    std::string sent;
    // The result of the first read; a time-out may still come with bytes, depending on the mode.
    MgErr firstErr;
    std::string first;
    // Zero leaves the second read out, for cases where nothing remains.
    int32_t nextWant;  // read in standard mode after the first
    std::string next;
};

// Without this, googletest would print the struct as raw bytes in its messages.
void PrintTo(ReadCase const& c, std::ostream* os) { *os << c.name; }

class SocketReadModes : public SocketTest, public testing::WithParamInterface<ReadCase> {};

// Each case runs in both completion modes on a new pair of connections, so bytes left over from
// one run cannot reach the next.
TEST_P(SocketReadModes, DeliverWhatTheirModePromises) {
    ReadCase const& rc = GetParam();
    for (int32_t ioThread : {0, 1}) {
        SCOPED_TRACE(ioThread);
        MagicCookie_t client = 0, server = 0;
        ASSERT_NO_FATAL_FAILURE(Connect(ioThread, &client, &server));
        ASSERT_EQ(Write(client, rc.sent), mgNoErr);
        // The bytes must be there before the read starts, or the case with time-out 0 would fail
        // for lack of data and not because of its mode.
        ASSERT_TRUE(WaitReadable(server));
        ReadResult first = Read(server, rc.want, rc.timeout, rc.mode);
        EXPECT_EQ(first.err, rc.firstErr);
        EXPECT_EQ(first.bytes, rc.first);
        if (rc.nextWant > 0) {
            // Reads exactly the bytes the first read should have left. After a line read of
            // "abc\r\ndef", the 3 bytes asked for here must be "def".
            ReadResult next = Read(server, rc.nextWant, 1000, kNCReadStandard);
            EXPECT_EQ(next.err, mgNoErr);
            EXPECT_EQ(next.bytes, rc.next);
        }
        EXPECT_EQ(NCClose(client), mgNoErr);
        EXPECT_EQ(NCClose(server), mgNoErr);
    }
}

// The time-out cases show the difference between the modes. Line and buffered reads are all or
// nothing: "xyz" for a wanted 10 delivers nothing, and the next read gets all 3 bytes. A standard
// read hands over the "xyz" together with the error. A line read also ends when its buffer is
// full: 4 wanted of "abcdef" gives "abcd" and leaves "ef".
INSTANTIATE_TEST_SUITE_P(
    Modes, SocketReadModes,
    testing::Values(
        ReadCase{"CRLFDeliversTheLineAndKeepsTheRest", kNCReadCRLF, 100, -1, "abc\r\ndef", mgNoErr, "abc\r\n", 3,
                 "def"},
        ReadCase{"CRLFFillsTheBufferWithoutALineEnd", kNCReadCRLF, 4, -1, "abcdef", mgNoErr, "abcd", 2, "ef"},
        ReadCase{"CRLFThatTimesOutGivesItsBytesBack", kNCReadCRLF, 100, 30, "abc", ncTimeOutErr, "", 3, "abc"},
        ReadCase{"BufferedThatTimesOutDeliversNothingAndKeepsTheBytes", kNCReadBuffered, 10, 30, "xyz",
                 ncTimeOutErr, "", 3, "xyz"},
        ReadCase{"BufferedWithTimeOutZeroDeliversNothingAndKeepsTheBytes", kNCReadBuffered, 10, 0, "xyz",
                 ncTimeOutErr, "", 3, "xyz"},
        ReadCase{"BufferedGetsAllItWants", kNCReadBuffered, 3, -1, "xyzw", mgNoErr, "xyz", 1, "w"},
        ReadCase{"StandardThatTimesOutKeepsWhatArrived", kNCReadStandard, 10, 30, "xyz", ncTimeOutErr, "xyz", 0,
                 ""},
        ReadCase{"ImmediateCompletesWithWhatIsThere", kNCReadImmediate, 10, -1, "q", mgNoErr, "q", 0, ""}),
    [](testing::TestParamInfo<ReadCase> const& info) { return std::string(info.param.name); });

TEST_F(SocketTest, AnImmediateReadCompletesAtTheFirstByte) {
    for (int32_t ioThread : {0, 1}) {
        SCOPED_TRACE(ioThread);
        MagicCookie_t client = 0, server = 0;
        ASSERT_NO_FATAL_FAILURE(Connect(ioThread, &client, &server));
        char buffer[16];
        int32_t count = sizeof buffer;
        Completions done;
        // Armed before anything is sent, so it has to go on in the background; count then reads 0
        // until the completion reports the real number.
        ASSERT_EQ(NCRead2(server, buffer, &count, -1, Completions::Proc, done.Arg(), kNCReadImmediate),
                  ncInProgress);
        EXPECT_EQ(count, 0);
        ASSERT_EQ(Write(client, "!"), mgNoErr);
        ASSERT_TRUE(PumpUntilCount(done, 1));
        Completions::Entry e = done.Last();
        EXPECT_EQ(e.evt.what, kNCEvtRead);
        EXPECT_EQ(e.evt.result, mgNoErr);
        // The event keeps the size asked for beside the size delivered: 16 and 1 here.
        EXPECT_EQ(e.evt.u.io.requested, 16);
        EXPECT_EQ(e.evt.u.io.done, 1);
        EXPECT_EQ(e.bytes, "!");
        EXPECT_EQ(e.thread, ioThread ? kMonitorThread : "");
        NCClose(client);
        NCClose(server);
    }
}

// A read whose bytes come in two sends waits with the first piece, then
// completes with all it was asked for; the bytes after a line stay unread.
TEST_F(SocketTest, AReadSplitAcrossTwoSendsCompletesOnceItHasAll) {
    struct Case {
        int32_t mode;
        int32_t size;
        char const* first;
        char const* second;
        char const* read;
        char const* rest;
    } const cases[] = {
        {kNCReadStandard, 6, "abc", "def", "abcdef", ""},
        {kNCReadCRLF, 32, "ab\r", "\ncd", "ab\r\n", "cd"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.mode);
        MagicCookie_t client = 0, server = 0;
        ASSERT_NO_FATAL_FAILURE(Connect(1, &client, &server));
        // The pending read fills this memory from another thread, so it has to live until the
        // completion has arrived.
        std::vector<char> buffer(static_cast<size_t>(c.size));
        int32_t count = c.size;
        Completions done;
        ASSERT_EQ(NCRead2(server, buffer.data(), &count, -1, Completions::Proc, done.Arg(), c.mode), ncInProgress);
        ASSERT_EQ(Write(client, c.first), mgNoErr);
        int32_t const firstSize = static_cast<int32_t>(std::strlen(c.first));
        // Waits until the read holds the first piece, for example 3 of 6 bytes. Sent earlier, the
        // second piece could join the first in the socket and the split would go untested.
        ASSERT_TRUE(PumpUntil([&] {
            int32_t got = 0, wanted = 0;
            return NCGetReadProgress(server, &got, &wanted) == mgNoErr && got == firstSize && wanted == c.size;
        }));
        EXPECT_EQ(done.count.load(), 0);
        ASSERT_EQ(Write(client, c.second), mgNoErr);
        ASSERT_TRUE(PumpUntilCount(done, 1));
        EXPECT_EQ(done.Last().bytes, c.read);
        // Progress exists only while a read is pending; mgArgErr here means the read is over.
        // Other tests use the same call, with null outputs, to find that out without running
        // handlers.
        EXPECT_EQ(NCGetReadProgress(server, nullptr, nullptr), mgArgErr);
        if (*c.rest) {
            EXPECT_EQ(Read(server, static_cast<int32_t>(std::strlen(c.rest)), 1000, kNCReadStandard).bytes, c.rest);
        }
        NCClose(client);
        NCClose(server);
    }
}

// A short read may take more from the socket than it delivers: what
// follows waits for the next reads, which deliver it at once and in order.
TEST_F(SocketTest, BytesAfterAShortReadAreDeliveredAtOnceInOrderByTheNextReads) {
    // The letters repeat every 26 bytes, so lost or swapped pieces change the text.
    std::string sent(3000, '\0');
    for (size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<char>('a' + i % 26);
    for (int32_t ioThread : {0, 1}) {
        SCOPED_TRACE(ioThread);
        MagicCookie_t client = 0, server = 0;
        ASSERT_NO_FATAL_FAILURE(Connect(ioThread, &client, &server));
        ASSERT_EQ(Write(client, sent), mgNoErr);
        // Closed before the first read: the bytes already sent must still arrive, and the close
        // may show only after the last of them.
        EXPECT_EQ(NCClose(client), mgNoErr);
        ASSERT_TRUE(WaitReadable(server));
        std::string got;
        // The sizes add up to the whole text: 16 + 4 + 1 + 2979 = 3000.
        for (int32_t want : {16, 4, 1, 2979}) {
            // With a time-out of 0 the read cannot wait, so it succeeds only if its bytes are
            // already at hand, in the layer or in the socket.
            ReadResult const r = Read(server, want, 0, kNCReadStandard);
            EXPECT_EQ(r.err, mgNoErr) << want;
            got += r.bytes;
        }
        EXPECT_EQ(got, sent);
        EXPECT_EQ(Read(server, 1, 1000, kNCReadStandard).err, ncConnClosedErr);
        NCClose(server);
    }
}

TEST_F(SocketTest, AReadOfAConnectionClosedByThePeerGives66) {
    // The end of the connection takes precedence over the time-out: with 0, too, the result is
    // ncConnClosedErr and not ncTimeOutErr.
    for (int32_t timeout : {-1, 0}) {
        SCOPED_TRACE(timeout);
        MagicCookie_t client = 0, server = 0;
        ASSERT_NO_FATAL_FAILURE(Connect(1, &client, &server));
        EXPECT_EQ(NCClose(client), mgNoErr);
        // A closed peer makes the socket readable, so this waits until the close has arrived.
        ASSERT_TRUE(WaitReadable(server));
        EXPECT_EQ(Read(server, 4, timeout, kNCReadStandard).err, ncConnClosedErr);
        NCClose(server);
    }
}

TEST_F(SocketTest, ClosingAConnectionWithAPendingReadCallsTheReadsProcedureWith66) {
    for (int32_t ioThread : {0, 1}) {
        SCOPED_TRACE(ioThread);
        MagicCookie_t client = 0, server = 0;
        ASSERT_NO_FATAL_FAILURE(Connect(ioThread, &client, &server));
        char buffer[8];
        int32_t count = sizeof buffer;
        Completions done;
        ASSERT_EQ(NCRead2(server, buffer, &count, -1, Completions::Proc, done.Arg(), kNCReadStandard),
                  ncInProgress);
        EXPECT_EQ(NCClose(server), mgNoErr);
        // Closing is immediate: the procedure has run, on the closing thread.
        ASSERT_EQ(done.count.load(), 1);
        EXPECT_EQ(done.Last().evt.what, kNCEvtRead);
        EXPECT_EQ(done.Last().evt.result, ncConnClosedErr);
        // The procedure still gets the cookie of the connection being closed, although the calls
        // below no longer accept it.
        EXPECT_EQ(done.Last().conn, server);
        EXPECT_EQ(NCClose(server), mgArgErr);
        EXPECT_EQ(NCRead2(server, buffer, &count, -1, Completions::Proc, done.Arg(), 0), mgArgErr);
        NCClose(client);
    }
}

TEST_F(SocketTest, UserInterfaceModeCompletionsWaitForTheUserInterfaceThread) {
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(Connect(0, &client, &server));
    char buffer[4];
    int32_t count = sizeof buffer;
    Completions done;
    ASSERT_EQ(NCRead2(server, buffer, &count, -1, Completions::Proc, done.Arg(), kNCReadStandard), ncInProgress);
    int32_t n = 4;
    // Four bytes fit into the empty send buffer, so the write ends in the call and does not use
    // the shared Completions object; the single completion below is the read's.
    ASSERT_EQ(NCWrite2(client, "wxyz", &n, -1, Completions::Proc, done.Arg()), mgNoErr);
    EXPECT_EQ(n, 4);
    // The data arrives and the read takes it, yet nothing runs until this
    // thread runs its handlers.
    ASSERT_TRUE(WaitFor([&] { return NCGetReadProgress(server, nullptr, nullptr) == mgArgErr; }));
    // Gives a completion that wrongly runs on another thread time to show up before the count is
    // checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(done.count.load(), 0);
    ASSERT_TRUE(PumpUntilCount(done, 1));
    EXPECT_EQ(done.Last().bytes, "wxyz");
    NCClose(client);
    NCClose(server);
}

// The monitor takes a waiting read's bytes and watches for what follows; the
// completion still waits for this thread, and the next read finds its watch
// in place.
TEST_F(SocketTest, UserInterfaceModeReadsTakeTheirBytesOnTheMonitorAndKeepTheirWatch) {
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(Connect(0, &client, &server));
    // The descriptor identifies this connection in the text of DumpNotify.
    int32_t fd = -1;
    ASSERT_EQ(NCGetSocket(server, &fd), mgNoErr);
    char buffer[4];
    int32_t count = sizeof buffer;
    Completions done;
    ASSERT_EQ(NCRead2(server, buffer, &count, -1, Completions::Proc, done.Arg(), kNCReadStandard), ncInProgress);
    ASSERT_EQ(Write(client, "wxyz"), mgNoErr);
    // No longer pending, with nothing run on this thread yet.
    ASSERT_TRUE(WaitFor([&] { return NCGetReadProgress(server, nullptr, nullptr) == mgArgErr; }));
    EXPECT_EQ(done.count.load(), 0);
    // The comma closes the number, so that descriptor 1 does not match an entry for 12.
    std::string const entry = "fd=" + std::to_string(fd) + ",";
    // The monitor may set its watch slightly after the read ends, so the dump is repeated until
    // the entry shows one. Each try captures anew, which keeps entries of earlier dumps out of the
    // search.
    ASSERT_TRUE(WaitFor([&] {
        CapturedReports reports;
        DumpNotify();
        for (CapturedReport const& r : reports.all()) {
            if (r.text.find(entry) != std::string::npos)
                return r.text.find(" read ") != std::string::npos;
        }
        return false;
    }));
    ASSERT_TRUE(PumpUntilCount(done, 1));
    EXPECT_EQ(done.Last().bytes, "wxyz");
    EXPECT_NE(done.Last().thread, kMonitorThread);
    // The first call overwrote count, so the size has to be given again.
    count = sizeof buffer;
    ASSERT_EQ(NCRead2(server, buffer, &count, -1, Completions::Proc, done.Arg(), kNCReadStandard), ncInProgress);
    ASSERT_EQ(Write(client, "abcd"), mgNoErr);
    ASSERT_TRUE(PumpUntilCount(done, 2));
    EXPECT_EQ(done.Last().bytes, "abcd");
    EXPECT_EQ(done.Last().evt.result, mgNoErr);
    NCClose(client);
    NCClose(server);
}

TEST_F(SocketTest, AWriteOfZeroBytesGivesZeroAtOnce) {
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(Connect(1, &client, &server));
    int32_t count = 0;
    Completions done;
    // A null buffer and a time-out of 0 are accepted here, as there is nothing to copy and nothing
    // to wait for.
    EXPECT_EQ(NCWrite2(client, nullptr, &count, 0, Completions::Proc, done.Arg()), mgNoErr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(done.count.load(), 0);
    NCClose(client);
    NCClose(server);
}

// The parameter is the send chunk size, with -1 for unset.
class SocketBulk : public SocketTest, public testing::WithParamInterface<int32_t> {};

// A large write goes out in pieces (of "SocketSendChunkSize" when set) while
// the peer reads; every byte arrives in order.
TEST_P(SocketBulk, ALargeWriteArrivesWhole) {
    gNCSettings.sendChunkSize = GetParam();
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(Connect(1, &client, &server));
    std::string data(4 << 20, 0);
    // The shifted index makes blocks of 2048 bytes differ that would otherwise repeat: index 0
    // gives 0, index 2048 gives 0 ^ 1 = 1. A lost or repeated block is thus likely to show.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 7) ^ (i >> 11));
    int32_t count = static_cast<int32_t>(data.size());
    Completions written;
    MgErr err = NCWrite2(client, data.data(), &count, -1, Completions::Proc, written.Arg());
    ASSERT_TRUE(err == ncInProgress || err == mgNoErr);
    std::string received;
    // The peer has to read while the write goes on: 4 MiB will not normally fit into the socket
    // buffers, and the write's completion would not come.
    while (received.size() < data.size()) {
        ReadResult r = Read(server, 65536, 5000, kNCReadImmediate);
        ASSERT_EQ(r.err, mgNoErr);
        received += r.bytes;
    }
    EXPECT_TRUE(received == data);
    if (err == ncInProgress) {
        ASSERT_TRUE(PumpUntilCount(written, 1));
        EXPECT_EQ(written.Last().evt.what, kNCEvtWrite);
        EXPECT_EQ(written.Last().evt.result, mgNoErr);
        // The call may have set count to 0 when it went on in the background, and then the full
        // size is expected; otherwise count still holds the size to compare with.
        EXPECT_EQ(written.Last().evt.u.io.done, count == 0 ? static_cast<int32_t>(data.size()) : count);
    }
    NCClose(client);
    NCClose(server);
}

// With pieces of at most 1000 bytes the 4194304 bytes take at least 4195 sends, the last full ones
// followed by a rest of 304.
INSTANTIATE_TEST_SUITE_P(ChunkSizes, SocketBulk, testing::Values(-1, 1000));

TEST_F(SocketTest, AWriteThatTimesOutReportsWhatWentOut) {
    // Set before Connect so that the new sockets get the small buffers and the write stalls early.
    gNCSettings.sendBufferSize = 4096;
    gNCSettings.recvBufferSize = 4096;
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(Connect(1, &client, &server));
    std::string data(8 << 20, 'w');
    int32_t count = static_cast<int32_t>(data.size());
    Completions written;
    // Nobody reads: the write stalls once the buffers are full.
    ASSERT_EQ(NCWrite2(client, data.data(), &count, 50, Completions::Proc, written.Arg()), ncInProgress);
    ASSERT_TRUE(PumpUntilCount(written, 1));
    Completions::Entry e = written.Last();
    EXPECT_EQ(e.evt.result, ncTimeOutErr);
    // The buffers took some bytes before the stall, and the event has to report them although the
    // write failed.
    EXPECT_GT(e.evt.u.io.done, 0);
    EXPECT_LT(e.evt.u.io.done, count ? count : static_cast<int32_t>(data.size()));
    count = static_cast<int32_t>(data.size());
    // The buffers are still full, so a write that may not wait fails in the call itself.
    EXPECT_EQ(NCWrite2(client, data.data(), &count, 0, Completions::Proc, written.Arg()), ncTimeOutErr);
    NCClose(client);
    NCClose(server);
}

TEST_F(SocketTest, AConnectToAPortWithoutListenerIsRefusedAndClosesTheConnection) {
    uint16_t port = 0;
    // Opening and closing a listener yields a port number that the system had free and on which
    // nobody listens any more.
    MagicCookie_t listener = Listen(1, &port);
    NCClose(listener);
    NetAddr remote = Loopback(port);
    Completions connected;
    MagicCookie_t conn = 0;
    MgErr err = NCConnect2(nullptr, &remote, Completions::Proc, connected.Arg(), -1, &conn, nullptr, 1);
    // Loopback may refuse during the call or afterwards; both ways end in err, so one check serves
    // them.
    if (err == ncInProgress) {
        ASSERT_TRUE(PumpUntilCount(connected, 1));
        EXPECT_EQ(connected.Last().evt.what, kNCEvtConnect);
        err = connected.Last().evt.result;
    }
    EXPECT_EQ(err, ncConnRefusedErr);
    int32_t fd = 0;
    // The failed connect has already given up its connection, which is why the test does not close
    // conn.
    EXPECT_EQ(NCGetSocket(conn, &fd), mgArgErr);
}

TEST_F(SocketTest, BlockingFormsWaitForTheirCompletion) {
    uint16_t port = 0;
    // The listener is in mode 1, so accepting does not depend on this thread, which stays inside
    // the blocking connect below.
    MagicCookie_t listener = Listen(1, &port);
    NetAddr remote = Loopback(port);
    MagicCookie_t client = 0;
    ASSERT_EQ(NCBlockingConnect(nullptr, &remote, 5000, &client), mgNoErr);
    MagicCookie_t server = 0;
    Completions accepted;
    MgErr err = NCWaitOnListen(listener, 5000, Completions::Proc, accepted.Arg(), &server, nullptr);
    // The monitor may or may not have accepted by now; in the second case the connection comes
    // with the event and not through the output argument.
    if (err == ncInProgress) {
        ASSERT_TRUE(PumpUntilCount(accepted, 1));
        server = accepted.Last().evt.u.accept.conn;
    }
    ASSERT_NE(server, 0u);
    std::string text = "blocking";
    int32_t count = static_cast<int32_t>(text.size());
    ASSERT_EQ(NCBlockingWrite(client, text.data(), &count, 5000), mgNoErr);
    EXPECT_EQ(count, 8);
    char buffer[8];
    count = sizeof buffer;
    ASSERT_EQ(NCBlockingRead(server, buffer, &count, 5000, kNCReadStandard), mgNoErr);
    EXPECT_EQ(std::string(buffer, 8), text);
    count = sizeof buffer;
    // All 8 bytes were read and no more were sent, so this read runs out its 30 ms and reports 0
    // bytes.
    EXPECT_EQ(NCBlockingRead(server, buffer, &count, 30, kNCReadStandard), ncTimeOutErr);
    EXPECT_EQ(count, 0);
    for (MagicCookie_t c : {client, server, listener})
        NCClose(c);
}

TEST_F(SocketTest, ArgumentsAndStatesAreChecked) {
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(Connect(1, &client, &server));
    uint16_t port = 0;
    MagicCookie_t listener = Listen(1, &port);
    NetAddr local = Loopback(0);
    MagicCookie_t udp = 0;
    // A local address without a remote one gives a cookie that is valid but is no stream
    // connection: reads and writes on it are refused below.
    ASSERT_EQ(NCConnect2(&local, nullptr, nullptr, 0, -1, &udp, nullptr, 1), mgNoErr);
    char buffer[8];
    Completions done;
    // Each call gets a count of its own, so a value changed by one call cannot influence the next.
    auto read = [&](MagicCookie_t c, int32_t timeout, int32_t mode) {
        int32_t count = sizeof buffer;
        return NCRead2(c, buffer, &count, timeout, Completions::Proc, done.Arg(), mode);
    };
    auto write = [&](MagicCookie_t c, int32_t timeout) {
        int32_t count = sizeof buffer;
        return NCWrite2(c, buffer, &count, timeout, Completions::Proc, done.Arg());
    };
    // -1 is the lowest time-out accepted; -2 is refused here, and again below for writes, waits
    // and connects.
    EXPECT_EQ(read(client, -2, 0), mgArgErr);
    EXPECT_EQ(read(client, -1, 4), mgArgErr);
    EXPECT_EQ(read(0x12345678, -1, 0), mgArgErr);
    EXPECT_EQ(read(listener, -1, 0), mgArgErr);
    EXPECT_EQ(read(udp, -1, 0), mgArgErr);
    EXPECT_EQ(write(udp, -1), mgArgErr);
    EXPECT_EQ(write(client, -2), mgArgErr);
    // Fails without leaving a read pending, which is why the next line can arm one.
    EXPECT_EQ(read(client, 0, 0), ncTimeOutErr);
    // This read stays pending on purpose: it makes the connection busy for the checks that follow
    // and ends only with the close at the bottom.
    ASSERT_EQ(read(client, -1, 0), ncInProgress);
    EXPECT_EQ(read(client, -1, 0), ncBusyErr);
    int32_t on = 1;
    // The option cannot be changed while a read is pending. The server end, which has none,
    // accepts the same call.
    EXPECT_EQ(NCSetTCPNoDelay(client, 0, &on), ncBusyErr);
    EXPECT_EQ(NCSetTCPNoDelay(server, 0, &on), mgNoErr);
    EXPECT_EQ(NCSetTCPNoDelay(server, 1, &on), mgArgErr);
    EXPECT_EQ(NCSetTCPNoDelay(0x12345678, 0, &on), mgArgErr);
    EXPECT_EQ(NCWaitOnListen(client, 0, Completions::Proc, done.Arg(), nullptr, nullptr), mgArgErr);
    EXPECT_EQ(NCWaitOnListen(listener, -2, Completions::Proc, done.Arg(), nullptr, nullptr), mgArgErr);
    EXPECT_EQ(NCWaitOnListen(listener, 0, nullptr, 0, nullptr, nullptr), mgArgErr);
    // Starts at 1 so that the check for 0 proves that the refused call cleared it.
    MagicCookie_t conn = 1;
    EXPECT_EQ(NCConnect2(nullptr, &local, nullptr, 0, -2, &conn, nullptr, 1), mgArgErr);
    EXPECT_EQ(conn, 0u);
    NetAddr irda;
    // A length-prefixed string: the leading byte 4 counts the characters of "dev1".
    ASSERT_EQ(NCNameToAddr(reinterpret_cast<unsigned char const*>("\4dev1"), &irda), mgNoErr);
    {
        CapturedReports reports;
        EXPECT_EQ(NCConnect2(nullptr, &irda, nullptr, 0, -1, &conn, nullptr, 1), ncNotSupportedErr);
        // The spelling is that of the reported text and must stay as it is for the match.
        EXPECT_TRUE(reports.contains("unkown protocol family"));
    }
    EXPECT_EQ(NCMTU(), 1);
    EXPECT_EQ(NCIrdaDiscover(), ncNotSupportedErr);
    for (MagicCookie_t c : {client, server, listener, udp})
        EXPECT_EQ(NCClose(c), mgNoErr);
    // Neither the refused calls nor those that ended at once ran the procedure; the one completion
    // is that of the pending read, ended by closing the client.
    EXPECT_EQ(done.count.load(), 1);
    EXPECT_EQ(done.Last().evt.result, ncConnClosedErr);
}

TEST_F(SocketTest, TheRefusedEntryPointsGive53WithTheirTexts) {
    struct Refused {
        MgErr (*entry)(void);
        char const* text;
    };
    // NCConnectTo reports the same text as NCConnect, so the text alone does not tell which of the
    // two was called.
    Refused const cases[] = {{NCCreateListener, "Illegal entry into NCCreateListener"},
                             {NCAbortListener, "Illegal entry in NCAbortListener"},
                             {NCConnect, "Illegal entry attempt in NCConnect"},
                             {NCConnectTo, "Illegal entry attempt in NCConnect"},
                             {NCRead, "Illegal entry attempt in NCRead"},
                             {NCWrite, "Illegal entry attempt in NCWrite"},
                             {NCStrToIP, "Illegal entry attempt in NCStrToIP"},
                             {NCIPToStr, "Illegal entry attempt in NCIPToStr"}};
    for (Refused const& r : cases) {
        // A new capture for each entry, so that the count of 1 belongs to this call alone.
        CapturedReports reports;
        EXPECT_EQ(r.entry(), mgNotSupported);
        ASSERT_EQ(reports.count(), 1u);
        EXPECT_EQ(reports.last().text, r.text);
        EXPECT_EQ(reports.last().level, kDPrintf);
    }
}

TEST(SocketErrors, SocketErrorsMapByName) {
    struct Mapping {
        int32_t sockErr;
        MgErr err;
    };
    Mapping const cases[] = {{0, mgNoErr},
                             {EAGAIN, ncInProgress},
                             {EINPROGRESS, ncInProgress},
                             {ENOBUFS, ncSysOutOfMem},
                             {EADDRNOTAVAIL, ncBadAddressErr},
                             {EPIPE, ncConnClosedErr},
                             {ECONNRESET, ncConnClosedErr},
                             {EMFILE, ncTooManyFilesErr},
                             {ENFILE, ncTooManyFilesErr},
                             {EMSGSIZE, ncMsgTooLongErr},
                             {ENOTSOCK, mgArgErr},
                             {EAFNOSUPPORT, ncNotSupportedErr},
                             {EADDRINUSE, ncAddrInUseErr},
                             {EHOSTUNREACH, ncNetErr},
                             {ECONNABORTED, ncSysConnAbortedErr},
                             {EISCONN, ncAlreadyConnectedErr},
                             {ENOTCONN, ncNotConnectedErr},
                             {ETIMEDOUT, ncTimeOutErr},
                             {ECONNREFUSED, ncConnRefusedErr},
                             {EALREADY, ncBusyErr}};
    // Opened before the loop to show that none of the listed errors causes a report.
    CapturedReports reports;
    for (Mapping const& m : cases)
        EXPECT_EQ(SockToMgErr(m.sockErr), m.err) << m.sockErr;
    EXPECT_EQ(reports.count(), 0u);
    // EBADF is not in the table above; it gives the catch-all error and exactly one report.
    EXPECT_EQ(SockToMgErr(EBADF), bogusError);
    ASSERT_EQ(reports.count(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks a prefix.
    // What follows the quote is left open.
    EXPECT_EQ(reports.last().text.rfind("SockToMgErr: bogus? sErr=" + std::to_string(EBADF) + ": \"", 0), 0u);
}

TEST(SocketErrors, WithCallbackDebuggingEveryErrorButInProgressIsReported) {
    // The switch is global to the layer and is put back at the end, so that later tests see no
    // extra reports.
    NCSetDebugCallbackSwitch(1);
    EXPECT_EQ(NCGetDebugCallbackSwitch(), 1);
    CapturedReports reports;
    SockToMgErr(EINPROGRESS);
    // On Linux this is the same value as EAGAIN, which maps to in progress and therefore stays
    // silent.
    SockToMgErr(EWOULDBLOCK);
    EXPECT_EQ(reports.count(), 0u);
    SockToMgErr(ECONNREFUSED);
    EXPECT_TRUE(reports.contains("SockToMgErr: sErr=" + std::to_string(ECONNREFUSED) + ": "));
    NCSetDebugCallbackSwitch(0);
}

// A plain TEST, without the socket fixture, as the layer must not have been set up when NCInit is
// called.
TEST(SocketLayer, WithoutThePollOccurrenceTheStartFailsUntilUninit) {
    // No NCPreInit: neither the locks nor the poll occurrence exist.
    EXPECT_EQ(NCInit(), mFullErr);
    // A second attempt gives the same error; calling again does not mend a failed start.
    EXPECT_EQ(NCInit(), mFullErr);
    MagicCookie_t listener = 1;
    NetAddr params;
    NCListenParamsInit(&params, 0);
    // A call that needs the layer passes on the error of the failed start and still clears its
    // output, which was set to 1 before.
    EXPECT_EQ(NCCreateListener2(&params, &listener, 1, nullptr), mFullErr);
    EXPECT_EQ(listener, 0u);
    // Ends the failed state so that it does not carry over to tests that run later in the same
    // process.
    NCUninit();
}

TEST(SocketSlots, SocketSlotsNameTheirRoutines) {
    // Ties each slot number to its routine, so that a row moved or exchanged in the table fails
    // here.
    ExpectSlotRows({
        ZB_EXPECTED_SLOT(374, NCStrToIPArray),
        ZB_EXPECTED_SLOT(375, NCIPToStr2),
        ZB_EXPECTED_SLOT(387, NCClose),
    });
}

}  // namespace ZB_FILE_LOCAL

#undef ZB_LISTEN_WITH_CLIENTS
