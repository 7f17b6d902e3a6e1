// The test kit's host against a target of the test's own on loopback that
// plays back fixed bytes: the greeting answer, then packets written for a
// little- or big-endian host.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "wire/HTPClient.h"

namespace ZB_FILE_LOCAL {

constexpr uint32_t kLoopbackIp = 0x7F000001;
constexpr int kWait = 20000;

// Accepts one connection, reads the 76-byte greeting, writes the answer,
// reads the number of bytes asked for after the greeting, then writes the
// rest of the script and closes.
class ScriptedTarget {
public:
    ScriptedTarget(wire::Bytes answer, wire::Bytes script, std::size_t readAfterGreeting)
        : m_answer(std::move(answer)), m_script(std::move(script)), m_readAfter(readAfterGreeting) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(kLoopbackIp);
        socklen_t len = sizeof a;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(m_listen, 1) == 0 &&
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~ScriptedTarget() {
        ::shutdown(m_listen, SHUT_RDWR);
        m_thread.join();
        ::close(m_listen);
    }
    uint16_t Port() const { return m_port; }
    // What came from the client (valid after the client saw the close).
    wire::Bytes const& Received() const { return m_received; }

private:
    void Serve() {
        int const fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            return;
        Read(fd, wire::kHTPGreetingBytes);
        ::send(fd, m_answer.data(), m_answer.size(), MSG_NOSIGNAL);
        Read(fd, wire::kHTPGreetingBytes + m_readAfter);
        ::send(fd, m_script.data(), m_script.size(), MSG_NOSIGNAL);
        ::close(fd);
    }

    void Read(int fd, std::size_t upTo) {
        uint8_t buffer[512];
        while (m_received.size() < upTo) {
            ssize_t const n = ::recv(fd, buffer, std::min(sizeof buffer, upTo - m_received.size()), 0);
            if (n <= 0)
                return;
            m_received.insert(m_received.end(), buffer, buffer + n);
        }
    }

    wire::Bytes m_answer;
    wire::Bytes m_script;
    std::size_t m_readAfter;
    wire::Bytes m_received;
    int m_listen = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
};

wire::Bytes Answer() {
    wire::Bytes a(76, 0);
    wire::Bytes const head = {0x5A, 0x42, 0x52, 0x54, 0, 0, 0, 3, 0x01, 0x02, 0x03, 0x04, 0, 0, 0, 2, 0, 0, 0, 7};
    std::copy(head.begin(), head.end(), a.begin());
    a[55] = 5;  // establish status
    a[59] = 1;  // flags
    a[63] = 14;
    return a;
}

void Append(wire::Bytes& to, wire::Bytes const& more) {
    to.insert(to.end(), more.begin(), more.end());
}

TEST(HTPClient, GreetsAndReadsTheAnswer) {
    ScriptedTarget target(Answer(), {}, 0);
    wire::HTPClient client;
    ASSERT_TRUE(client.Connect(kLoopbackIp, target.Port(), kWait));
    ASSERT_TRUE(client.Greet(wire::kHTPBigEndianHost));
    std::optional<wire::HTPGreetingAnswer> a = client.ReadGreetingAnswer(kWait);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->verifier, kHTPVerifier);
    EXPECT_EQ(a->version, 3u);
    EXPECT_EQ(a->versionWord, 0x01020304u);
    EXPECT_EQ(a->cpuKind, 2u);
    EXPECT_EQ(a->viCount, 7u);
    EXPECT_EQ(a->establishStatus, 5u);
    EXPECT_EQ(a->flags, 1u);
    EXPECT_EQ(a->osKind, 14u);
    EXPECT_EQ(a->zero, 0u);
    EXPECT_TRUE(a->restZero);
    EXPECT_FALSE(client.LittleEndian());
    ASSERT_TRUE(client.AwaitClose(kWait));
    wire::Bytes const greeting = target.Received();
    ASSERT_EQ(greeting.size(), 76u);
    EXPECT_EQ(wire::Bytes(greeting.begin(), greeting.begin() + 16),
              (wire::Bytes{0x5A, 0x42, 0x52, 0x54, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 2}));
    EXPECT_EQ(greeting[63], 14);
}

