// The VI notices as the host reads them: each with its op-code and words
// while the VI's context serves an established host and the VI has a
// channel; a VI the host was given no channel for is not told, but for the
// notice about its context.
#include "server/remote/paneldata/RTVINotices.h"
#include "server/remote/paneldata/RTPanelWaitNotices.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "editor/base/MainEventServices.h"
#include "exec/dataspace/CleanupVIServices.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/RunQueue.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "server/net/RTConnWriteQueElm.h"
#include "server/remote/RTHostVINoticeFixture.h"
#include "server/remote/commands/RTCommandRequests.h"
#include "server/remote/messages/RTBuildHooks.h"
#include "support/HookSlotsRestored.h"
#include "support/VITestSupport.h"
#include "wire/HTPWire.h"

namespace ZB_FILE_LOCAL {

using namespace rtdown;
using namespace rthostvi;

class RTVINoticesTest : public RTHostVINoticeFixture {};

struct NoticeCase {
    VINotice notice;
    intptr_t word1;
    intptr_t word2;
    uint32_t opCode;
    // Header offsets and the words expected there.
    std::vector<std::pair<size_t, uint32_t>> words;
    // The 16-bit half at offset 52 (1165's direction).
    uint16_t half52 = 0;
};

std::vector<NoticeCase> const kCases = {
    {VINotice::kRTSendVIState, 0, 0, 27, {{36, kInstrState}}},
    {VINotice::kRTSendSetOrClearVIFlags, 1, 0x6, 46, {{36, 1}, {40, 0x6}}},
    {VINotice::kRTSendVIIdle, 3, 0, 1187, {{36, 3}}},
    {VINotice::kNoticeDrawSetOrClearedSStep, 0, 0, 1168, {}},
    {VINotice::kNoticeDrawSetVIBad, 0, 0, 1170, {}},
    {VINotice::kNoticeDrawSetVIActive, 0, 0, 1159, {}},
    {VINotice::kNoticeIncDecReservedCount, 1, 0, 1165, {}, 1},
    {VINotice::kNoticeIncDecReservedCount, -1, 0, 1165, {}, 0xFFFF},
    {VINotice::kNoticeDrawReservedVI, 5, 0, 1104, {{44, 5}}},
    {VINotice::kNoticeDrawClearVIReserved, 0, 0, 1166, {}},
    {VINotice::kNoticeSetVIRunning, 0, 0, 1164, {}},
    {VINotice::kNoticeSetVISuspended, 0, 0, 1160, {}},
    {VINotice::kNoticeActiveFPWindowsNonModal, 1, 0, 1167, {{44, 1}}},
    {VINotice::kNoticeSetVIRetrying, 0, 0, 1153, {}},
    {VINotice::kNoticeSetVIResuming, 0, 0, 1155, {}},
    {VINotice::kNoticeDrawSetVIPaused, 0, 0, 1130, {}},
};

TEST_F(RTVINoticesTest, EveryNoticeReachesTheHostWithItsOpCodeAndWords) {
    for (NoticeCase const& c : kCases) {
        SendVINotice(c.notice, m_vi.get(), c.word1, c.word2);
        std::vector<wire::HTPHeader> const sent = Built();
        ASSERT_EQ(sent.size(), 1u) << VINoticeName(c.notice);
        EXPECT_EQ(sent[0].opCode, c.opCode) << VINoticeName(c.notice);
        bool const aboutContext = c.notice == VINotice::kNoticeActiveFPWindowsNonModal;
        EXPECT_EQ(sent[0].channelID, aboutContext ? 0u : uint32_t{kChannel}) << VINoticeName(c.notice);
        for (auto const& [offset, word] : c.words)
            EXPECT_EQ(sent[0].Param(offset), word) << VINoticeName(c.notice) << " at " << offset;
        EXPECT_EQ(sent[0].Half(52), c.half52) << VINoticeName(c.notice);
    }
}

// A host not yet established hears nothing.
TEST_F(RTVINoticesTest, NothingGoesOutBeforeTheEstablish) {
    ProtocolPart(m_protocol)->state = kRTProtoAccepted;
    for (NoticeCase const& c : kCases) {
        SendVINotice(c.notice, m_vi.get(), c.word1, c.word2);
        EXPECT_TRUE(Built().empty()) << VINoticeName(c.notice);
    }
}

TEST_F(RTVINoticesTest, AVIWithoutAChannelOrAHostIsNotTold) {
    m_vi->SetLinkObj(nullptr);
    for (NoticeCase const& c : kCases) {
        SendVINotice(c.notice, m_vi.get(), c.word1, c.word2);
        bool const aboutContext = c.notice == VINotice::kNoticeActiveFPWindowsNonModal;
        EXPECT_EQ(Built().size(), aboutContext ? 1u : 0u) << VINoticeName(c.notice);
    }
    auto alone = NewTestVI(reinterpret_cast<unsigned char const*>("\x08" "alone.vi"));
    alone->SetLinkObj(static_cast<VILinkObj*>(kLinkObj));
    for (NoticeCase const& c : kCases)
        EXPECT_EQ(RTSendVIStateNotice(c.notice, alone.get(), c.word1, c.word2), mgNoErr);
    alone->SetLinkObj(nullptr);
    EXPECT_TRUE(Built().empty());
    EXPECT_EQ(RTSendVIStateNotice(VINotice::kNoticeSetVIRunning, nullptr, 0, 0), mgArgErr);
    EXPECT_EQ(RTSendVIStateNotice(VINotice::kFPPNotifyVIIdle, m_vi.get(), 0, 0), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL

namespace ZB_FILE_LOCAL {

// The panel notices that may hold an element for the host's answer.
class RTPanelWaitNoticesTest : public RTVINoticesTest {
protected:
    void SetUp() override {
        RTVINoticesTest::SetUp();
        ASSERT_EQ(InitPrEQ(&m_rq, 1), mgNoErr);
        m_owner.runQueue = &m_rq;
        Element()->ds = m_ds->Header();
        Element()->owner = &m_owner;
        Element()->index = 1;
    }
    void TearDown() override {
        while (DeQUnprotected(m_rq.runQ)) {
        }
        DisposePrEQ(&m_rq);
        RTVINoticesTest::TearDown();
    }
    QElement* Element() { return &m_ds->Header()->topElement; }
    bool Ran() { return DeQUnprotected(m_rq.runQ) == Element(); }

    PrEQ m_rq;
    ExecContext m_owner{};
};

TEST_F(RTPanelWaitNoticesTest, AWaitingElementIsParkedUntilTheHostAnswers) {
    struct Case {
        uint32_t opCode;
        int32_t wait;
    } const cases[] = {{kOpExecOpenFP, 1}, {kOpExecCloseFP, 1}, {kOpExecOpenFP, 0}};
    for (Case const& c : cases) {
        EXPECT_EQ(RTNoticeExecPanel(c.opCode, m_ds.get(), 1, Element(), c.wait), mgNoErr);
        std::vector<wire::HTPHeader> const sent = Built();
        ASSERT_EQ(sent.size(), 1u) << c.opCode;
        EXPECT_EQ(sent[0].opCode, c.opCode);
        EXPECT_EQ(sent[0].Param(36), 1u);
        EXPECT_EQ(sent[0].Param(40), uint32_t{kChannel});
        EXPECT_EQ(sent[0].Param(44), 1u);
        EXPECT_EQ(sent[0].Param(48), static_cast<uint32_t>(c.wait));
        EXPECT_FALSE(Ran()) << c.opCode;
        EXPECT_EQ(RTUnparkElement(m_conn, m_ds.get(), 1), c.wait != 0) << c.opCode;
    }
}

// Without a channel, an established host or a protocol the element goes
// on at once.
TEST_F(RTPanelWaitNoticesTest, AnElementTheHostCannotReleaseRunsOnAtOnce) {
    m_vi->SetLinkObj(nullptr);
    EXPECT_EQ(RTNoticeExecPanel(kOpExecOpenFP, m_ds.get(), 1, Element(), 1), mgNoErr);
    EXPECT_TRUE(Ran());
    m_vi->SetLinkObj(static_cast<VILinkObj*>(kLinkObj));
    ProtocolPart(m_protocol)->state = kRTProtoAccepted;
    EXPECT_EQ(RTNoticeExecPanel(kOpExecCloseFP, m_ds.get(), 1, Element(), 1), mgNoErr);
    EXPECT_TRUE(Ran());
    EXPECT_TRUE(Built().empty());
    EXPECT_FALSE(RTUnparkElement(m_conn, m_ds.get(), 1));

    auto alone = NewTestVI(reinterpret_cast<unsigned char const*>("\x08" "alone.vi"));
    MgErr err = 1;
    OwnedDataSpace ds(DataSpace::CreateDefault(&err, alone.get(), 8, 0, m_map.get()));
    ASSERT_EQ(err, mgNoErr);
    EXPECT_EQ(RTNoticeExecPanel(kOpExecOpenFP, ds.get(), 1, Element(), 1), 64);
    EXPECT_TRUE(Ran());
    EXPECT_EQ(RTNoticeExecPanel(kOpExecOpenFP, nullptr, 1, Element(), 1), mgArgErr);
}

// The update queue's synchronize holds the element until the host answers
// or its connection closes.
TEST_F(RTPanelWaitNoticesTest, ASynchronizeHoldsTheElementUntilTheConnectionCloses) {
    RTActionHooks const saved = GetRTActionHooks();
    GetRTActionHooks().resumeSyncEntry = RTResumeSyncEntry;
    EXPECT_TRUE(RTSynchronize(m_ds.get(), 1));
    std::vector<wire::HTPHeader> const sent = Built();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].opCode, uint32_t{kOpUQSynchronize});
    EXPECT_EQ(sent[0].Param(36), 1u);
    EXPECT_FALSE(Ran());
    RTCloseConnection(m_protocol);
    EXPECT_TRUE(Ran());
    GetRTActionHooks() = saved;
}

TEST_F(RTPanelWaitNoticesTest, WithoutAHostASynchronizeIsNotHeld) {
    m_vi->SetLinkObj(nullptr);
    EXPECT_FALSE(RTSynchronize(m_ds.get(), 1));
    m_vi->SetLinkObj(static_cast<VILinkObj*>(kLinkObj));
    ProtocolPart(m_protocol)->state = kRTProtoAccepted;
    EXPECT_FALSE(RTSynchronize(m_ds.get(), 1));
    EXPECT_FALSE(RTSynchronize(nullptr, 1));
    EXPECT_TRUE(Built().empty());
    EXPECT_TRUE(m_conn->uQSynchronizeList->empty());
}

TEST_F(RTVINoticesTest, TheHostHearsThatTheCleanUpsRan) {
    CleanupNotifyHostDS(m_ds.get());
    CleanupNotifyHostVIIdle(m_ds.get());
    std::vector<wire::HTPHeader> const sent = Built();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].opCode, uint32_t{kOpCallCleanupProcs});
    EXPECT_EQ(sent[1].opCode, uint32_t{kOpCallResetCleanupProcs});
    m_vi->SetLinkObj(nullptr);
    CleanupNotifyHostDS(m_ds.get());
    EXPECT_TRUE(Built().empty());
}

}  // namespace ZB_FILE_LOCAL

