// The host-target connection and protocol objects: the validity lists,
// their buffers, a second connection, and a connection's protocol.
#include "server/remote/RTConnTestSupport.h"

namespace ZB_FILE_LOCAL {

using RTConnectionObjectsTest = RTConnFixture;

TEST_F(RTConnectionObjectsTest, ANewConnectionHasItsBuffersAndIsListed) {
    ASSERT_EQ(RTAllocateConnection(m_protocol, kRTTestLoopback, 0), mgNoErr);
    RTConnection* const conn = Conn();
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(DSGetHandleSize(conn->receiveBuffer), kRTBufferSize);
    EXPECT_EQ(DSGetHandleSize(conn->outBuffer), kRTBufferSize);
    EXPECT_EQ(conn->m_zbCntxPtr, m_protocol);
    EXPECT_NE(conn->conn, 0u);
    // Allocation only builds the object: its buffers and list entry exist, but no host is attached
    // yet, so the state is still closed.
    EXPECT_EQ(conn->state.load(), kConnClosed);
    EXPECT_EQ(conn->GetHeaderSize(), kHTPGreetingSize);
    // The header size follows this flag, because the first thing a peer sends is the greeting,
    // which has its own size, and ordinary message headers come only after it.
    conn->greetingDone = 1;
    EXPECT_EQ(conn->GetHeaderSize(), kHTPHeaderSize);
    EXPECT_TRUE(Part()->channels.IsValid());
}

TEST_F(RTConnectionObjectsTest, ASecondConnectionReplacesTheFirst) {
    ASSERT_EQ(RTAllocateConnection(m_protocol, kRTTestLoopback, 0), mgNoErr);
    // Counted after the first allocation, so an equal count later means one entry was removed for
    // the one added.
    size_t const live = RTConnectionList().size();
    CapturedReports reports;
    ASSERT_EQ(RTAllocateConnection(m_protocol, kRTTestLoopback, 0), mgNoErr);
    EXPECT_TRUE(reports.contains("RTProtocol::AllocateConn: Connection already exists"));
    // The first is freed: the new one takes its place in the list.
    EXPECT_EQ(RTConnectionList().size(), live);
    EXPECT_TRUE(IsValidRTConnection(Conn()));
}

TEST_F(RTConnectionObjectsTest, AReplacedHostConnectionIsClosedAndFreed) {
    ASSERT_NO_FATAL_FAILURE(Accept());
    // Socket cookie and descriptor are looked up before the second allocation, since that call
    // frees the connection they are read from.
    MagicCookie_t const socket = Conn()->nc;
    size_t const live = RTConnectionList().size();
    int32_t fd = -1;
    ASSERT_EQ(NCGetSocket(socket, &fd), mgNoErr);
    ASSERT_EQ(RTAllocateConnection(m_protocol, kRTTestLoopback, 0), mgNoErr);
    EXPECT_EQ(RTConnectionList().size(), live);
    EXPECT_EQ(Conn()->nc, 0u);
    // The old cookie no longer resolves, so the socket itself was closed and not merely dropped;
    // the client then sees the end of its stream.
    EXPECT_NE(NCGetSocket(socket, &fd), mgNoErr);
    EXPECT_TRUE(m_client.AwaitClose(kRTTestWaitMs));
}

TEST_F(RTConnectionObjectsTest, InitWithAnotherProtocolIsRefused) {
    ASSERT_EQ(RTAllocateConnection(m_protocol, kRTTestLoopback, 0), mgNoErr);
    RTConnection* const conn = Conn();
    // Repeating Init with the same protocol is harmless; only a different one is refused, and the
    // first stays attached.
    EXPECT_EQ(conn->Init(m_protocol), mgNoErr);
    RTProtocol other(0, nullptr);
    CapturedReports reports;
    EXPECT_EQ(conn->Init(&other), 42);
    EXPECT_TRUE(reports.contains("RT Conn is already intialized!!!"));
    EXPECT_EQ(conn->m_zbCntxPtr, m_protocol);
}

TEST_F(RTConnectionObjectsTest, ADeletedProtocolIsNoLongerValid) {
    auto* protocol = new RTProtocol(0, nullptr);
    ASSERT_EQ(protocol->Init(nullptr, 0), mgNoErr);
    EXPECT_TRUE(IsValidRTProtocol(protocol));
    ASSERT_EQ(RTAllocateConnection(protocol, kRTTestLoopback, 0), mgNoErr);
    RTConnection* const conn = protocol->GetConnection();
    delete protocol;
    // Both pointers dangle here, so the checks may only look the addresses up and must not
    // dereference them.
    EXPECT_FALSE(IsValidRTProtocol(protocol));
    EXPECT_FALSE(IsValidRTConnection(conn));
    EXPECT_FALSE(IsValidRTConnection(nullptr));
}

TEST_F(RTConnectionObjectsTest, ChannelsOfAConnectionWithoutProtocol) {
    RTEmbConnection loose(nullptr, nullptr, 0, 0);
    EXPECT_EQ(CreateChannel(&loose, 1), nullptr);
    EXPECT_EQ(CloseChannel(&loose, 5), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