TEST(HTPClient, ReadsLittleEndianPacketsBackAsBuiltAndAwaitsByOpAndSeq) {
    // 1129 answering seq 9 with a three-word tail, then 1103 answering 8,
    // both as the target writes them for a little-endian host.
    wire::Bytes script;
    wire::Bytes syncAck(100, 0);
    syncAck[0] = 4;                          // seq 4
    syncAck[4] = 0x69, syncAck[5] = 0x04;    // 1129
    syncAck[16] = 9;                         // answered 9
    syncAck[36] = 0xAA, syncAck[39] = 0xBB;  // word 36 stays as built
    syncAck[96] = 12;                        // tailSz 12
    Append(syncAck, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0});
    wire::Bytes ping(100, 0);
    ping[0] = 5, ping[4] = 0x4F, ping[5] = 0x04, ping[16] = 8;  // 1103
    Append(script, syncAck);
    Append(script, ping);
    ScriptedTarget target(Answer(), script, 100);

    wire::HTPRecorder recorder;
    wire::HTPClient client;
    client.SetRecorder(&recorder);
    ASSERT_TRUE(client.Connect(kLoopbackIp, target.Port(), kWait));
    ASSERT_TRUE(client.Greet(wire::kHTPLittleEndianHost));
    EXPECT_TRUE(client.LittleEndian());
    ASSERT_TRUE(client.ReadGreetingAnswer(kWait));
    wire::HTPHeader ping2;
    ping2.opCode = 2;
    EXPECT_EQ(client.SendNext(ping2), 1u);

    std::optional<wire::HTPMessage> p = client.Await(1103, 8, kWait);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->header.seq, 5u);
    std::optional<wire::HTPMessage> s = client.Receive(kWait);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->header.opCode, 1129u);
    EXPECT_EQ(s->header.answeredSeq, 9u);
    EXPECT_EQ(s->header.Param(36), 0xAA0000BBu);
    EXPECT_EQ(s->header.tailSz, 12);
    EXPECT_EQ(s->tail, (wire::Bytes{0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3}));
    EXPECT_EQ(s->raw, syncAck);
    EXPECT_FALSE(client.Await(1129, std::nullopt, 50));
    ASSERT_TRUE(client.AwaitClose(kWait));

    wire::Bytes const sent = target.Received();
    ASSERT_EQ(sent.size(), 176u);
    EXPECT_EQ(sent[79], 1);   // seq 1
    EXPECT_EQ(sent[83], 2);   // op-code 2, big-endian
    // The greeting, the answer, the ping sent and the two packets read.
    ASSERT_EQ(recorder.Packets().size(), 5u);
    EXPECT_EQ(recorder.Packets()[4], ping);

    // Each packet becomes a seed file.
    std::random_device random;
    std::filesystem::path const dir =
        std::filesystem::temp_directory_path() / ("zb-htp-seeds-" + std::to_string(random()) + std::to_string(random()));
    ASSERT_TRUE(std::filesystem::create_directory(dir));
    EXPECT_TRUE(recorder.WriteSeeds(dir.string(), "htp"));
    std::ifstream in(dir / "htp-3", std::ios::binary);
    EXPECT_EQ(wire::Bytes(std::istreambuf_iterator<char>(in), {}), syncAck);
    EXPECT_TRUE(std::filesystem::exists(dir / "htp-4"));
    EXPECT_FALSE(std::filesystem::exists(dir / "htp-5"));
    in.close();
    std::filesystem::remove_all(dir);
    EXPECT_FALSE(recorder.WriteSeeds((dir / "gone").string(), "htp"));
}

TEST(HTPClient, SwapsPacketsBothWaysAndLeavesWhatIsPastTheEnd) {
    wire::HTPHeader h;
    h.opCode = 1207;
    h.tailSz = 16;
    wire::Bytes const big = wire::EncodeHTPPacket(h, {0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3});
    wire::Bytes little = big;
    ASSERT_TRUE(wire::HTPSwapPacket(little, false));
    EXPECT_EQ(wire::Bytes(little.begin() + 100, little.end()),
              (wire::Bytes{3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}));
    wire::Bytes back = little;
    ASSERT_TRUE(wire::HTPSwapPacket(back, true));
    EXPECT_EQ(back, big);
    // A count of 3 with room for two words.
    wire::Bytes shortPacket(big.begin(), big.end() - 4);
    EXPECT_FALSE(wire::HTPSwapPacket(shortPacket, false));
    EXPECT_EQ(shortPacket[111], 0);
    EXPECT_EQ(shortPacket[108], 2);
}

}  // namespace ZB_FILE_LOCAL
