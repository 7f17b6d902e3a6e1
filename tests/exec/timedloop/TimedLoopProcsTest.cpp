// Timed loops against the stand-in alarms library: which entries a reserve,
// an unreserve and an activation call, what the alarm reference records,
// and the errors without the library or with one entry missing.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "exec/sched/ExecVIServices.h"
#include "exec/timedloop/AlarmsLibrary.h"
#include "exec/timedloop/TimedLoopProcs.h"
#include "manager/memory/MemoryManager.h"
#include "manager/app/ExternalCode.h"
#include "platform/PlatformModules.h"
#include "support/LStrTestSupport.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

// Owns the text handle that the code under test leaves in the cluster and frees it when the test
// object goes.
struct ClusterHolder {
    ZBErrorCluster c{};
    ~ClusterHolder() { DSDisposeHandle(reinterpret_cast<UHandle>(c.source)); }
    std::string Source() const { return LStrText(c.source); }
};

class TimedLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        ASSERT_EQ(ExtCodeInit(0), mgNoErr);
    }

    // Binding once more after the library has gone keeps its entries from staying bound for the
    // next test, one of which expects to find no library.
    void TearDown() override {
        if (m_library)
            VxFreeLibrary(m_library, 0);
        m_library = nullptr;
        LoadProcAddresses();
    }

    // Replaces the library loaded before, which goes from the symbol table.
    void Load(char const* path) {
        if (m_library)
            VxFreeLibrary(m_library, 0);
        m_library = VxLoadLibraryFromPath(path, 0);
        ASSERT_NE(m_library, nullptr);
        char* reset = nullptr;
        // The log is static data of the library, so it can only be emptied through the library's
        // own function, looked up in the module just loaded.
        ASSERT_EQ(moduleSymFind(m_library, "ZbAlarmsTestReset", &reset), OK);
        reinterpret_cast<void (*)()>(reset)();
    }

    // Gives the calls since the last Load, each ended by a semicolon. Loading again is how the
    // tests start a new log.
    std::string Calls() const {
        char* log = nullptr;
        EXPECT_EQ(moduleSymFind(m_library, "ZbAlarmsTestLog", &log), OK);
        return log ? reinterpret_cast<char const* (*)()>(log)() : "";
    }

    // The arguments are kept in members because the routine is given their addresses. A sourceArg
    // of -1 makes the library's timing source fail, and a param of -1 its alarm. The 12 comes back
    // as the prefix in AlarmNew(12loop).
    MgErr Reserve(char const* kind, int32_t sourceArg = 0, int32_t param = 0, int32_t skip = 0) {
        m_sourceArg = sourceArg;
        m_param = param;
        return TimedLoopReserveUnreserveProc("loop", m_alarm, &m_error.c, &m_param, 12, &m_sourceArg, kind, skip, 1);
    }

    // The same call with a last argument of 0. It reads the alarm reference that Reserve left in
    // m_alarm, which decides what there is to delete.
    MgErr Unreserve(char const* kind) {
        return TimedLoopReserveUnreserveProc("loop", m_alarm, &m_error.c, &m_param, 12, &m_sourceArg, kind, 0, 0);
    }

    MODULE_ID m_library = nullptr;
    int32_t m_alarm[4] = {0, 0, 0, 0};
    int32_t m_sourceArg = 0;
    int32_t m_param = 0;
    ClusterHolder m_error;
};

// Kinds 1 and 6 make a tick timer and kind 2 a TSC source, each deleted by name again. Kind 4
// makes no source, so only the alarm is made and deleted.
TEST_F(TimedLoopTest, ReserveAndUnreserveCallTheEntriesOfTheTimingSourceKind) {
    Load(ZB_ALARMS_TEST_LIBRARY_FULL);
    struct Case {
        char const* kind;
        char const* reserved;
        char const* unreserved;
    } const cases[] = {
        {"1", "TSrcNewTickTimer;AlarmNew(12loop);", "TSrcDeleteName;AlarmDeleteRef(5);"},
        {"6", "TSrcNewTickTimer;AlarmNew(12loop);", "TSrcDeleteName;AlarmDeleteRef(5);"},
        {"2", "TSrcNewTSC;AlarmNew(12loop);", "TSrcDeleteName;AlarmDeleteRef(5);"},
        {"4", "AlarmNew(12loop);", "AlarmDeleteRef(5);"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.kind);
        Load(ZB_ALARMS_TEST_LIBRARY_FULL);
        m_alarm[2] = 0;
        EXPECT_EQ(Reserve(c.kind), mgNoErr);
        EXPECT_EQ(m_error.c.status, 0);
        EXPECT_EQ(m_alarm[2], 5);
        EXPECT_EQ(Calls(), c.reserved);
        // Loading again empties the log, so the unreserve's calls are compared alone. The
        // reference 5 survives in m_alarm.
        Load(ZB_ALARMS_TEST_LIBRARY_FULL);
        EXPECT_EQ(Unreserve(c.kind), mgNoErr);
        EXPECT_EQ(Calls(), c.unreserved);
    }
}

