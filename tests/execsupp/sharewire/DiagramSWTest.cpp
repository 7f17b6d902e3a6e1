// The state machine of a data connection driven by the fake library's
// callbacks and by time-outs: reads, connects, failures, the write
// acknowledgement sequence and its time-outs, and callbacks that come late.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "DiagramSWTestSupport.h"
#include "execsupp/sharewire/SharewireResults.h"
#include "manager/text/ZBSubString.h"
#include "manager/time/TimeManager.h"
#include "support/CapturedReports.h"
#include "typedesc/core/dstm/DSTM.h"

namespace ZB_FILE_LOCAL {

// In milliseconds: long enough that the timer does not fire during a test. Such waits end through
// a status, through data, or through Expire.
constexpr int32_t kLong = 60000;

TEST_F(DiagramSWTest, AReadThatTimesOutGetsTheLastValue) {
    DiagramSW* object = Open(kSWRead);
    SetStatus(0, kSWStatusActive);
    Deliver(0, 5);
    // A first read took the value.
    {
        // The tests hold this mutex whenever they call UpdateDataOutputTerminal or touch m_value
        // directly, as the library's callbacks may come from other threads.
        ThMutexLock lock(gDiagramSWMutex);
        // No outputs are set, so the call only takes the value, and 5 is no longer new when the
        // read below starts waiting.
        DiagramSWParamBlock first{};
        first.accessMode = kSWRead;
        EXPECT_TRUE(object->UpdateDataOutputTerminal(false, &first));
    }
    Park(object, kSWReading, kSWWaitingForNewData, kLong);
    Expire(object);
    EXPECT_EQ(m_timedOut, 1);
    // The time-out is flagged in m_timedOut but is no error for a read: the result is 0 and the
    // value is still 5.
    EXPECT_EQ(m_pb.result, 0);
    EXPECT_EQ(ValueOf(object), 5);
    EXPECT_FALSE(Parked(object));
    EXPECT_EQ(object->m_waitingFor, kSWWaitingForNothing);
    EXPECT_EQ(object->m_activity, kSWNoActivity);
    // Every trace of the wait is cleared. The cookie is what a time-out uses to find the object,
    // so it must not outlast the wait.
    EXPECT_EQ(object->m_occCookie, 0u);
    EXPECT_EQ(m_pb.handler, 0u);
    Close(object);
}

TEST_F(DiagramSWTest, NewDataWakesAWaitingRead) {
    DiagramSW* object = Open(kSWRead);
    SetStatus(0, kSWStatusActive);
    Park(object, kSWReading, kSWWaitingForNewData, kLong);
    Deliver(0, 9);
    // 0 means woken by an event, 1 woken by the time-out, and kNotWoken that nobody was woken.
    EXPECT_EQ(m_timedOut, 0);
    EXPECT_EQ(m_pb.result, 0);
    EXPECT_EQ(ValueOf(object), 9);
    EXPECT_EQ(object->m_hasData, 1);
    EXPECT_FALSE(Parked(object));
    // Values that arrive while the library is not connected are not kept.
    SetStatus(0, kSWStatusClosed);
    Deliver(0, 10);
    // The 10 never reached the buffer, since the connection was closed when it was delivered.
    EXPECT_EQ(object->m_buffer->FreshDataAvailable(), 0);
    Close(object);
}

TEST_F(DiagramSWTest, AConnectThatDoesNotCompleteInTimeGives56) {
    DiagramSW* object = Open(kSWRead);
    Park(object, kSWOpening, kSWWaitingForConnection, kLong);
    Expire(object);
    // Unlike a read, a connect has no earlier value to fall back on, so its time-out is an error.
    EXPECT_EQ(m_pb.result, kSWConnectTimedOut);
    EXPECT_EQ(m_timedOut, 1);
    EXPECT_EQ(object->m_waitingFor, kSWWaitingForNothing);
    Close(object);
}

TEST_F(DiagramSWTest, ConnectionStatusesEndTheWaitForTheConnection) {
    // Each row gives what the object is doing, the status that arrives, and the outcome. The error
    // is unsigned so that HRESULT bit patterns can be written directly; it is cast when it is
    // passed on.
    struct Row {
        int32_t activity;
        YKSWStatus status;
        uint32_t error;
        MgErr result;
        bool woken;
    } const rows[] = {
        {kSWOpening, kSWStatusClosed, 0, kSWConnectionFailed, true},
        {kSWOpening, kSWStatusClosed, 0x8ABD0001u, 1139, true},
        {kSWOpening, kSWStatusActive, 0x80004005u, 0, true},
        {kSWOpening, kSWStatusUpdated, 0x800A4687u, 55, true},
        {kSWOpening, kSWStatusConnecting, 0x80070057u, 1, true},
        {kSWOpening, kSWStatusConnecting, 0, kSWPending, false},
        {kSWOpening, kSWStatusReconnecting, 0x80004005u, kSWPending, false},
        // A read whose connection comes up with nothing to deliver goes on waiting.
        {kSWReading, kSWStatusActive, 0, kSWPending, false},
    };
    // The status decides first, then the error. Closed without a code gives the general failure,
    // while 0x8ABD0001 gives its own 1139. Active ends the wait with 0 even though 0x80004005
    // comes with it. Connecting ends it only with an error, and reconnecting goes on waiting even
    // with one.
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.activity << " " << row.status << " " << std::hex << row.error);
        DiagramSW* object = Open(kSWRead);
        // The flag belongs to the fixture and would otherwise still hold the previous row's
        // outcome.
        m_timedOut = kNotWoken;
        Park(object, row.activity, kSWWaitingForConnection, kLong);
        // Each row opens a connection of its own, so the status goes to the newest. The 1 returned
        // shows that the callback was reached.
        EXPECT_EQ(Status(m_connections.size() - 1, row.status, static_cast<HRESULT>(row.error)), 1);
        EXPECT_EQ(m_pb.result, row.result);
        EXPECT_EQ(m_timedOut, row.woken ? 0 : kNotWoken);
        EXPECT_EQ(Parked(object), !row.woken);
        if (!row.woken) {
            // Rows that go on waiting are timed out here, so that no wait is left when the object
            // is closed.
            Expire(object);
            EXPECT_EQ(m_timedOut, 1);
        }
        Close(object);
    }
}

