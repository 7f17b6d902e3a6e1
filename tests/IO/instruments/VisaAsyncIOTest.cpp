// Asynchronous reads and writes: a start leaves the job pending, polls
// before and after the simulator finishes it, forced time-outs with and
// without a termination the library confirms, aborts, and the library
// writing late into a job given up long before.
#include <gtest/gtest.h>

#include "IO/instruments/VisaOps.h"
#include "IO/instruments/VisaReadWrite.h"
#include "IO/instruments/VisaTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace visa_test;

// A delay of -1 keeps a job running until FinishJobs, so a poll before that can't meet a finished
// job by chance.
constexpr int32_t kNever = -1;

// m_data, m_got and m_state live on between calls, as they would in a VI that starts a transfer
// and later polls it. Read changes just the mode, so a poll continues from the state the start
// left behind.
class VisaAsyncIOTest : public VisaTest {
protected:
    void SetUp() override {
        VisaTest::SetUp();
        m_refnum = Open(kSerial);
    }
    void TearDown() override {
        // The fixture disposes m_data itself. A string made by L() also belongs to m_strings, so a
        // test that puts one into m_data must take it out of that list.
        DSDisposeHandle(reinterpret_cast<UHandle>(m_data));
        VisaTest::TearDown();
    }
    void Queue(std::string const& data) {
        ASSERT_EQ(Sim<int (*)(char const*, char const*, uint32_t)>("zbsim_visa_queue_response")(
                      kSerial, data.data(), static_cast<uint32_t>(data.size())),
                  0);
    }
    // Jobs finish after delay ms (never: when told); termination answers
    // the status.
    void Jobs(int32_t delay, ViStatus terminate = kViSuccess) {
        Sim<void (*)(int32_t, ViStatus)>("zbsim_visa_set_async")(delay, terminate);
    }
    // Completes the held jobs and then waits for the simulator to settle, so the next poll finds
    // the completion event already queued.
    void FinishJobs() {
        Sim<void (*)()>("zbsim_visa_complete_jobs")();
        ASSERT_EQ(Sim<int (*)()>("zbsim_visa_settle")(), 1);
    }
    void SessionTimeout(uint32_t ms) {
        ASSERT_EQ(VisaSetAttribute(m_refnum, kViAttrTmoValue, ms, &m_map, kVisaEntry), kViSuccess);
    }
    int Queued() { return Sim<int (*)(char const*)>("zbsim_visa_queued_events")(kSerial); }
    // The same call starts, polls or aborts, depending on the mode. The count of 16 is more than
    // any response queued here.
    MgErr Read(int32_t mode, uint32_t count = 16) {
        m_state.mode = mode;
        return VisaRead(m_refnum, &m_data, count, &m_got, &m_state, &m_map, kVisaEntry);
    }

    uint32_t m_refnum = 0;
    LStrHandle m_data = nullptr;
    uint32_t m_got = 0;
    VisaIOState m_state{0, 0, 0, 0};
};

TEST_F(VisaAsyncIOTest, AStartIsPendingAndPollsReportNothingUntilTheJobCompletes) {
    Jobs(kNever);
    // A minute is far longer than the test runs, so the polls below can't end in a time-out.
    SessionTimeout(60000);
    Queue("MEAS 1.25");
    ASSERT_EQ(Read(kVisaIOStart), mgNoErr);
    EXPECT_EQ(m_state.status, kViSuccess);
    EXPECT_EQ(m_state.pending, 1);
    // The start enables the completion events through the queue mechanism before its job can
    // finish. The record remembers this, so later starts skip the step.
    EXPECT_EQ(Count("  type=0x3FFF2009 mech=1"), 1);
    EXPECT_EQ(Record(m_refnum).completionEnabled, 1);
    EXPECT_NE(Record(m_refnum).jobId, 0u);

    for (int poll = 0; poll < 2; ++poll) {
        ASSERT_EQ(Read(kVisaIOPoll), mgNoErr);
        EXPECT_EQ(m_state.status, kViSuccess);
        EXPECT_EQ(m_state.pending, 1);
        EXPECT_EQ(m_got, 0u);
    }
    // The VI's string changes between polls; the job's bytes still arrive.
    DSDisposeHandle(reinterpret_cast<UHandle>(m_data));
    m_data = L("a string of its own");
    // Takes the new string out of the list of strings to free, because m_data now owns it and it
    // would otherwise be disposed twice.
    m_strings.pop_back();
    FinishJobs();
    ASSERT_EQ(Read(kVisaIOPoll), mgNoErr);
    EXPECT_EQ(m_state.pending, 0);
    EXPECT_EQ(m_state.status, kViSuccess);
    // Nine is the length of MEAS 1.25. The poll replaces the string that was swapped in, so the
    // job can't have been writing into the handle seen at the start.
    EXPECT_EQ(m_got, 9u);
    EXPECT_EQ(Text(m_data), "MEAS 1.25");

    // The events stay enabled: the next start enables nothing.
    Queue("x");
    ASSERT_EQ(Read(kVisaIOStart), mgNoErr);
    EXPECT_EQ(Count("  type=0x3FFF2009 mech=1"), 1);
    FinishJobs();
    ASSERT_EQ(Read(kVisaIOPoll), mgNoErr);
    EXPECT_EQ(Text(m_data), "x");
}

