// The panel suspend of a called VI (messages 1, 2 and 48): the run counter
// and the element's state decide whether a message counts; the element goes
// back to its run queue unless a remote observer or the development host
// takes the resume over; message 48 polls until the counter moves on.
#include <gtest/gtest.h>

#include <string>

#include "context/app/ZBContext.h"
#include "editor/ShellTestSupport.h"
#include "editor/base/ExecRecordAccess.h"
#include "editor/events/InternalMessages.h"
#include "editor/events/PanelSuspend.h"
#include "editor/events/PurgeEvents.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/sched/RunQueue.h"
#include "support/VITestSupport.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

using Calls = std::vector<std::string>;

// Builds by hand the chain that a requeue follows: the element names its owner, the owner its run
// queue, and the element's data space header carries the run counter. A test sets the element's
// state, sends a message and looks at where the element ended up.
class PanelSuspendTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        MgErr err = mgNoErr;
        m_ds = DataSpace::CreateDefault(&err, nullptr, 8, static_cast<int32_t>(sizeof(DSHeader)) + 64, nullptr);
        ASSERT_NE(m_ds, nullptr) << err;
        m_header = m_ds->Header();
        // The current run in these tests. A message with serial 5 belongs to it, while 4 and 6 do
        // not.
        m_header->runCounter = 5;
        m_element.ds = m_header;
        ASSERT_EQ(InitPrEQ(&m_rq, 1), mgNoErr);
        m_owner = NewExecContext(nullptr);
        ASSERT_NE(m_owner, nullptr);
        m_owner->runQueue = &m_rq;
        m_element.owner = m_owner;
        m_vi.SetDataBlock(m_ds);
        m_header->vi = &m_vi;
    }
    void TearDown() override {
        // A test may leave the element queued, so it is taken off before its queue goes. The
        // context points to the queue and is disposed before it.
        RemExecQ(&m_rq, &m_element);
        DisposeExecContext(m_owner);
        DisposePrEQ(&m_rq);
        DataSpace::Free(m_ds);
        ShellFixture::TearDown();
    }

    // The argument order of the suspend messages: a1 the VI, a2 the element, a3 the header, a4 the
    // run the message belongs to and a5 an extra value for the dialog.
    WEvent Suspend(intptr_t number, VirtualInstrument* vi, uint32_t serial, intptr_t a5 = 0) {
        return Message(number, {reinterpret_cast<intptr_t>(vi), reinterpret_cast<intptr_t>(&m_element),
                                reinterpret_cast<intptr_t>(m_header), static_cast<intptr_t>(serial), a5});
    }
    // Whether the element is on its run queue (taken off again).
    bool Requeued() { return RemExecQ(&m_rq, &m_element) == 1; }

    DataSpace* m_ds = nullptr;
    DSHeader* m_header = nullptr;
    QElement m_element{};
    PrEQ m_rq{};
    ExecContext* m_owner = nullptr;
    // The literal is split because d is a hexadecimal digit: written as one string, the escape
    // would swallow it and the length byte would be 0x7d instead of 7.
    std::unique_ptr<VirtualInstrument> m_viOwned = NewTestVI(reinterpret_cast<unsigned char const*>("\x07" "dialogs"));
    VirtualInstrument& m_vi = *m_viOwned;
};

TEST_F(PanelSuspendTest, AStaleOrNotSuspendedElementIsLeftAlone) {
    struct Row {
        uint32_t serial;
        uint8_t state;
    };
    // The first two rows miss the run counter 5 from below and from above. The last three match it
    // and are turned away by their state alone.
    for (Row row : {Row{4, 3}, Row{6, 3}, Row{5, 0}, Row{5, 1}, Row{5, 4}}) {
        SCOPED_TRACE(std::to_string(row.serial) + "/" + std::to_string(row.state));
        m_element.state = row.state;
        Dispatch(Suspend(kMsgPanelSuspend, &m_vi, row.serial));
        EXPECT_EQ(m_element.state, row.state);
        EXPECT_FALSE(Requeued());
        EXPECT_EQ(PanelWaitMark(m_header), 0);
    }
    // Not even the search for a dialog connection took place, so both checks come before any
    // service call.
    EXPECT_EQ(ServiceCalls(), Calls{});
}

TEST_F(PanelSuspendTest, ASuspendedElementOfTheCurrentRunIsRequeuedWithThePanelMarked) {
    m_element.state = kQESuspended;
    // The right run and the right state: the panel is marked, a connection is looked for and, as
    // none is found, the element returns to its queue as readied.
    Dispatch(Suspend(kMsgPanelSuspend, &m_vi, 5));
    EXPECT_EQ(m_element.state, kQEReadied);
    EXPECT_EQ(PanelWaitMark(m_header), 1);
    EXPECT_TRUE(Requeued());
    EXPECT_EQ(ServiceCalls(), Calls{"fppFindDialogConnection"});
}

TEST_F(PanelSuspendTest, AnAbortedElementIsRequeuedAtOnce) {
    m_element.state = kQESuspended;
    // With the abort flag set, the same message skips the panel mark and the connection search and
    // only requeues the element.
    m_element.abort = 1;
    Dispatch(Suspend(kMsgPanelSuspend, &m_vi, 5));
    EXPECT_TRUE(Requeued());
    EXPECT_EQ(PanelWaitMark(m_header), 0);
    EXPECT_EQ(ServiceCalls(), Calls{});
}

// Global because the service below is a lambda without captures and has no other place to leave
// the value it received.
intptr_t gDialogValue = 0;

