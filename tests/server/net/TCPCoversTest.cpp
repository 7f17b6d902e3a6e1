/*
 * Calls the socket covers through their numbered slots, over loopback connections, and checks
 * return codes, outputs and the cleanup entries they leave behind. An operation either ends at
 * once or returns ncInProgress; in the second case its result is stored later through the caller's
 * block, so the block and the outputs it points to must live until then. The tests learn of such
 * an end by waiting for the VI to be resumed or by polling the block's error. Later fixtures build
 * on this: one resets the VI while its operation is pending, another records the trace and profile
 * events around a call.
 */
#include "server/net/TCPCovers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "exec/sched/ElementCleanup.h"
#include "exec/sched/ElementTracing.h"
#include "manager/memory/MemoryManager.h"
#include "platform/PlatformSockets.h"

#include "server/net/SocketCoverTestSupport.h"
#include "server/net/UDPCovers.h"
#include "server/net/WirelessCovers.h"
#include "support/SlotExpectations.h"

namespace ZB_FILE_LOCAL {

// A result a completion stores while the test's thread looks.
MgErr Result(MgErr& error) {
    // The field is a plain MgErr that another thread may store during the poll, so it is read
    // through an atomic_ref. Acquire order keeps the caller's later reads of other outputs from
    // moving ahead of this load.
    return std::atomic_ref<MgErr>(error).load(std::memory_order_acquire);
}

// The other tests reach a cover by slot number and supply its signature themselves through
// decltype. A routine in the wrong slot would then be called with the wrong arguments, which is
// why the pairing is checked here.
TEST(SocketCoverSlotsTest, EveryCoverIsInstalledInItsSlot) {
    ASSERT_EQ(InstallSocketCoverGenCallbacks(), mgNoErr);
    ExpectInstalledSlotRows({
        ZB_EXPECTED_SLOT(376, TCPWaitListenCover), ZB_EXPECTED_SLOT(377, TCPCloseConCover),
        ZB_EXPECTED_SLOT(378, TCPWriteCover),      ZB_EXPECTED_SLOT(379, TCPOpenConCover),
        ZB_EXPECTED_SLOT(380, TCPReadCover),       ZB_EXPECTED_SLOT(381, TCPCreateListenCover),
        ZB_EXPECTED_SLOT(382, TCPFinishWait),      ZB_EXPECTED_SLOT(383, UDPReadCover),
        ZB_EXPECTED_SLOT(384, UDPWriteCover),      ZB_EXPECTED_SLOT(385, UDPOpenCover),
        ZB_EXPECTED_SLOT(386, UDPMOpenCover),      ZB_EXPECTED_SLOT(716, IrdaCreateListener),
        ZB_EXPECTED_SLOT(717, IrdaDiscover),       ZB_EXPECTED_SLOT(718, IrdaOpenConCover),
        ZB_EXPECTED_SLOT(794, BtCreateListener),   ZB_EXPECTED_SLOT(795, BtDiscoverCover),
        ZB_EXPECTED_SLOT(796, BtOpenConCover),
    });
}

class TCPCoversTest : public SocketCoverTest {};

TEST_F(TCPCoversTest, AConnectionCarriesBytesBothWays) {
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(CoverPair(&client, &server));
    // The last argument is the count flag. With 0 just the text goes out, so the reported count is
    // 5.
    Written const w = CoverWrite(client, "hello", 0);
    EXPECT_EQ(w.err, mgNoErr);
    EXPECT_EQ(w.count, 5);
    Read const r = CoverRead(server, 5);
    EXPECT_EQ(r.err, mgNoErr);
    EXPECT_EQ(r.bytes, "hello");
    EXPECT_EQ(CoverWrite(server, "back", 0).err, mgNoErr);
    EXPECT_EQ(CoverRead(client, 4).bytes, "back");
}

TEST_F(TCPCoversTest, AWriteWithCountSendsTheBigEndianCountFirst) {
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(CoverPair(&client, &server));
    Written const w = CoverWrite(client, "abc", 1);
    EXPECT_EQ(w.err, mgNoErr);
    // The reported count includes the prefix: 4 bytes of length and 3 of text make 7.
    EXPECT_EQ(w.count, 7);
    // The length is given because the text starts with a zero byte; built from the bare literal,
    // the string would be empty.
    EXPECT_EQ(CoverRead(server, 4).bytes, std::string("\0\0\0\3", 4));
    EXPECT_EQ(CoverRead(server, 3).bytes, "abc");
}

TEST_F(TCPCoversTest, ANullStringWritesNothing) {
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(CoverPair(&client, &server));
    int32_t count = -1;
    // The count starts at -1 so that a stored 0 can be told from an output left alone.
    TCPCoverBlock block = {VI(), 0, 0, &count};
    EXPECT_EQ(SlotRoutine<decltype(TCPWriteCover)>(378)(client, nullptr, kWaitMs, &block, 1), mgNoErr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(block.waitingElement, nullptr);
    // The count flag was set, yet not even a four-byte zero prefix went out: a read with no
    // waiting time finds nothing on the other end.
    EXPECT_EQ(CoverRead(server, 1, 0).err, ncTimeOutErr);
}

TEST_F(TCPCoversTest, AReadOfNoBytesOrFewerThanNoneGivesANullString) {
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(CoverPair(&client, &server));
    // Zero bytes is a valid request and succeeds, while a negative size is an argument error. Both
    // leave the string null, and neither needs data on the connection.
    struct Case {
        int32_t bytes;
        MgErr err;
    } const cases[] = {{0, mgNoErr}, {-1, mgArgErr}, {-100, mgArgErr}};
    for (Case const& c : cases) {
        Read const r = CoverRead(server, c.bytes);
        EXPECT_EQ(r.err, c.err) << c.bytes;
        EXPECT_TRUE(r.null) << c.bytes;
    }
}

TEST_F(TCPCoversTest, APendingReadResumesTheVIWithTheBytes) {
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(CoverPair(&client, &server));
    StringVar data;
    TCPCoverBlock block = {VI(), 0, 0, data.Var()};
    ASSERT_EQ(SlotRoutine<decltype(TCPReadCover)>(380)(server, 4, kWaitMs, &block, kNCReadStandard), ncInProgress);
    // The block names the waiting VI as long as the read is pending; the completion sets the field
    // back to null.
    EXPECT_EQ(block.waitingElement, VI());
    // The read wants 4 bytes and the first write brings 2, so the read can end only after the
    // second one. The result joins both pieces.
    EXPECT_EQ(CoverWrite(client, "wx", 0).err, mgNoErr);
    EXPECT_EQ(CoverWrite(client, "yz", 0).err, mgNoErr);
    ASSERT_TRUE(Resumed());
    EXPECT_EQ(block.error, mgNoErr);
    EXPECT_EQ(block.waitingElement, nullptr);
    EXPECT_EQ(data.Text(), "wxyz");
}

// Shows what each mode does with bytes that arrived before the time-out. A standard read hands
// over the part it has, while a buffered read returns none and leaves them for the next read.
TEST_F(TCPCoversTest, ReadsEndOnTheirTimeOut) {
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(CoverPair(&client, &server));
    Read const now = CoverRead(server, 8, 0);
    EXPECT_EQ(now.err, ncTimeOutErr);
    EXPECT_TRUE(now.null);
    EXPECT_EQ(CoverWrite(client, "ab", 0).err, mgNoErr);
    // Of the 8 bytes asked for 2 are there, so the read waits out its 50 ms and gives both the
    // time-out error and "ab".
    Read const standard = CoverRead(server, 8, 50);
    EXPECT_EQ(standard.err, ncTimeOutErr);
    EXPECT_EQ(standard.bytes, "ab");
    EXPECT_EQ(CoverWrite(client, "cd", 0).err, mgNoErr);
    Read const buffered = CoverRead(server, 8, 50, kNCReadBuffered);
    EXPECT_EQ(buffered.err, ncTimeOutErr);
    EXPECT_TRUE(buffered.null);
    // The "cd" that the buffered read did not hand over is still first in line, so a read of
    // exactly 2 bytes gets it.
    EXPECT_EQ(CoverRead(server, 2).bytes, "cd");
}

TEST_F(TCPCoversTest, ALineReadStopsAtCarriageReturnLineFeed) {
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(CoverPair(&client, &server));
    EXPECT_EQ(CoverWrite(client, "one\r\ntwo", 0).err, mgNoErr);
    // The limit of 100 is not reached: the read ends after 5 bytes, with the line end included in
    // the result. The rest stays for the next read.
    Read const r = CoverRead(server, 100, kWaitMs, kNCReadCRLF);
    EXPECT_EQ(r.err, mgNoErr);
    EXPECT_EQ(r.bytes, "one\r\n");
    EXPECT_EQ(CoverRead(server, 3).bytes, "two");
}

TEST_F(TCPCoversTest, AnImmediateReadShortensTheStringToWhatArrived) {
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(CoverPair(&client, &server));
    EXPECT_EQ(CoverWrite(client, "abc", 0).err, mgNoErr);
    Read const r = CoverRead(server, 100, kWaitMs, kNCReadImmediate);
    EXPECT_EQ(r.err, mgNoErr);
    ASSERT_FALSE(r.bytes.empty());
    // An immediate read takes what is there, and TCP may deliver the text in pieces. Any non-empty
    // beginning of "abc" therefore passes; if one byte came, it is compared with "a".
    EXPECT_EQ(r.bytes, std::string("abc").substr(0, r.bytes.size()));
}

TEST_F(TCPCoversTest, AWaitGivesThePeersPortAndAddress) {
    uint16_t port = 0;
    MagicCookie_t const listener = CoverListener(&port);
    ASSERT_NE(listener, 0u);
    EXPECT_NE(port, 0);
    uint16_t const local = 0;
    StringVar address("localhost");
    TCPCoverBlock block = {VI(), 0, 0, nullptr};
    MagicCookie_t client = 0;
    // The open may end at once or later, and Finished covers both: it is given the return value
    // and the block's error, and yields the final result.
    MgErr const err =
        SlotRoutine<decltype(TCPOpenConCover)>(379)(&block, kWaitMs, &local, &port, &client, address.get());
    ASSERT_EQ(Finished(err, block.error), mgNoErr);
    Accepted const dotted = CoverAccept(listener);
    EXPECT_EQ(dotted.err, mgNoErr);
    EXPECT_NE(dotted.conn, 0u);
    EXPECT_NE(dotted.port, 0);
    EXPECT_EQ(dotted.address, "127.0.0.1");
    // The first connection was used up by the first accept, so the name look-up needs a second
    // one. Its flag of 1 turns the address from dotted form into the host name.
    CoverOpen(port);
    EXPECT_EQ(CoverAccept(listener, 1).address, "localhost");
}

TEST_F(TCPCoversTest, AWaitEndsOnItsTimeOutWithoutOutputs) {
    uint16_t port = 0;
    MagicCookie_t const listener = CoverListener(&port);
    // The outputs start with values a wait could not leave by accident, so the zeroes and the null
    // string below prove that the time-out cleared them.
    StringVar address("stale");
    MagicCookie_t conn = 5;
    uint16_t remotePort = 9;
    // Nobody connects, and a time-out of 0 makes the wait end within the call instead of pending.
    int32_t timeout = 0;
    TCPWaitBlock block = {VI(), 0, 0, &conn, &remotePort, address.Var(), listener, &timeout, 0};
    EXPECT_EQ(SlotRoutine<decltype(TCPWaitListenCover)>(376)(&block), ncTimeOutErr);
    EXPECT_EQ(block.error, ncTimeOutErr);
    EXPECT_EQ(conn, 0u);
    EXPECT_EQ(remotePort, 0);
    EXPECT_EQ(address.get(), nullptr);
    EXPECT_EQ(block.waitingElement, nullptr);
}

TEST_F(TCPCoversTest, AnOpenOfAnUnknownHostOrAClosedPortFails) {
    // The top-level name "invalid" is reserved and never resolves, so the open fails in the
    // look-up, before any connection is tried.
    StringVar nowhere("nowhere.invalid");
    uint16_t port = 1;
    // Both connection outputs, the block's and the separate one, start at 7, so that the failed
    // open must set each of them to 0.
    TCPCoverBlock block = {VI(), 0, 7, nullptr};
    MagicCookie_t conn = 7;
    EXPECT_EQ(SlotRoutine<decltype(TCPOpenConCover)>(379)(&block, kWaitMs, nullptr, &port, &conn, nowhere.get()),
              ncBadAddressErr);
    EXPECT_EQ(block.waitingElement, nullptr);
    EXPECT_EQ(block.conn, 0u);
    EXPECT_EQ(conn, 0u);

    uint16_t freePort = 0;
    // Opening a listener and closing it again yields a port number on which nothing listens, so a
    // connect to it is refused rather than left to time out.
    MagicCookie_t const listener = CoverListener(&freePort);
    EXPECT_EQ(SlotRoutine<decltype(TCPCloseConCover)>(377)(listener), mgNoErr);
    StringVar loopback("127.0.0.1");
    block = {VI(), 0, 0, nullptr};
    MgErr const err =
        SlotRoutine<decltype(TCPOpenConCover)>(379)(&block, kWaitMs, nullptr, &freePort, &conn, loopback.get());
    EXPECT_EQ(Finished(err, block.error), ncConnRefusedErr);
}

// A listener outside the socket layer that accepts nothing: once its queue
// is full the system drops the next connects' requests, so they pend until
// their time-out.
class FullListener {
public:
    // Port 0 lets the system choose, and the name query then reads the chosen port back, so the
    // bind must come first. The checks are EXPECTs because gtest's ASSERT macros return from the
    // function and cannot be used in a constructor.
    FullListener() : m_fd(PlatformSocketCreate(kPlatformAfInet, kPlatformSockStream)) {
        EXPECT_GE(m_fd, 0);
        EXPECT_EQ(PlatformSocketBind(m_fd, kLoopback, 0), 0);
        EXPECT_EQ(PlatformSocketGetName(m_fd, nullptr, &m_port), 0);
        EXPECT_EQ(PlatformSocketListen(m_fd, 0), 0);
    }
    ~FullListener() { PlatformSocketClose(m_fd); }
    // A copy would close the same descriptor a second time.
    FullListener(FullListener const&) = delete;
    FullListener& operator=(FullListener const&) = delete;
    uint16_t Port() const { return m_port; }

private:
    int32_t m_fd;
    uint16_t m_port = 0;
};

// Looks for an open that first pends and then fails, which depends on how the system treats a full
// queue. Connections that succeed are not closed in the loop, so each one helps to fill the queue
// for the next attempt.
TEST_F(TCPCoversTest, AnOpenThatFailsAfterPendingTakesItsCleanupAway) {
    FullListener const listener;
    uint16_t port = listener.Port();
    StringVar loopback("127.0.0.1");
    bool failedLater = false;
    for (int32_t attempt = 0; attempt < 8 && !failedLater; ++attempt) {
        TCPCoverBlock block = {VI(), 0, 0, nullptr};
        MagicCookie_t conn = 0;
        MgErr const err =
            SlotRoutine<decltype(TCPOpenConCover)>(379)(&block, 100, nullptr, &port, &conn, loopback.get());
        // Such an attempt ended within the call, whether well or badly, and says nothing about a
        // later failure.
        if (err != ncInProgress)
            continue;
        ASSERT_TRUE(Resumed());
        // This open pended but still got through, so the next attempt is needed.
        if (block.error == mgNoErr)
            continue;
        failedLater = true;
        EXPECT_EQ(block.error, ncTimeOutErr);
        // The cookie was already stored in conn when the open pended. After the failure it must be
        // closed and its cleanup entry gone, which CleanupModeOf reports as -1.
        EXPECT_EQ(block.conn, 0u);
        EXPECT_FALSE(IsOpen(conn));
        EXPECT_EQ(CleanupModeOf(ActiveConnCleanup, conn), -1);
    }
    // If no attempt pended and then failed, the case under test never arose, so the test is
    // skipped rather than passed.
    if (!failedLater)
        GTEST_SKIP() << "the system queued or refused every connection at once";
}

TEST_F(TCPCoversTest, ACountedWriteWithoutMemoryGivesTwoAndSendsNothing) {
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(CoverPair(&client, &server));
    // The string is made before the failure is armed, so that the failure falls in the write's own
    // allocation. It is disarmed right after the call, before the later writes and reads allocate.
    StringVar data("abc");
    int32_t count = -1;
    TCPCoverBlock block = {VI(), 0, 0, &count};
    MemInjectAllocFailures(1);
    MgErr const err = SlotRoutine<decltype(TCPWriteCover)>(378)(client, data.get(), kWaitMs, &block, 1);
    MemInjectAllocFailures(0);
    EXPECT_EQ(err, mFullErr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(block.waitingElement, nullptr);
    EXPECT_EQ(CoverRead(server, 1, 0).err, ncTimeOutErr);
    // The connection is still usable and in step after the failure: 4 bytes of count and 2 of text
    // arrive with nothing left over in front.
    EXPECT_EQ(CoverWrite(client, "de", 1).count, 6);
    EXPECT_EQ(CoverRead(server, 6).bytes, std::string("\0\0\0\2de", 6));
}

// A second counted write of a block whose first is still being sent (its VI
// reset and run again) is busy and leaves the first one's bytes alone.
TEST_F(TCPCoversTest, ACountedWriteOfABlockStillSendingIsBusyAndTheFirstArrivesIntact) {
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(CoverPair(&client, &server));
    // 32 MiB is far more than the socket buffers usually hold, so with nobody reading yet the
    // write cannot end within the call.
    std::string big(32 << 20, '\0');
    // The period of 26 does not divide any power of two, so a block that is lost, repeated or
    // moved by such an offset shows up in the comparison.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>('a' + i % 26);
    StringVar first(big);
    int32_t count = -1;
    // The error starts at -1, a value the poll below takes to mean that the write has not ended.
    TCPCoverBlock block = {VI(), -1, 0, &count};
    ASSERT_EQ(SlotRoutine<decltype(TCPWriteCover)>(378)(client, first.get(), -1, &block, 1), ncInProgress);
    StringVar second("again");
    int32_t secondCount = -1;
    // The refused call gets its own counter, so that whatever it stores cannot be mistaken for the
    // first write's count. The pointer is put back before the reads let the first write finish.
    block.data = &secondCount;
    EXPECT_EQ(SlotRoutine<decltype(TCPWriteCover)>(378)(client, second.get(), -1, &block, 1), ncBusyErr);
    block.data = &count;
    Read const head = CoverRead(server, 4);
    // 32 << 20 is 33554432, or 0x02000000, so the big-endian prefix is 02 00 00 00. A prefix of 5
    // here would mean that the second write had replaced the first one's bytes.
    EXPECT_EQ(head.bytes, std::string("\x02\0\0\0", 4));
    Read const body = CoverRead(server, static_cast<int32_t>(big.size()));
    EXPECT_EQ(body.err, mgNoErr);
    // Compared inside EXPECT_TRUE so that a mismatch does not print 32 MiB of text.
    EXPECT_TRUE(body.bytes == big);
    ASSERT_TRUE(WaitFor([&] { return Result(block.error) != -1; }, std::chrono::milliseconds(kWaitMs),
                        OccurProcessCurrentGroup, std::chrono::microseconds(200)));
    EXPECT_EQ(block.error, mgNoErr);
    // 33554432 bytes of text and 4 of prefix give 33554436.
    EXPECT_EQ(count, static_cast<int32_t>(big.size()) + 4);
}

TEST_F(TCPCoversTest, ANullListenerVariableIsReportedAndAnswersZero) {
    uint16_t const port = 0;
    // Reports from the set-up are dropped, so the text found below comes from this call. The call
    // still returns mgNoErr, and with nowhere to put a cookie it leaves no cleanup entry.
    m_reports.clear();
    EXPECT_EQ(SlotRoutine<decltype(TCPCreateListenCover)>(381)(&port, nullptr, nullptr, nullptr), mgNoErr);
    EXPECT_TRUE(m_reports.contains("listenerID was NULL in TCPCreateListenCover"));
    EXPECT_EQ(CleanupEntryCount(), 0);
}

TEST_F(TCPCoversTest, ACloseThroughTheCoverTakesTheCleanupAway) {
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(CoverPair(&client, &server));
    // Mode 2 is what a registered connection shows, and -1 means that it has no entry. Closing one
    // end takes away that end's entry alone; the other stays until the cleanup run closes it.
    EXPECT_EQ(CleanupModeOf(ActiveConnCleanup, client), 2);
    EXPECT_EQ(SlotRoutine<decltype(TCPCloseConCover)>(377)(client), mgNoErr);
    EXPECT_EQ(CleanupModeOf(ActiveConnCleanup, client), -1);
    EXPECT_FALSE(IsOpen(client));
    EXPECT_EQ(CleanupModeOf(ActiveConnCleanup, server), 2);
    RunCleanupProcsForDS(m_vi.DS());
    EXPECT_EQ(CleanupEntryCount(), 0);
    EXPECT_FALSE(IsOpen(server));
}

TEST_F(TCPCoversTest, AnOpenIsRegisteredForCleanupWhetherItEndsAtOnceOrLater) {
    uint16_t port = 0;
    MagicCookie_t const listener = CoverListener(&port);
    StringVar address("localhost");
    TCPCoverBlock block = {VI(), 0, 0, nullptr};
    MagicCookie_t conn = 0;
    MgErr const err = SlotRoutine<decltype(TCPOpenConCover)>(379)(&block, kWaitMs, nullptr, &port, &conn,
                                                                 address.get());
    ASSERT_TRUE(err == mgNoErr || err == ncInProgress) << err;
    // Checked before the open is known to have ended: the entry must exist even while it pends, or
    // a VI stopped at this moment would leave the connection open.
    EXPECT_EQ(CleanupModeOf(ActiveConnCleanup, conn), 2);
    EXPECT_EQ(Finished(err, block.error), mgNoErr);
    RunCleanupProcsForDS(m_vi.DS());
    EXPECT_FALSE(IsOpen(conn));
    EXPECT_FALSE(IsOpen(listener));
}

TEST_F(TCPCoversTest, TheVIsCleanupClosesWhatItsCoversLeftOpen) {
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(CoverPair(&client, &server));
    uint16_t port = 0;
    MagicCookie_t const listener = CoverListener(&port);
    NetAddr local;
    NCListenParamsInit(&local, 0);
    local.ip = kLoopback;
    MagicCookie_t udp = 0;
    ASSERT_EQ(SlotRoutine<decltype(UDPOpenCover)>(385)(&local, &udp, nullptr), mgNoErr);
    // Accepted and opened connections, a listener and a UDP endpoint are all on the same cleanup
    // list, so one run closes the four of them.
    for (MagicCookie_t c : {client, server, listener, udp})
        EXPECT_TRUE(IsOpen(c));
    RunCleanupProcsForDS(m_vi.DS());
    for (MagicCookie_t c : {client, server, listener, udp})
        EXPECT_FALSE(IsOpen(c)) << c;
    EXPECT_EQ(CleanupEntryCount(), 0);
}

TEST_F(TCPCoversTest, APendingReadEndsWhenTheVIsCleanupClosesItsConnection) {
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(CoverPair(&client, &server));
    StringVar data;
    TCPCoverBlock block = {VI(), 0, 0, data.Var()};
    // With a time-out of -1 and nothing sent, the close by the cleanup is what ends this read. The
    // VI must still be resumed, with an error and a null string.
    ASSERT_EQ(SlotRoutine<decltype(TCPReadCover)>(380)(server, 4, -1, &block, kNCReadStandard), ncInProgress);
    RunCleanupProcsForDS(m_vi.DS());
    ASSERT_TRUE(Resumed());
    EXPECT_EQ(block.error, ncConnClosedErr);
    EXPECT_EQ(data.get(), nullptr);
}

// A reset of a VI that waits on a socket cover: the reset puts the VI back
// on its run queue, and the operation's completion, whenever it comes,
// neither queues it again nor leaves anything open.
class SocketCoverResetTest : public SocketCoverTest {
protected:
    // What the start of a reset does with the VI's elements.
    void Reset() { CallElementCleanupProcs(m_vi.H()); }
    // True when the VI is on its run queue; it is taken off.
    bool Queued() { return RemExecQ(&m_runQueue, VI()) == 1; }
    // Gives a completion that should not queue the VI the time to do so.
    bool StaysUnqueued() {
        // Shows that something does not happen, so it has to allow time for it: the sleep lets
        // other threads finish, then this thread's occurrences are processed, and only then is the
        // queue looked at.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        OccurProcessCurrentGroup();
        return !Queued();
    }
    // Processes this thread's occurrences between the checks, so that completions which depend on
    // them can go on while the test waits.
    static bool PumpUntil(std::function<bool()> const& done) {
        return WaitFor(done, std::chrono::milliseconds(kWaitMs), OccurProcessCurrentGroup,
                       std::chrono::microseconds(200));
    }
};

TEST_F(SocketCoverResetTest, APendingReadsVIIsQueuedByTheResetAndNotAgainByTheRead) {
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(CoverPair(&client, &server));
    StringVar data;
    TCPCoverBlock block = {VI(), -1, 0, data.Var()};
    ASSERT_EQ(SlotRoutine<decltype(TCPReadCover)>(380)(server, 4, -1, &block, kNCReadStandard), ncInProgress);
    Reset();
    EXPECT_TRUE(Queued());
    EXPECT_EQ(block.waitingElement, nullptr);
    // The reset does not cancel the read. It still completes into the block and the string, so
    // both must outlive the reset.
    EXPECT_EQ(CoverWrite(client, "abcd", 0).err, mgNoErr);
    ASSERT_TRUE(PumpUntil([&] { return Result(block.error) == mgNoErr; }));
    EXPECT_EQ(data.Text(), "abcd");
    EXPECT_TRUE(StaysUnqueued());
}

TEST_F(SocketCoverResetTest, AReadThatEndsAtOnceLeavesNothingForAResetToQueue) {
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(CoverPair(&client, &server));
    EXPECT_EQ(CoverWrite(client, "ab", 0).err, mgNoErr);
    // Repeats a read without waiting time until the bytes are there. The one that succeeds has
    // ended within its call, so no VI is left waiting for the reset to find.
    ASSERT_TRUE(PumpUntil([&] { return CoverRead(server, 2, 0).bytes == "ab"; }));
    Reset();
    EXPECT_TRUE(StaysUnqueued());
}

TEST_F(SocketCoverResetTest, AResetVIsWaitClosesTheConnectionItAcceptsLater) {
    uint16_t port = 0;
    MagicCookie_t const listener = CoverListener(&port);
    MagicCookie_t conn = 0;
    uint16_t remotePort = 0;
    TCPWaitBlock block = {VI(), -1, 0, &conn, &remotePort, nullptr, listener, nullptr, 0};
    ASSERT_EQ(SlotRoutine<decltype(TCPWaitListenCover)>(376)(&block), ncInProgress);
    Reset();
    EXPECT_TRUE(Queued());
    NetAddr remote = {};
    remote.ip = kLoopback;
    remote.port = port;
    MagicCookie_t client = 0;
    // This end is opened below the covers, so the test closes it itself at the end.
    ASSERT_EQ(NCBlockingConnect(nullptr, &remote, kWaitMs, &client), mgNoErr);
    ASSERT_TRUE(PumpUntil([&] { return Result(block.error) == mgNoErr; }));
    ASSERT_NE(conn, 0u);
    // The wait first reports success and a cookie, and the close follows on its own. Hence the two
    // polls: one for the result, one for the connection to be gone.
    EXPECT_TRUE(PumpUntil([&] { return !IsOpen(conn); }));
    EXPECT_TRUE(StaysUnqueued());
    EXPECT_EQ(NCClose(client), mgNoErr);
}

// Between the wait's completion and the VI's finish of the wait the
// connection is the wait's: a reset then closes it, the finish keeps it.
TEST_F(SocketCoverResetTest, AResetBeforeTheFinishOfAWaitClosesItsConnection) {
    uint16_t port = 0;
    MagicCookie_t const listener = CoverListener(&port);
    NetAddr remote = {};
    remote.ip = kLoopback;
    remote.port = port;
    // Both cases run up to the same point, where the wait has completed and the VI is resumed.
    // They differ in what comes next: a reset, or the finish.
    for (bool const reset : {true, false}) {
        MagicCookie_t conn = 0;
        uint16_t remotePort = 0;
        TCPWaitBlock block = {VI(), -1, 0, &conn, &remotePort, nullptr, listener, nullptr, 0};
        ASSERT_EQ(SlotRoutine<decltype(TCPWaitListenCover)>(376)(&block), ncInProgress);
        MagicCookie_t client = 0;
        ASSERT_EQ(NCBlockingConnect(nullptr, &remote, kWaitMs, &client), mgNoErr);
        ASSERT_TRUE(Resumed());
        if (reset)
            Reset();
        else
            EXPECT_EQ(SlotRoutine<decltype(TCPFinishWait)>(382)(&block), mgNoErr);
        EXPECT_EQ(IsOpen(conn), !reset) << reset;
        EXPECT_EQ(CleanupModeOf(ActiveConnCleanup, conn), reset ? -1 : 2) << reset;
        // After a finish the connection is on the VI's ordinary cleanup list, so this later reset
        // must leave it open. After a first reset it has nothing more to do.
        Reset();
        EXPECT_EQ(IsOpen(conn), !reset) << reset;
        EXPECT_TRUE(StaysUnqueued());
        EXPECT_EQ(NCClose(client), mgNoErr);
    }
}

TEST_F(SocketCoverResetTest, APendingDatagramReadsVIIsQueuedByTheResetOnly) {
    NetAddr local;
    NCListenParamsInit(&local, 0);
    local.ip = kLoopback;
    MagicCookie_t a = 0, b = 0;
    uint16_t bPort = 0;
    ASSERT_EQ(SlotRoutine<decltype(UDPOpenCover)>(385)(&local, &a, nullptr), mgNoErr);
    ASSERT_EQ(SlotRoutine<decltype(UDPOpenCover)>(385)(&local, &b, &bPort), mgNoErr);
    StringVar data;
    uint32_t from = 0;
    uint16_t port = 0;
    // The error starts at 0, but a pending read sets it to ncInProgress, so the poll for mgNoErr
    // below cannot pass before the datagram is in.
    UDPReadBlock block = {data.Var(), &from, &port, 0, VI()};
    ASSERT_EQ(SlotRoutine<decltype(UDPReadCover)>(383)(&block, b, 16, -1), ncInProgress);
    Reset();
    EXPECT_TRUE(Queued());
    StringVar text("late");
    NetAddr to;
    NCListenParamsInit(&to, bPort);
    to.ip = kLoopback;
    ASSERT_EQ(SlotRoutine<decltype(UDPWriteCover)>(384)(&to, a, text.get()), mgNoErr);
    ASSERT_TRUE(PumpUntil([&] { return Result(block.error) == mgNoErr; }));
    EXPECT_TRUE(StaysUnqueued());
}

TEST_F(SocketCoverResetTest, AVIResumedBeforeAnyResetIsQueuedOnce) {
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(CoverPair(&client, &server));
    StringVar data;
    TCPCoverBlock block = {VI(), -1, 0, data.Var()};
    ASSERT_EQ(SlotRoutine<decltype(TCPReadCover)>(380)(server, 2, -1, &block, kNCReadStandard), ncInProgress);
    EXPECT_EQ(CoverWrite(client, "ok", 0).err, mgNoErr);
    // Resumed takes the VI off its queue, so any entry found after the reset would be a second
    // one. None may appear, since the completed read no longer names a waiting VI.
    ASSERT_TRUE(Resumed());
    Reset();
    EXPECT_TRUE(StaysUnqueued());
    EXPECT_EQ(data.Text(), "ok");
}

// The trace and profile events of the VI, in order.
std::vector<std::string> gTraceEvents;

class TracedCoversTest : public TCPCoversTest {
protected:
    // The hooks capture nothing and so record into a vector at namespace level. It outlives each
    // test and has to be emptied here.
    void SetUp() override {
        TCPCoversTest::SetUp();
        gTraceEvents.clear();
        SetTraceVIRunStop([](QElement*) { gTraceEvents.push_back("stop"); });
        SetTraceVIRunStart([](QElement*) { gTraceEvents.push_back("start"); });
        SetProfileSwitchVI([](QElement* from, QElement* to) {
            // An element given only as from means profiling goes off, and one given only as to
            // means it goes on. Both or neither is recorded as a switch, which neither test
            // expects.
            gTraceEvents.push_back(from && !to ? "profile off" : !from && to ? "profile on" : "profile switch");
        });
    }
    // Called after the connections are made, so that the opens and accepts of the set-up record no
    // events.
    void Trace() { m_queue->traceFlags = kTraceFlagTracing | kTraceFlagProfiling; }
};

TEST_F(TracedCoversTest, AnOperationThatEndsAtOnceStopsAndRestartsTheVIsTrace) {
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(CoverPair(&client, &server));
    Trace();
    EXPECT_EQ(CoverWrite(client, "now", 0).err, mgNoErr);
    // The trace stops before profiling goes off and starts before it comes back on; the comparison
    // checks this order as well as the events.
    EXPECT_EQ(gTraceEvents, (std::vector<std::string>{"stop", "profile off", "start", "profile on"}));
}

TEST_F(TracedCoversTest, APendingOperationLeavesTheRestartToTheVIsResumption) {
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(CoverPair(&client, &server));
    Trace();
    StringVar data;
    TCPCoverBlock block = {VI(), 0, 0, data.Var()};
    ASSERT_EQ(SlotRoutine<decltype(TCPReadCover)>(380)(server, 2, kWaitMs, &block, kNCReadStandard), ncInProgress);
    EXPECT_EQ(gTraceEvents, (std::vector<std::string>{"stop", "profile off"}));
    // Tracing is turned off before the write that completes the read. That write would otherwise
    // add its own four events and hide whether the pending read had added any.
    m_queue->traceFlags = 0;
    EXPECT_EQ(CoverWrite(client, "ok", 0).err, mgNoErr);
    ASSERT_TRUE(Resumed());
    EXPECT_EQ(data.Text(), "ok");
    EXPECT_EQ(gTraceEvents.size(), 2u);
}

TEST(SocketCoverCallbackTest, AnEventOfAnotherKindIsRefusedAndLeavesTheVIWaiting) {
    CapturedReports reports;
    NCEvt evt = {};
    // A write event handed to a check for read events must be refused, with a report that names
    // the callback.
    evt.what = kNCEvtWrite;
    EXPECT_FALSE(IsCoverEvent(&evt, kNCEvtRead, "TCPReadCallback"));
    EXPECT_TRUE(reports.contains("wrong event for TCPReadCallback"));
}

TEST(WirelessCoversTest, EveryIrdaAndBluetoothEntryIsNotSupported) {
    ASSERT_EQ(InstallSocketCoverGenCallbacks(), mgNoErr);
    for (int32_t slot : {716, 718, 794, 795, 796})
        EXPECT_EQ(SlotRoutine<MgErr()>(slot)(), ncNotSupportedErr) << slot;
    // These three have no row in the slot table above, so they are called directly.
    for (auto cover : {BtSetModeCover, BtGetModeCover, BtRfCommServiceQueryCover})
        EXPECT_EQ(cover(), ncNotSupportedErr);
    // The outputs start at 7 and 9 and must keep those values: the refusal leaves them alone
    // instead of zeroing them.
    uint16_t count = 7;
    int32_t devices = 9;
    EXPECT_EQ(SlotRoutine<decltype(IrdaDiscover)>(717)(&count, &devices), ncNotSupportedErr);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(devices, 9);
}

}  // namespace ZB_FILE_LOCAL