TEST_F(VisaAsyncIOTest, AnAsynchronousWriteSendsTheStringAsItWasAtTheStart) {
    Jobs(kNever);
    SessionTimeout(60000);
    LStrHandle text = nullptr;
    ASSERT_EQ(LStrFromPtr(&text, 5, "*IDN?"), mgNoErr);
    uint32_t sent = 7;
    m_state.mode = kVisaIOStart;
    ASSERT_EQ(VisaWrite(m_refnum, text, &sent, &m_state, &m_map, kVisaEntry), mgNoErr);
    EXPECT_EQ(m_state.pending, 1);
    EXPECT_EQ(sent, 0u);
    // The string is disposed while the job still runs, so the job must hold its own copy of the
    // five bytes.
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    FinishJobs();
    m_state.mode = kVisaIOPoll;
    // A poll needs no string, because the bytes to send were fixed at the start.
    ASSERT_EQ(VisaWrite(m_refnum, nullptr, &sent, &m_state, &m_map, kVisaEntry), mgNoErr);
    EXPECT_EQ(m_state.pending, 0);
    EXPECT_EQ(m_state.status, kViSuccess);
    EXPECT_EQ(sent, 5u);
    EXPECT_EQ(Count("async write ASRL1::INSTR job=1 *IDN?"), 1);
}

TEST_F(VisaAsyncIOTest, AForcedTimeOutTerminatesWaitsAndReportsATimeOut) {
    Jobs(kNever);
    // A time-out of 0 has already passed at the first poll, which therefore gives the job up.
    SessionTimeout(0);
    Queue("late");
    ASSERT_EQ(Read(kVisaIOStart), mgNoErr);
    ASSERT_EQ(m_state.pending, 1);
    ASSERT_EQ(Read(kVisaIOPoll), mgNoErr);
    EXPECT_EQ(m_state.pending, 0);
    EXPECT_EQ(m_state.status, kViErrorTmo);
    EXPECT_EQ(m_got, 0u);
    // The job delivered nothing, so no string is made and the handle stays null.
    EXPECT_EQ(m_data, nullptr);
    EXPECT_EQ(Count("  job=1"), 1);
    // After the termination the engine waits up to 250 ms for the job's completion event. Left in
    // the queue, that event would meet the next job's poll.
    EXPECT_EQ(Count("  type=0x3FFF2009 tmo=250"), 1);
    // The confirmed termination's event was taken: nothing is left queued.
    EXPECT_EQ(Queued(), 0);
}

TEST_F(VisaAsyncIOTest, AJobTheLibraryCannotStopWritesLateIntoTheEnginesBufferNotTheVIsString) {
    // The simulator now refuses to terminate, so the engine can't know when the library will stop
    // using the job's buffer.
    Jobs(kNever, kViErrorInvParameter);
    SessionTimeout(0);
    Queue("LATE");
    // Two responses are needed: the given-up job takes LATE when it finishes, and NEXT is left for
    // the second job.
    Queue("NEXT");
    ASSERT_EQ(Read(kVisaIOStart), mgNoErr);
    ASSERT_EQ(Read(kVisaIOPoll), mgNoErr);
    EXPECT_EQ(m_state.status, kViErrorTmo);
    EXPECT_EQ(m_data, nullptr);
    m_data = L("kept by the VI");
    m_strings.pop_back();

    // The library finishes the given-up job now, writing its bytes.
    FinishJobs();
    EXPECT_EQ(Count("async read ASRL1::INSTR job=1 4"), 1);
    EXPECT_EQ(Text(m_data), "kept by the VI");
    // The late completion leaves its event in the queue, which sets up the second half of the
    // test.
    EXPECT_EQ(Queued(), 1);

    // The next job's poll passes the stale event by and gets its own bytes.
    Jobs(kNever);
    SessionTimeout(60000);
    // The new start must not take the waiting event for its own completion; the poll has to match
    // events to the job it started.
    ASSERT_EQ(Read(kVisaIOStart), mgNoErr);
    FinishJobs();
    ASSERT_EQ(Read(kVisaIOPoll), mgNoErr);
    EXPECT_EQ(m_state.pending, 0);
    EXPECT_EQ(m_state.status, kViSuccess);
    EXPECT_EQ(Text(m_data), "NEXT");
    // The stale event was removed as well as the new one.
    EXPECT_EQ(Queued(), 0);
}

