// The command dispatch over loopback, with a big- and a little-endian host:
// every host op-code's answer (reply op-code, error, result, host channel)
// for a request that names no VI, whether the read goes on, and the
// reports of unknown and out-of-sequence messages.
#include <gtest/gtest.h>

#include <optional>

#include "context/execbehavior/RTOpCodes.h"
#include "manager/diag/ReportHandler.h"
#include "server/remote/RTCommandTestSupport.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTSyncCalls.h"

namespace ZB_FILE_LOCAL {

// The values index the results array in ExpectAnswer, so both must keep the same order: kResult0
// picks 0, kResultWord36 picks kRTTestWord36 and kResult1, at index 2, picks 1.
enum Result : int { kResult0, kResultWord36, kResult1 };

// One host op-code's answer when its channel names nothing: reply 0 is
// none; bare answers go to host channel 0, the others to the request's.
struct Answer {
    uint32_t op;
    // With 0 here ExpectAnswer returns once it has seen that nothing came, so the error, result
    // and bare of such an entry are not looked at.
    uint32_t reply;
    int32_t error;
    Result result;
    bool bare;
};

// Sent with the expectation of a report and no answer. Values beyond the op-code ranges have a
// test of their own below.
constexpr uint32_t kUnknown[] = {1, 30, 43, 50, 54, 56, 57, 60, 62, 64, 83, 87, 89, 94, 95};

// The requests on a VI or library of the connection's context: without a
// live context they stop reading and answer nothing. Their answers with one
// are the download, attach and run tests'.
constexpr uint32_t kNeedContext[] = {kOpAttach,    kOpDoRunCommand, kOpDownLoad,       kOpDownLoadZBLib,
                                     kOpDoFreeRun, kOpAttachZBLib,  kOpUpdateCloneMap};

// The entries run from top to bottom on one connection, so their order matters where a request
// changes state: kOpReportHierInfo is answered because it is the first toggle, and
// kOpTurnProfileOff has to stay ahead of kOpHZBReqProfileData. kOpDebuging, kOpDisconnect, kOpQuit
// and the op-codes of kNeedContext are absent, since they change a global or stop the reading;
// they have separate tests.
constexpr Answer kAnswers[] = {
    {kNoOp, 0, 0, kResult0, false},
    {kOpPing, kOpPingAck, 0, kResult0, true},
    {kOpDoResetCommand, 0, 0, kResult0, false},
    {kOpUserUpdateDCODisplay, kOpUserUpdateDCODisplayAck, 1004, kResult0, false},
    {kOpContinuousUpdate, kOpContinuousUpdateAck, 1004, kResult0, false},
    {kOpNoUpdate, kOpNoUpdateAck, 1004, kResult0, false},
    {kOpCloseInstrument, 0, 0, kResult0, false},
    {kOpReportHierInfo, kOpZBHierInfo, 0, kResult0, true},
    {kOpGetDCOVal, 0, 0, kResult0, false},
    {kOpCloseApp, kOpCloseAppAck, 1004, kResult0, false},
    {kOpCleanUpTestSet, kOpCleanedUpTestSet, 0, kResult0, false},
    {kOpCloseZBLib, 0, 0, kResult0, false},
    {kOpDownLoadZBSB, kOpDownLoadedZBSBAck, 1, kResult0, true},
    {kOpDSFPHeapStatus, kOpDSFPHeapStatusAck, 0, kResult0, false},
    {kOpDSWindowStatus, 0, 0, kResult0, false},
    {kOpSync, kOpSyncAck, 0, kResultWord36, true},
    {kOpNodeFlag, kOpNodeFlagAck, 16, kResult0, false},
    {kOpSetVIState, kOpSetInstrStateAck, 0, kResult0, false},
    {kOpSetDSNodeDBGFlagsFlag, kOpSetDSNodeDBGFlagsFlagsAck, 0, kResult0, false},
    {kOpUpdateStepDebugFlags, kOpUpdateStepDebugFlagsAck, 0, kResult0, false},
    {kOpEnQRunQ, kOpEnQRunQAck, 16, kResult0, false},
    {kOpDelQEFromHiliteList, kOpDelQEFromHiliteListAck, 0, kResult0, false},
    {kOpCanGo, kOpCanGoAck, 1026, kResult0, false},
    {kOpCallGoProc, kOpCallGoProcAck, 1026, kResult0, false},
    {kOpSetVIFreeRun, kOpSetVIFreeRunAck, 1026, kResult0, false},
    {kOpSetVINoFreeRun, kOpSetVINoFreeRunAck, 1026, kResult0, false},
    {kOpResetVI, kOpResetVIAck, 1026, kResult0, false},
    {kOpResume, kOpResumeAck, 1026, kResult0, false},
    {kOpDeQSSQ, kOpDeQSSQAck, 74, kResult0, false},
    {kOpEmptyHiliteList, kOpEmptyHiliteListAck, 1026, kResult0, false},
    {kOpSetAfterProbesState, kOpEnQRunQorPause, 1026, kResult0, false},
    {kOpRetryCore, kOpRetryCoreAck, 0, kResult0, false},
    {kOpEnqPrEQ, kOpEnqPrEQAck, 16, kResult0, false},
    {kOpSendAliasInfo, 0, 0, kResult0, false},
    {kOpSetOrClearVIFlags, kOpSetOrClearVIFlagsEZB, 0, kResult0, false},
    {kOpDeQNodeFlagEnQRunQ, kOpDeQNodeFlagEnQRunQAck, 16, kResult0, false},
    {kOpEmptySSQAndEnQRunQ, kOpEmptySSQAndEnQRunQAck, 0, kResult0, false},
    {kOpGetCallerForStepOut, kOpGetCallerForStepOutAck, 1, kResult0, false},
    {kOpSetLoggingFlag, kOpSetLoggingFlagAck, 0, kResult0, false},
    {kOpSetviWindowFlag, kOpSetviWindowFlagAck, 0, kResult0, false},
    {kOpSetviSuspendFlag, kOpSetviSuspendFlagAck, 0, kResult0, false},
    {kOpSetPriorityAck, kOpSetPriorityAckEZB, 0, kResult0, false},
    {kOpFPHeapOpValueUpdate, 0, 0, kResult0, false},
    {kOpDoDDOAttrCallDone, 0, 0, kResult0, false},
    {kOpDoReset, 0, 0, kResult0, false},
    {kOpFPDCOOpFlagsSet, 0, 0, kResult0, false},
    {kOpCodeSetAllDfltMsg, 0, 0, kResult0, false},
    {kOpSetPTabCallFlags, 0, 0, kResult0, false},
    {kOpHZBReqHiliteFlags, 0, 0, kResult0, false},
    {kOpTurnProfileOn, 0, 0, kResult0, false},
    {kOpTurnProfileOff, 0, 0, kResult0, false},
    // Profiling was switched off just before: the snapshot's error.
    {kOpHZBReqProfileData, kOpRZBRetProfileData, 1, kResult0, true},
    {kOpOneButtonAlertAck, 0, 0, kResult0, false},
    {kOpTwoButtonAlertAck, 0, 0, kResult0, false},
    {kOpDownLoadRequestAck, 0, 0, kResult0, false},
    {kOpVIHasReferences, kOpVIHasReferencesAck, 0, kResult0, true},
    {kOpDocMod, kOpCloseAppAck, 1004, kResult0, false},
    {kOpPingReplyToEzb, 0, 0, kResult0, false},
    {kOpGetCfgInfo, kOpGetCfgInfoAck, 0, kResult0, false},
    {kOpSendCfgInfo, 0, 0, kResult0, false},
    {kOpGetEmbeddedPath, kOpGetEmbeddedPathAck, 0, kResult0, false},
    {kOpConfirmPassword, kOpConfirmPasswordAck, 0, kResult1, false},
    {kOpGetEZBErrors, kOpGetEZBErrorsAck, 0, kResult0, false},
    {kOpReleaseAppRes, kOpReleaseAppResAck, 0, kResult0, false},
    {kOpTestDLLLoadable, kOpTestDLLLoadableAck, 0, kResult0, false},
    {kOpkOpTransferFile, kOpkOpTransferFileAck, 1, kResult0, false},
    {kOpClearChartHistory, 0, 0, kResult0, false},
    {kOpSignalFPActivity, 0, 0, kResult0, false},
    {kOpDownloadErrorList, 0, 0, kResult0, false},
    {kOpUpdateRemoteTagList, kOpUpdateRemoteTagListAck, 0, kResult0, true},
    {kOpControlVI, 0, 0, kResult0, false},
    {kOpGetAPData, kOpGetAPDataAck, 0, kResultWord36, false},
    {kOpRunSmartProbe, kOpRunSmartProbeAck, 1026, kResult0, false},
    {kOpCodeDCODfltMsg, 0, 0, kResult0, false},
    {kOpUQSynchronize, 0, 0, kResult0, false},
};

class RTCommandDispatchTest : public RTCommandFixture, public testing::WithParamInterface<wire::HTPHostKind> {
protected:
    void SetUp() override {
        RTCommandFixture::SetUp();
        // Set before the connection opens. With authentication on, the privileged entries of
        // kAnswers, such as kOpCloseApp, would be refused with 1032 instead of giving the errors
        // in the table.
        m_config.SetBoolean("RTTarget.AuthRequired", false);
        Connect(GetParam());
    }