namespace ZB_FILE_LOCAL {

// A chart record of the VI's data space set up and released: 1189 with the
// chart, its display-object record and the flag in words 36 to 44.
TEST_F(RTVINoticesTest, AChartRecordReachesTheHostWithItsChartRecordAndFlag) {
    for (int32_t const flag : {1, 0}) {
        EXPECT_EQ(RTNoticeInitDisposeStripChart(m_ds->Header(), 3, 1, flag), mgNoErr);
        std::vector<wire::HTPHeader> const sent = Built();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].opCode, 1189u);
        EXPECT_EQ(sent[0].channelID, uint32_t{kChannel});
        EXPECT_EQ(sent[0].Param(36), 3u);
        EXPECT_EQ(sent[0].Param(40), 1u);
        EXPECT_EQ(sent[0].Param(44), static_cast<uint32_t>(flag));
    }
    m_vi->SetLinkObj(nullptr);
    EXPECT_EQ(RTNoticeInitDisposeStripChart(m_ds->Header(), 3, 1, 1), mgNoErr);
    EXPECT_TRUE(Built().empty()) << "a VI without a channel";
    EXPECT_EQ(RTNoticeInitDisposeStripChart(nullptr, 3, 1, 1), mgArgErr);
}

// The run notice the user-interface thread gets from a VI's code: 1163
// with the host channels of the VI and its caller and the caller's node.
class RTRunNoticeTest : public RTVINoticesTest {
protected:
    void SetUp() override {
        RTVINoticesTest::SetUp();
        m_savedFirst = Context()->FirstVI();
        Context()->SetFirstVI(m_vi.get());
    }
    void TearDown() override {
        Context()->SetFirstVI(m_savedFirst);
        RTVINoticesTest::TearDown();
    }
    VirtualInstrument* m_savedFirst = nullptr;
};

