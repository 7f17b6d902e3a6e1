// VISA events: the refused types and mechanisms, the enabled-event list,
// waits on one type, on every enabled type (polled with sleeps between) and
// in polling mode, the event refnums made for received events and the data
// of a USB interrupt event.
#include <gtest/gtest.h>

#include <cstdio>

#include "IO/instruments/VisaEventList.h"
#include "IO/instruments/VisaEvents.h"
#include "IO/instruments/VisaTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace visa_test;

// The two event types used throughout. Their log lines end in 200B and 200A, which is how the
// tests below tell them apart.
constexpr ViEventType kServiceRequest = 0x3FFF200Bu;
constexpr ViEventType kTrigger = 0x3FFF200Au;

// Tests post events on the serial resource and then wait on its one refnum. The simulator logs
// each call with its type and time-out, so a test can check both what a wait returned and how it
// went about it.
class VisaEventsTest : public VisaTest {
protected:
    void SetUp() override {
        VisaTest::SetUp();
        m_refnum = Open(kSerial);
    }
    // With a delay the event arrives that many milliseconds later, while the test is already
    // waiting.
    void Post(ViEventType type, int32_t delay = 0) {
        ASSERT_EQ(Sim<int (*)(char const*, ViEventType, int32_t)>("zbsim_visa_post_event")(kSerial, type, delay), 0);
    }
    // Returns once the posted events have arrived, so a wait that follows can use a time-out of 0
    // and still find them.
    void Settle() { ASSERT_EQ(Sim<int (*)()>("zbsim_visa_settle")(), 1); }
    uint32_t WaitCalls() { return Sim<uint32_t (*)()>("zbsim_visa_wait_calls")(); }
    // The record and its list are read under the lock, and a vector is returned that can be
    // compared after the lock is gone. No record gives an empty vector.
    std::vector<ViEventType> Listed() {
        RefObjLock const lock;
        VisaSessionRecord const* const rec = VRecordOf(m_refnum);
        return rec ? VListedEventTypes(rec->eventList) : std::vector<ViEventType>();
    }
    ViStatus Enable(ViEventType type, uint32_t mechanism = kViQueue) {
        return VisaEnableEvent(m_refnum, type, mechanism, 0, &m_map, kVisaEntry);
    }
    // Without a state the call blocks up to the time-out. With one it works in polling mode and
    // reports through pending.
    ViStatus Wait(ViEventType type, uint32_t timeout, ViEventType* got, uint32_t* event,
                  VisaIOState* state = nullptr) {
        return VisaWaitOnEvent(m_refnum, type, timeout, &m_map, kVisaEntry, got, event, state);
    }

    uint32_t m_refnum = 0;
};

// One row of the refusal table: the operation by name, its arguments and the status it must give.
struct RefusalCase {
    char const* call;
    ViEventType type;
    uint32_t mechanism;
    ViStatus expected;
};

TEST_F(VisaEventsTest, RefusedTypesAndMechanismsNeverReachTheLibrary) {
    // I/O completion events are refused for all three operations, because the asynchronous reads
    // and writes depend on them. A handler mechanism gives kViErrorNsupMech when enabling but
    // kViErrorInvMech when disabling, so the rows can't share one expected status.
    RefusalCase const cases[] = {
        {"enable", kViEventIoCompletion, kViQueue, kViErrorInvEvent},
        {"enable", kServiceRequest, kViHndlr, kViErrorNsupMech},
        {"enable", kServiceRequest, kViSuspendHndlr, kViErrorNsupMech},
        {"enable", kServiceRequest, 3, kViErrorInvMech},
        {"disable", kServiceRequest, kViHndlr, kViErrorInvMech},
        {"disable", kViEventIoCompletion, kViQueue, kViErrorInvEvent},
        {"discard", kServiceRequest, 3, kViErrorInvMech},
        {"discard", kViEventIoCompletion, kViAllMech, kViErrorInvEvent},
    };
    for (RefusalCase const& c : cases) {
        std::string const call = c.call;
        ViStatus const status =
            call == "enable"    ? Enable(c.type, c.mechanism)
            : call == "disable" ? VisaDisableEvent(m_refnum, c.type, c.mechanism, &m_map, kVisaEntry)
                                : VisaDiscardEvents(m_refnum, c.type, c.mechanism, &m_map, kVisaEntry);
        EXPECT_EQ(status, c.expected) << c.call << " " << c.type << " " << c.mechanism;
    }
    // No line for any of the three functions means the checks were made before the library was
    // called.
    EXPECT_EQ(Count("viEnableEvent ASRL1::INSTR") + Count("viDisableEvent ASRL1::INSTR") +
                  Count("viDiscardEvents ASRL1::INSTR"),
              0);
}