// The refusal shows only in the error cluster, as the routine itself returns mgNoErr. A caller
// that looks at the result alone would miss it.
TEST_F(TimedLoopTest, AnInvalidTimingSourceKindIsRefusedAndNoAlarmIsMade) {
    Load(ZB_ALARMS_TEST_LIBRARY_FULL);
    for (char const* kind : {"7", "0", "", "x1"}) {
        SCOPED_TRACE(kind);
        // Cleared for each kind, so that a status left by the kind before cannot pass for this
        // one's.
        m_error.c.status = 0;
        EXPECT_EQ(Reserve(kind), mgNoErr);
        EXPECT_EQ(m_error.c.status, 1);
        EXPECT_EQ(m_error.c.code, kTimedLoopBadTimingSource);
        EXPECT_EQ(m_error.Source(), "Invalid timing source type");
    }
    EXPECT_EQ(Calls(), "");
}

TEST_F(TimedLoopTest, AFailedStepIsRecordedSoThatTheUnreserveDeletesOnlyWhatWasMade) {
    Load(ZB_ALARMS_TEST_LIBRARY_FULL);
    // The source fails, so AlarmNew is not called and the reference records that there is no
    // source. The unreserve then has nothing to delete.
    EXPECT_EQ(Reserve("1", -1), mgNoErr);
    EXPECT_EQ(m_alarm[2], kAlarmRefNoSource);
    EXPECT_EQ(Calls(), "TSrcNewTickTimer;");
    Load(ZB_ALARMS_TEST_LIBRARY_FULL);
    EXPECT_EQ(Unreserve("1"), mgNoErr);
    EXPECT_EQ(Calls(), "");

    Load(ZB_ALARMS_TEST_LIBRARY_FULL);
    // Here the source is made and the alarm fails. The reference says so, and the unreserve
    // deletes the source but no alarm.
    EXPECT_EQ(Reserve("2", 0, -1), mgNoErr);
    EXPECT_EQ(m_alarm[2], kAlarmRefNoAlarm);
    Load(ZB_ALARMS_TEST_LIBRARY_FULL);
    EXPECT_EQ(Unreserve("2"), mgNoErr);
    EXPECT_EQ(Calls(), "TSrcDeleteName;");
}

TEST_F(TimedLoopTest, WithoutTheLibraryTheReserveGives7AndTheClusterTheBindError) {
    EXPECT_EQ(Reserve("1"), 7);
    EXPECT_EQ(m_error.c.status, 1);
    EXPECT_EQ(m_error.c.code, kTimedLoopBindFailed);
    EXPECT_EQ(m_error.Source(), "Loading zbalarms.dll");
    // A second attempt, with the error still in the cluster, fails in the same way.
    EXPECT_EQ(Reserve("1"), 7);
    // These three give the bind error as their result, while the reserve gives 7 and puts the bind
    // error in the cluster.
    EXPECT_EQ(ScheduleWait(1, 2, 3), kTimedLoopBindFailed);
    EXPECT_EQ(TimedLoopDeActivateAlarm(1, 2), kTimedLoopBindFailed);
    EXPECT_EQ(TimedLoopAbortAlarm(1, 2), kTimedLoopBindFailed);
}

