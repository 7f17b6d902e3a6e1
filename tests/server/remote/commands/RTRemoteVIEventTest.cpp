// The user-interface half of a VI event the host's requests defer: the
// state notices sent again for a VI in memory, the reserved counts kept at
// 0 or more, and nothing for a VI no longer in memory.
#include <gtest/gtest.h>

#include <vector>

#include "context/execbehavior/RTOpCodes.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/RunQueue.h"
#include "server/remote/RTHostVINoticeFixture.h"
#include "server/remote/commands/RTCommandHooks.h"
#include "server/remote/commands/RTDeferredCommand.h"
#include "support/CapturedReports.h"
#include "support/SavedTables.h"
#include "wire/HTPWire.h"

namespace ZB_FILE_LOCAL {

using namespace rthostvi;

class RTRemoteVIEventTest : public RTHostVINoticeFixture {
protected:
    void SetUp() override {
        RTHostVINoticeFixture::SetUp();
        m_savedFirst = Context()->FirstVI();
        Context()->SetFirstVI(m_vi.get());
    }
    void TearDown() override {
        Context()->SetFirstVI(m_savedFirst);
        RTHostVINoticeFixture::TearDown();
    }
    void Handle(uint32_t opCode, intptr_t value, VirtualInstrument* vi = nullptr) {
        RTEmbDeferredCommandAction(opCode, reinterpret_cast<intptr_t>(vi ? vi : m_vi.get()), value, 0, 0, 0, 0, 0);
    }

    VirtualInstrument* m_savedFirst = nullptr;
    CapturedReports m_reports;
};

TEST_F(RTRemoteVIEventTest, TheRowsSendTheirNoticeOrNothing) {
    struct Case {
        uint32_t opCode;
        intptr_t value;
        uint32_t sent;  // 0: nothing
    } const cases[] = {{kOpDrawReservedVI, 0, 0},           {kOpDrawSetVIActive, 0, 0},
                       {kOpSetVIRunning, 0, 0},             {kOpExecOpenFP, 3, 0},
                       {kOpSetVIRetryingAck, 0, 1153},      {kOpSetVIResumingAck, 0, 1155},
                       {kOpDrawClearVIReserved, 0, 1166},   {kOpDrawSetVIBad, 0, 1170},
                       {kOpDrawSetVIIdle, 4, 1187}};
    for (Case const& c : cases) {
        Handle(c.opCode, c.value);
        std::vector<wire::HTPHeader> const sent = Built();
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u) << c.opCode;
        if (c.sent) {
            EXPECT_EQ(sent[0].opCode, c.sent);
        }
    }
    EXPECT_FALSE(m_reports.contains("HandleRemoteVIEvent got unhandled opcode"));
}

TEST_F(RTRemoteVIEventTest, TheReservedCountStaysAtZeroOrMore) {
    m_vi->SetReserveCount(2);
    Handle(kOpIncDecReservedCount, -5);
    EXPECT_EQ(m_vi->GetReserveCount(), 0);
    EXPECT_TRUE(m_reports.contains("state.vi's ReservedCount =0"));
    Handle(kOpIncDecReservedCount, 3);
    EXPECT_EQ(m_vi->GetReserveCount(), 3);
}

TEST_F(RTRemoteVIEventTest, AVINoLongerInMemoryGetsNothing) {
    auto gone = NewTestVI(reinterpret_cast<unsigned char const*>("\x07" "gone.vi"));
    gone->SetReserveCount(1);
    Handle(kOpIncDecReservedCount, 1, gone.get());
    Handle(kOpDrawSetVIBad, 0, gone.get());
    EXPECT_EQ(gone->GetReserveCount(), 1);
    EXPECT_TRUE(Built().empty());
    Handle(9999, 0);
    EXPECT_TRUE(m_reports.contains("HandleRemoteVIEvent got unhandled opcode"));
}

}  // namespace ZB_FILE_LOCAL

namespace ZB_FILE_LOCAL {

// The after-probes state the host sets is kept and told back with 1217.
TEST_F(RTRemoteVIEventTest, TheAfterProbesStateIsKeptAndToldBack) {
    Handle(kOpInvalAfterProbesButton, 0x21);
    EXPECT_EQ(m_vi->GetVIInstrState(), 0x21u);
    std::vector<wire::HTPHeader> const sent = Built();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].opCode, 1217u);
    EXPECT_EQ(sent[0].Param(40), 0x21u);
    EXPECT_FALSE(m_reports.contains("HandleRemoteVIEvent got unhandled opcode"));
}

// A finished subVI service lets the element that waited for it run on;
// an element already queued, or an index the data space lacks, is left.
TEST_F(RTRemoteVIEventTest, AFinishedSubVIServiceRunsTheWaitingElement) {
    PrEQ rq;
    ASSERT_EQ(InitPrEQ(&rq, 1), mgNoErr);
    ExecContext owner{};
    owner.runQueue = &rq;
    QElement* const element = &m_ds->Header()->topElement;
    element->ds = m_ds->Header();
    element->owner = &owner;
    element->index = 1;
    Handle(kOpSubFinishService, 1);
    Handle(kOpSubFinishService, 1);
    Handle(kOpSubFinishService, 7);
    Handle(kOpSubFinishService, 0);
    EXPECT_EQ(ExecQCount(rq.runQ), 1);
    EXPECT_EQ(DeQUnprotected(rq.runQ), element);
    EXPECT_EQ(DeQUnprotected(rq.runQ), nullptr);
    EXPECT_TRUE(Built().empty());
    EXPECT_FALSE(m_reports.contains("HandleRemoteVIEvent got unhandled opcode"));
    element->owner = nullptr;
    DisposePrEQ(&rq);
}

}  // namespace ZB_FILE_LOCAL

namespace ZB_FILE_LOCAL {

// A VI the host sets bad is told bad to the host and reset to its remote
// panels; the other rows leave the panels alone.
TEST_F(RTRemoteVIEventTest, ABadVIIsToldResetToItsRemotePanels) {
    saved_tables::SavedTables<GetRTCommandHooks> const saved;
    static std::vector<VirtualInstrument*> s_told;
    s_told.clear();
    GetRTCommandHooks().panelsStateReset = [](VirtualInstrument* vi) { s_told.push_back(vi); };
    for (uint32_t const op : {kOpDrawClearVIReserved, kOpSetVIRetryingAck, kOpDrawSetVIIdle})
        Handle(op, 0);
    EXPECT_TRUE(s_told.empty());
    Handle(kOpDrawSetVIBad, 0);
    EXPECT_EQ(s_told, (std::vector<VirtualInstrument*>{m_vi.get()}));
    std::vector<wire::HTPHeader> const sent = Built();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().opCode, 1170u);
}

}  // namespace ZB_FILE_LOCAL