TEST_F(DiagramSWTest, AFailureWhileNothingWaitsIsKept) {
    DiagramSW* object = Open(kSWRead);
    // Nothing is parked, so there is nobody to give the failure to. It is stored as an HRESULT for
    // later.
    Status(0, kSWStatusClosed, 0);
    EXPECT_EQ(object->m_deferredResult, SWResult::MgErrToHResult(kSWConnectionFailed));
    EXPECT_EQ(SWResult::HResultToMgErr(object->m_deferredResult), kSWConnectionFailed);
    Status(0, kSWStatusClosed, static_cast<HRESULT>(0x8ABE0002u));
    // A newer failure replaces the older one, and its code is kept unconverted.
    EXPECT_EQ(static_cast<uint32_t>(object->m_deferredResult), 0x8ABE0002u);
    // The connection that comes up clears it.
    Park(object, kSWOpening, kSWWaitingForConnection, kLong);
    Status(0, kSWStatusActive, 0);
    EXPECT_EQ(object->m_deferredResult, 0);
    EXPECT_EQ(m_pb.result, 0);
    Close(object);
}

TEST_F(DiagramSWTest, AWriteFollowsItsAcknowledgementBeginAndEnd) {
    DiagramSW* object = Open(kSWWrite);
    Park(object, kSWWriting, kSWWaitingForWriteAck, kLong);
    // The acknowledgement supplies the number of this write. Begin and end messages count only
    // when they carry the same number.
    Status(0, kSWStatusActive, 0, "Write ack: 7");
    EXPECT_EQ(object->m_writeId, 7u);
    EXPECT_EQ(object->m_waitingFor, kSWWaitingForWriteBegin);
    // Set by hand, because the test parks the object without running the write step. It says that
    // SetFlexData has returned, so the callbacks may finish the write themselves.
    object->m_setFlexDataDone = 1;
    // Another write's begin changes nothing.
    Status(0, kSWStatusActive, 0, "Write begin: 8");
    EXPECT_EQ(object->m_waitingFor, kSWWaitingForWriteBegin);
    // The marker is found in the middle of a message too, here after "queued; ".
    Status(0, kSWStatusActive, 0, "queued; Write begin: 7");
    EXPECT_EQ(object->m_waitingFor, kSWWaitingForWriteEnd);
    EXPECT_EQ(m_timedOut, kNotWoken);
    Status(0, kSWStatusActive, 0, "Write end: 8");
    EXPECT_EQ(m_timedOut, kNotWoken);
    Status(0, kSWStatusActive, 0, "Write end: 7");
    EXPECT_EQ(m_timedOut, 0);
    EXPECT_EQ(m_pb.result, 0);
    EXPECT_EQ(object->m_waitingFor, kSWWaitingForNothing);
    EXPECT_FALSE(Parked(object));
    Close(object);
}

