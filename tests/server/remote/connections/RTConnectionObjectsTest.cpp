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
    EXPECT_EQ(conn->state.load(), kConnClosed);
    EXPECT_EQ(conn->GetHeaderSize(), kHTPGreetingSize);
    conn->greetingDone = 1;
    EXPECT_EQ(conn->GetHeaderSize(), kHTPHeaderSize);
    EXPECT_TRUE(Part()->channels.IsValid());
}

TEST_F(RTConnectionObjectsTest, ASecondConnectionReplacesTheFirst) {
    ASSERT_EQ(RTAllocateConnection(m_protocol, kRTTestLoopback, 0), mgNoErr);
    RTConnection* const first = Conn();
    CapturedReports reports;
    ASSERT_EQ(RTAllocateConnection(m_protocol, kRTTestLoopback, 0), mgNoErr);
    EXPECT_TRUE(reports.contains("RTProtocol::AllocateConn: Connection already exists"));
    EXPECT_NE(Conn(), first);
    EXPECT_TRUE(IsValidRTConnection(first));
    delete first;
    EXPECT_FALSE(IsValidRTConnection(first));
    EXPECT_NE(Conn(), nullptr);
}

TEST_F(RTConnectionObjectsTest, InitWithAnotherProtocolIsRefused) {
    ASSERT_EQ(RTAllocateConnection(m_protocol, kRTTestLoopback, 0), mgNoErr);
    RTConnection* const conn = Conn();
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
