// The end of a top-level run: a VI running continuously starts again with
// its reservation dropped and taken again; any other run releases its
// reservation; the error stop acts only for the run it was posted for.
#include <gtest/gtest.h>

#include "exec/code/DSReservation.h"
#include "exec/sched/ExecMessages.h"
#include "exec/support/ReservationTestSupport.h"
#include "exec/kernel/TopLevelRun.h"
#include "exec/sched/VIExecState.h"
#include "exec/kernel/VIGoRights.h"
#include "context/dirchain/ShellServices.h"
#include "manager/resfile/ResourceManager.h"
#include "support/RsrcTestSupport.h"
#include "support/TestThreads.h"
#include "support/VITestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace codeproc_test;
using namespace reservation_test;

// Ends runs by calling FinishTopLevelRun directly on a RunnableVI and checks what the end did to
// it. The evidence comes from three places: the fields of the data space header, the reservation
// counts and steps that Seen() collects, and the runs and finish messages recorded in gRuns. SetUp
// empties gRuns, so the counts of runs and posts start at zero in each test. Tests that start
// execution threads wait for the finish message before they end a run, because the threads work on
// the same element. The error and deallocation tests need no threads and read the captured reports
// instead.
class TopLevelRunTest : public ExecSystemsTest {
protected:
    void SetUp() override {
        ExecSystemsTest::SetUp();
        gRuns.Clear();
    }
    DataServicesScope m_services;
    HookScope m_hooks;
    ReservationHooks m_reservation;
};

// Counts the finish messages posted for this one data space. The message carries the data space's
// address as its argument, so messages for another data space are not counted.
size_t Finished(DataSpace* ds) {
    return gRuns.PostsOf(kExecMsgFinishDataSpace, reinterpret_cast<intptr_t>(ds));
}

TEST_F(TopLevelRunTest, ContinuousRunRestartsWithItsReservationRetaken) {
    RunnableVI r;
    DataSpace* const ds = r.DS();
    ASSERT_EQ(StartExecThreads(r.H()->execSystem), mgNoErr);
    // Gives the run a reservation to lose, and makes the first 1 in the recorded counts.
    DSReserveUnreserve(ds, 1);
    VISetFreeRun(r.VI());
    PrepareTopElement(ds, r.H()->priority, true);
    // The finish message shows that a thread has completed the run, so the test may now end it by
    // hand.
    ASSERT_TRUE(WaitFor([&] { return Finished(ds) == 1; }));

    FinishTopLevelRun(ds);
    EXPECT_EQ(r.H()->reservationCount, 1);
    // The count goes to 1 with the reservation above, to 0 when the finish drops it and back to 1
    // when the restart takes it. A finish that merely kept the reservation would leave {1} here,
    // though the count in the header would look the same.
    EXPECT_EQ(Seen().reserveMsgCounts, (std::vector<int32_t>{1, 0, 1})) << "dropped and taken again";
    EXPECT_EQ(Seen().steps, (std::vector<std::string>{"host told"}));
    // The test does not prepare the element a second time, so this message can only come from the
    // restart.
    ASSERT_TRUE(WaitFor([&] { return Finished(ds) == 2; })) << "the next run";
    EXPECT_EQ(gRuns.Runs().size(), 2u);
    EXPECT_EQ(r.VI()->GetVIFlags4() & kVIFlag4Busy, 0u);

    // With the continuous mode cleared, the same call takes the other path: the count falls from 1
    // to 0 and nothing is queued.
    VIClearFreeRun(r.VI());
    FinishTopLevelRun(ds);
    EXPECT_EQ(r.H()->reservationCount, 0);
    EXPECT_EQ(Seen().reserveMsgCounts, (std::vector<int32_t>{1, 0, 1, 0}));
    // The list accumulates. "host told" is still the one from the restart, and the three steps
    // after it belong to the real end.
    EXPECT_EQ(Seen().steps, (std::vector<std::string>{"host told", "recompute", "callers", "any running"}));
    EXPECT_EQ(r.H()->topElement.state, 0);
    EXPECT_EQ(gRuns.Runs().size(), 2u) << "no further run";
}