TEST_F(PanelSuspendTest, ARemoteObserverTakesTheDialogAndTheResumeOver) {
    MainEventServices& s = GetMainEventServices();
    s.fppFindDialogConnection = [](DSHeader*, VirtualInstrument** owner) {
        *owner = nullptr;
        // A made-up non-null address that merely says a connection exists; the replaced services
        // do not dereference it.
        return reinterpret_cast<ProtocolConnection*>(0x20);
    };
    // Setting resume to 0 tells the caller that the observer will resume the element. That is why
    // the element is readied below but is not on the run queue.
    s.fppSuspendForDialog = [](VirtualInstrument*, VirtualInstrument*, QElement*, intptr_t value, int32_t* resume) {
        gDialogValue = value;
        *resume = 0;
    };
    m_vi.SetExecState(0x24);  // ran to its end: its state follows the dialog
    m_element.state = kQESuspended;
    Dispatch(Suspend(kMsgPanelSuspend, &m_vi, 5, 0x99));
    EXPECT_EQ(gDialogValue, 0x99);
    EXPECT_FALSE(Requeued());
    EXPECT_EQ(m_element.state, kQEReadied);
    // The two replaced services do not record themselves, so the list holds only the state update.
    EXPECT_EQ(ServiceCalls(), Calls{"updateVIExecStateAfterRun"});
}

TEST_F(PanelSuspendTest, TheEndOfASuspendResumesTheVIAndClearsTheMark) {
    m_element.state = kQESuspendEnding;
    SetPanelWaitMark(m_header, 1);
    // Serial 4 is from an earlier run and changes nothing. The same message with serial 5 then
    // takes effect, so the counter alone makes the difference.
    Dispatch(Suspend(kMsgPanelSuspendEnd, &m_vi, 4));
    EXPECT_FALSE(Requeued());
    EXPECT_EQ(m_element.state, kQESuspendEnding);
    Dispatch(Suspend(kMsgPanelSuspendEnd, &m_vi, 5));
    EXPECT_TRUE(Requeued());
    EXPECT_EQ(m_element.state, kQEReadied);
    EXPECT_EQ(PanelWaitMark(m_header), 0);
    // One entry for two messages: the stale one was dropped before the observer was asked for.
    EXPECT_EQ(ServiceCalls(), Calls{"viHasRemotePanelObserver"});
}

TEST_F(PanelSuspendTest, WithoutAVITheEndOfASuspendWaitsForTheNextRun) {
    m_element.state = kQESuspendEnding;
    // The element is requeued even without a VI, and a wait message is posted to finish the rest
    // later.
    Dispatch(Suspend(kMsgPanelSuspendEnd, nullptr, 5));
    EXPECT_TRUE(Requeued());
    WEvent posted;
    ASSERT_TRUE(WGetNextEvent(&posted));
    EXPECT_EQ(posted.what, kWEvZBMessage);
    EXPECT_EQ(MsgNumber(posted), kMsgPanelSuspendWait);
    EXPECT_EQ(MsgArg(posted, 1), 0);
    EXPECT_EQ(MsgArg(posted, 2), 1);
    EXPECT_EQ(MsgArg(posted, 3), reinterpret_cast<intptr_t>(m_header));
    // The message waits on the run after this one: the counter is 5, so it carries 5 + 1 = 6.
    EXPECT_EQ(MsgArg(posted, 4), 6);
    EXPECT_EQ(MsgArg(posted, 5), 0);
}

TEST_F(PanelSuspendTest, TheWaitPollsUntilTheRunCounterMovesOnOrItsDataSpaceIsPurged) {
    // Waits on run 6. With the counter at 5 or at 6 the message stays in the queue; at 7 the run
    // has passed and it is gone.
    ASSERT_EQ(WPostZBMessage(-2, kMsgPanelSuspendWait, 0, 1, reinterpret_cast<intptr_t>(m_header), 6, 0, 0, 3, 1),
              mgNoErr);
    Pump(3);
    // Three rounds still leave exactly one event, so polling does not pile up copies.
    EXPECT_EQ(Queued(), 1);
    m_header->runCounter = 6;
    Pump(2);
    EXPECT_EQ(Queued(), 1);
    m_header->runCounter = 7;
    Pump();
    EXPECT_EQ(Queued(), 0);

    // Back at 5 the wait would go on polling, so only the purge can empty the queue this time.
    m_header->runCounter = 5;
    ASSERT_EQ(WPostZBMessage(-2, kMsgPanelSuspendWait, 0, 1, reinterpret_cast<intptr_t>(m_header), 6, 0, 0, 3, 1),
              mgNoErr);
    Pump();
    EXPECT_EQ(Queued(), 1);
    EXPECT_EQ(WPurgeDSHeaderEvents(m_ds), 1);
    Pump();
    EXPECT_EQ(Queued(), 0);
    EXPECT_TRUE(m_reports.contains("PurgeDSHeaderEvents: Got rid of user event "));
}

TEST_F(PanelSuspendTest, TheWaitWithAVIResumesIt) {
    SetPanelWaitMark(m_header, 1);
    // The replacement answers true without recording itself, which leaves the resume as the only
    // entry in the list below.
    GetMainEventServices().viHasRemotePanelObserver = [](VirtualInstrument*) { return true; };
    // The counter is still 5, yet the message is done after one dispatch: with a VI it resumes the
    // dialog and is not posted again.
    Dispatch(Message(kMsgPanelSuspendWait, {reinterpret_cast<intptr_t>(&m_vi), 1, reinterpret_cast<intptr_t>(m_header), 6}));
    EXPECT_EQ(PanelWaitMark(m_header), 0);
    EXPECT_EQ(ServiceCalls(), Calls{"fppResumeFromDialog"});
    EXPECT_EQ(Queued(), 0);
}

}  // namespace ZB_FILE_LOCAL
