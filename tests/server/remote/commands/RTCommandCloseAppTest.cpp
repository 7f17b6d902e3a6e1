// The host closes an application: the VI of its channel leaves memory and
// the answer is 0; an unknown channel is 1004.
#include <gtest/gtest.h>

#include <algorithm>

#include "server/remote/RTHostLoadFixture.h"
#include "server/remote/commands/RTCommandHandlers.h"

namespace ZB_FILE_LOCAL {

using namespace rtdown;

class RTCommandCloseAppTest : public RTHostLoadTest {
protected:
    // The request run by its handler; the error of its answer, -1 without.
    int32_t CloseApp(uint32_t opCode, uint32_t host) {
        Header(opCode, host);
        RTCommandArgs args;
        args.protocol = m_protocol;
        args.header = m_conn->receivedHeader;
        args.replyOpCode = kOpCloseAppAck;
        EXPECT_EQ(DoSetVIEdit(m_conn, args), 1);
        std::vector<Sent> const sent = Drain();
        auto const ack = std::find_if(sent.begin(), sent.end(),
                                      [](Sent const& s) { return s.opCode == uint32_t{kOpCloseAppAck}; });
        return ack == sent.end() ? -1 : ack->error;
    }
};

TEST_F(RTCommandCloseAppTest, TheApplicationOfTheChannelLeavesMemory) {
    for (uint32_t op : {uint32_t{kOpCloseApp}, uint32_t{kOpDocMod}}) {
        ASSERT_NE(Downloaded("sum.vi"), nullptr) << op;
        EXPECT_EQ(CloseApp(op, kHost), 0) << op;
        EXPECT_EQ(InMemory("sum.vi"), nullptr) << op;
    }
}

// A VI of another application stays.
TEST_F(RTCommandCloseAppTest, AnotherApplicationStays) {
    ASSERT_NE(Downloaded("sum.vi"), nullptr);
    ASSERT_NE(Downloaded("sumcall.vi", kHost + 1), nullptr);
    EXPECT_EQ(CloseApp(kOpCloseApp, kHost), 0);
    EXPECT_EQ(InMemory("sum.vi"), nullptr);
    EXPECT_NE(InMemory("sumcall.vi"), nullptr);
    EXPECT_EQ(CloseApp(kOpCloseApp, kHost + 1), 0);
    EXPECT_EQ(InMemory("sumcall.vi"), nullptr);
}

TEST_F(RTCommandCloseAppTest, AnUnknownChannelIs1004) {
    EXPECT_EQ(CloseApp(kOpCloseApp, 0x99), 1004);
}

}  // namespace ZB_FILE_LOCAL