TEST_F(TopLevelRunTest, CloneRestartKeepsItsSourceReserved) {
    RunnableVI r;
    auto source = NewTestVI(kVIName);
    r.VI()->SetVIFlags3(kVIFlag3Clone);
    r.VI()->SetCloneSource(source.get());
    // As the go rights take them.
    DSReserveUnreserve(r.DS(), 1);
    ReserveVITree(source.get(), 0);
    // One of the two reservations came with the data space's own, the other from the call on the
    // source's tree.
    ASSERT_EQ(Seen().reserved[source.get()], 2);
    VISetFreeRun(r.VI());
    ASSERT_EQ(StartExecThreads(r.H()->execSystem), mgNoErr);
    FinishTopLevelRun(r.DS());
    // The restart drops and retakes only the clone's side. The source keeps both reservations,
    // with no release in between that a later reserve could hide.
    EXPECT_EQ(Seen().reserved[source.get()], 2);
    EXPECT_EQ(Seen().unreserved[source.get()], 0);
    EXPECT_EQ(r.H()->topElement.mark, 0);
    // The restarted run has to be over before the second finish, or the end would work on an
    // element still in use.
    ASSERT_TRUE(WaitFor([&] { return Finished(r.DS()) == 1; }));
    VIClearFreeRun(r.VI());
    FinishTopLevelRun(r.DS());
    EXPECT_EQ(Seen().viCount[source.get()], 0) << "released by the data space and by the run";
}

TEST_F(TopLevelRunTest, AbortedContinuousRunEnds) {
    RunnableVI r;
    DSReserveUnreserve(r.DS(), 1);
    VISetFreeRun(r.VI());
    // Abort and state are both set to nonzero values, so the zeros checked below must have been
    // written by the finish.
    r.H()->topElement.abort = 1;
    r.H()->topElement.state = 8;
    FinishTopLevelRun(r.DS());
    // The abort wins over the continuous mode: the finish clears the mode, and the steps hold the
    // three of a real end without "host told".
    EXPECT_FALSE(VIRunsContinuously(r.VI()));
    EXPECT_EQ(r.H()->topElement.abort, 0);
    EXPECT_EQ(r.H()->topElement.state, 0);
    EXPECT_EQ(r.H()->reservationCount, 0);
    EXPECT_EQ(Seen().steps, (std::vector<std::string>{"recompute", "callers", "any running"}));
}

TEST_F(TopLevelRunTest, ProxyCallerFinishesItsCall) {
    VISpec proxy;
    proxy.viType = kPxCallerVIType;
    RunnableVI r(proxy);
    // The first finish has no abort set and gives "proxy done". The second has it set in both the
    // top and the entry element and gives "proxy aborted". Neither adds a step of an ordinary end.
    FinishTopLevelRun(r.DS());
    r.H()->topElement.abort = 1;
    r.H()->topElement.state = 8;
    r.H()->viEntry.element.abort = 1;
    r.H()->viEntry.element.state = 3;
    FinishTopLevelRun(r.DS());
    EXPECT_EQ(Seen().steps, (std::vector<std::string>{"proxy done", "proxy aborted"}));
    // The OR is zero only if both fields are zero.
    EXPECT_EQ(r.H()->topElement.abort | r.H()->topElement.state, 0);
    EXPECT_EQ(r.H()->viEntry.element.abort | r.H()->viEntry.element.state, 0);
}

TEST_F(TopLevelRunTest, ErrorStopActsOnlyForItsRunAndTheNext) {
    RunnableVI r;
    r.H()->runCounter = 11;
    struct Case {
        uint32_t posted;
        bool reported;
        bool reset;
    } const cases[] = {{11, true, true}, {10, true, false}, {9, false, false}, {12, false, false}};
    // Against a run counter of 11, a stop posted for 11 is reported and resets the run. One posted
    // for 10 is reported but leaves the run that followed alone. Numbers further back, such as 9,
    // or ahead, such as 12, do nothing.
    for (Case const& c : cases) {
        m_reports.clear();
        HandleTopLevelErrorStop(r.DS(), r.VI(), 4, 1, c.posted);
        EXPECT_EQ(m_reports.contains("Internal error 1 occurred. "), c.reported) << c.posted;
        // The context has no execution interface: the reset reports it.
        EXPECT_EQ(m_reports.contains("Missing Execution Interface!!"), c.reset) << c.posted;
    }
}

