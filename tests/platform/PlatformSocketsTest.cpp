// The socket wrappers over loopback: addresses in the engine's byte order,
// blocking and non-blocking transfers, options, polling as select reports,
// the wake-up pipe and the replaceable name service.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/PlatformSockets.h"
#include "platform/PlatformStatus.h"

namespace ZB_FILE_LOCAL {

// The loopback address as a number with its first octet in the top byte: 0x7F is 127.
constexpr uint32_t kLoopback = 0x7F000001;

// A connected TCP pair over loopback, blocking.
class SocketPair : public testing::Test {
protected:
    // One thread can do all of this because the system completes the connection in the listen
    // queue, so the connect returns before the accept is called.
    void SetUp() override {
        m_listener = PlatformSocketCreate(kPlatformAfInet, kPlatformSockStream);
        ASSERT_GE(m_listener, 0);
        // Port 0 lets the system choose a free port, which is read back below; a fixed port could
        // already be in use.
        ASSERT_EQ(PlatformSocketBind(m_listener, kLoopback, 0), 0);
        ASSERT_EQ(PlatformSocketListen(m_listener, 4), 0);
        uint32_t ip = 0;
        ASSERT_EQ(PlatformSocketGetName(m_listener, &ip, &m_port), 0);
        EXPECT_EQ(ip, kLoopback);
        ASSERT_NE(m_port, 0);
        m_client = PlatformSocketCreate(kPlatformAfInet, kPlatformSockStream);
        ASSERT_GE(m_client, 0);
        ASSERT_EQ(PlatformSocketConnect(m_client, kLoopback, m_port), 0);
        uint32_t peerIp = 0;
        uint16_t peerPort = 0;
        m_server = PlatformSocketAccept(m_listener, &peerIp, &peerPort);
        ASSERT_GE(m_server, 0);
        EXPECT_EQ(peerIp, kLoopback);
        uint16_t clientPort = 0;
        // The null shows that the address may be left out when only the port is wanted. The port
        // must match the one the accept reported for its peer.
        ASSERT_EQ(PlatformSocketGetName(m_client, nullptr, &clientPort), 0);
        EXPECT_EQ(peerPort, clientPort);
    }
    void TearDown() override {
        // googletest runs TearDown even after a failed assertion in SetUp, so some descriptors may
        // still be -1.
        for (int32_t fd : {m_client, m_server, m_listener}) {
            if (fd >= 0)
                PlatformSocketClose(fd);
        }
    }
    void CloseClient() {
        PlatformSocketClose(m_client);
        // Without this, TearDown would close the number again, and the system may have given it to
        // another descriptor by then.
        m_client = -1;
    }