TEST_F(VisaEventsTest, EnabledTypesAreListedOnceAndDisabledOneByOneOrAllTogether) {
    EXPECT_EQ(Enable(kServiceRequest), kViSuccess);
    EXPECT_EQ(Enable(kTrigger), kViSuccess);
    // Enabling a type again succeeds, but the list keeps one entry and the original order.
    EXPECT_EQ(Enable(kServiceRequest), kViSuccess);
    EXPECT_EQ(Listed(), (std::vector<ViEventType>{kServiceRequest, kTrigger}));
    EXPECT_EQ(VisaDisableEvent(m_refnum, kServiceRequest, kViQueue, &m_map, kVisaEntry), kViSuccess);
    EXPECT_EQ(Listed(), (std::vector<ViEventType>{kTrigger}));
    // Enabled again after its removal, the type is back in the list beside kTrigger, so the calls
    // for all enabled types below have two to work on.
    EXPECT_EQ(Enable(kServiceRequest), kViSuccess);
    EXPECT_EQ(VisaDiscardEvents(m_refnum, kViAllEnabledEvents, kViQueue, &m_map, kVisaEntry), kViSuccess);
    // One of the two lines is the enable and the other is the discard. The request for all enabled
    // types is carried out type by type, each with its own library call.
    EXPECT_EQ(Count("  type=0x3FFF200A mech=1"), 2);
    EXPECT_EQ(VisaDisableEvent(m_refnum, kViAllEnabledEvents, kViAllMech, &m_map, kVisaEntry), kViSuccess);
    EXPECT_TRUE(Listed().empty());
    // The disabling of all types also names each real type, and the mechanism 65535 is passed
    // through unchanged.
    EXPECT_EQ(Count("  type=0x3FFF200B mech=65535"), 1);
    // Removing the last type frees the list, so an empty list is a null handle and not a block of
    // length 0.
    EXPECT_EQ(Record(m_refnum).eventList, nullptr);
    // A type the library refuses is not listed.
    Inject("viEnableEvent", kViErrorInvEvent);
    // The type is added after the library has accepted it; otherwise a wait on all types would
    // poll one that is not enabled.
    EXPECT_EQ(Enable(kTrigger), kViErrorInvEvent);
    EXPECT_TRUE(Listed().empty());
}

TEST_F(VisaEventsTest, TheListHoldsFiftyTypes) {
    for (ViEventType t = 0; t < 50; ++t)
        ASSERT_EQ(Enable(0x3FFF1000u + t), kViSuccess) << t;
    // Types 0x3FFF1000 to 0x3FFF1031 fill the list, and the next one gets mFullErr while the fifty
    // stay as they were.
    EXPECT_EQ(Enable(0x3FFF1000u + 50), mFullErr);
    EXPECT_EQ(Listed().size(), 50u);
}