TEST_F(TimedLoopTest, ALibraryMissingAnEntryFailsToBindAndTheUnreserveReportsTheMissingEntry) {
    Load(ZB_ALARMS_TEST_LIBRARY_PARTIAL);
    EXPECT_EQ(Reserve("1"), 7);
    EXPECT_EQ(m_error.c.code, kTimedLoopBindFailed);
    // A reference as if an alarm had been made, so that the unreserve goes on to delete it and
    // meets the missing entry.
    m_alarm[2] = 3;
    // Clears status and code but keeps the source handle, which would otherwise be lost without
    // being freed.
    m_error.c = ZBErrorCluster{0, 0, m_error.c.source};
    EXPECT_EQ(Unreserve("1"), mgNoErr);
    // The source is deleted before the missing entry is met, so that call still shows in the log.
    EXPECT_EQ(Calls(), "TSrcDeleteName;");
    EXPECT_EQ(m_error.c.status, 1);
    EXPECT_EQ(m_error.c.code, kTimedLoopEntryMissing);
    EXPECT_EQ(m_error.Source(), "Loading zbalarms.dll");
}

TEST_F(TimedLoopTest, WaitDeactivateAndAbortPassTheirArgumentsThrough) {
    Load(ZB_ALARMS_TEST_LIBRARY_FULL);
    ASSERT_EQ(LoadProcAddresses(), mgNoErr);
    // Of the three arguments the first and third reach the library, logged as 4 and 6. The result
    // 77 is the library's own.
    EXPECT_EQ(ScheduleWait(4, 5, 6), 77);
    EXPECT_EQ(TimedLoopDeActivateAlarm(1, 2), mgNoErr);
    EXPECT_EQ(TimedLoopAbortAlarm(1, 2), mgNoErr);
    EXPECT_EQ(Calls(), "Wait80(4,6);DeactivateAlarm;AbortAlarm;");
}

// Every reserve binds afresh, from whichever thread runs the loop: a timed
// loop on another thread meanwhile keeps a complete binding.
TEST_F(TimedLoopTest, BindingAgainOnOneThreadLeavesTheEntriesBoundForAnother) {
    Load(ZB_ALARMS_TEST_LIBRARY_FULL);
    ASSERT_EQ(LoadProcAddresses(), mgNoErr);
    std::atomic<int> binds{0};
    // Binds 300 times while the test's thread keeps reading. The count goes up after each bind, so
    // the reading loop runs until the last one is done.
    std::thread binder([&] {
        for (int i = 0; i < 300; ++i) {
            EXPECT_EQ(LoadProcAddresses(), mgNoErr);
            binds.fetch_add(1);
        }
    });
    int unbound = 0;
    while (binds.load() < 300) {
        // Works on a copy, so the three entries checked come from one reading. A binding that was
        // emptied before being filled again would show here as a null entry.
        AlarmEntries const e = AlarmsBound();
        if (!AlarmsModuleOpen() || !e.wait || !e.alarmNew || !e.alarmAbort)
            ++unbound;
    }
    binder.join();
    EXPECT_EQ(unbound, 0);
}

class TimedLoopActivateTest : public TimedLoopTest {
protected:
    void SetUp() override {
        TimedLoopTest::SetUp();
        // The services table is shared by the whole program, so the routine replaced here is put
        // back in TearDown.
        m_saved = GetExecVIServices().viFlags3;
        // Tells a clone by its address alone and does not look inside the instrument, so the
        // address of any object will do. The lambda captures nothing, as it has to become a plain
        // function pointer.
        GetExecVIServices().viFlags3 = [](VirtualInstrument const* vi) {
            return vi == reinterpret_cast<VirtualInstrument const*>(&kClone) ? kVIFlag3Clone : 0u;
        };
        Load(ZB_ALARMS_TEST_LIBRARY_FULL);
        ASSERT_EQ(LoadProcAddresses(), mgNoErr);
    }
    void TearDown() override {
        GetExecVIServices().viFlags3 = m_saved;
        for (LStr** h : {m_params.alarmName, m_params.primaryKind, m_params.secondaryKind, m_params.error.source})
            DSDisposeHandle(reinterpret_cast<UHandle>(h));
        TimedLoopTest::TearDown();
    }

