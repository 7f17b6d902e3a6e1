// Listeners whose accepts fail, made to fail in the socket layer: an error
// stored while no wait is armed is handed back once and the connection is
// accepted after it; a listener out of descriptors backs off instead of
// trying again at once, and accepts once they are back.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "support/AcceptFaults.h"
#include "support/SocketTestSupport.h"

namespace ZB_FILE_LOCAL {

using accept_faults::FailedAccepts;

// An errno for the failing accept and the manager error that the listener must turn it into.
struct FailedAccept {
    int sysErr;
    MgErr err;
};

// Running out of descriptors in the process (EMFILE) or in the whole system (ENFILE) gives the
// same manager error. ECONNABORTED concerns just the one connection and has its own.
constexpr FailedAccept kFailures[] = {{EMFILE, ncTooManyFilesErr},
                                      {ENFILE, ncTooManyFilesErr},
                                      {ECONNABORTED, ncSysConnAbortedErr}};

// A client of the system's own, connected (or connecting) to the port.
struct PlainClient {
    // Set before the constructor body runs, so the checks there already see the descriptor, which
    // this object owns until its destructor.
    int32_t fd = PlatformSocketCreate(kPlatformAfInet, kPlatformSockStream);
    explicit PlainClient(uint16_t port) {
        EXPECT_GE(fd, 0);
        // Non-blocking, so that the connect cannot hold up this thread, which has to go on to pump
        // the listener.
        EXPECT_EQ(PlatformSocketSetNonBlocking(fd, 1), 0);
        int32_t const r = PlatformSocketConnect(fd, kLoopback, port);
        // EINPROGRESS is the usual answer of a non-blocking connect. The error has to be read
        // before another call can change it.
        EXPECT_TRUE(r == 0 || errnoGet() == EINPROGRESS);
    }
    ~PlainClient() { PlatformSocketClose(fd); }
};

TEST_F(SocketTest, AnAcceptErrorStoredWhileNoWaitIsArmedIsHandedBackOnceThenTheConnection) {
    for (int32_t ioThread : {0, 1}) {
        for (FailedAccept const& f : kFailures) {
            SCOPED_TRACE(testing::Message() << "ioThread " << ioThread << ", errno " << f.sysErr);
            uint16_t port = 0;
            MagicCookie_t const listener = Listen(ioThread, &port);
            // Armed before the client connects, so that the first accept for that client is the
            // one that fails.
            FailedAccepts failing(1, f.sysErr);
            PlainClient client(port);
            Completions unused;
            std::vector<MgErr> errors;
            MagicCookie_t conn = 0;
            ASSERT_TRUE(PumpUntil([&] {
                NetAddr peer;
                MagicCookie_t got = 0;
                // A timeout of 0 asks without arming a wait: the call gives a connection, a stored
                // error or ncTimeOutErr at once. That is why the completion count must still be 0
                // at the end.
                MgErr const err = NCWaitOnListen(listener, 0, Completions::Proc, unused.Arg(), &got, &peer);
                if (err == mgNoErr)
                    conn = got;
                else if (err != ncTimeOutErr)
                    errors.push_back(err);
                // Goes on until both the error and the connection were seen, whatever number of
                // timeouts lie between them.
                return conn != 0 && !errors.empty();
            }));
            // Compares the whole list, so an error handed back twice fails here as well as a wrong
            // code.
            EXPECT_EQ(errors, std::vector<MgErr>{f.err});
            // Two accepts: the one made to fail and the one that took the connection.
            EXPECT_EQ(failing.Asked(), 2);
            EXPECT_EQ(unused.count.load(), 0);
            EXPECT_EQ(NCClose(conn), mgNoErr);
            EXPECT_EQ(NCClose(listener), mgNoErr);
        }
    }
}

TEST_F(SocketTest, AWaitPastAcceptErrorsGivesTheConnectionThatFollowsThem) {
    for (FailedAccept const& f : kFailures) {
        SCOPED_TRACE(f.sysErr);
        uint16_t port = 0;
        MagicCookie_t const listener = Listen(1, &port);
        // Three failures in a row, so a single retry is not enough to reach the connection.
        FailedAccepts failing(3, f.sysErr);
        PlainClient client(port);
        Completions accepted;
        MagicCookie_t conn = 0;
        // Waits armed anew after each failed completion, as the servers do.
        ASSERT_TRUE(PumpUntil([&] {
            // The connection can come in a completion or straight from the call below. The last
            // completion is looked at first, so that no new wait is started once it has brought
            // one.
            if (accepted.count.load() > 0 && accepted.Last().evt.result == mgNoErr)
                conn = accepted.Last().evt.u.accept.conn;
            if (conn)
                return true;
            MgErr const err =
                NCWaitOnListenPastAcceptErrors(listener, -1, Completions::Proc, accepted.Arg(), &conn, nullptr);
            // The pump repeats the call on every turn, also while an earlier wait may still be
            // armed, so ncInProgress and ncAddrInUseErr are as good as success here.
            EXPECT_TRUE(err == mgNoErr || err == ncInProgress || err == ncAddrInUseErr) << err;
            return conn != 0;
        }));
        // The three failures were used up, so the connection did come after them.
        EXPECT_EQ(failing.Left(), 0);
        for (Completions::Entry const& e : accepted.entries)
            EXPECT_TRUE(e.evt.result == mgNoErr || e.evt.result == f.err) << e.evt.result;
        EXPECT_EQ(NCClose(conn), mgNoErr);
        EXPECT_EQ(NCClose(listener), mgNoErr);
    }
}

TEST_F(SocketTest, AListenerOutOfDescriptorsBacksOffAndAcceptsOnceTheyAreBack) {
    constexpr auto kWatched = std::chrono::milliseconds(600);
    for (int32_t ioThread : {0, 1}) {
        SCOPED_TRACE(ioThread);
        uint16_t port = 0;
        MagicCookie_t const listener = Listen(ioThread, &port);
        // A count of -1 keeps the accepts failing until Stop is called.
        FailedAccepts failing(-1, EMFILE);
        PlainClient client(port);
        Completions accepted;
        MagicCookie_t conn = 0;
        // Used by both pumps below. It picks up a connection from the last completion, else waits
        // again; results of the wait are ignored because failures are expected here.
        auto const waitOn = [&] {
            if (accepted.count.load() > 0 && accepted.Last().evt.result == mgNoErr)
                conn = accepted.Last().evt.u.accept.conn;
            if (!conn)
                NCWaitOnListenPastAcceptErrors(listener, -1, Completions::Proc, accepted.Arg(), &conn, nullptr);
            return conn != 0;
        };
        auto const until = std::chrono::steady_clock::now() + kWatched;
        // The deadline ends the pump too, and PumpUntil then returns true, so conn decides: the
        // check fails only if a connection was accepted during the 600 ms.
        EXPECT_FALSE(PumpUntil([&] { return waitOn() || std::chrono::steady_clock::now() > until; }) && conn);
        // Pauses of 50, 100, 200 and 400 ms: a handful of tries, not thousands.
        EXPECT_GE(failing.Asked(), 2);
        // With those pauses, tries fall at about 0, 50, 150 and 350 ms, and the next at 750 ms
        // lies past the watched time. About four are expected; 2 to 8 leaves room for a slow
        // machine.
        EXPECT_LE(failing.Asked(), 8);
        failing.Stop();
        // No new client connects: the one from above is still pending and is accepted once a retry
        // succeeds.
        EXPECT_TRUE(PumpUntil(waitOn));
        EXPECT_EQ(NCClose(conn), mgNoErr);
        EXPECT_EQ(NCClose(listener), mgNoErr);
    }
}

}  // namespace ZB_FILE_LOCAL