TEST_F(VisaEventsTest, AStrayPositionIsReportedAndChangesNothing) {
    UHandle list = nullptr;
    ASSERT_EQ(VAppendEventType(&list, kTrigger), mgNoErr);
    // Position 0 holds kTrigger, not kServiceRequest. The caller passes both the position and the
    // type it expects there, so a position gone stale can't remove the wrong entry.
    EXPECT_EQ(VRemoveEventAt(&list, 0, kServiceRequest), mgArgErr);
    EXPECT_EQ(VFindEventType(list, kTrigger), 0);
    EXPECT_EQ(VRemoveEventAt(&list, 0, kTrigger), mgNoErr);
    EXPECT_EQ(list, nullptr);
}

TEST_F(VisaEventsTest, WaitsWithNothingEnabledOrOnCompletionEventsAreRefused) {
    ViEventType got = 7;
    uint32_t event = 9;
    EXPECT_EQ(Wait(kViAllEnabledEvents, 1000, &got, &event), kViErrorNEnabled);
    // The refused wait still clears the event output from 9 to 0, so a caller can't take an old
    // value for a new event.
    EXPECT_EQ(event, 0u);
    EXPECT_EQ(Wait(kViEventIoCompletion, 1000, &got, &event), kViErrorInvEvent);
    // A refnum of 0 is turned down with mgArgErr, and like the other two waits it does not reach
    // the library.
    EXPECT_EQ(VisaWaitOnEvent(0, kTrigger, 0, &m_map, kVisaEntry, &got, &event, nullptr), mgArgErr);
    EXPECT_EQ(Count("viWaitOnEvent ASRL1::INSTR"), 0);
}

TEST_F(VisaEventsTest, AReceivedEventBecomesANumberedEventRefnumThatItsCloseRemoves) {
    ASSERT_EQ(Enable(kServiceRequest), kViSuccess);
    // Both events are in the queue before the first wait. The waits take one each, although they
    // name the same type and have no time to wait.
    Post(kServiceRequest);
    Post(kServiceRequest);
    Settle();
    uint32_t first = 0;
    uint32_t second = 0;
    ViEventType got = 0;
    ASSERT_EQ(Wait(kServiceRequest, 0, &got, &first), kViSuccess);
    EXPECT_EQ(got, kServiceRequest);
    ASSERT_EQ(Wait(kServiceRequest, 0, &got, &second), kViSuccess);
    int n1 = 0;
    int n2 = 0;
    // The name is the resource's name, then Event and a number in brackets. Scanning it checks the
    // fixed part and gets the number.
    ASSERT_EQ(std::sscanf(NameOf(first).c_str(), "ASRL1::INSTREvent (%d)", &n1), 1) << NameOf(first);
    ASSERT_EQ(std::sscanf(NameOf(second).c_str(), "ASRL1::INSTREvent (%d)", &n2), 1) << NameOf(second);
    EXPECT_GE(n1, 1);
    // The step from one event to the next is fixed at 1, while the first number may be higher than
    // 1, so nothing here depends on where counting began.
    EXPECT_EQ(n2, n1 + 1);
    EXPECT_NE(Record(first).flags & kVisaFlagEventContext, 0u);

    // The context's USB interrupt data, and none without a context.
    ViSession context = 0;
    // An event refnum gives its event context where an ordinary refnum gives its session, and the
    // context is what the USB data is read from.
    ASSERT_EQ(VCookieToSesn(first, &context), kViSuccess);
    DSHandle bytes = nullptr;
    EXPECT_EQ(VisaGetUSBIntData(context, &bytes), kViSuccess);
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(*reinterpret_cast<int32_t*>(*bytes), 3);
    // The handle holds a 32-bit length and then the bytes. With a length of 3, the last byte is at
    // offset 4 + 2 and has the value 3.
    EXPECT_EQ((*bytes)[sizeof(int32_t) + 2], 3);
    EXPECT_EQ(VisaGetUSBIntData(0, &bytes), kViErrorInvObject);
    // The failed call keeps the handle and sets its length to 0, so the three old bytes don't look
    // current. The handle still has to be disposed by the caller.
    EXPECT_EQ(*reinterpret_cast<int32_t*>(*bytes), 0);
    DSDisposeHandle(reinterpret_cast<UHandle>(bytes));

    EXPECT_EQ(VisaClose(first), kViSuccess);
    EXPECT_EQ(NameOf(first), "(none)");
    // Closing the event refnum closes the library's event context once, besides removing the
    // refnum.
    EXPECT_EQ(Count("viClose event"), 1);
    EXPECT_EQ(VisaClose(second), kViSuccess);
}

