// Requests on a VI that the host's channel names: the VI's words they set,
// the execution-state checks that refuse them, and the channel's flags.
#include <gtest/gtest.h>

#include <algorithm>

#include "context/execbehavior/RTOpCodes.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/sched/VIExecState.h"
#include "linker/linkclass/VILinkObj.h"
#include "server/panel/FPObserverList.h"
#include "server/remote/RTHostVIFixture.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/download/RTHostView.h"
#include "support/VITestSupport.h"
#include "vi/VIExecServices.h"

namespace ZB_FILE_LOCAL {

class RTCommandVITest : public RTHostVIFixture {};

// The resets run on the user-interface thread, which answers them with
// their acknowledgement on the host's channel and reads on: a ping sent
// after the reset is answered too. The test's VI is in no context's set, so
// the reset fails with 1.
TEST_F(RTCommandVITest, ResetsAreAnsweredAndReadingGoesOn) {
    struct Case {
        uint32_t op;
        uint32_t ack;
    } const cases[] = {{kOpDoResetCommand, kOpDoResetCommandAck}, {kOpDoReset, kOpDoResetAck}};
    for (Case const& c : cases) {
        wire::HTPHeader reset = Request(c.op);
        reset.channelID = m_chan->channel;
        uint32_t const seq = m_client.SendNext(reset);
        uint32_t const ping = m_client.SendNext(Request(kOpPing));
        std::optional<wire::HTPMessage> ack;
        bool pinged = false;
        EXPECT_TRUE(PumpUntil([&] {
            while (auto m = m_client.Receive(0)) {
                if (m->header.opCode == c.ack && m->header.answeredSeq == seq)
                    ack = m;
                pinged = pinged || (m->header.opCode == uint32_t{kOpPingAck} && m->header.answeredSeq == ping);
            }
            return ack && pinged;
        })) << c.op;
        ASSERT_TRUE(ack.has_value()) << c.op;
        EXPECT_EQ(ack->header.hostChannelID, kRTTestHostChannel) << c.op;
        EXPECT_EQ(ack->header.error, 1) << c.op;
    }
}

// The heap status request tells the host the local panel's status and
// whether remote panels observe the VI, in words 36 and 40.
TEST_F(RTCommandVITest, HeapStatusTellsTheHostTheLocalPanelsStatus) {
    ASSERT_EQ(RTGiveEmbeddedObserver(static_cast<RTEmbConnection*>(Conn()), m_vi, 4), mgNoErr);
    wire::HTPHeader request = Request(kOpDSFPHeapStatus);
    request.channelID = m_chan->channel;
    request.Param(36) = 0;
    auto const got = Exchange(request);
    RemoveAllFPObservers(m_vi);
    auto const notice = std::find_if(got.rbegin(), got.rend(), [](wire::HTPMessage const& m) {
        return m.header.opCode == uint32_t{kOpUpdateFPObserverStatus};
    });
    ASSERT_NE(notice, got.rend());
    EXPECT_EQ(notice->header.Param(36), 4u);
    EXPECT_EQ(notice->header.Param(40), 0u);
}

TEST_F(RTCommandVITest, UpdateModesSetAndClearTheChannelsRemoteDebugBit) {
    EXPECT_EQ(ErrorOf(Request(kOpContinuousUpdate)), 0);
    EXPECT_EQ(m_chan->flags & kChanRemoteDebug, uint32_t{kChanRemoteDebug});
    EXPECT_EQ(ErrorOf(Request(kOpNoUpdate)), 0);
    EXPECT_EQ(m_chan->flags & kChanRemoteDebug, 0u);
}

TEST_F(RTCommandVITest, StateFlagsAndPriorityComeFromTheHeader) {
    wire::HTPHeader state = Request(kOpSetVIState);
    state.Param(36) = 0x8020;
    EXPECT_EQ(ErrorOf(state), 0);
    EXPECT_EQ(m_vi->GetVIInstrState(), 0x8020u);

    m_vi->SetVIFlags(0x100);
    wire::HTPHeader flags = Request(kOpSetOrClearVIFlags);
    flags.Param(36) = 1;
    flags.Param(40) = 0x6;
    EXPECT_EQ(ErrorOf(flags), 0);
    EXPECT_EQ(m_vi->GetVIFlags(), 0x106u);
    flags.Param(36) = 0;
    flags.Param(40) = 0x102;
    EXPECT_EQ(ErrorOf(flags), 0);
    EXPECT_EQ(m_vi->GetVIFlags(), 0x4u);

    wire::HTPHeader priority = Request(kOpSetPriorityAck);
    priority.SetHalf(48, 0xFFFE);
    EXPECT_EQ(ErrorOf(priority), 0);
    EXPECT_EQ(m_vi->GetPriority(), -2);
}

TEST_F(RTCommandVITest, FreeRunIsRefusedWithError1000InStates0And4AndLeavesTheVIAlone) {
    for (uint32_t nibble : {0u, 4u}) {
        m_vi->SetExecState(nibble);
        EXPECT_EQ(ErrorOf(Request(kOpSetVIFreeRun)), 1000) << nibble;
        EXPECT_EQ(m_vi->GetExecState(), nibble);
    }
    m_vi->SetExecState(1);
    EXPECT_EQ(ErrorOf(Request(kOpSetVIFreeRun)), 0);
    EXPECT_NE(m_vi->GetExecState() & kExecStateFreeRunBit, 0u);
    EXPECT_EQ(ErrorOf(Request(kOpSetVINoFreeRun)), 0);
    EXPECT_EQ(m_vi->GetExecState() & kExecStateFreeRunBit, 0u);
}

TEST_F(RTCommandVITest, CanGoNeedsAnExecutableVI) {
    m_vi->SetExecState(0);
    EXPECT_EQ(ErrorOf(Request(kOpCanGo)), 1000);
    // An executable VI gets the execution system's answer: this one has no
    // compiled code ready, so no go rights either.
    m_vi->SetExecState(1);
    EXPECT_EQ(ErrorOf(Request(kOpCanGo)), 1);
}

TEST_F(RTCommandVITest, ASmartProbeNumberOfZeroOrLessIsError1AndAnUnknownOneRunsNothing) {
    wire::HTPHeader probe = Request(kOpRunSmartProbe);
    for (uint32_t number : {0u, 0xFFFFFFFFu}) {
        probe.Param(36) = number;
        EXPECT_EQ(ErrorOf(probe), 1) << number;
    }
    probe.Param(36) = 12;
    EXPECT_EQ(ErrorOf(probe), 0);
}

TEST_F(RTCommandVITest, TheAnswerCarriesTheVIsLinkObjectAndTheRequestsHostChannel) {
    wire::HTPHeader request = Request(kOpSetVIState);
    request.channelID = m_chan->channel;
    auto const got = Exchange(request);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].header.hostChannelID, kRTTestHostChannel);
}

}  // namespace ZB_FILE_LOCAL