TEST_F(DiagramSWTest, AMalformedAcknowledgementIsIgnored) {
    DiagramSW* object = Open(kSWWrite);
    Park(object, kSWWriting, kSWWaitingForWriteAck, kLong);
    CapturedReports reports;
    // A letter after the digits, no digits at all, and a number too large for 32 bits. None of
    // them may be taken in part, for example as 12.
    for (char const* message : {"Write ack: 12x", "Write ack: ", "Write ack: 99999999999"})
        Status(0, kSWStatusActive, 0, message);
    EXPECT_TRUE(reports.contains("Write status message ignored: Write ack: 12x"));
    EXPECT_EQ(object->m_waitingFor, kSWWaitingForWriteAck);
    EXPECT_EQ(object->m_writeId, 0u);
    EXPECT_TRUE(Parked(object));
    // The wait survived the bad messages, so a proper acknowledgement is still accepted.
    Status(0, kSWStatusActive, 0, "Write ack: 12");
    EXPECT_EQ(object->m_writeId, 12u);
    // The object now waits for the begin. Its 60000 ms are already beyond the 10000 ms limit, so
    // the time-out ends the write and does not arm the wait again.
    Expire(object);
    EXPECT_EQ(m_timedOut, 1);
    Close(object);
}

TEST_F(DiagramSWTest, AWaitForTheBeginIsArmedAgainUpTo10000Ms) {
    DiagramSW* object = Open(kSWWrite);
    // 4000 of the 10000 ms are used up by the first time-out, which leaves 6000 for the second
    // wait.
    Park(object, kSWWriting, kSWWaitingForWriteAck, 4000);
    Status(0, kSWStatusActive, 0, "Write ack: 7");
    object->m_setFlexDataDone = 1;
    // Kept to show that the second wait gets a new cookie, so a late time-out for the first one
    // cannot end it.
    MagicCookie_t const first = object->m_occCookie;
    Expire(object);
    // Armed again for the rest of the 10000 ms, nobody woken.
    EXPECT_EQ(m_timedOut, kNotWoken);
    EXPECT_EQ(m_pb.result, kSWPending);
    EXPECT_EQ(object->m_writeTimedOut, 1);
    EXPECT_TRUE(Parked(object));
    EXPECT_NE(object->m_occCookie, 0u);
    EXPECT_NE(object->m_occCookie, first);
    Status(0, kSWStatusActive, 0, "Write begin: 7");
    // After a first time-out the begin alone finishes the write, without waiting for the end. The
    // caller sees the time-out flag together with result 0.
    EXPECT_EQ(m_timedOut, 1);
    EXPECT_EQ(m_pb.result, 0);
    EXPECT_EQ(object->m_occCookie, 0u);
    Close(object);
}

TEST_F(DiagramSWTest, AWriteTimeOutOfTheCapEndsAtOnce) {
    DiagramSW* object = Open(kSWWrite);
    // 12000 ms is past the limit, so nothing remains to wait for.
    Park(object, kSWWriting, kSWWaitingForWriteBegin, 12000);
    object->m_setFlexDataDone = 1;
    Expire(object);
    EXPECT_EQ(m_timedOut, 1);
    EXPECT_FALSE(Parked(object));
    // The second time-out after a re-arm ends the write too.
    m_timedOut = kNotWoken;
    // Cleared by hand, so that the second half starts like a fresh write.
    object->m_writeTimedOut = 0;
    // One millisecond below the limit, which is just enough to be armed once more. The flag set by
    // the first time-out makes the second one final.
    Park(object, kSWWriting, kSWWaitingForWriteBegin, 9999);
    Expire(object);
    EXPECT_EQ(m_timedOut, kNotWoken);
    Expire(object);
    EXPECT_EQ(m_timedOut, 1);
    Close(object);
}