TEST_F(VisaEventsTest, AWaitOnEveryEnabledTypeSleepsBetweenPollsUntilTheEventArrives) {
    ASSERT_EQ(Enable(kServiceRequest), kViSuccess);
    ASSERT_EQ(Enable(kTrigger), kViSuccess);
    // The event comes 300 ms into a wait of at most 1000 ms, so the wait has to go round several
    // times before it succeeds.
    Post(kTrigger, 300);
    ViEventType got = 0;
    // The event output may be null when just the type is wanted.
    EXPECT_EQ(Wait(kViAllEnabledEvents, 1000, &got, nullptr), kViSuccess);
    EXPECT_EQ(got, kTrigger);
    // Each scan waits 0 ms on both types; a spinning wait would make
    // thousands of calls in 300 ms.
    EXPECT_LT(WaitCalls(), 200u);
    // The calls with a time-out of 0 add up to all the wait calls, so no single type was given a
    // blocking wait that would delay the other.
    EXPECT_EQ(Count("  type=0x3FFF200A tmo=0") + Count("  type=0x3FFF200B tmo=0"), static_cast<int>(WaitCalls()));
}

TEST_F(VisaEventsTest, AWaitOnEveryEnabledTypeThatGetsNothingTimesOut) {
    ASSERT_EQ(Enable(kServiceRequest), kViSuccess);
    ViEventType got = 0;
    // The 20 ms are measured by the engine across its scans, since each library call waits for 0
    // ms.
    EXPECT_EQ(Wait(kViAllEnabledEvents, 20, &got, nullptr), kViErrorTmo);
}

TEST_F(VisaEventsTest, APollingWaitStaysPendingUntilTheEventAndNeverBlocks) {
    ASSERT_EQ(Enable(kServiceRequest), kViSuccess);
    VisaIOState state{0, kVisaIOStart, 0, 0};
    ViEventType got = 0;
    uint32_t event = 0;
    // The first call in polling mode fixes the deadline, a minute away, and looks once without
    // waiting. An event that is not there yet gives success with pending set, so the status alone
    // does not mean an event came.
    EXPECT_EQ(Wait(kServiceRequest, 60000, &got, &event, &state), kViSuccess);
    EXPECT_EQ(state.pending, 1);
    EXPECT_NE(state.deadline, 0u);
    EXPECT_EQ(Count("  type=0x3FFF200B tmo=0"), 1);
    state.mode = kVisaIOPoll;
    EXPECT_EQ(Wait(kServiceRequest, 60000, &got, &event, &state), kViSuccess);
    EXPECT_EQ(state.pending, 1);
    Post(kServiceRequest);
    Settle();
    // The poll after the event has arrived clears pending and makes the event refnum, which the
    // test then has to close.
    EXPECT_EQ(Wait(kServiceRequest, 60000, &got, &event, &state), kViSuccess);
    EXPECT_EQ(state.pending, 0);
    EXPECT_NE(event, 0u);
    EXPECT_EQ(VisaClose(event), kViSuccess);
    // A time-out of 0 has passed at once.
    state.mode = kVisaIOStart;
    // With a time-out of 0 the start looks once and ends in kViErrorTmo at once, so no poll is
    // needed to finish it.
    EXPECT_EQ(Wait(kServiceRequest, 0, &got, &event, &state), kViErrorTmo);
    EXPECT_EQ(state.pending, 0);
}

}  // namespace ZB_FILE_LOCAL
