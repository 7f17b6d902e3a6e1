// UDP endpoints over loopback: receives at once, with a completion and with
// time-outs, sends, and the checks that keep plain and multicast endpoints
// apart. No datagram is ever sent to a multicast group.
#include <gtest/gtest.h>

#include <string>

#include "manager/net/Datagram.h"
#include "support/SocketTestSupport.h"

namespace ZB_FILE_LOCAL {

// Opens UDP and multicast endpoints on loopback and checks how receives and sends end. NCReadFrom
// either finishes at once or returns ncInProgress; the result then comes as one kNCEvtDatagram
// completion, which the tests pump for. The count is passed in as the buffer's size and comes back
// as the bytes received, so it is set again before each new receive that reads it back. Buffer,
// count and sender address must live until a pending receive has ended.
class DatagramTest : public SocketTest {
protected:
    // A plain UDP endpoint on loopback and its port.
    MagicCookie_t Endpoint(int32_t ioThread, uint16_t* port) {
        // Port 0 lets the system pick a free port, which comes back through `port`; tests then do
        // not collide over a fixed number.
        NetAddr local = Loopback(0);
        MagicCookie_t conn = 0;
        EXPECT_EQ(NCConnect2(&local, nullptr, nullptr, 0, -1, &conn, port, ioThread), mgNoErr);
        return conn;
    }
};

TEST_F(DatagramTest, AReceiveWithTimeOutZeroOnAnEmptySocketGives56AndCountZero) {
    uint16_t port = 0;
    MagicCookie_t udp = Endpoint(1, &port);
    EXPECT_NE(port, 0);
    char buffer[16];
    int32_t count = sizeof buffer;
    NetAddr from;
    EXPECT_EQ(NCReadFrom(udp, buffer, &count, 0, nullptr, 0, &from), ncTimeOutErr);
    // The count went in as 16, so the 0 was written by the call, also on a time-out.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(NCClose(udp), mgNoErr);
}

TEST_F(DatagramTest, DatagramsArriveWithTheirSendersAddress) {
    for (int32_t ioThread : {0, 1}) {
        SCOPED_TRACE(ioThread);
        uint16_t portA = 0, portB = 0;
        MagicCookie_t a = Endpoint(ioThread, &portA);
        MagicCookie_t b = Endpoint(ioThread, &portB);
        char buffer[32];
        int32_t count = sizeof buffer;
        Completions received;
        NetAddr from;
        ASSERT_EQ(NCReadFrom(b, buffer, &count, -1, Completions::Proc, received.Arg(), &from), ncInProgress);
        // An endpoint holds one pending receive. The second is refused at once and does not
        // disturb the first, which alone completes below.
        EXPECT_EQ(NCReadFrom(b, buffer, &count, -1, Completions::Proc, received.Arg(), &from), ncBusyErr);
        NetAddr to = Loopback(portB);
        EXPECT_EQ(NCWriteTo(a, "first", 5, -1, nullptr, 0, &to), mgNoErr);
        ASSERT_TRUE(PumpUntilCount(received, 1));
        Completions::Entry e = received.Last();
        EXPECT_EQ(e.evt.what, kNCEvtDatagram);
        EXPECT_EQ(e.evt.result, mgNoErr);
        EXPECT_EQ(e.evt.u.datagram.count, 5);
        EXPECT_EQ(e.evt.u.datagram.from.ip, kLoopback);
        EXPECT_EQ(e.evt.u.datagram.from.port, portA);
        EXPECT_EQ(std::string(buffer, 5), "first");
        // A datagram already there is received at once.
        EXPECT_EQ(NCWriteTo(a, "second", 6, -1, nullptr, 0, &to), mgNoErr);
        // A send that has returned does not mean the datagram can already be read. Without this
        // wait the receive with time-out 0 could end with ncTimeOutErr.
        ASSERT_TRUE(WaitReadable(b));
        count = sizeof buffer;
        ASSERT_EQ(NCReadFrom(b, buffer, &count, 0, nullptr, 0, &from), mgNoErr);
        EXPECT_EQ(count, 6);
        EXPECT_EQ(from.port, portA);
        EXPECT_EQ(std::string(buffer, 6), "second");
        NCClose(a);
        NCClose(b);
    }
}

TEST_F(DatagramTest, APendingReceiveEndsWith56AfterItsTimeOutAnd66WhenClosed) {
    uint16_t port = 0;
    MagicCookie_t udp = Endpoint(1, &port);
    char buffer[8];
    int32_t count = sizeof buffer;
    Completions received;
    // The sender's address is optional, so null is passed. Nothing is ever sent to this endpoint,
    // and only the time-out can end the receive.
    ASSERT_EQ(NCReadFrom(udp, buffer, &count, 30, Completions::Proc, received.Arg(), nullptr), ncInProgress);
    ASSERT_TRUE(PumpUntilCount(received, 1));
    EXPECT_EQ(received.Last().evt.what, kNCEvtDatagram);
    EXPECT_EQ(received.Last().evt.result, ncTimeOutErr);
    EXPECT_EQ(received.Last().evt.u.datagram.count, 0);
    count = sizeof buffer;
    ASSERT_EQ(NCReadFrom(udp, buffer, &count, -1, Completions::Proc, received.Arg(), nullptr), ncInProgress);
    EXPECT_EQ(NCClose(udp), mgNoErr);
    // Checked without pumping: the pending receive's completion has already been delivered when
    // NCClose returns, so the caller may then release the buffer.
    ASSERT_EQ(received.count.load(), 2);
    EXPECT_EQ(received.Last().evt.what, kNCEvtDatagram);
    EXPECT_EQ(received.Last().evt.result, ncConnClosedErr);
}

TEST_F(DatagramTest, APlainEndpointCannotSendToAGroup) {
    uint16_t port = 0;
    MagicCookie_t udp = Endpoint(1, &port);
    NetAddr group = Loopback(9);
    for (uint32_t ip : {0xEF010203u, 0xE0000000u, 0xEFFFFFFFu}) {
        group.ip = ip;
        EXPECT_EQ(NCWriteTo(udp, "x", 1, -1, nullptr, 0, &group), ncMcastPlainEndpointErr) << std::hex << ip;
    }
    EXPECT_EQ(NCWriteTo(udp, "x", 1, -1, nullptr, 0, nullptr), mgArgErr);
    EXPECT_EQ(NCWriteTo(udp, "x", 1, -2, nullptr, 0, &group), mgArgErr);
    NCClose(udp);
}

TEST_F(DatagramTest, TCPConnectionsAreNotDatagramEndpoints) {
    MagicCookie_t client = 0, server = 0;
    // The helper's own assertions only leave the helper; this wrapper ends the test too, so that
    // it does not go on with connections that were never made.
    ASSERT_NO_FATAL_FAILURE(Connect(1, &client, &server));
    char buffer[4];
    int32_t count = sizeof buffer;
    NetAddr to = Loopback(9);
    EXPECT_EQ(NCReadFrom(client, buffer, &count, 0, nullptr, 0, nullptr), mgArgErr);
    EXPECT_EQ(NCWriteTo(client, "x", 1, -1, nullptr, 0, &to), mgArgErr);
    count = sizeof buffer;
    EXPECT_EQ(NCReadFrom(client, buffer, &count, -2, nullptr, 0, nullptr), mgArgErr);
    NCClose(client);
    NCClose(server);
}

TEST(DatagramAddresses, TheMulticastRangeIs224To239) {
    struct Case {
        uint32_t ip;
        bool multicast;
    };
    for (Case c : {Case{0xDFFFFFFF, false}, Case{0xE0000000, true}, Case{0xEF010203, true}, Case{0xEFFFFFFF, true},
                   Case{0xF0000000, false}, Case{0x7F000001, false}, Case{0, false}})
        EXPECT_EQ(NCIsMulticastAddress(c.ip), c.multicast) << std::hex << c.ip;
}

TEST_F(DatagramTest, AMulticastEndpointWithoutGroupSendsToGroupsOnlyWithAOneByteTimeToLive) {
    NetAddr local = Loopback(0);
    uint16_t ttl = 3;
    MagicCookie_t sender = 0;
    ASSERT_EQ(NCMulticastConnect(&local, nullptr, &ttl, &sender, 1), mgNoErr);
    int32_t fd = -1;
    ASSERT_EQ(NCGetSocket(sender, &fd), mgNoErr);
    int32_t value = 0;
    // Asks the socket itself, to show that the time-to-live reached the system and was not merely
    // accepted by the call.
    ASSERT_EQ(PlatformSocketGetOption(fd, PlatformSockOption::kMulticastTtl, &value), 0);
    EXPECT_EQ(value, 3);
    NetAddr to = Loopback(9);
    // The reverse of the plain endpoint's rule: a multicast endpoint refuses a destination that is
    // not a group. Having joined no group, it cannot receive either.
    EXPECT_EQ(NCWriteTo(sender, "x", 1, -1, nullptr, 0, &to), ncMcastDestinationErr);
    char buffer[4];
    int32_t count = sizeof buffer;
    EXPECT_EQ(NCReadFrom(sender, buffer, &count, 0, nullptr, 0, nullptr), ncMcastSendOnlyErr);
    NCClose(sender);
    // Neither group nor time-to-live: a sending endpoint too. A time-to-live
    // beyond one byte is cut to 255.
    ttl = 1000;
    // The casts give both list elements one type; a bare nullptr beside a pointer would leave the
    // list's type undeducible.
    for (uint16_t const* t : {static_cast<uint16_t const*>(nullptr), static_cast<uint16_t const*>(&ttl)}) {
        ASSERT_EQ(NCMulticastConnect(&local, nullptr, t, &sender, 1), mgNoErr);
        EXPECT_EQ(NCReadFrom(sender, buffer, &count, 0, nullptr, 0, nullptr), ncMcastSendOnlyErr);
        if (t) {
            NCGetSocket(sender, &fd);
            PlatformSocketGetOption(fd, PlatformSockOption::kMulticastTtl, &value);
            // Cutting to 255 differs from keeping the low byte, which would turn 1000 into 232.
            EXPECT_EQ(value, 255);
        }
        NCClose(sender);
    }
}

TEST_F(DatagramTest, MulticastEndpointsRefuseBadArguments) {
    NetAddr local = Loopback(0);
    // Starts at 1 so that the 0 expected after a failure must have been written by the call; it is
    // set to 1 again before the next attempt.
    MagicCookie_t conn = 1;
    uint32_t notAGroup = 0x01020304;
    EXPECT_EQ(NCMulticastConnect(&local, &notAGroup, nullptr, &conn, 1), ncMcastBadGroupErr);
    EXPECT_EQ(conn, 0u);
    CapturedReports reports;
    conn = 1;
    // The source address and the place for the new connection are both required; leaving out
    // either gives the same error.
    EXPECT_EQ(NCMulticastConnect(nullptr, nullptr, nullptr, &conn, 1), ncNotConnectedErr);
    EXPECT_EQ(conn, 0u);
    EXPECT_EQ(NCMulticastConnect(&local, nullptr, nullptr, nullptr, 1), ncNotConnectedErr);
    EXPECT_TRUE(reports.contains("NCMulticastConnect: nc and srcAddr must both be non-null"));
}

}  // namespace ZB_FILE_LOCAL