    // Sends one request and compares its answer with the table entry. The scoped trace names the
    // op-code, as a failure inside the loop over kAnswers would otherwise not tell which entry it
    // was.
    void ExpectAnswer(Answer const& a) {
        SCOPED_TRACE(testing::Message() << "opCode " << a.op);
        uint32_t seq = 0;
        // Only kOpConfirmPassword carries a tail here, the empty password, which is the one that
        // admits when none is configured; hence its kResult1. The call also stores the sequence
        // number it used in seq, for the answeredSeq check.
        auto const got = Exchange(Request(a.op), a.op == kOpConfirmPassword ? PasswordTail("") : wire::Bytes{},
                                  nullptr, &seq);
        if (a.reply == 0) {
            EXPECT_TRUE(got.empty()) << "reply " << (got.empty() ? 0 : got[0].header.opCode);
            return;
        }
        // An ASSERT, because got[0] below must exist. It also catches a second answer to the same
        // request.
        ASSERT_EQ(got.size(), 1u);
        wire::HTPHeader const& h = got[0].header;
        EXPECT_EQ(h.opCode, a.reply);
        EXPECT_EQ(h.answeredSeq, seq);
        EXPECT_EQ(h.error, a.error);
        uint32_t const results[] = {0, kRTTestWord36, 1};
        EXPECT_EQ(h.result, results[a.result]);
        EXPECT_EQ(h.hostChannelID, a.bare ? 0u : kRTTestHostChannel);
    }
};

TEST_P(RTCommandDispatchTest, EveryKnownOpCodeIsAnsweredAsItsTableSaysAndReadingGoesOn) {
    // The table leaves out kOpDebuging, so the global must have the same value after the whole
    // run.
    int32_t const debugging = gDebugging;
    for (Answer const& a : kAnswers)
        ExpectAnswer(a);
    EXPECT_EQ(gDebugging, debugging);
    // Back at 0 after the last request, which shows that the dispatch leaves no action marked as
    // running.
    EXPECT_EQ(gInCommandAction, 0);
}

TEST_P(RTCommandDispatchTest, RequestsOnTheContextsVIsStopReadingWithoutALiveContext) {
    for (uint32_t op : kNeedContext) {
        SCOPED_TRACE(testing::Message() << "opCode " << op);
        // Each of these op-codes ends the reading of its connection, so every pass opens a new one
        // and closes it at the end.
        Connect(GetParam());
        bool continued = true;
        // The empty answer alone would not tell this from a request that is silently ignored; the
        // flag set through the last argument shows that the reading stopped.
        EXPECT_TRUE(Exchange(Request(op), {}, &continued).empty());
        EXPECT_FALSE(continued);
        EXPECT_EQ(gInCommandAction, 0);
        RTCloseConnection(m_protocol);
    }
}

TEST_P(RTCommandDispatchTest, DebuggingIsToggledWithoutAnAnswer) {
    int32_t const before = gDebugging;
    EXPECT_TRUE(Exchange(Request(kOpDebuging)).empty());
    EXPECT_NE(gDebugging, before);
    // The second toggle checks the way back and also restores the global for the tests that
    // follow.
    EXPECT_TRUE(Exchange(Request(kOpDebuging)).empty());
    EXPECT_EQ(gDebugging, before);
}

TEST_P(RTCommandDispatchTest, HierarchyReportsAreSentOnlyWhenTheSecondToggleDidNotTurnThemOff) {
    // The request flips hierarchyReport: from 0 to 1 it is answered with one message, from 1 to 0
    // it is not answered at all.
    EXPECT_EQ(Exchange(Request(kOpReportHierInfo)).size(), 1u);
    EXPECT_EQ(Conn()->hierarchyReport, 1);
    EXPECT_TRUE(Exchange(Request(kOpReportHierInfo)).empty());
    EXPECT_EQ(Conn()->hierarchyReport, 0);
}

TEST_P(RTCommandDispatchTest, UnknownOpCodesAreReportedAtLevelTwoAndIgnored) {
    for (uint32_t op : kUnknown) {
        SCOPED_TRACE(testing::Message() << "opCode " << op);
        CapturedReports reports;
        EXPECT_TRUE(Exchange(Request(op)).empty());
        bool found = false;
        // The whole text must match, number included, so other reports made during the exchange do
        // not count and found stays false without this one.
        for (CapturedReport const& r : reports.all())
            if (r.text == "RTEmbConnection::CommandAction: unknown opCode " + std::to_string(op)) {
                found = true;
                EXPECT_EQ(r.level, kDWarnInternal);
            }
        EXPECT_TRUE(found);
        // An op-code sent by the host must not raise an abort report, however unknown it is.
        EXPECT_EQ(reports.count(kDAbort), 0u);
    }
}

TEST_P(RTCommandDispatchTest, OpCodesOutsideBothRangesAreUnknownToo) {
    // The last two are the largest signed 32-bit value and the one that reads as -1 when signed,
    // so a range check that mixes signed and unsigned comparison would show up here.
    for (uint32_t op : {99u, 1103u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        CapturedReports reports;
        EXPECT_TRUE(Exchange(Request(op)).empty()) << op;
        EXPECT_TRUE(reports.contains("unknown opCode")) << op;
    }
}

TEST_P(RTCommandDispatchTest, ARepeatedSequenceNumberIsReportedAndStillHandled) {
    CapturedReports reports;
    wire::HTPHeader sync = Request(kOpSync);
    // The number is set by hand and the header goes out through Send, because the test needs two
    // messages with the same number, 40.
    sync.seq = 40;
    ASSERT_TRUE(m_client.Send(sync));
    ASSERT_TRUE(m_client.Send(sync));
    for (int i = 0; i < 2; ++i) {
        std::optional<wire::HTPMessage> got;
        // The lambda stores what Await returns while it tests it, so PumpUntil keeps the target
        // running until an acknowledgement is there. Two passes ask for two of them, both
        // answering 40: the repeated message is reported but not dropped.
        ASSERT_TRUE(PumpUntil([&] { return (got = m_client.Await(kOpSyncAck, 40u, 0)).has_value(); }));
    }
    // The 24 in the text is the value of kOpSync.
    EXPECT_TRUE(reports.contains("RTEmbConnection::CommandAction: message received out of sequence (opCode = 24)"));
}

TEST_P(RTCommandDispatchTest, AFirstMessageWithSequenceNumberZeroIsInSequence) {
    CapturedReports reports;
    wire::HTPHeader ping = Request(kOpPing);
    // Zero is the edge case: a target that compared the first message with a last number starting
    // at 0 would take it for a repeat.
    ping.seq = 0;
    ASSERT_TRUE(m_client.Send(ping));
    std::optional<wire::HTPMessage> got;
    ASSERT_TRUE(PumpUntil([&] { return (got = m_client.Await(kOpPingAck, 0u, 0)).has_value(); }));
    EXPECT_FALSE(reports.contains("out of sequence"));
}

TEST_P(RTCommandDispatchTest, DisconnectIsAnsweredAndNoFurtherHeaderIsRead) {
    bool continued = true;
    auto const got = Exchange(Request(kOpDisconnect), {}, &continued);
    EXPECT_FALSE(continued);
    // Only the first answer is examined, so further messages after the acknowledgement do not fail
    // the test.
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].header.opCode, uint32_t{kOpDisconnectAck});
    // The acknowledgement goes to host channel 0, like the bare answers of the table.
    EXPECT_EQ(got[0].header.hostChannelID, 0u);
    EXPECT_EQ(gInCommandAction, 0);
}

