// A panel client's remote tag record (61): its tail is read into the words of
// the reply (62), whose tail the tag-record writer makes for the client known
// by its dotted address and port.
#include <string>
#include <vector>

#include "server/remote/commands/RTCommandHooks.h"
#include "server/remote/frontpanel/FPLoopbackSupport.h"
#include "server/remote/messages/RTBuildHooks.h"

namespace ZB_FILE_LOCAL {

using wire::FPPClient;
using wire::FPPFrame;

constexpr int kWords = 6;

uint32_t BE32(uint8_t const* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

wire::Bytes WordBytes(std::vector<uint32_t> const& words) {
    wire::Bytes bytes;
    for (uint32_t const word : words)
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<uint8_t>(word >> shift));
    return bytes;
}

class FPTagRecordTest : public FPLoopbackTest {
protected:
    void SetUp() override {
        FPLoopbackTest::SetUp();
        m_read = GetRTCommandHooks().readRemoteTagRecord;
        m_write = GetRTBuildHooks().writeRemoteTagReply;
        // The record: the tail's six words; the reply: those words back.
        GetRTCommandHooks().readRemoteTagRecord = [](uint8_t const* tail, int32_t size, uintptr_t* words) {
            if (!tail || size < 4 * kWords)
                return MgErr{mgArgErr};
            for (int i = 0; i < kWords; ++i)
                words[i] = BE32(tail + 4 * i);
            return MgErr{mgNoErr};
        };
        GetRTBuildHooks().writeRemoteTagReply = [](uintptr_t const* words, unsigned char const* address, int32_t id,
                                                   std::vector<uint8_t>* tail) {
            s_address.assign(reinterpret_cast<char const*>(address + 1), address[0]);
            s_id = id;
            std::vector<uint32_t> back(words, words + kWords);
            *tail = WordBytes(back);
            return MgErr{mgNoErr};
        };
        m_conn = ConnectOpened(m_client);
        ASSERT_NE(m_conn, nullptr);
    }
    void TearDown() override {
        GetRTCommandHooks().readRemoteTagRecord = m_read;
        GetRTBuildHooks().writeRemoteTagReply = m_write;
        s_address.clear();
        s_id = -1;
        FPLoopbackTest::TearDown();
    }
    // The client's 61 with the tail, and the server's 62 for it.
    FPPFrame Ask(wire::Bytes const& tail) {
        FPPFrame reply;
        Step(m_client, [&](FPPClient& c) {
            if (c.Send(kFPClientMsg61, {}, tail))
                if (FPPFrame const* f = c.AwaitOp(kFPServerMsg62, kFPWaitMs))
                    reply = *f;
        });
        return reply;
    }

    static inline std::string s_address;
    static inline int32_t s_id = -1;
    MgErr (*m_read)(uint8_t const*, int32_t, uintptr_t*) = nullptr;
    MgErr (*m_write)(uintptr_t const*, unsigned char const*, int32_t, std::vector<uint8_t>*) = nullptr;
    FPPClient m_client;
    FPServerConnection* m_conn = nullptr;
};

TEST_F(FPTagRecordTest, TheRecordOfTheRequestComesBackForTheClientsAddressAndPort) {
    wire::Bytes const tail = WordBytes({2u, 0xFFFFFFFFu, 9u, 0xFFFFFFFEu, 7u, 1u});
    FPPFrame const reply = Ask(tail);
    ASSERT_EQ(reply.OpCode(), uint32_t{kFPServerMsg62});
    EXPECT_EQ(reply.tail, tail);
    EXPECT_EQ(s_address, "127.0.0.1");
    EXPECT_EQ(s_id, m_conn->port);
}

TEST_F(FPTagRecordTest, ATailThatHoldsNoRecordIsAnsweredForAZeroRecord) {
    FPPFrame const reply = Ask(wire::Bytes(3, 0xAA));
    ASSERT_EQ(reply.OpCode(), uint32_t{kFPServerMsg62});
    EXPECT_EQ(reply.tail, wire::Bytes(4 * kWords, 0));
}

}  // namespace ZB_FILE_LOCAL