    // Frees the strings of the activation before, including a name that the activation replaced,
    // and hands new ones to m_params, which owns them from then on. The alarm reference is set to
    // 9 each time, which is the suffix a clone's name gets.
    MgErr Activate(void const* vi, int32_t mode, char const* primary, char const* secondary, int32_t noSuffix) {
        for (LStr** h : {m_params.alarmName, m_params.primaryKind, m_params.secondaryKind})
            DSDisposeHandle(reinterpret_cast<UHandle>(h));
        m_params.alarmName = HeldLStr("loop").release();
        m_params.primaryKind = HeldLStr(primary).release();
        m_params.secondaryKind = secondary ? HeldLStr(secondary).release() : nullptr;
        m_header.vi = const_cast<void*>(vi);
        m_alarm[2] = 9;
        return TimedLoopActivateAlarm(m_alarm, &m_params, mode, &m_header, noSuffix);
    }

    // Only the addresses of these two matter; they stand for the instruments.
    static constexpr int kClone = 1;
    static constexpr int kOriginal = 2;
    uint32_t (*m_saved)(VirtualInstrument const*) = nullptr;
    ZBTimedLoopParams m_params{};
    DSHeader m_header{};
};

// Only the first call has its name extended, and it alone passes 1 as the last argument. An
// instrument that is no clone keeps its plain name, and so does a clone called with noSuffix set.
TEST_F(TimedLoopActivateTest, ACloneActivatesUnderItsNameWithTheAlarmReferenceAppended) {
    EXPECT_EQ(Activate(&kClone, 0, "3", nullptr, 0), mgNoErr);
    EXPECT_EQ(LStrText(m_params.alarmName), "loop:9");
    EXPECT_EQ(Activate(&kOriginal, 0, "3", nullptr, 0), mgNoErr);
    EXPECT_EQ(Activate(&kClone, 0, "3", nullptr, 1), mgNoErr);
    EXPECT_EQ(Calls(), "AlarmActivate80(loop:9,1,4,0,1);AlarmActivate80(loop,1,4,0,0);AlarmActivate80(loop,1,4,0,0);");
}

// Primary kinds 2, 3 and 4 become 0, 1 and 2. In mode 0 the secondary is 4 whatever is given, even
// "9". In modes 1 and 2 a missing secondary becomes 3, and a given one is mapped like the primary,
// so "4" with "4" gives 2,2.
TEST_F(TimedLoopActivateTest, TimingSourceKindsMapToTheLibrarysKinds) {
    struct Case {
        int32_t mode;
        char const* primary;
        char const* secondary;
        char const* call;
    } const cases[] = {
        {0, "3", nullptr, "AlarmActivate80(loop,1,4,0,0);"}, {0, "4", "9", "AlarmActivate80(loop,2,4,0,0);"},
        {0, "2", nullptr, "AlarmActivate80(loop,0,4,0,0);"}, {1, "3", nullptr, "AlarmActivate80(loop,1,3,1,0);"},
        {2, "3", "", "AlarmActivate80(loop,1,3,2,0);"},      {1, "3", "3", "AlarmActivate80(loop,1,1,1,0);"},
        {2, "4", "4", "AlarmActivate80(loop,2,2,2,0);"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.call);
        Load(ZB_ALARMS_TEST_LIBRARY_FULL);
        EXPECT_EQ(Activate(&kOriginal, c.mode, c.primary, c.secondary, 0), mgNoErr);
        EXPECT_EQ(Calls(), c.call);
    }
    Load(ZB_ALARMS_TEST_LIBRARY_FULL);
    // Kind 5 is refused as a secondary in mode 1. Unlike the reserve, the activation also returns
    // the error, and the library is not called.
    EXPECT_EQ(Activate(&kOriginal, 1, "3", "5", 0), kTimedLoopBadTimingSource);
    EXPECT_EQ(m_params.error.code, kTimedLoopBadTimingSource);
    EXPECT_EQ(LStrText(m_params.error.source), "Bad secondary timing source");
    EXPECT_EQ(Calls(), "");
}