TEST_P(RTCommandDispatchTest, QuitStopsReadingWithoutAnAnswer) {
    // Starts as true so that the check below passes only if the exchange has cleared it.
    bool continued = true;
    EXPECT_TRUE(Exchange(Request(kOpQuit), {}, &continued).empty());
    EXPECT_FALSE(continued);
    EXPECT_EQ(gInCommandAction, 0);
}

TEST_P(RTCommandDispatchTest, ATailThatClaimsMoreThanThePasswordLengthConfirmsNothing) {
    wire::Bytes tail = PasswordTail("");
    // Only this byte differs from the empty password's tail, which is confirmed with result 1 in
    // kAnswers, so the 0 expected below comes from the false length.
    tail[3] = 9;
    auto const got = Exchange(Request(kOpConfirmPassword), tail);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].header.result, 0u);
    EXPECT_EQ(Conn()->passwordConfirmed, 0);
    // Two bytes are too few for the length itself. That this request is answered also shows that
    // the false length before it did not stop the reading.
    auto const cut = Exchange(Request(kOpConfirmPassword), wire::Bytes{0, 0});
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].header.result, 0u);
}

// Runs every TEST_P above once for each byte order. The lambda supplies the suffix of the test
// names, which GoogleTest requires to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(HostByteOrders, RTCommandDispatchTest,
                         testing::Values(wire::kHTPBigEndianHost, kRTTestLittleHost),
                         [](testing::TestParamInfo<wire::HTPHostKind> const& info) {
                             return info.param.osKind == 15 ? std::string("LittleEndianHost")
                                                            : std::string("BigEndianHost");
                         });

