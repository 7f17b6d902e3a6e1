/*
 * Sends and receives datagrams between loopback endpoints through the UDP cover slots, and checks
 * what a read leaves in its outputs on success, on refusal and on time-out. The fixture's helpers
 * open an endpoint, send, and receive with outputs that start out filled, so that clearing them
 * can be seen. A read that pends finishes through its block, as the TCP covers do. The last tests
 * open multicast endpoints, whose group and time-to-live travel in a record behind the local
 * address.
 */
#include "server/net/UDPCovers.h"

#include <gtest/gtest.h>

#include <climits>

#include "server/net/SocketCoverTestSupport.h"

namespace ZB_FILE_LOCAL {

class UDPCoversTest : public SocketCoverTest {
protected:
    // An endpoint of the VI on a loopback port the system chooses.
    MagicCookie_t Endpoint(uint16_t* port) {
        NetAddr local;
        // The address is set after the init call, which receives the structure with nothing in it
        // yet.
        NCListenParamsInit(&local, 0);
        local.ip = kLoopback;
        MagicCookie_t conn = 0;
        // A failed open is recorded but does not stop the test; the caller then gets the cookie as
        // the open left it.
        EXPECT_EQ(SlotRoutine<decltype(UDPOpenCover)>(385)(&local, &conn, port), mgNoErr);
        return conn;
    }
    MgErr Send(MagicCookie_t conn, uint32_t ip, uint16_t port, LStrHandle data) {
        NetAddr to;
        NCListenParamsInit(&to, port);
        to.ip = ip;
        return SlotRoutine<decltype(UDPWriteCover)>(384)(&to, conn, data);
    }
    struct Datagram {
        MgErr err;
        std::string bytes;
        uint32_t from;
        uint16_t port;
    };
    Datagram Receive(MagicCookie_t conn, int32_t maxSize, int32_t timeout = kWaitMs) {
        // The string, sender and port start with leftovers, so a test that expects an empty string
        // and zeroes proves that the read cleared them.
        StringVar data("left over");
        Datagram d = {mgNoErr, {}, 1, 1};
        UDPReadBlock block = {data.Var(), &d.from, &d.port, 0, VI()};
        MgErr const err = SlotRoutine<decltype(UDPReadCover)>(383)(&block, conn, maxSize, timeout);
        d.err = Finished(err, block.error);
        // The block must hold the result even when the read ended within the call, not just after
        // a wait.
        EXPECT_EQ(block.error, d.err);
        d.bytes = data.Text();
        return d;
    }
};

TEST_F(UDPCoversTest, ADatagramArrivesWithItsSender) {
    uint16_t aPort = 0, bPort = 0;
    MagicCookie_t const a = Endpoint(&aPort);
    MagicCookie_t const b = Endpoint(&bPort);
    ASSERT_NE(aPort, 0);
    StringVar text("ping");
    ASSERT_EQ(Send(a, kLoopback, bPort, text.get()), mgNoErr);
    Datagram const d = Receive(b, 100);
    EXPECT_EQ(d.err, mgNoErr);
    EXPECT_EQ(d.bytes, "ping");
    EXPECT_EQ(d.from, kLoopback);
    EXPECT_EQ(d.port, aPort);
}

TEST_F(UDPCoversTest, APendingReadResumesTheVIWithTheDatagram) {
    uint16_t aPort = 0, bPort = 0;
    MagicCookie_t const a = Endpoint(&aPort);
    MagicCookie_t const b = Endpoint(&bPort);
    StringVar data;
    uint32_t from = 0;
    uint16_t port = 0;
    UDPReadBlock block = {data.Var(), &from, &port, 0, VI()};
    ASSERT_EQ(SlotRoutine<decltype(UDPReadCover)>(383)(&block, b, 16, kWaitMs), ncInProgress);
    // While the read is pending, the block shows ncInProgress and not the 0 it was made with.
    EXPECT_EQ(block.error, ncInProgress);
    StringVar text("later");
    ASSERT_EQ(Send(a, kLoopback, bPort, text.get()), mgNoErr);
    ASSERT_TRUE(Resumed());
    EXPECT_EQ(block.error, mgNoErr);
    EXPECT_EQ(block.waitingElement, nullptr);
    EXPECT_EQ(data.Text(), "later");
    EXPECT_EQ(port, aPort);
}

TEST_F(UDPCoversTest, ANullStringSendsAnEmptyDatagram) {
    uint16_t aPort = 0, bPort = 0;
    MagicCookie_t const a = Endpoint(&aPort);
    MagicCookie_t const b = Endpoint(&bPort);
    // A datagram without bytes is still a datagram: the read ends with success and the sender's
    // port, not with a time-out.
    ASSERT_EQ(Send(a, kLoopback, bPort, nullptr), mgNoErr);
    Datagram const d = Receive(b, 10);
    EXPECT_EQ(d.err, mgNoErr);
    EXPECT_EQ(d.bytes, "");
    EXPECT_EQ(d.port, aPort);
}

TEST_F(UDPCoversTest, ANegativeSizeGivesOneAndAnEmptyString) {
    uint16_t port = 0;
    MagicCookie_t const b = Endpoint(&port);
    // Nothing was sent, so the error comes from the size itself and not from any data.
    Datagram const d = Receive(b, -1);
    EXPECT_EQ(d.err, mgArgErr);
    EXPECT_EQ(d.bytes, "");
    EXPECT_EQ(d.from, 0u);
    EXPECT_EQ(d.port, 0);
}

TEST_F(UDPCoversTest, ASizeTheStringCannotTakeGivesTwoAndAnEmptyString) {
    uint16_t port = 0;
    MagicCookie_t const b = Endpoint(&port);
    // Again nothing was sent: the read fails for want of memory for the string, whatever might
    // arrive, and its outputs are cleared as on the other errors.
    Datagram const d = Receive(b, INT32_MAX);
    EXPECT_EQ(d.err, mFullErr);
    EXPECT_EQ(d.bytes, "");
    EXPECT_EQ(d.from, 0u);
    EXPECT_EQ(d.port, 0);
}

TEST_F(UDPCoversTest, AReadThatTimesOutZeroesItsOutputs) {
    uint16_t port = 0;
    MagicCookie_t const b = Endpoint(&port);
    // With no waiting time and no datagram there, the read ends within the call.
    Datagram const d = Receive(b, 10, 0);
    EXPECT_EQ(d.err, ncTimeOutErr);
    EXPECT_EQ(d.bytes, "");
    EXPECT_EQ(d.from, 0u);
    EXPECT_EQ(d.port, 0);
}

TEST_F(UDPCoversTest, ADatagramLongerThanTheSizeIsCutToIt) {
    uint16_t aPort = 0, bPort = 0;
    MagicCookie_t const a = Endpoint(&aPort);
    MagicCookie_t const b = Endpoint(&bPort);
    StringVar text("0123456789");
    ASSERT_EQ(Send(a, kLoopback, bPort, text.get()), mgNoErr);
    Datagram const d = Receive(b, 4);
    EXPECT_LE(d.bytes.size(), 4u);
    // The error code is left open, and any beginning of "0123" passes, even an empty one. What
    // matters is that no more than 4 bytes come back and that they are the first ones.
    EXPECT_EQ(d.bytes, std::string("0123").substr(0, d.bytes.size()));
}

// The two words after the local address: the group and the time-to-live.
UDPMulticastOpenRecord MulticastRecord(uint32_t const* group, uint16_t const* ttl) {
    // The record stores the two pointers and not their values, so the caller's variables must live
    // until the open is done. Either may be null, for no group or no time-to-live given.
    UDPMulticastOpenRecord r = {};
    NCListenParamsInit(&r.local, 0);
    r.group = group;
    r.ttl = ttl;
    return r;
}

TEST_F(UDPCoversTest, AMulticastGroupOutsideTheMulticastRangeGives110) {
    // The first byte is 10, while IPv4 multicast addresses start with 224 to 239.
    uint32_t const notAGroup = 0x0A000001;  // 10.0.0.1
    UDPMulticastOpenRecord r = MulticastRecord(&notAGroup, nullptr);
    MagicCookie_t conn = 0;
    // The cover is handed the address of local alone and finds the group behind it, so the order
    // of the record's fields is part of the call.
    EXPECT_EQ(SlotRoutine<decltype(UDPMOpenCover)>(386)(&r.local, &conn), ncMcastBadGroupErr);
    EXPECT_EQ(conn, 0u);
    EXPECT_EQ(CleanupEntryCount(), 0);
}

TEST_F(UDPCoversTest, AMulticastEndpointJoinsItsGroupAndReceivesWhatIsSentToIt) {
    uint16_t port = 0;
    // Opens an ordinary endpoint just to learn a free port, and closes it so that the receiver can
    // bind to the same number.
    EXPECT_EQ(SlotRoutine<decltype(TCPCloseConCover)>(377)(Endpoint(&port)), mgNoErr);
    uint32_t const group = 0xEFFF0001;  // 239.255.0.1
    UDPMulticastOpenRecord receiver = MulticastRecord(&group, nullptr);
    receiver.local.port = port;
    MagicCookie_t in = 0;
    ASSERT_EQ(SlotRoutine<decltype(UDPMOpenCover)>(386)(&receiver.local, &in), mgNoErr);
    EXPECT_EQ(CleanupModeOf(ActiveConnCleanup, in), 2);
    uint16_t const ttl = 0;  // stays on this host
    // The sender joins no group: sending to a group does not need membership, only receiving does.
    UDPMulticastOpenRecord sender = MulticastRecord(nullptr, &ttl);
    MagicCookie_t out = 0;
    ASSERT_EQ(SlotRoutine<decltype(UDPMOpenCover)>(386)(&sender.local, &out), mgNoErr);
    StringVar text("to all");
    ASSERT_EQ(Send(out, group, port, text.get()), mgNoErr);
    Datagram const d = Receive(in, 100);
    EXPECT_EQ(d.err, mgNoErr);
    EXPECT_EQ(d.bytes, "to all");
    // Multicast endpoints are on the VI's cleanup list like the others, so one run closes both.
    RunCleanupProcsForDS(m_vi.DS());
    EXPECT_FALSE(IsOpen(in));
    EXPECT_FALSE(IsOpen(out));
}

}  // namespace ZB_FILE_LOCAL
