// The internal messages of the main event procedure: both signs alike, the
// numbers without a handling, the reports of the retired ones, and the
// messages whose handling decides between the services it calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/ShellTestSupport.h"
#include "editor/events/InternalMessages.h"
#include "linker/LinkerServices.h"

namespace ZB_FILE_LOCAL {

using Calls = std::vector<std::string>;

// Sends each message straight through Dispatch, without the queue. Services that a test does not
// replace record their names in ServiceCalls, while the stubs a test installs keep the arguments
// or the state they were called with.
class InternalMessagesTest : public ShellFixture {};

// Arguments a service was called with.
std::vector<intptr_t> gArgs;

TEST_F(InternalMessagesTest, BothSignsReachTheSameService) {
    struct Row {
        intptr_t number;
        char const* service;
    };
    // Each of these messages leads to exactly one service. The whole call list is compared, so an
    // additional call would fail the row as well as a wrong one.
    Row const rows[] = {{5, "buildVIHierarchy"},  {6, "finishTopLevelVIRun"},   {7, "settleVIRunState"},
                        {8, "reportVIErrorStop"}, {9, "updateVIExecStateAfterRun"}, {10, "rtSendVIRunNotice"},
                        {11, "recoverDeferredDeallocation"}, {12, "processUpdateQueue"}, {14, "debugNodeStopNotify"},
                        {18, "execDoResetCommand"}, {19, "rtEmbDeferredCommandAction"}, {22, "viRefDestroyMessage"},
                        {29, "disposeProfileRecords"}, {36, "handleRemoteVIEvent"}, {47, "handleDZBSysCommand"},
                        {55, "debugVIStopNotify"}};
    for (Row const& row : rows) {
        // The event's what comes with either sign, and both must be handled alike.
        for (intptr_t what : {kWEvZBMessage, -kWEvZBMessage}) {
            SCOPED_TRACE(std::to_string(row.number) + " with what " + std::to_string(what));
            ServiceCalls().clear();
            Dispatch(Message(row.number, {}, what));
            EXPECT_EQ(ServiceCalls(), Calls{row.service});
        }
    }
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_F(InternalMessagesTest, ArgumentWordsGoToTheServiceInTheirPlaces) {
    MainEventServices& s = GetMainEventServices();
    // The words are small numbers passed where pointers are expected. That works because the stubs
    // only store them and never follow them.
    s.reportVIErrorStop = [](DataSpace* ds, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t serial) {
        gArgs = {reinterpret_cast<intptr_t>(ds), a2, a3, a4, serial};
    };
    Dispatch(Message(8, {11, 12, 13, 14, 15, 16}));
    // Six words were sent and the service takes the first five, so 16 must not appear.
    EXPECT_EQ(gArgs, (std::vector<intptr_t>{11, 12, 13, 14, 15}));
    s.rtSendVIRunNotice = [](DSHeader* header, intptr_t a3, intptr_t a4) {
        gArgs = {reinterpret_cast<intptr_t>(header), a3, a4};
    };
    Dispatch(Message(10, {21, 22, 23, 24}));
    // The first word, 21, is not handed on; the header comes from the second.
    EXPECT_EQ(gArgs, (std::vector<intptr_t>{22, 23, 24}));
    s.processUpdateQueue = [](DataSpace* ds, VirtualInstrument* vi, int32_t flag) {
        gArgs = {reinterpret_cast<intptr_t>(ds), reinterpret_cast<intptr_t>(vi), flag};
    };
    Dispatch(Message(12, {31, 32}));
    // Only two words come from the message. The final 1 is supplied by the handling itself.
    EXPECT_EQ(gArgs, (std::vector<intptr_t>{31, 32, 1}));
    s.rtEmbDeferredCommandAction = [](intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6,
                                      intptr_t a7, intptr_t a8) { gArgs = {a1, a2, a3, a4, a5, a6, a7, a8}; };
    Dispatch(Message(19, {1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(gArgs, (std::vector<intptr_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(InternalMessagesTest, NumbersWithoutAHandlingDoNothing) {
    // Covers zero, negative numbers, gaps between handled numbers and numbers beyond the last one,
    // where a lookup by number could go wrong.
    std::vector<intptr_t> numbers = {0, 58, 59, -1, -3, -1000, 4, 20, 24, 25, 27, 28, 56, 57, 1000};
    for (intptr_t n : {30, 31, 32, 33, 37, 38, 39, 40, 41, 43, 44, 45, 46, 49, 50, 51, 52, 53, 54})
        numbers.push_back(n);
    // Counted beforehand, so that a handling which quietly posts another message would be noticed.
    int32_t const queued = Queued();
    for (intptr_t n : numbers) {
        for (intptr_t what : {kWEvZBMessage, -kWEvZBMessage}) {
            SCOPED_TRACE(std::to_string(n));
            // The words are not zero, so a handling cannot stay silent merely because it was given
            // nothing to work on.
            Dispatch(Message(n, {1, 2, 3, 4, 5, 6, 7, 8}, what));
        }
    }
    EXPECT_EQ(ServiceCalls(), Calls{});
    EXPECT_EQ(m_reports.count(), 0u);
    EXPECT_EQ(Queued(), queued);
}

TEST_F(InternalMessagesTest, RetiredMessagesAreReportedAsWarnings) {
    Dispatch(Message(3, {}));
    EXPECT_EQ(m_reports.last().level, kDWarn);
    EXPECT_EQ(m_reports.last().text, "Why is someone still using this old event");
    // Sent with the negative what, so the retired numbers are covered for that sign too.
    Dispatch(Message(26, {}, -kWEvZBMessage));
    EXPECT_EQ(m_reports.last().level, kDWarn);
    EXPECT_EQ(m_reports.last().text, "kDownloadTestSet event no longer supported");
    EXPECT_EQ(ServiceCalls(), Calls{});
}

TEST_F(InternalMessagesTest, ATitleUpdateForAVIThatIsGoneIsTraced) {
    // The unreplaced isValidVI does not accept the VI, so the check is the only service called and
    // one trace is written. Once the stub accepts the same address, no trace may appear.
    Dispatch(Message(13, {0x40}));
    EXPECT_EQ(ServiceCalls(), Calls{"isValidVI"});
    EXPECT_EQ(m_reports.count(kDPrintf), 1u);
    GetMainEventServices().isValidVI = [](VirtualInstrument*) { return true; };
    m_reports.clear();
    Dispatch(Message(13, {0x40}));
    EXPECT_EQ(m_reports.count(), 0u);
}

// What the read and write stubs return, set by the tests before each message.
MgErr gReadResult = 0;

TEST_F(InternalMessagesTest, AHostReadErrorOtherThanPendingDisconnects) {
    MainEventServices& s = GetMainEventServices();
    // The unreplaced check rejects the protocol, so nothing is read from it and only the check
    // itself is recorded.
    Dispatch(Message(15, {0x50}));
    EXPECT_EQ(ServiceCalls(), Calls{"isValidRTProtocol"});
    // Replaces the recording version, so from here on the check leaves no entry in ServiceCalls.
    s.isValidRTProtocol = [](RTProtocol* p) { return p != nullptr; };
    s.rzbReadPendingMsges = [](RTProtocol*, int32_t flag) {
        ServiceCalls().push_back("read " + std::to_string(flag));
        return gReadResult;
    };
    s.rtProtocolDisconnect = [](RTProtocol* p, int32_t a, int32_t b) {
        ServiceCalls().push_back("disconnect " + std::to_string(reinterpret_cast<intptr_t>(p)) + " " +
                                 std::to_string(a) + " " + std::to_string(b));
    };
    // 0 is success and 55 means that the operation is still pending; neither ends the connection.
    // 7 stands for any other error and must be followed by a disconnect.
    for (MgErr result : {0, 55, 7}) {
        SCOPED_TRACE(result);
        ServiceCalls().clear();
        gReadResult = result;
        Dispatch(Message(15, {0x50}, -kWEvZBMessage));
        Calls expected{"read 0"};
        // The protocol pointer 0x50 is printed as a decimal number, hence 80. The 1 and 0 are the
        // two arguments the handling adds.
        if (result == 7)
            expected.push_back("disconnect 80 1 0");
        EXPECT_EQ(ServiceCalls(), expected);
    }
    ServiceCalls().clear();
    // A null protocol fails the check, so there is no read and no disconnect, although the last
    // read result was an error.
    Dispatch(Message(15, {0}));
    EXPECT_EQ(ServiceCalls(), Calls{});
}

TEST_F(InternalMessagesTest, SendingToTheHostGoesThroughALiveProtocolOrTheVIsDebugConnection) {
    MainEventServices& s = GetMainEventServices();
    // Exactly one address counts as a live protocol, so the eighth word of the message selects the
    // path: 0x80 is written to, 0x90 is reported as lost, and 0 leads to the VI's debug
    // connection.
    s.isValidRTProtocol = [](RTProtocol* p) { return reinterpret_cast<intptr_t>(p) == 0x80; };
    Dispatch(Message(16, {1, 2, 3, 4, 5, 6, 7, 0x80}));
    EXPECT_EQ(ServiceCalls(), Calls{"rzbFinishWriteToFifoQue"});
    ServiceCalls().clear();
    Dispatch(Message(16, {1, 2, 3, 4, 5, 6, 7, 0x90}));
    EXPECT_EQ(ServiceCalls(), Calls{});
    EXPECT_EQ(m_reports.last().text, "Lost Protocol Object!!!");
    // With no protocol given, a connection is looked up instead. The unreplaced service finds
    // none, so nothing is sent after the lookup.
    Dispatch(Message(16, {1, 2, 3, 4, 5, 6, 7, 0}));
    EXPECT_EQ(ServiceCalls(), Calls{"rdFindVIConnection"});
    // Hands back two things: the connection as the result and the data space through the second
    // argument. Both must turn up in the send below.
    s.rdFindVIConnection = [](void* viLinkObj, DataSpace** ds) {
        *ds = reinterpret_cast<DataSpace*>(0x44);
        return viLinkObj ? reinterpret_cast<ProtocolConnection*>(0x33) : nullptr;
    };
    s.fpServerSendDebugOp = [](ProtocolConnection* c, intptr_t op, DataSpace* ds, intptr_t a3, intptr_t a4,
                               intptr_t a5, intptr_t a6, intptr_t a7) {
        gArgs = {reinterpret_cast<intptr_t>(c), op, reinterpret_cast<intptr_t>(ds), a3, a4, a5, a6, a7};
        return true;
    };
    Dispatch(Message(16, {68, 2, 3, 4, 5, 6, 7, 0}));
    // The first word, 68, becomes the operation and words three to seven follow unchanged. The
    // second word is not sent; the data space found by the lookup, 0x44, stands in its place.
    EXPECT_EQ(gArgs, (std::vector<intptr_t>{0x33, 68, 0x44, 3, 4, 5, 6, 7}));
}

TEST_F(InternalMessagesTest, FrontPanelPendingErrorsAreTracedInHexadecimal) {
    MainEventServices& s = GetMainEventServices();
    // Turns the number in the message into a connection, and 0 into none.
    s.resolveConnectionID = [](intptr_t id) { return id ? reinterpret_cast<ProtocolConnection*>(id) : nullptr; };
    s.fppReadPendingMsgs = [](ProtocolConnection*) { return gReadResult; };
    s.fppWritePendingMsges = [](ProtocolConnection*) { return gReadResult; };
    // Success and the pending result 55 are normal for both directions and leave no trace.
    for (MgErr result : {0, 55}) {
        gReadResult = result;
        Dispatch(Message(34, {9}));
        Dispatch(Message(35, {9}));
    }
    EXPECT_EQ(m_reports.count(), 0u);
    // 42 is 2a in hexadecimal, which shows the base in which the error is printed.
    gReadResult = 42;
    Dispatch(Message(34, {9}));
    EXPECT_EQ(m_reports.last().text, "err while FPPReadPendingMsgs err = 2a");
    Dispatch(Message(35, {9}));
    EXPECT_EQ(m_reports.last().text, "err while FPPWritePendingMsges err = 2a");
    m_reports.clear();
    // The read stub would still return 42, so the absence of a report shows that without a
    // connection nothing is read.
    Dispatch(Message(34, {0}));
    EXPECT_EQ(m_reports.count(), 0u);
}

// Whether a close operation was running at the moment the service was called. It has to be noted
// there, because the operation is over again when Dispatch returns.
bool gInCloseOp = false;

TEST_F(InternalMessagesTest, AVIIsClosedOrPurgedInsideACloseOperationAfterItsProtectionGoes) {
    MainEventServices& s = GetMainEventServices();
    s.closeVI = [](VirtualInstrument*) {
        gInCloseOp = LinkObj::CloseOpInProgress();
        ServiceCalls().push_back("closeVI");
        return MgErr{0};
    };
    s.purgeVI = [](VirtualInstrument*, int32_t a, int32_t b) {
        gInCloseOp = LinkObj::CloseOpInProgress();
        ServiceCalls().push_back("purgeVI " + std::to_string(a) + " " + std::to_string(b));
        return MgErr{0};
    };
    // The second word chooses: 0 closes the VI, 1 purges it. In both cases setPurgeability comes
    // first, while the VI is still there to be changed.
    Dispatch(Message(23, {0x70, 0}));
    EXPECT_EQ(ServiceCalls(), (Calls{"setPurgeability", "closeVI"}));
    EXPECT_TRUE(gInCloseOp);
    // The handling started the operation itself, so it must also have finished it.
    EXPECT_FALSE(LinkObj::CloseOpInProgress());
    ServiceCalls().clear();
    Dispatch(Message(23, {0x70, 1}));
    EXPECT_EQ(ServiceCalls(), (Calls{"setPurgeability", "purgeVI 0 1"}));
    // Inside a close operation already running, the handling joins it.
    ASSERT_EQ(LinkObj::StartCloseOp(1, 0, 0), mgNoErr);
    Dispatch(Message(23, {0x70, 0}));
    // The outer operation must still be open: a handling that joins one may not finish it for its
    // owner.
    EXPECT_TRUE(LinkObj::CloseOpInProgress());
    // Balances the start above, so that the operation does not stay open for the tests that
    // follow.
    LinkObj::FinishCloseOp(0);
}

}  // namespace ZB_FILE_LOCAL
