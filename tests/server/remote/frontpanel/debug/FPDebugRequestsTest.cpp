// The debugging requests answered to a wire-kit client: each
// acknowledgement names the request and carries its result, the node-flag
// request its own error word also for a VI that is gone, and a panel
// connection's dispatch performs none of them.
#include <vector>

#include "server/remote/frontpanel/debug/FPDebugRequests.h"
#include "server/remote/frontpanel/FPLoopbackSupport.h"

namespace ZB_FILE_LOCAL {

using wire::FPPClient;
using wire::FPPFrame;

class FPDebugRequestsTest : public FPLoopbackTest {
protected:
    void SetUp() override {
        FPLoopbackTest::SetUp();
        m_conn = ConnectOpened(m_client);
        ASSERT_NE(m_conn, nullptr);
    }
    static FPPacketHeader Request(uint32_t op, uint32_t seqNo, int32_t error, std::vector<uint32_t> const& args) {
        FPPacketHeader h{};
        h.w[kFPWordViRef] = 0x100900;  // resolves to no VI
        h.w[kFPWordSeqNo] = seqNo;
        h.w[kFPWordOpCode] = op;
        h.w[kFPWordError] = static_cast<uint32_t>(error);
        for (size_t i = 0; i < args.size(); ++i)
            h.w[kFPWordArg0 + i] = args[i];
        return h;
    }
    FPPFrame Await(uint32_t op) {
        FPPFrame frame;
        Step(m_client, [&](FPPClient& c) {
            if (FPPFrame const* f = c.AwaitOp(op, kFPWaitMs))
                frame = *f;
        });
        return frame;
    }

    FPPClient m_client;
    FPServerConnection* m_conn = nullptr;
};

TEST_F(FPDebugRequestsTest, RequestsOnAGoneVIAreAnsweredWithTheirResult) {
    struct Row {
        uint32_t op;
        int32_t requestError;
        uint32_t answer;
        int32_t result;
    } const rows[] = {
        {72, 0, 100, 1},
        {73, 77, 101, 77},  // the request's own error word
        {83, 0, 107, 1},
        {67, 0, 95, 1},
        {70, 0, 98, 1},
        {71, 0, 99, 1},
        {75, 0, 103, 1},  // no record: refused before the VI is looked at
    };
    uint32_t seq = 40;
    for (Row const& row : rows) {
        ASSERT_TRUE(FPPDebugRequest(m_conn, Request(row.op, ++seq, row.requestError, {1, 2, 3}), nullptr, 0));
        FPPFrame const f = Await(row.answer);
        EXPECT_EQ(f.OpCode(), row.answer);
        EXPECT_EQ(f.ViRef(), 0x100900u);
        EXPECT_EQ(f.RefSeqNo(), seq);
        EXPECT_EQ(f.Error(), row.result) << "op " << row.op;
    }
    EXPECT_FALSE(FPPDebugRequest(m_conn, Request(19, 1, 0, {}), nullptr, 0));
}

TEST_F(FPDebugRequestsTest, DebugStateRequestSendsTheStateThenTheHighlightNotice) {
    ASSERT_TRUE(FPPDebugRequest(m_conn, Request(104, 9, 0, {}), nullptr, 0));
    FPPFrame const state = Await(kFPServerDbgVIState);
    EXPECT_EQ(state.Error(), 1);  // no live data space
    FPPFrame const hilite = Await(69);
    EXPECT_EQ(hilite.ViRef(), 0x100900u);
    EXPECT_GT(hilite.SeqNo(), state.SeqNo());
}

TEST_F(FPDebugRequestsTest, APanelConnectionPerformsNoDebuggingRequest) {
    size_t const before = m_conn->receivedMsgs.size();
    Step(m_client, [](FPPClient& c) { c.Send(72, {1, 2}, {}, 0, 0x100900); });
    EXPECT_TRUE(FPPump([&] { return m_conn->receivedMsgs.size() > before; }));
    Step(m_client, [](FPPClient& c) { c.Drain(100); });
    for (FPPFrame const& f : m_client.frames())
        EXPECT_NE(f.OpCode(), 100u);
}

}  // namespace ZB_FILE_LOCAL