TEST_F(RTRunNoticeTest, TheRunNoticeNamesTheVIAndItsCallerOnTheHost) {
    ASSERT_NE(GetMainEventServices().rtSendVIRunNotice, nullptr);
    GetMainEventServices().rtSendVIRunNotice(m_ds->Header(), reinterpret_cast<intptr_t>(m_ds->Header()), 6);
    std::vector<wire::HTPHeader> const sent = Built();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].opCode, 1163u);
    EXPECT_EQ(sent[0].channelID, uint32_t{kChannel});
    EXPECT_EQ(sent[0].Param(36), sent[0].hostChannelID);
    EXPECT_EQ(sent[0].Param(40), sent[0].hostChannelID);
    EXPECT_EQ(sent[0].Param(44), 6u);
}

TEST_F(RTRunNoticeTest, ARunNoticeOfAVIGoneOrWithAStrangeCallerStaysSafe) {
    auto gone = NewTestVI(reinterpret_cast<unsigned char const*>("\x07" "gone.vi"));
    DSHeader stray{};
    stray.vi = gone.get();
    gone.reset();
    RTSendVIRunNotice(&stray, 0, 1);
    RTSendVIRunNotice(nullptr, 0, 1);
    EXPECT_TRUE(Built().empty());
    // A caller word that is no live VI's data space is sent as none.
    RTSendVIRunNotice(m_ds->Header(), reinterpret_cast<intptr_t>(&stray), 2);
    std::vector<wire::HTPHeader> const sent = Built();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Param(40), 0u);
    EXPECT_EQ(sent[0].Param(44), 2u);
}

}  // namespace ZB_FILE_LOCAL