    int32_t m_listener = -1, m_client = -1, m_server = -1;
    uint16_t m_port = 0;
};

TEST_F(SocketPair, BytesCrossInBothDirections) {
    char const text[] = "hello";
    EXPECT_EQ(PlatformSocketSend(m_client, text, 5), 5);
    // Zeroed and longer than the 5 bytes received, so the text is terminated for the comparison.
    char got[8] = {};
    EXPECT_EQ(PlatformSocketRecv(m_server, got, sizeof got), 5);
    EXPECT_STREQ(got, "hello");
    EXPECT_EQ(PlatformSocketSend(m_server, "ok", 2), 2);
    EXPECT_EQ(PlatformSocketRecv(m_client, got, 2), 2);
    EXPECT_EQ(std::string(got, 2), "ok");
}

TEST_F(SocketPair, NonBlockingReceiveWithNothingThereGivesEAGAIN) {
    ASSERT_EQ(PlatformSocketSetNonBlocking(m_server, 1), 0);
    char byte;
    EXPECT_EQ(PlatformSocketRecv(m_server, &byte, 1), -1);
    // POSIX lets these two codes be equal or different, so either is accepted.
    EXPECT_TRUE(errnoGet() == EAGAIN || errnoGet() == EWOULDBLOCK);
}

TEST_F(SocketPair, PeerCloseReadsAsZeroBytesAndSendingGivesEPIPEWithoutASignal) {
    CloseClient();
    char byte;
    EXPECT_EQ(PlatformSocketRecv(m_server, &byte, 1), 0);
    // The first send may still be taken; a later one fails. The process must survive.
    int32_t r = 0;
    // The reset from the closed peer has to arrive before a send fails, hence up to 100 tries; the
    // first -1 ends the loop.
    for (int i = 0; i < 100 && r >= 0; ++i)
        r = PlatformSocketSend(m_server, "x", 1);
    EXPECT_EQ(r, -1);
    EXPECT_TRUE(errnoGet() == EPIPE || errnoGet() == ECONNRESET);
}

TEST_F(SocketPair, PollReportsReadableWritableAndHangUpAsSelectWould) {
    PlatformPollEntry e[2] = {{m_server, kPlatformPollRead | kPlatformPollWrite, 0}, {m_client, kPlatformPollRead, 0}};
    // Nothing to read yet: the server is only writable.
    ASSERT_EQ(PlatformPoll(e, 2, 0), 1);
    // The result of 1 counts entries with events, not events: only the server's entry has one.
    EXPECT_EQ(e[0].revents, kPlatformPollWrite);
    EXPECT_EQ(e[1].revents, 0);
    ASSERT_EQ(PlatformSocketSend(m_client, "z", 1), 1);
    ASSERT_EQ(PlatformPoll(e, 1, 1000), 1);
    EXPECT_EQ(e[0].revents, kPlatformPollRead | kPlatformPollWrite);
    // A hang-up shows as readable to a reader.
    CloseClient();
    char byte;
    // Takes the waiting byte out first, so that readable below can only come from the hang-up.
    ASSERT_EQ(PlatformSocketRecv(m_server, &byte, 1), 1);
    e[0].events = kPlatformPollRead;
    ASSERT_EQ(PlatformPoll(e, 1, 1000), 1);
    // The hang-up adds no flag of its own; a reader learns of it from a receive of zero bytes.
    EXPECT_EQ(e[0].revents, kPlatformPollRead);
}

TEST_F(SocketPair, OptionsAreSetAndReadBack) {
    int32_t v = -1;
    ASSERT_EQ(PlatformSocketSetOption(m_client, PlatformSockOption::kTcpNoDelay, 1), 0);
    ASSERT_EQ(PlatformSocketGetOption(m_client, PlatformSockOption::kTcpNoDelay, &v), 0);
    // Only nonzero is required, since a system may report an enabled option with a value other
    // than 1.
    EXPECT_NE(v, 0);
    ASSERT_EQ(PlatformSocketGetOption(m_client, PlatformSockOption::kError, &v), 0);
    EXPECT_EQ(v, 0);
    // The pending error can be read but not set.
    EXPECT_EQ(PlatformSocketSetOption(m_client, PlatformSockOption::kError, 1), -1);
    EXPECT_EQ(errnoGet(), ENOPROTOOPT);
}

TEST(PlatformSockets, ConnectToAClosedPortIsRefused) {
    // The probe only finds a free port: it is bound, asked for its number and closed without ever
    // listening, so nothing should answer there.
    int32_t probe = PlatformSocketCreate(kPlatformAfInet, kPlatformSockStream);
    ASSERT_GE(probe, 0);
    ASSERT_EQ(PlatformSocketBind(probe, kLoopback, 0), 0);
    uint16_t port = 0;
    ASSERT_EQ(PlatformSocketGetName(probe, nullptr, &port), 0);
    PlatformSocketClose(probe);
    int32_t s = PlatformSocketCreate(kPlatformAfInet, kPlatformSockStream);
    ASSERT_GE(s, 0);
    EXPECT_EQ(PlatformSocketConnect(s, kLoopback, port), -1);
    EXPECT_EQ(errnoGet(), ECONNREFUSED);
    PlatformSocketClose(s);
}

TEST(PlatformSockets, UnknownFamilyAndTypeAreRefused) {
    EXPECT_EQ(PlatformSocketCreate(kPlatformAfUnspec, kPlatformSockStream), -1);
    EXPECT_EQ(errnoGet(), EAFNOSUPPORT);
    EXPECT_EQ(PlatformSocketCreate(kPlatformAfInet, 99), -1);
    EXPECT_EQ(errnoGet(), EPROTOTYPE);
}

TEST(PlatformSockets, DatagramsCarryTheSendersAddress) {
    int32_t a = PlatformSocketCreate(kPlatformAfInet, kPlatformSockDatagram);
    int32_t b = PlatformSocketCreate(kPlatformAfInet, kPlatformSockDatagram);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_EQ(PlatformSocketBind(a, kLoopback, 0), 0);
    // Both sockets are bound, b so that there is a port to send to and a so that the sender's port
    // is known for the comparison.
    ASSERT_EQ(PlatformSocketBind(b, kLoopback, 0), 0);
    uint16_t portA = 0, portB = 0;
    PlatformSocketGetName(a, nullptr, &portA);
    PlatformSocketGetName(b, nullptr, &portB);
    ASSERT_EQ(PlatformSocketSendTo(a, "dgram", 5, kLoopback, portB), 5);
    char got[16] = {};
    uint32_t ip = 0;
    uint16_t port = 0;
    ASSERT_EQ(PlatformSocketRecvFrom(b, got, sizeof got, &ip, &port), 5);
    EXPECT_STREQ(got, "dgram");
    EXPECT_EQ(ip, kLoopback);
    EXPECT_EQ(port, portA);
    PlatformSocketClose(a);
    PlatformSocketClose(b);
}

TEST(PlatformSockets, MulticastTimeToLiveIsOneByte) {
    int32_t s = PlatformSocketCreate(kPlatformAfInet, kPlatformSockDatagram);
    ASSERT_GE(s, 0);
    ASSERT_EQ(PlatformSocketSetOption(s, PlatformSockOption::kMulticastTtl, 7), 0);
    int32_t ttl = 0;
    ASSERT_EQ(PlatformSocketGetOption(s, PlatformSockOption::kMulticastTtl, &ttl), 0);
    EXPECT_EQ(ttl, 7);
    // 255 is the largest value a byte holds; 256 must be refused, not cut down to 0.
    EXPECT_EQ(PlatformSocketSetOption(s, PlatformSockOption::kMulticastTtl, 256), -1);
    EXPECT_EQ(errnoGet(), EINVAL);
    PlatformSocketClose(s);
}

TEST(PlatformSockets, PollSaysWhenADescriptorIsNotOpen) {
    int32_t fds[2];
    ASSERT_EQ(PlatformPipeCreate(fds), 0);
    // Keeps the number after the close, since the test needs a descriptor value that is no longer
    // open.
    int32_t closed = fds[0];
    PlatformPipeClose(closed);
    EXPECT_EQ(PlatformDescriptorIsOpen(closed), 0);
    EXPECT_EQ(PlatformDescriptorIsOpen(fds[1]), 1);
    PlatformPollEntry e[2] = {{closed, kPlatformPollRead, 0}, {-1, kPlatformPollRead, 0}};
    // The closed descriptor counts as an entry with an event, while the negative one is skipped
    // with no events, as in POSIX poll; so the result is 1, not 2.
    ASSERT_EQ(PlatformPoll(e, 2, 0), 1);
    EXPECT_EQ(e[0].revents, kPlatformPollInvalid);
    EXPECT_EQ(e[1].revents, 0);
    PlatformPipeClose(fds[1]);
}

TEST(PlatformSockets, WakeUpPipeIsNonBlocking) {
    int32_t fds[2];
    ASSERT_EQ(PlatformPipeCreate(fds), 0);
    unsigned char byte = 0;
    // The pipe is empty but its write end is open, so a blocking read would hang here.
    EXPECT_EQ(PlatformPipeRead(fds[0], &byte, 1), -1);
    EXPECT_TRUE(errnoGet() == EAGAIN || errnoGet() == EWOULDBLOCK);
    unsigned char one = 1;
    ASSERT_EQ(PlatformPipeWrite(fds[1], &one, 1), 1);
    PlatformPollEntry e = {fds[0], kPlatformPollRead, 0};
    ASSERT_EQ(PlatformPoll(&e, 1, 1000), 1);
    EXPECT_EQ(PlatformPipeRead(fds[0], &byte, 1), 1);
    EXPECT_EQ(byte, 1);
    PlatformPipeClose(fds[0]);
    PlatformPipeClose(fds[1]);
}

TEST(PlatformSockets, LocalhostResolvesToLoopback) {
    uint32_t ip = 0;
    ASSERT_EQ(PlatformHostByName("localhost", &ip), 0);
    // Only the first octet is compared, because the whole 127 block is loopback and the system
    // decides which address localhost gets.
    EXPECT_EQ(ip >> 24, 127u);
    char name[256] = {};
    EXPECT_EQ(PlatformGetHostName(name, sizeof name), 0);
    EXPECT_GT(std::strlen(name), 0u);
}

// With TableByAddr this forms a name service of one entry, table-host for 0x0A000001. Everything
// else fails, so its answers cannot be mistaken for the system's.
int32_t TableByName(char const* name, uint32_t* ip) {
    if (std::strcmp(name, "table-host") != 0)
        return -1;
    *ip = 0x0A000001;
    return 0;
}

int32_t TableByAddr(uint32_t ip, char* name, size_t size) {
    if (ip != 0x0A000001)
        return -1;
    // snprintf writes at most size - 1 characters and a terminator, so a buffer of 4 receives
    // "tab".
    std::snprintf(name, size, "table-host");
    return 0;
}

TEST(PlatformSockets, ANameServiceOfItsOwnAnswersUntilReplaced) {
    // Static, so the pointer handed over stays valid beyond this scope.
    static PlatformNameService const table = {TableByName, TableByAddr};
    PlatformSetNameService(&table);
    uint32_t ip = 0;
    EXPECT_EQ(PlatformHostByName("table-host", &ip), 0);
    EXPECT_EQ(ip, 0x0A000001u);
    // The installed service answers alone: a name it does not know fails and is not passed on to
    // the system.
    EXPECT_EQ(PlatformHostByName("localhost", &ip), -1);
    char name[4];
    EXPECT_EQ(PlatformHostByAddr(0x0A000001, name, sizeof name), 0);
    EXPECT_STREQ(name, "tab");
    // Null brings back the default service. Other tests in this process, such as the one for
    // localhost, need it.
    PlatformSetNameService(nullptr);
    EXPECT_EQ(PlatformHostByName("localhost", &ip), 0);
}

}  // namespace ZB_FILE_LOCAL
