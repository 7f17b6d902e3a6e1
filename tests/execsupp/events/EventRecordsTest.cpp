// Fired-event records: the codes of the event-type enumeration, the
// common record, and fired events shared by several holders and freed once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "exec/sync/EventOracle.h"
#include "editor/StartupStepHooks.h"
#include "execsupp/events/EventServices.h"
#include "execsupp/events/EventTypeMap.h"
#include "manager/app/GenCallbackSlots.h"
#include "manager/memory/MemoryManager.h"
#include "objmgr/generic/GenClassEvent.h"
#include "execsupp/events/EventTestSupport.h"
#include "objmgr/core/ObjMgrServices.h"
#include "support/CapturedReports.h"
#include "support/HookSlotsRestored.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/numeric/TDIntegerHandles.h"

namespace ZB_FILE_LOCAL {

// Every code of the table with the item it maps to.
struct Mapping {
    uint32_t code, value;
};
// The 63 codes reach 59 items, 0 to 58. Item 0 is shared by codes 0 and 33 to 36, while each other
// item belongs to a single code.
constexpr Mapping kMappings[] = {
    {0, 0},   {1, 1},   {2, 58},  {3, 41},  {4, 3},   {5, 31},  {6, 30},  {7, 33},  {8, 37},
    {9, 36},  {10, 23}, {11, 25}, {12, 26}, {13, 27}, {14, 35}, {15, 34}, {16, 57}, {17, 55},
    {18, 32}, {19, 42}, {20, 53}, {21, 51}, {22, 49}, {23, 22}, {24, 24}, {25, 40}, {26, 2},
    {27, 29}, {28, 52}, {29, 50}, {30, 56}, {31, 54}, {32, 28}, {33, 0},  {34, 0},  {35, 0},
    {36, 0},  {37, 44}, {38, 43}, {39, 7},  {40, 6},  {41, 8},  {42, 9},  {43, 18}, {44, 19},
    {45, 13}, {46, 17}, {47, 10}, {48, 11}, {49, 12}, {50, 21}, {51, 45}, {52, 48}, {53, 47},
    {54, 46}, {55, 5},  {56, 4},  {57, 14}, {58, 16}, {59, 38}, {60, 39}, {61, 15}, {62, 20},
};

TEST(EventRecordsTest, EveryCodeMapsToItsItemWhateverItsClassBit) {
    // Adding a code to the map without a row here stops the build.
    static_assert(sizeof kMappings / sizeof kMappings[0] == kEventTypeMapSize);
    bool items[59] = {};
    for (Mapping const& m : kMappings) {
        SCOPED_TRACE(m.code);
        for (uint32_t bit : {0u, kNotifyEventBit, kFilterEventBit}) {
            // 99 is no item, so a call that wrote nothing would be noticed.
            uint32_t value = 99;
            EventToEventTypeEnum(m.code | bit, &value);
            EXPECT_EQ(value, m.value);
        }
        // Must abort the test before the next line, which uses the value as an index into items.
        ASSERT_LT(m.value, 59u);
        items[m.value] = true;
    }
    for (bool reached : items)
        EXPECT_TRUE(reached);
}

TEST(EventRecordsTest, CodesPastTheTableGiveNullWithTheReport) {
    // 63 is the first code past the table. It is tried with a class bit too, because the range
    // check has to look at the code alone.
    for (uint32_t code : {63u, 65u, 1000u, kNotifyEventBit | 63u}) {
        SCOPED_TRACE(code);
        CapturedReports reports;
        uint32_t value = 99;
        EventToEventTypeEnum(code, &value);
        EXPECT_EQ(value, 0u);
        ASSERT_EQ(reports.count(kDWarn), 1u);
        char expected[32];
        // The report shows the code in hexadecimal with the class bits masked off: 63 appears as
        // 3f, with or without the notify bit.
        std::snprintf(expected, sizeof expected, "Event out of range %x", code & kEventCodeMask);
        EXPECT_EQ(reports.last().text, expected);
    }
}

TEST(EventRecordsTest, TheNamedCodesAndTheFilterSign) {
    uint32_t value = 99;
    EventToEventTypeEnum(kTimeoutEvent, &value);
    // Items 1, 3 and 2 are those that kMappings lists for codes 1, 4 and 26.
    EXPECT_EQ(value, 1u);
    EventToEventTypeEnum(kAppInstanceCloseFilterEvent, &value);
    EXPECT_EQ(value, 3u);
    EventToEventTypeEnum(kAppInstanceCloseEvent, &value);
    EXPECT_EQ(value, 2u);
    EXPECT_TRUE(IsFilterEvent(kAppInstanceCloseFilterEvent));
    EXPECT_FALSE(IsFilterEvent(kAppInstanceCloseEvent));
    EXPECT_FALSE(IsFilterEvent(kUserEventType));
}

TEST(EventRecordsTest, TheInstallFillsSlot787AndTheOraclesEntries) {
    // Restores the callback slots at the end of the scope. The three service tables below are not
    // part of that, so they are copied here and written back by hand at the end.
    HookSlotsRestored const hooks;
    TDServices const savedTD = GetTDServices();
    ObjMgrServices const savedOM = GetObjMgrServices();
    StartupStepHooks const savedSteps = GetStartupStepHooks();
    ASSERT_EQ(InstallEventServices(), mgNoErr);
    // The slot stores its routine as an integer, hence the cast for the comparison.
    EXPECT_EQ(GenCallbackSlotRoutine(787), reinterpret_cast<uintptr_t>(&EventToEventTypeEnum));
    EXPECT_EQ(GetTDServices().eventToEventTypeEnum, &EventToEventTypeEnum);
    EXPECT_NE(gEventOracleHasRegistration.load(), nullptr);
    EXPECT_NE(gEventOracleDispatch.load(), nullptr);
    ObjMgrServices const& om = GetObjMgrServices();
    EXPECT_TRUE(om.eventRegistered && om.postGenClassEvent && om.fireEvent && om.flushPendingEvents);
    EXPECT_TRUE(GetStartupStepHooks().initEventOracle && GetStartupStepHooks().disposeEventOracle);
    GetStartupStepHooks() = savedSteps;
    GetObjMgrServices() = savedOM;
    GetTDServices() = savedTD;
}

TEST(EventRecordsTest, TheCommonRecordKeepsItsFieldsInOrder) {
    EventD const r(nullptr, 77, 1234, 25, 1000, 4);
    EXPECT_EQ(r.m_time, 1234u);
    EXPECT_EQ(r.m_eSource, 25u);
    EXPECT_EQ(r.m_eType, 1000u);
    EXPECT_EQ(r.m_flags, 4u);
    EXPECT_EQ(r.m_uid, 0u) << "the second argument is not used";
    // The OR is 0 only if all four fields are 0, so one check covers those that the constructor
    // does not receive.
    EXPECT_EQ(r.m_dispatch | r.m_seqNum | r.m_ref | r.m_callback, 0u);
    // The 32-bit fields after the pointer fields keep the order of the
    // event-data cluster.
    EXPECT_LT(offsetof(EventD, m_seqNum), offsetof(EventD, m_eSource));
    EXPECT_EQ(offsetof(EventD, m_eType) - offsetof(EventD, m_eSource), 4u);
    // Twelve bytes from m_eSource to m_ref leave room for m_eType and one more 32-bit field
    // between them.
    EXPECT_EQ(offsetof(EventD, m_ref) - offsetof(EventD, m_eSource), 12u);
    // Absolute offsets hold only for 4-byte pointers, since the earlier pointer fields widen with
    // the platform. There m_ref at 44 is the last field of the 48 bytes.
    if (sizeof(void*) == 4) {
        EXPECT_EQ(sizeof(EventD), 48u);
        EXPECT_EQ(offsetof(EventD, m_ref), 44u);
    }
    CapturedReports reports;
    // The default constructor still zeroes the record, but reports its use.
    EventD const empty;
    EXPECT_EQ(empty.m_eType, 0u);
    EXPECT_TRUE(reports.contains("Shouldn't Call this default constructor"));
}

using events_test::EventsTest;
using events_test::gLiveEvents;
using events_test::CountedEvent;
using events_test::IntCopy;
using events_test::IntOf;

class FiredEventTest : public EventsTest {};

TEST_F(FiredEventTest, AnEventHeldTwiceIsFreedOnceByTheLastHolder) {
    UserEventTypeRec* const type = NewUserEventTypeRec(TDRInt32());
    ASSERT_NE(type, nullptr);
    {
        // The type's count is 1 from its creation. The record makes it 2, and the copy inside the
        // event makes it 3.
        UserEventFiredD const record(5, kUserEventSource, kUserEventType, 0, 0x1234, type, IntCopy(7));
        EXPECT_EQ(type->count, 2);
        EventPtr first(new CountedEvent(record));
        EXPECT_EQ(type->count, 3);
        // Copying the pointer adds a holder of the same event, so neither the live count nor the
        // type's count changes.
        EventPtr second = first;
        EXPECT_EQ(gLiveEvents.load(), 1);
        EXPECT_EQ(first->GetRef(), 0x1234u);
        EXPECT_EQ(first->GetEventSource(), kUserEventSource);
        EXPECT_EQ(first->GetEventType(), kUserEventType);
        EXPECT_EQ(static_cast<void*>(first->DataPtr()), static_cast<void*>(first.Get()->DataPtr()));
        first.Reset();
        EXPECT_EQ(gLiveEvents.load(), 1) << "the second holder keeps it";
        int32_t value = 0;
        // The data is kept as raw bytes, so the value is copied out and not read through a cast
        // pointer.
        std::memcpy(&value, static_cast<UserEventFiredD*>(second->DataPtr())->m_data, sizeof value);
        EXPECT_EQ(value, 7);
        second.Reset();
        EXPECT_EQ(gLiveEvents.load(), 0);
    }
    // The record and its event each gave back their hold, leaving the creator's own, which the
    // release below ends.
    EXPECT_EQ(type->count, 1) << "the record and the event released the type";
    ReleaseUserEventTypeRec(type);
}

TEST_F(FiredEventTest, AnEventMadeInOneBlockIsFreedOnceByTheLastHolder) {
    UserEventTypeRec* const type = NewUserEventTypeRec(TDRInt32());
    ASSERT_NE(type, nullptr);
    {
        // The temporary record is gone at the end of this statement, so from then on only the
        // event holds the type besides its creator.
        EventPtr first = EventPtr::Make<CountedEvent>(
            UserEventFiredD(5, kUserEventSource, kUserEventType, 0, 0x1234, type, IntCopy(7)));
        ASSERT_TRUE(first);
        EventPtr const second = first;
        first.Reset();
        EXPECT_EQ(gLiveEvents.load(), 1) << "the second holder keeps it";
        EXPECT_EQ(IntOf(second->DataPtr()), 7);
    }
    EXPECT_EQ(gLiveEvents.load(), 0);
    EXPECT_EQ(type->count, 1);
    ReleaseUserEventTypeRec(type);
}

// Six int32 values: too large to be held in the event itself.
TDR SixInt32s() {
    // Six values of 4 bytes make 24 bytes, which forces the event to allocate memory for its copy.
    TDWCluster six;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(six.AppendEltTD(TDRInt32()), mgNoErr);
    return TDR(six);
}

// Counts the memory manager's live pointer blocks. The number means something only as a difference
// between two calls.
int32_t PointersInUse() {
    MemStatsRecord stats{};
    DSMemStats(&stats);
    return stats.nPointers;
}

TEST_F(FiredEventTest, AFiredUserEventHoldsACopyOfSmallAndLargeDataAndFreesIt) {
    // The single int32 type reads just the 11, while the cluster reads all six values.
    int32_t const values[6] = {11, 12, 13, 14, 15, 16};
    for (TDR const& type : {TDR(TDRInt32()), SixInt32s()}) {
        UserEventTypeRec* const rec = NewUserEventTypeRec(type);
        ASSERT_NE(rec, nullptr);
        // Taken after the type record was made, so the comparison further down covers only what
        // firing the event allocates.
        int32_t const before = PointersInUse();
        {
            // Starts as an error, so the check for mgNoErr shows that the call really set it.
            MgErr err = 1;
            EventPtr const event = FireUserEvent(kUserEventSource, 0x77, rec, values, &err);
            ASSERT_EQ(err, mgNoErr);
            ASSERT_TRUE(event);
            auto const* const record = static_cast<UserEventFiredD const*>(event->DataPtr());
            EXPECT_EQ(record->m_eSource, kUserEventSource);
            EXPECT_EQ(record->m_eType, kUserEventType);
            EXPECT_EQ(record->m_ref, 0x77u);
            EXPECT_EQ(record->m_typeRec, rec);
            ASSERT_NE(record->m_data, nullptr);
            // The event must not point at the caller's array, which may change or vanish before
            // the event is handled.
            EXPECT_NE(record->m_data, static_cast<void const*>(values));
            EXPECT_EQ(std::memcmp(record->m_data, values, static_cast<size_t>(type.DataSizeCore(0))), 0);
        }
        EXPECT_EQ(PointersInUse(), before) << "the copy went with the event";
        EXPECT_EQ(rec->count, 1);
        ReleaseUserEventTypeRec(rec);
    }
}

TEST_F(FiredEventTest, AFiredUserEventWithoutMemoryForItsCopyIsEmpty) {
    UserEventTypeRec* const rec = NewUserEventTypeRec(SixInt32s());
    ASSERT_NE(rec, nullptr);
    int32_t const values[6] = {};
    MgErr err = mgNoErr;
    // Makes the next allocation fail. The six values are needed for this, because a single int32
    // fits into the event and would not need the memory.
    MemInjectAllocFailures(1);
    EventPtr const event = FireUserEvent(kUserEventSource, 0x77, rec, values, &err);
    // Switched off before the checks, so that nothing after the call under test meets the injected
    // failure.
    MemInjectAllocFailures(0);
    EXPECT_EQ(err, mFullErr);
    EXPECT_FALSE(event);
    EXPECT_EQ(rec->count, 1) << "the failed event released the type";
    ReleaseUserEventTypeRec(rec);
}

TEST_F(FiredEventTest, AUserEventWithoutDataStillReleasesItsType) {
    UserEventTypeRec* const type = NewUserEventTypeRec(TDRInt32());
    {
        // The temporary record has released its hold by the next line, so the count of 2 is the
        // creator and the event. Null data must not keep the event from releasing the type later.
        EventPtr const event(new UserEventFiredEvent(
            UserEventFiredD(1, kNotifierEventSource, kNotifierEventCode, 0, 9, type, nullptr)));
        EXPECT_EQ(type->count, 2);
    }
    EXPECT_EQ(type->count, 1);
    ReleaseUserEventTypeRec(type);
}

TEST_F(FiredEventTest, TheSequenceNumberAndTheDebugDump) {
    // A record without a DDO, so GetDDO has to cope with null.
    EventPtr const event(new GenClassEventFiredEvent(
        GenClassEventD(3, 21, kNotifyEventBit | 5, nullptr, 7, TDRCluster(TDImpPtr()), 7)));
    event->SetEventSeqNum(42);
    EXPECT_EQ(event->GetEventSeqNum(), 42u);
    EXPECT_EQ(event->GetDDO(), nullptr);
    EXPECT_EQ(event->GetEventFlags(), 0u);
    CapturedReports reports;
    event->Print();
    std::vector<CapturedReport> const lines = reports.all();
    // The expected texts show the formats: the source is printed in decimal, and the type in
    // hexadecimal with its class bit, so the notify bit with code 5 gives 0x40000005.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[1].text, "\t\t\t\tm_uid = 0x0");
    EXPECT_EQ(lines[5].text, "\t\t\t\tm_eSource = 21");
    EXPECT_EQ(lines[6].text, "\t\t\t\tm_eType = 0x40000005");
    for (CapturedReport const& line : lines)
        EXPECT_EQ(line.level, kDPrintf);
}

class RefCountedPtrDeathTest : public testing::Test {
protected:
    // A fresh process, but under user-mode emulation, which cannot run the
    // program again, a fork.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, std::getenv("ZB_EMULATED") ? "fast" : "threadsafe"); }
};

TEST_F(RefCountedPtrDeathTest, DereferencingAnEmptyPointerEndsInTheAbortReport) {
    EventPtr const empty;
    // Testing an empty pointer and calling Get are allowed; only going through the arrow ends the
    // program.
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.Get(), nullptr);
    // The statement runs in a child process, so the abort does not end the test run. The second
    // argument is matched against what the child writes to stderr.
    EXPECT_DEATH(empty->GetEventType(), "RefCountedPtr-> pointee invalid");
}

}  // namespace ZB_FILE_LOCAL
