// The remote tag record over loopback: the record read from the request's
// tail reaches the reply's builder in its six words.
#include <gtest/gtest.h>

#include <vector>

#include "context/execbehavior/RTOpCodes.h"
#include "server/remote/RTCommandTestSupport.h"
#include "server/remote/commands/RTCommandHooks.h"
#include "server/remote/messages/RTBuildHooks.h"
#include "server/remote/messages/RTMessageBuild.h"

namespace ZB_FILE_LOCAL {

constexpr int kWords = 6;

uint32_t BE32(uint8_t const* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

class RTRemoteTagRecordTest : public RTCommandFixture {
protected:
    void SetUp() override {
        RTCommandFixture::SetUp();
        m_savedCommands = GetRTCommandHooks();
        m_savedBuild = GetRTBuildHooks();
        // The record: the tail's first six words; the reply: those words back.
        GetRTCommandHooks().readRemoteTagRecord = [](uint8_t const* tail, int32_t size, uintptr_t* record) {
            if (!tail || size < 4 * kWords)
                return MgErr{mgArgErr};
            for (int i = 0; i < kWords; ++i)
                record[i] = BE32(tail + 4 * i);
            return MgErr{mgNoErr};
        };
        GetRTBuildHooks().writeRemoteTagReply = [](uintptr_t const* words, unsigned char const*, int32_t,
                                                   std::vector<uint8_t>* tail) {
            for (int i = 0; i < kWords; ++i)
                for (int shift = 24; shift >= 0; shift -= 8)
                    tail->push_back(static_cast<uint8_t>(words[i] >> shift));
            return MgErr{mgNoErr};
        };
    }
    void TearDown() override {
        GetRTCommandHooks() = m_savedCommands;
        GetRTBuildHooks() = m_savedBuild;
        RTCommandFixture::TearDown();
    }
    RTCommandHooks m_savedCommands;
    RTBuildHooks m_savedBuild;
};

TEST_F(RTRemoteTagRecordTest, TheRecordOfTheRequestComesBackInTheReply) {
    Connect();
    wire::Bytes tail;
    for (uint32_t word : {2u, 0xFFFFFFFFu, 9u, 0xFFFFFFFEu, 7u, 1u})
        for (int shift = 24; shift >= 0; shift -= 8)
            tail.push_back(static_cast<uint8_t>(word >> shift));
    uint32_t seq = 0;
    auto const got = Exchange(Request(kOpUpdateRemoteTagList), tail, nullptr, &seq);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].header.opCode, uint32_t{kOpUpdateRemoteTagListAck});
    EXPECT_EQ(got[0].header.answeredSeq, seq);
    EXPECT_EQ(got[0].tail, tail);
    // A tail too short for a record: the reply carries a zero record.
    auto const empty = Exchange(Request(kOpUpdateRemoteTagList), wire::Bytes(3, 0xAA));
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].tail, wire::Bytes(4 * kWords, 0));
}

}  // namespace ZB_FILE_LOCAL