TEST_F(DiagramSWTest, ATimeOutWhileWaitingForTheAcknowledgementWakesNobody) {
    DiagramSW* object = Open(kSWWrite);
    Park(object, kSWWriting, kSWWaitingForWriteAck, kLong);
    CapturedReports reports;
    // While the acknowledgement is awaited, a time-out clears the wait and leaves a report. It
    // neither arms the wait again nor wakes anyone, unlike one during the wait for the begin.
    Expire(object);
    EXPECT_TRUE(reports.contains("Timed out at unexpected state\n"));
    EXPECT_EQ(m_timedOut, kNotWoken);
    EXPECT_EQ(object->m_waitingFor, kSWWaitingForNothing);
    EXPECT_FALSE(Parked(object));
    EXPECT_EQ(object->m_occCookie, 0u);
    // A time-out whose cookie is gone finds nothing.
    DiagramSW::OccCallback(object->m_occCookie);
    Close(object);
}

TEST_F(DiagramSWTest, AFailedWriteEndsWithItsError) {
    DiagramSW* object = Open(kSWWrite);
    Park(object, kSWWriting, kSWWaitingForWriteEnd, kLong);
    // With SetFlexData marked as returned, nobody else would finish the write, so the failing
    // status wakes the caller itself.
    object->m_setFlexDataDone = 1;
    Status(0, kSWStatusClosed, 0);
    EXPECT_EQ(m_pb.result, kSWConnectionFailed);
    EXPECT_EQ(m_timedOut, 0);
    // Inside SetFlexData the write step finishes it: no wake-up.
    m_timedOut = kNotWoken;
    Park(object, kSWWriting, kSWWaitingForWriteAck, kLong);
    Status(0, kSWStatusClosed, static_cast<HRESULT>(0x8ABF0002u));
    // The error is stored although nobody is woken, so the write step can pick it up from the
    // parameter block.
    EXPECT_EQ(m_pb.result, 1178);
    EXPECT_EQ(m_timedOut, kNotWoken);
    EXPECT_FALSE(Parked(object));
    EXPECT_EQ(object->m_occCookie, 0u);
    Close(object);
}

TEST_F(DiagramSWTest, ADisconnectReleasesTheObjectAndWakesTheClose) {
    // Counted before the open, so that an equal count at the end shows that everything the
    // connection created was released.
    int32_t const live = Count(kFakeSWLiveObjects);
    DiagramSW* object = Open(kSWRead);
    Park(object, kSWClosing, kSWWaitingForDisconnection, kLong);
    Status(0, kSWStatusConnecting, 0);
    EXPECT_FALSE(Parked(object));
    // The callback itself releases nothing. It posts one call, at level 1, and the object lives
    // until that call runs.
    std::vector<PostedCall> posted = TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].level, 1);
    // Releases the object and wakes the close, so the pointer must not be used from here on and
    // the test ends without a Close.
    posted[0].proc(posted[0].a0, posted[0].a1, posted[0].a2, posted[0].a3);
    EXPECT_EQ(m_timedOut, 0);
    EXPECT_EQ(m_pb.result, 0);
    EXPECT_EQ(Count(kFakeSWLiveObjects), live);
    // The refnum is gone: a second release is reported and still wakes.
    CapturedReports reports;
    m_timedOut = kNotWoken;
    // The last argument comes back as the time-out flag: 1 is passed and m_timedOut becomes 1. The
    // waiting close is woken even though the refnum is unknown, as it would otherwise wait
    // forever.
    DiagramSW::HandleReleaseAndWakeup(static_cast<MagicCookie_t>(posted[0].a0), &m_pb, 1);
    EXPECT_TRUE(reports.contains("Invalid RefNum when releasing DiagramSW\n"));
    EXPECT_EQ(m_timedOut, 1);
}

TEST_F(DiagramSWTest, ACallbackAfterTheReleaseDoesNothing) {
    DiagramSW* object = Open(kSWRead);
    // Keeps the memory alive past Close, so that the callbacks can be called directly on the
    // released object. The Release at the end gives this reference back.
    object->AddRef();
    MagicCookie_t const refnum = object->m_refnum;
    Close(object);
    // Disconnected: the library calls nothing more.
    EXPECT_EQ(Status(0, kSWStatusClosed, 0), 0);
    // A call that was already on its way finds the refnum gone.
    StringQLStr text("Write ack: 3");
    // Called directly, because the fake library no longer does so. The object looks itself up by
    // refnum, finds nothing and reports success without changing its state.
    EXPECT_EQ(object->OnStatusUpdated(nullptr, kSWStatusClosed, 0, &text), S_OK);
    EXPECT_EQ(object->m_deferredResult, 0);
    IFlexData* value = NewValue(4, 8);
    EXPECT_EQ(object->OnDataUpdated(nullptr, value), S_OK);
    EXPECT_EQ(object->m_hasData, 0);
    // The test still owns the reference it got with the new value, whatever the callback did.
    value->Release();
    CapturedReports reports;
    DiagramSW::HandleReleaseRefNum(refnum);
    EXPECT_TRUE(reports.contains("Releasing RefNum with invalid refnum\n"));
    object->Release();
}