// Uses the base fixture, so authentication keeps its default; kOpSync is answered without a
// password all the same.
TEST_F(RTCommandFixture, ALittleEndianGreetingSetsTheSwapFlagAndAnswersStillDecode) {
    Connect(kRTTestLittleHost);
    EXPECT_EQ(Conn()->swap, 1);
    uint32_t seq = 0;
    auto const got = Exchange(Request(kOpSync), {}, nullptr, &seq);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].header.result, kRTTestWord36);
    // On the wire the sequence number answered is little-endian.
    ASSERT_GE(got[0].raw.size(), 20u);
    // The field takes bytes 16 to 19, hence the size of at least 20. For a seq of 5 a
    // little-endian host finds 5 in byte 16, while big-endian order would put 0 there and the 5 in
    // byte 19.
    EXPECT_EQ(got[0].raw[16], static_cast<uint8_t>(seq & 0xFF));
}

// A channel whose link object the linker no longer knows is forgotten; one
// it still knows but that is no VI's names no VI.
TEST_F(RTCommandFixture, TheChannelsLinkObjectCountsOnlyWhileItIsLive) {
    // Static because the hooks are lambdas without captures, which can reach static variables but
    // not ordinary locals.
    static int liveObject = 0;
    static bool live = true;
    RTChannelHooks& hooks = GetRTChannelHooks();
    // The hooks are shared by the whole program; the copy is put back at the end of the test.
    RTChannelHooks const saved = hooks;
    hooks.isValidLinkObj = [](void* link) { return live && link == &liveObject; };
    hooks.isVILinkObj = [](void*) { return false; };
    Connect();
    ChanInfo* const chan = CreateChannel(Conn(), kRTTestHostChannel);
    ASSERT_NE(chan, nullptr);
    chan->linkObj = &liveObject;
    wire::HTPHeader request = Request(kOpContinuousUpdate);
    // The request names the channel by the target's own number, so the dispatch finds chan and
    // comes to its link object.
    request.channelID = chan->channel;
    // The live pass must come first: the other one clears chan->linkObj, and nothing would be left
    // to keep.
    for (bool isLive : {true, false}) {
        live = isLive;
        auto const got = Exchange(request);
        ASSERT_EQ(got.size(), 1u);
        // The same error in both passes, for different reasons: first the object is valid but no
        // VI's, then it is no longer valid. Only the linkObj check below tells the two apart.
        EXPECT_EQ(got[0].header.error, 1004);
        EXPECT_EQ(chan->linkObj, isLive ? static_cast<void*>(&liveObject) : nullptr);
    }
    hooks = saved;
}

}  // namespace ZB_FILE_LOCAL