TEST_F(TopLevelRunTest, InternalErrorIsSilentForProxyCallersAndCodes0And43) {
    RunnableVI r;
    m_reports.clear();
    ReportInternalError(r.VI(), r.DS(), r.VI(), 2, 0);
    ReportInternalError(r.VI(), r.DS(), r.VI(), 2, 43);
    EXPECT_EQ(m_reports.count(), 0u);
    // The same VI with another code does report, so the silence above is due to the codes 0 and
    // 43.
    ReportInternalError(r.VI(), r.DS(), r.VI(), -1, 7);
    EXPECT_TRUE(m_reports.contains("Internal error 7 occurred. "));

    VISpec proxy;
    proxy.viType = kPxCallerVIType;
    RunnableVI p(proxy);
    m_reports.clear();
    // The third argument is an ordinary VI here, so the proxy caller passed first is enough to
    // silence the report.
    ReportInternalError(p.VI(), p.DS(), r.VI(), 2, 7);
    EXPECT_EQ(m_reports.count(), 0u);
}

// Kept at file scope so that the lambda without captures in the test can return it.
RsrcFile_t* gErrorTexts = nullptr;

TEST_F(TopLevelRunTest, InternalErrorTextComesFromStringList313) {
    ASSERT_EQ(InitResourceManager(), mgNoErr);
    ImageSpec spec;
    // The last string is the format of the location. It is filled with the first VI's name, a
    // phrase for the kind of object and the calling VI's name.
    spec.res = {StringListRes(313, {"a panel object", "a node", "", "In %s at %s%s (called from %s)"})};
    ASSERT_EQ(ROpenFileRefnum(nullptr, 1, &gErrorTexts, nullptr, nullptr, HandleOf(spec.Build().bytes)), mgNoErr);
    GetShellServices().appResFile = [] { return gErrorTexts; };
    // The names are Pascal strings, whose first byte is the length. Splitting the literal keeps
    // the letters apart from the hex escape.
    unsigned char const aName[] = "\x04" "main";
    unsigned char const bName[] = "\x03" "sub";
    auto a = NewTestVI(aName);
    auto b = NewTestVI(bName);
    RunnableVI r;
    m_reports.clear();
    // The sign of the object number chooses the phrase: 3 gives "a node" and -2 gives "a panel
    // object".
    ReportInternalError(a.get(), r.DS(), b.get(), 3, 9);
    ReportInternalError(a.get(), r.DS(), b.get(), -2, 9);
    // The accessor is removed before the file closes, so no report can look up its text in a
    // closed file.
    GetShellServices().appResFile = nullptr;
    RCloseFile(gErrorTexts);
    gErrorTexts = nullptr;
    EXPECT_TRUE(m_reports.contains("Internal error 9 occurred. In main at a node (called from sub)"));
    EXPECT_TRUE(m_reports.contains("Internal error 9 occurred. In main at a panel object (called from sub)"));
}

TEST_F(TopLevelRunTest, AnxiousDeallocationFlags) {
    RunnableVI r;
    // This step only raises the two flags. The deallocation itself follows in the next call, which
    // reports it, lowers deallocWanted and leaves a panel test pending.
    FlagAnxiousDeallocVarProc(r.H());
    EXPECT_EQ(r.H()->deallocWanted & 1, 1);
    EXPECT_EQ(r.H()->panelService & 1, 1);
    AnxiousDeallocation(r.DS(), nullptr);
    EXPECT_TRUE(m_reports.contains("Anxious deallocation recovered "));
    EXPECT_EQ(r.H()->deallocWanted & 1, 0);
    EXPECT_EQ(r.H()->panelTestPending, 1);
}

}  // namespace ZB_FILE_LOCAL