TEST_F(VisaAsyncIOTest, AGivenUpJobStillRunningWhenItsSessionClosesIsFreedWithIt) {
    Jobs(kNever, kViErrorInvParameter);
    SessionTimeout(0);
    ASSERT_EQ(Read(kVisaIOStart), mgNoErr);
    ASSERT_EQ(Read(kVisaIOPoll), mgNoErr);
    EXPECT_EQ(m_state.status, kViErrorTmo);
    // The close comes while the library still has the job, so the buffer kept for it must last
    // until the session is closed and be freed then.
    EXPECT_EQ(VisaClose(m_refnum), kViSuccess);
    EXPECT_EQ(Count("viClose ASRL1::INSTR"), 1);
}

TEST_F(VisaAsyncIOTest, AnAbortTerminatesTheJobAndConsumesItsCompletionEvent) {
    Jobs(kNever);
    SessionTimeout(60000);
    Queue("unread");
    ASSERT_EQ(Read(kVisaIOStart), mgNoErr);
    ASSERT_EQ(Read(kVisaIOAbort), mgNoErr);
    EXPECT_EQ(m_state.pending, 0);
    // An abort that was asked for reports success, unlike the forced time-out, which ends the job
    // in the same way but reports kViErrorTmo.
    EXPECT_EQ(m_state.status, kViSuccess);
    EXPECT_EQ(Count("viTerminate ASRL1::INSTR"), 1);
    EXPECT_EQ(Count("  type=0x3FFF2009 tmo=250"), 1);
    EXPECT_EQ(Queued(), 0);
    // No line for the six bytes of "unread" means the transfer did not take place before the
    // termination.
    EXPECT_EQ(Count("async read ASRL1::INSTR job=1 6"), 0);
}

TEST_F(VisaAsyncIOTest, AnAbortWithoutAJobCallsNothing) {
    // With no job on the record there is nothing to terminate and no event to wait for, so an
    // abort can be sent at any time.
    ASSERT_EQ(Read(kVisaIOAbort), mgNoErr);
    EXPECT_EQ(m_state.pending, 0);
    EXPECT_EQ(Count("viTerminate ASRL1::INSTR"), 0);
    EXPECT_EQ(Count("viWaitOnEvent ASRL1::INSTR"), 0);
}

TEST_F(VisaAsyncIOTest, CompletionEventsThatCannotBeEnabledSkipTheTransfer) {
    // Without completion events a poll could not learn that the job ended, so the start gives up
    // before it calls viReadAsync.
    Inject("viEnableEvent", kViErrorNsupMech);
    Queue("unread");
    m_data = L("old");
    m_strings.pop_back();
    ASSERT_EQ(Read(kVisaIOStart), mgNoErr);
    EXPECT_EQ(m_state.status, kViErrorNsupMech);
    EXPECT_EQ(m_state.pending, 0);
    // The old string is gone, so a failed start does not leave earlier data that could pass for a
    // new reading.
    EXPECT_EQ(m_data, nullptr);
    EXPECT_EQ(Count("viReadAsync ASRL1::INSTR"), 0);
}

TEST_F(VisaAsyncIOTest, WithoutTheAsynchronousFunctionsAStartRunsSynchronously) {
    UseLibrary(ZB_SIM_VISA_NOASYNC);
    // The session has to be opened again, because the one from SetUp belongs to the library that
    // was just replaced.
    m_refnum = Open(kSerial);
    uint32_t sent = 0;
    m_state.mode = kVisaIOStart;
    ASSERT_EQ(VisaWrite(m_refnum, L("*RST"), &sent, &m_state, &m_map, kVisaEntry), mgNoErr);
    // The start itself completes the write and leaves nothing pending, so a caller must look at
    // pending before it begins to poll.
    EXPECT_EQ(m_state.pending, 0);
    EXPECT_EQ(sent, 4u);
    EXPECT_EQ(Count("  data *RST"), 1);
}

}  // namespace ZB_FILE_LOCAL