TEST_F(DiagramSWTest, ATimeOutFiresOnItsOwn) {
    DiagramSW* object = Open(kSWRead);
    // Here the timer itself has to fire, after 20 ms, without the help of Expire.
    Park(object, kSWOpening, kSWWaitingForConnection, 20);
    // Polls for up to 500 times 10 ms, that is 5 seconds, and stops as soon as the wait has ended.
    for (int i = 0; i < 500 && Parked(object); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(Parked(object));
    EXPECT_EQ(m_pb.result, kSWConnectTimedOut);
    EXPECT_EQ(m_timedOut, 1);
    Close(object);
}

TEST_F(DiagramSWTest, AReadFillsTheOutputsOfTheValueAndItsAttributes) {
    DiagramSW* object = Open(kSWRead);
    SetStatus(0, kSWStatusActive);
    Deliver(0, 12);
    DSTM map;
    uint32_t index = 0;
    // The index received here is how the parameter block names the type that the value is to be
    // delivered in, a 64-bit integer.
    ASSERT_EQ(map.AppendEntry(DSTMEntry(NumericBuiltInTD(kInt64Code), 0), &index), mgNoErr);
    uint32_t const low = 0x2A;
    // The upper half of a 64-bit file time, with low as the lower half: together
    // 0x01D000000000002A.
    uint32_t const high = 0x01D00000u;
    uint64_t const quality = 192;
    uint32_t const status = 3;
    {
        ThMutexLock lock(gDiagramSWMutex);
        ASSERT_EQ(object->m_value.SetAttribute(ZBSubString("Quality"), &quality, NumericBuiltInTD(0x08), nullptr, 0),
                  mgNoErr);
        ASSERT_EQ(object->m_value.SetAttribute(ZBSubString("TimeLow"), &low, NumericBuiltInTD(0x07), nullptr, 0), mgNoErr);
        ASSERT_EQ(object->m_value.SetAttribute(ZBSubString("TimeHigh"), &high, NumericBuiltInTD(0x07), nullptr, 0),
                  mgNoErr);
        ASSERT_EQ(object->m_value.SetAttribute(ZBSubString("Status"), &status, NumericBuiltInTD(0x07), nullptr, 0),
                  mgNoErr);
        // The outputs start with values other than the expected ones, so an output that is not
        // written fails its check.
        int64_t data = -1;
        uint64_t qualityOut = 0;
        ATime128 stamp{};
        uint32_t statusOut = 0;
        DiagramSWParamBlock pb{};
        pb.accessMode = kSWRead;
        pb.data = &data;
        pb.typeMap = &map;
        pb.typeIndex = static_cast<int32_t>(index);
        pb.quality = &qualityOut;
        pb.timestamp = &stamp;
        pb.status = &statusOut;
        EXPECT_TRUE(object->UpdateDataOutputTerminal(false, &pb));
        EXPECT_EQ(data, 12);
        EXPECT_EQ(qualityOut, quality);
        EXPECT_EQ(statusOut, status);
        ATime128 want{};
        // The expected stamp is built from the same two halves and compared byte by byte.
        ATime128FromFileTime(&want, &high, &low);
        EXPECT_EQ(std::memcmp(&stamp, &want, sizeof stamp), 0);
        // Without the attribute an output stays; a status output alone is not filled.
        ASSERT_EQ(object->m_value.DeleteAttribute(ZBSubString("Quality"), 0), mgNoErr);
        qualityOut = 7;
        statusOut = 0;
        // Now only quality and status are asked for. Quality has lost its attribute and keeps the
        // 7, while status is still filled with 3.
        pb.timestamp = nullptr;
        object->UpdateDataOutputTerminal(false, &pb);
        EXPECT_EQ(qualityOut, 7u);
        EXPECT_EQ(statusOut, status);
        // With neither quality nor timestamp requested, the status output stays 0 although its
        // attribute is present.
        pb.quality = nullptr;
        statusOut = 0;
        object->UpdateDataOutputTerminal(false, &pb);
        EXPECT_EQ(statusOut, 0u);
    }
    Close(object);
}

TEST_F(DiagramSWTest, AWriteWaitingForTheConnectionRunsTheWriteStepWhenItComesUp) {
    // Static, because the hook is a plain function pointer and its lambda cannot capture. It is
    // set to 0 below for runs that repeat the test in one process.
    static int32_t s_steps = 0;
    s_steps = 0;
    gDiagramSWHooks.doWrite.store([](DiagramSW* object, DiagramSWParamBlock* pb) {
        ++s_steps;
        // The parameter block is detached from the object before the step runs and is handed over
        // as an argument, so the step must use pb.
        EXPECT_EQ(object->m_pb, nullptr);
        EXPECT_NE(pb, nullptr);
        return MgErr{mgNoErr};
    });
    DiagramSW* object = Open(kSWWrite);
    Park(object, kSWWriting, kSWWaitingForConnection, kLong);
    Status(0, kSWStatusActive, 0);
    EXPECT_EQ(m_timedOut, kNotWoken);
    // The status callback does not run the write step itself. It posts it, at level 0, where the
    // release after a disconnect uses level 1.
    std::vector<PostedCall> posted = TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].level, 0);
    // Runs the step once. It returns no error, so the caller is woken with result 0 and no
    // time-out.
    posted[0].proc(posted[0].a0, posted[0].a1, posted[0].a2, posted[0].a3);
    EXPECT_EQ(s_steps, 1);
    EXPECT_EQ(m_pb.result, 0);
    EXPECT_EQ(m_timedOut, 0);
    // Nothing parked any more: the procedure reports and does nothing.
    CapturedReports reports;
    // The refnum is still valid here, but no write is parked. The report uses the same words for
    // both cases, and the step count stays at 1.
    DiagramSW::HandleWriteAndWakeup(object->m_refnum);
    EXPECT_TRUE(reports.contains("invalid refnum in HandleWriteAndWakeup"));
    EXPECT_EQ(s_steps, 1);
    Close(object);
}