TEST(DataNodeSpecialCopyTest, TheHandleMovesWithItsOwnershipOrIsEmptied) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    ZBTimedDataNode from{};
    ZBTimedDataNode to{};
    // An array and a pointer to it act as a handle without using the memory manager. The first
    // word is the count that the last step below sees emptied.
    int32_t block[2] = {4, 0};
    int32_t* blockPtr = block;
    int32_t other[2] = {6, 0};
    int32_t* otherPtr = other;
    // Fills the plain words with a marker so that their copying shows.
    for (uint32_t& w : from.words)
        w = 0xABCD;
    from.reserved0[0] = 1;
    from.ownsHandle = 1;
    from.word140 = 8;
    from.handle = &blockPtr;
    EXPECT_EQ(DataNodeSpecialCopy(&from, &to), mgNoErr);
    EXPECT_EQ(to.words[10], 0xABCDu);
    // This word was 1 in the source and is not carried over, so the copy is not a plain copy of
    // the whole node.
    EXPECT_EQ(to.reserved0[0], 0u);
    EXPECT_EQ(to.ownsHandle, 1);
    EXPECT_EQ(to.handle, &blockPtr);
    EXPECT_EQ(to.word140, 8u);
    // The source gives up the handle, so that two nodes do not hold the same one.
    EXPECT_EQ(from.handle, nullptr);

    ZBTimedDataNode lent{};
    lent.word140 = 3;
    lent.handle = &otherPtr;
    ZBTimedDataNode target{};
    // Claims ownership without having a handle, so that the 0 expected below must have come from
    // the lent source.
    target.ownsHandle = 1;
    EXPECT_EQ(DataNodeSpecialCopy(&lent, &target), mgNoErr);
    EXPECT_EQ(target.ownsHandle, 0);
    EXPECT_EQ(target.handle, &otherPtr);
    EXPECT_EQ(lent.handle, nullptr);

    ZBTimedDataNode empty{};
    // With no handle to move, the target keeps its own and only the count in it goes from 6 to 0.
    EXPECT_EQ(DataNodeSpecialCopy(&empty, &target), mgNoErr);
    EXPECT_EQ(target.handle, &otherPtr);
    EXPECT_EQ(other[0], 0);
}

// A handle moving into a data node frees the one the node had of its own;
// one lent to it, or the same one, stays.
TEST(DataNodeSpecialCopyTest, TheDestinationsOwnHandleIsFreedWhenReplaced) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    // The old handle is freed if the node owns it or its word is 0, unless it is the incoming one.
    // An old handle with ownsHandle 0 and word 5 is lent and stays.
    struct Case {
        char const* what;
        uint8_t fromOwns;
        uint32_t fromWord;
        uint8_t toOwns;
        uint32_t toWord;
        bool same;
        bool freed;
    } const cases[] = {
        {"an owned handle replaces an owned one", 1, 8, 1, 8, false, true},
        {"a lent handle replaces an owned one", 0, 3, 1, 8, false, true},
        {"an owned handle replaces the node's own buffer", 1, 8, 0, 0, false, true},
        {"an owned handle replaces a lent one", 1, 8, 0, 5, false, false},
        {"the same handle", 1, 8, 1, 8, true, false},
    };
    for (Case const& c : cases) {
        auto* const incoming = reinterpret_cast<int32_t**>(DSNewHClr(8));
        // In the last case both names stand for one handle, which must come through the move
        // alive.
        auto* const old = c.same ? incoming : reinterpret_cast<int32_t**>(DSNewHClr(8));
        ASSERT_TRUE(incoming && old) << c.what;
        ZBTimedDataNode from{};
        from.ownsHandle = c.fromOwns;
        from.word140 = c.fromWord;
        from.handle = incoming;
        ZBTimedDataNode to{};
        to.ownsHandle = c.toOwns;
        to.word140 = c.toWord;
        to.handle = old;
        EXPECT_EQ(DataNodeSpecialCopy(&from, &to), mgNoErr) << c.what;
        EXPECT_EQ(to.handle, incoming) << c.what;
        // Tests the handle itself, since the node no longer points to the old one. In the last
        // case this is the incoming handle, so it must be valid.
        EXPECT_EQ(DSHandleIsValid(reinterpret_cast<UHandle>(old)), c.freed ? 0 : 1) << c.what;
        EXPECT_EQ(DSHandleIsValid(reinterpret_cast<UHandle>(incoming)), 1) << c.what;
        DSDisposeHandle(reinterpret_cast<UHandle>(incoming));
        // A handle that the copy left alone is still the test's to free. One that was freed, or is
        // the same as the incoming one, would be disposed of twice.
        if (!c.freed && !c.same)
            DSDisposeHandle(reinterpret_cast<UHandle>(old));
    }
}

}  // namespace ZB_FILE_LOCAL