TEST_F(DiagramSWTest, ADisconnectStopsTheCallbacks) {
    DiagramSW* object = Open(kSWRead);
    int32_t const before = Count(kFakeSWDisconnects);
    CapturedReports reports;
    // Set directly, without Park, so that the disconnect finds an object that seems to be waiting
    // and reports it.
    object->m_waitingFor = kSWWaitingForNewData;
    DiagramSW::HandleStartDisconnect(object->m_refnum);
    EXPECT_TRUE(reports.contains("Disconnecting synchronously when waiting for something\n"));
    EXPECT_TRUE(reports.contains("Disconnecting with pending activity\n"));
    // Undone by hand, as no real wait exists that could clear it before the close.
    object->m_waitingFor = kSWWaitingForNothing;
    EXPECT_EQ(Count(kFakeSWDisconnects) - before, 1);
    // The 0 shows that the library had no callback left to call.
    EXPECT_EQ(Status(0, kSWStatusClosed, 0), 0);
    Close(object);
}

TEST_F(DiagramSWTest, OnlyTheHeadOfALongStatusMessageIsRead) {
    DiagramSW* object = Open(kSWWrite);
    Park(object, kSWWriting, kSWWaitingForWriteAck, kLong);
    // The marker starts after 1100 characters and is not seen. After 900 characters all 12 of
    // "Write ack: 6" are read, so the part examined is at least 912 and less than 1112 characters
    // long.
    std::string const padding(1100, '.');
    Status(0, kSWStatusActive, 0, (padding + "Write ack: 5").c_str());
    EXPECT_EQ(object->m_waitingFor, kSWWaitingForWriteAck);
    Status(0, kSWStatusActive, 0, (std::string(900, '.') + "Write ack: 6").c_str());
    EXPECT_EQ(object->m_writeId, 6u);
    // Ends the wait for the begin that the accepted acknowledgement started, so that nothing is
    // parked at the close.
    Expire(object);
    Close(object);
}

}  // namespace ZB_FILE_LOCAL
