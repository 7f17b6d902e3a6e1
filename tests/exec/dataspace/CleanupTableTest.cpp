// The cleanup table: where each mode registers and which finish runs it,
// repeated registrations and purge protection, removal, growth, walks whose
// procedures change the table (also from two threads), the outermost caller,
// the registration of the references a datum holds, and the wiring.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <thread>

#include "exec/support/CleanupTestSupport.h"
#include "exec/dataspace/CleanupVIRefs.h"
#include "exec/sched/ElementCleanup.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/ExecSystemTables.h"
#include "exec/sched/GenCallbacks.h"
#include "exec/sched/RunQueue.h"
#include "exec/dataspace/OutermostCallerDS.h"
#include "manager/memory/MemoryManager.h"
#include "objmgr/sessions/RTCleanupProcs.h"
#include "support/TestThreads.h"
#include "typedesc/container/TDCluster.h"
#include "typedesc/refnum/TDZBObjRefnum.h"
#include "typedesc/support/FlatTestSupport.h"

namespace ZB_FILE_LOCAL {

// Purge protections counted per VI, purge tests counted, while it lives.
class CountedProtections {
public:
    CountedProtections() {
        s_counts.clear();
        s_posts = 0;
        gCleanupVIHooks.setPurgeability.store([](VirtualInstrument* vi, int32_t release) {
            int32_t& count = s_counts[vi];
            if (release && count == 0)
                return MgErr{mgArgErr};
            count += release ? -1 : 1;
            return MgErr{mgNoErr};
        });
        gCleanupVIHooks.isPurgeable.store([](VirtualInstrument* vi) { return s_counts[vi] == 0; });
        gCleanupVIHooks.postPurgeTest.store([] { ++s_posts; });
    }
    ~CountedProtections() {
        gCleanupVIHooks.setPurgeability.store(nullptr);
        gCleanupVIHooks.isPurgeable.store(nullptr);
        gCleanupVIHooks.postPurgeTest.store(nullptr);
    }
    CountedProtections(CountedProtections const&) = delete;
    CountedProtections& operator=(CountedProtections const&) = delete;

    int32_t Of(VirtualInstrument const* vi) const { return s_counts[vi]; }
    int32_t Posts() const { return s_posts; }

private:
    static inline std::map<VirtualInstrument const*, int32_t> s_counts;
    static inline int32_t s_posts = 0;
};

// Each mode from the code of a subroutine VI S called by a top-level VI C
// (or from C's own code), and the first of the finishes that runs the
// registration: S finishes, S goes idle, C finishes, C goes idle, shutdown.
TEST_F(CleanupTableTest, EachModeRegistersWhereItsFinishRunsIt) {
    CleanupDS c("C.vi"), s("S.vi");
    c.RunTopLevel();
    s.HeldBy(c.Top());
    struct Case {
        int32_t mode;
        bool fromCaller;  // runs in C's own code
        MgErr result;
        int32_t entries;
        char const* runBy;
    } const cases[] = {
        {1, false, 1, 1, "shutdown"},   // S's own data space, no VI: only the sweep of everything
        {2, false, 1, 1, "C finishes"}, // the outermost data space
        {3, false, 1, 1, "C idle"},     // the outermost data space's VI
        {4, false, 1, 1, "C finishes"},
        {4, true, 0, 0, "never"},       // from code of the entry's own VI: nothing
        {5, false, 1, 1, "C idle"},
        {5, true, 0, 0, "never"},
        {6, false, 0, 0, "never"},      // the element's pair, not the table
        {8, false, 0, 0, "never"},      // no such mode
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << k.mode << (k.fromCaller ? " from C" : " from S"));
        gCleanupCalls.Clear();
        {
            RunningElement const running(k.fromCaller ? c.Top() : s.Entry());
            EXPECT_EQ(RTSetCleanupProc(RecordCleanup, 7, k.mode), k.result);
        }
        EXPECT_EQ(CleanupEntryCount(), k.entries);
        std::string runBy = "never";
        struct Step {
            char const* name;
            void (*run)(DataSpace*);
            DataSpace* ds;
        } const steps[] = {
            {"S finishes", RunCleanupProcsForDS, s.DS()}, {"S idle", RunCleanupProcsForVIIdle, s.DS()},
            {"C finishes", RunCleanupProcsForDS, c.DS()}, {"C idle", RunCleanupProcsForVIIdle, c.DS()},
            {"shutdown", RunCleanupProcsForDS, nullptr},
        };
        for (Step const& step : steps) {
            step.run(step.ds);
            if (runBy == "never" && !gCleanupCalls.Args().empty())
                runBy = step.name;
        }
        EXPECT_EQ(runBy, k.runBy);
        EXPECT_LE(gCleanupCalls.Args().size(), 1u) << "run once";
        EXPECT_EQ(CleanupEntryCount(), 0);
    }
    ElementCleanupPair const pair = ElementCleanupPairOf(s.Entry());
    EXPECT_EQ(pair.proc, &RecordCleanup) << "mode 6 set the element's pair";
    EXPECT_EQ(pair.arg, 7u);
}

TEST_F(CleanupTableTest, ModeZeroRemovesTheRegistrationOfTheProcedureAndArgument) {
    CleanupDS c("C.vi");
    c.RunTopLevel();
    RunningElement const running(c.Top());
    EXPECT_EQ(RTSetCleanupProc(RecordCleanup, 1, 2), 1);
    EXPECT_EQ(RTSetCleanupProc(RecordCleanup, 2, 3), 1);
    EXPECT_EQ(RTSetCleanupProc(RecordCleanup, 3, 0), 0) << "none to remove";
    EXPECT_EQ(RTSetCleanupProc(RecordCleanup, 1, 0), 1);
    EXPECT_EQ(CleanupModeOf(RecordCleanup, 1), -1);
    EXPECT_EQ(CleanupModeOf(RecordCleanup, 2), 3);
    RunCleanupProcsForDS(nullptr);
    EXPECT_EQ(gCleanupCalls.Args(), std::vector<uint32_t>{2}) << "a removed registration never runs";
}

// A registration repeated for the same VI, data space, procedure and
// argument keeps one entry; from external code (run stage -1) it protects
// the VI, once however often it is repeated.
TEST_F(CleanupTableTest, RepeatedRegistrationsKeepOneEntryAndOneProtection) {
    CountedProtections const protections;
    CleanupDS c("C.vi");
    c.RunTopLevel();
    {
        RunningElement const running(c.Top());
        EXPECT_EQ(RTSetCleanupProc(RecordCleanup, 1, 2), 1);
        EXPECT_EQ(RTSetCleanupProc(RecordCleanup, 1, 2), 0);
        EXPECT_EQ(protections.Of(c.VI()), 0);
    }
    {
        RunningElement const external(c.Top(), -1);
        EXPECT_EQ(RTSetCleanupProc(RecordCleanup, 1, 2), 0) << "the entry takes the protection";
        EXPECT_EQ(protections.Of(c.VI()), 1);
        EXPECT_EQ(RTSetCleanupProc(RecordCleanup, 1, 2), 0);
        EXPECT_EQ(protections.Of(c.VI()), 1) << "only when it had none";
        EXPECT_EQ(RTSetCleanupProc(RecordCleanup, 2, 2), 1);
        EXPECT_EQ(protections.Of(c.VI()), 2);
    }
    EXPECT_EQ(CleanupEntryCount(), 2);
    EXPECT_EQ(RTSetCleanupProc(RecordCleanup, 2, 0), 1);
    EXPECT_EQ(protections.Of(c.VI()), 1) << "removal releases the protection";
    EXPECT_EQ(protections.Posts(), 1) << "and posts the purge test";
    RunCleanupProcsForDS(c.DS());
    EXPECT_EQ(protections.Of(c.VI()), 0);
    EXPECT_EQ(protections.Posts(), 2) << "the VI became purgeable";
    EXPECT_EQ(gCleanupCalls.Args(), std::vector<uint32_t>{1});
}

// External code in a clone protects the VI the clone was made from.
TEST_F(CleanupTableTest, ExternalCodeOfACloneProtectsItsSource) {
    CountedProtections const protections;
    CleanupDS source("R.vi"), clone("R.vi:1");
    static VirtualInstrument* s_clone;
    static VirtualInstrument* s_source;
    s_clone = clone.VI();
    s_source = source.VI();
    ExecVIServices& services = GetExecVIServices();
    auto const saved = services.viCloneSource;
    services.viCloneSource = [](VirtualInstrument const* vi) { return vi == s_clone ? s_source : nullptr; };
    clone.RunTopLevel();
    {
        RunningElement const external(clone.Top(), -1);
        EXPECT_EQ(RTSetCleanupProc(RecordCleanup, 1, 2), 1);
    }
    services.viCloneSource = saved;
    EXPECT_EQ(protections.Of(source.VI()), 1);
    EXPECT_EQ(protections.Of(clone.VI()), 0);
    RunCleanupProcsForDS(clone.DS());
    EXPECT_EQ(protections.Of(source.VI()), 0);
}

// Mode 7 calls and removes every entry that protects the VI, whatever its
// data space.
TEST_F(CleanupTableTest, ModeSevenRunsTheEntriesProtectingTheVI) {
    CountedProtections const protections;
    CleanupDS c("C.vi"), d("D.vi");
    c.RunTopLevel();
    d.RunTopLevel();
    {
        RunningElement const external(c.Top(), -1);
        RTSetCleanupProc(RecordCleanup, 1, 2);
        RTSetCleanupProc(RecordCleanup, 2, 3);
    }
    {
        RunningElement const external(d.Top(), -1);
        RTSetCleanupProc(RecordCleanup, 3, 2);
    }
    EXPECT_EQ(SetCleanupProc(nullptr, nullptr, nullptr, 0, 7, c.VI()), 1);
    EXPECT_EQ(gCleanupCalls.Sorted(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(protections.Of(c.VI()), 0);
    EXPECT_EQ(protections.Of(d.VI()), 1);
    EXPECT_EQ(CleanupEntryCount(), 1);
    EXPECT_EQ(SetCleanupProc(nullptr, nullptr, nullptr, 0, 7, c.VI()), 0) << "none left";
    EXPECT_EQ(SetCleanupProc(nullptr, nullptr, nullptr, 0, 7, nullptr), 0) << "no VI: the unprotected stay";
    EXPECT_EQ(CleanupEntryCount(), 1);
}

TEST_F(CleanupTableTest, ARegistrationWithoutARunningElementIsReportedAndIgnored) {
    RunningElement const none(nullptr);
    EXPECT_EQ(RTSetCleanupProc(RecordCleanup, 1, 2), 0);
    EXPECT_EQ(m_reports.last().text, "NULL curElem in RTSetCleanupProc");
    EXPECT_EQ(m_reports.last().level, kDWarn);
    EXPECT_EQ(CleanupEntryCount(), 0);
    EXPECT_EQ(RTSetCleanupProc(RecordCleanup, 1, 6), mgArgErr) << "no element for a pair";
}

TEST_F(CleanupTableTest, TheTwoHundredAndFiftySeventhEntryGrowsTheTableBy256) {
    CleanupDS c("C.vi");
    for (uint32_t i = 0; i < 256; ++i)
        ASSERT_EQ(SetCleanupProc(c.VI(), c.DS(), RecordCleanup, i, 2, nullptr), 1);
    EXPECT_EQ(CleanupTableCapacity(), 256);
    EXPECT_FALSE(m_reports.contains("tbl_ now size"));
    EXPECT_EQ(SetCleanupProc(c.VI(), c.DS(), RecordCleanup, 256, 2, nullptr), 1);
    EXPECT_EQ(CleanupTableCapacity(), 512);
    EXPECT_EQ(CleanupEntryCount(), 257);
    EXPECT_EQ(m_reports.last().text, "CleanupTable::AddEntry: tbl_ now size 512");
    EXPECT_EQ(m_reports.last().level, kDPrintf);

    for (uint32_t i = 257; i < 512; ++i)
        ASSERT_EQ(SetCleanupProc(c.VI(), c.DS(), RecordCleanup, i, 2, nullptr), 1);
    MemInjectAllocFailures(1);
    EXPECT_EQ(SetCleanupProc(c.VI(), c.DS(), RecordCleanup, 512, 2, nullptr), mFullErr);
    MemInjectAllocFailures(0);
    EXPECT_EQ(m_reports.last().text, "can't realloc cleanup tbl");
    EXPECT_EQ(m_reports.last().level, kDWarn);
    EXPECT_EQ(CleanupTableCapacity(), 512) << "the table stays as it was";
    EXPECT_EQ(CleanupEntryCount(), 512);

    RunCleanupProcsForDS(c.DS());
    std::vector<uint32_t> expected(512);
    for (uint32_t i = 0; i < 512; ++i)
        expected[i] = i;
    EXPECT_EQ(gCleanupCalls.Sorted(), expected) << "every entry ran once, the one refused never";
}

// Entry 1's procedure closes the resource of entry 2 while the walk runs:
// the walk neither passes over the entries that moved nor runs one twice.
MgErr CloseTheNext(uint32_t arg) {
    gCleanupCalls.Add(arg);
    if (arg == 1)
        RTSetCleanupProc(CloseTheNext, 2, 0);
    return mgNoErr;
}

TEST_F(CleanupTableTest, AProcedureThatUnregistersTheNextEntryDoesNotDisturbTheWalk) {
    CleanupDS c("C.vi"), d("D.vi");
    c.RunTopLevel();
    d.RunTopLevel();
    {
        RunningElement const running(c.Top());
        for (uint32_t i = 1; i <= 8; ++i)
            ASSERT_EQ(RTSetCleanupProc(CloseTheNext, i, 2), 1);
    }
    {
        RunningElement const running(d.Top());
        RTSetCleanupProc(CloseTheNext, 100, 2);
        RTSetCleanupProc(CloseTheNext, 101, 2);
    }
    RunCleanupProcsForDS(c.DS());
    EXPECT_EQ(gCleanupCalls.Sorted(), (std::vector<uint32_t>{1, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(CleanupEntryCount(), 2) << "D's entries stay";
    gCleanupCalls.Clear();
    RunCleanupProcsForDS(d.DS());
    EXPECT_EQ(gCleanupCalls.Sorted(), (std::vector<uint32_t>{100, 101}));
}

// A procedure may also register: the walk runs an entry registered for the
// finishing data space during the walk, once.
MgErr RegisterAnother(uint32_t arg) {
    gCleanupCalls.Add(arg);
    if (arg == 1)
        RTSetCleanupProc(RecordCleanup, 50, 2);
    return mgNoErr;
}

TEST_F(CleanupTableTest, AnEntryRegisteredDuringTheWalkRunsOnce) {
    CleanupDS c("C.vi");
    c.RunTopLevel();
    RunningElement const running(c.Top());
    for (uint32_t i = 1; i <= 3; ++i)
        RTSetCleanupProc(RegisterAnother, i, 2);
    RunCleanupProcsForDS(c.DS());
    EXPECT_EQ(gCleanupCalls.Sorted(), (std::vector<uint32_t>{1, 2, 3, 50}));
    EXPECT_EQ(CleanupEntryCount(), 0);
}

// The walks of two data spaces on two threads, whose procedures remove
// entries of a third kind (entries that move under the other walk): every
// entry of each runs exactly once.
MgErr RemoveAVictim(uint32_t arg) {
    gCleanupCalls.Add(arg);
    SetCleanupProc(nullptr, nullptr, RecordCleanup, arg + 100000, 0, nullptr);
    return mgNoErr;
}

TEST_F(CleanupTableTest, TwoThreadsWalkingAtOnceRunEveryEntryOnce) {
    CleanupDS c("C.vi"), d("D.vi");
    constexpr uint32_t kPerDS = 150;
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < kPerDS; ++i) {
        for (auto [ds, base] : {std::pair{&c, 0u}, std::pair{&d, 1000u}}) {
            ASSERT_EQ(SetCleanupProc(ds->VI(), ds->DS(), RemoveAVictim, base + i, 2, nullptr), 1);
            ASSERT_EQ(SetCleanupProc(ds->VI(), ds->DS(), RecordCleanup, base + i + 100000, 3, nullptr), 1);
            expected.push_back(base + i);
        }
    }
    std::sort(expected.begin(), expected.end());
    std::thread walkC([&] { RunCleanupProcsForDS(c.DS()); });
    std::thread walkD([&] { RunCleanupProcsForDS(d.DS()); });
    walkC.join();
    walkD.join();
    EXPECT_EQ(gCleanupCalls.Sorted(), expected);
    EXPECT_EQ(CleanupEntryCount(), 0) << "every victim removed";
}

TEST_F(CleanupTableTest, IdleCleanupRunsOnlyTheEntriesOfItsVIAndDataSpace) {
    CleanupDS c("C.vi"), d("D.vi");
    EXPECT_EQ(SetCleanupProc(c.VI(), nullptr, RecordCleanup, 1, 3, nullptr), 1) << "any data space of C";
    EXPECT_EQ(SetCleanupProc(c.VI(), c.DS(), RecordCleanup, 2, 5, nullptr), 1);
    EXPECT_EQ(SetCleanupProc(c.VI(), d.DS(), RecordCleanup, 3, 3, nullptr), 1) << "another data space";
    EXPECT_EQ(SetCleanupProc(d.VI(), d.DS(), RecordCleanup, 4, 3, nullptr), 1) << "another VI";
    EXPECT_EQ(SetCleanupProc(c.VI(), c.DS(), nullptr, 5, 3, nullptr), 1) << "no procedure";
    RunCleanupProcsForVIIdle(nullptr);
    EXPECT_TRUE(gCleanupCalls.Args().empty());
    RunCleanupProcsForVIIdle(c.DS());
    EXPECT_EQ(gCleanupCalls.Sorted(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(CleanupEntryCount(), 3);
    EXPECT_EQ(SetCleanupProcUnlessMode6(c.VI(), RecordCleanup, 9, 6), 0);
    EXPECT_EQ(SetCleanupProcUnlessMode6(c.VI(), RecordCleanup, 9, 3), 1);
    EXPECT_EQ(CleanupEntryCount(), 4);
}

// The outermost data space of a chain: S called from C's top element, C
// from a clone element of the top-level T.
TEST_F(CleanupTableTest, RegistrationsGoToTheOutermostCallersDataSpace) {
    CleanupDS t("T.vi", 1), c("C.vi"), s("S.vi"), loose("L.vi"), orphan("O.vi");
    t.RunTopLevel();
    c.HeldBy(t.Clone(0));
    s.HeldBy(c.Top());
    orphan.HeldBy(nullptr);
    EXPECT_EQ(FindOutermostCallerDS(s.DS()), t.DS());
    EXPECT_EQ(FindOutermostCallerDS(c.DS()), t.DS());
    EXPECT_EQ(FindOutermostCallerDS(t.DS()), t.DS());
    EXPECT_EQ(FindOutermostCallerDS(loose.DS()), nullptr) << "held by no caller";
    EXPECT_EQ(FindOutermostCallerDS(orphan.DS()), orphan.DS());
    EXPECT_EQ(FindOutermostCallerDS(nullptr), nullptr);
    {
        RunningElement const running(s.Entry());
        EXPECT_EQ(RTSetCleanupProc(RecordCleanup, 1, 2), 1);
    }
    {
        RunningElement const running(loose.Top());
        EXPECT_EQ(RTSetCleanupProc(RecordCleanup, 3, 1), 1) << "its own data space needs none";
    }
    RunCleanupProcsForDS(c.DS());
    EXPECT_TRUE(gCleanupCalls.Args().empty());
    RunCleanupProcsForDS(t.DS());
    EXPECT_EQ(gCleanupCalls.Args(), std::vector<uint32_t>{1});
}

// A run from the top that no caller holds and nobody owns registers in its
// own data space, whose finish runs the entry; an owned one that no caller
// holds registers nothing.
TEST_F(CleanupTableTest, ATopLevelRunNobodyHoldsRegistersInItsOwnDataSpace) {
    CleanupDS loose("L.vi"), owned("O.vi"), other("X.vi");
    other.RunTopLevel();
    owned.H()->viEntry.owner = other.Top();
    gCleanupCalls.Clear();
    {
        RunningElement const running(loose.Top());
        EXPECT_EQ(RTSetCleanupProc(RecordCleanup, 2, 2), 1);
    }
    {
        RunningElement const running(owned.Top());
        EXPECT_EQ(RTSetCleanupProc(RecordCleanup, 4, 2), 0) << "no outermost data space";
    }
    EXPECT_EQ(CleanupEntryCount(), 1);
    RunCleanupProcsForDS(loose.DS());
    EXPECT_EQ(gCleanupCalls.Args(), std::vector<uint32_t>{2});
    EXPECT_EQ(CleanupEntryCount(), 0);
}

// The slot routines of the release procedures, counted.
CleanupCalls gVIRefReleases;
CleanupCalls gProjRefReleases;
MgErr CountVIRefRelease(uint32_t cookie) {
    gVIRefReleases.Add(cookie);
    return mgNoErr;
}
MgErr CountProjRefRelease(uint32_t cookie) {
    gProjRefReleases.Add(cookie);
    return mgNoErr;
}

void PutCookie(uint8_t* at, uint32_t cookie) {
    std::memcpy(at, &cookie, sizeof cookie);
}

// A cluster of an integer, an array of VI references, a VI reference, a
// project reference and an application reference: one release procedure
// per nonzero VI or project reference, each run once when the data space
// finishes.
TEST_F(CleanupTableTest, TheReferencesOfADatumAreReleasedOncePerRefnum) {
    using namespace flat;
    Bytes const viRef = FlatOf(TDRZBObjRefnum(2));
    ASSERT_FALSE(viRef.empty());
    TDR const cluster = FromFlat(Cluster({I32(), Array({-1}, viRef), viRef, FlatOf(TDRZBObjRefnum(96)),
                                          FlatOf(TDRZBObjRefnum(1))}));
    ASSERT_EQ(cluster.GetTypeCode(), 0x50);
    CleanupDS c("C.vi", 0, {{cluster, 0}});
    c.RunTopLevel();
    auto const* const imp = dynamic_cast<TDClusterImp const*>(cluster.GetTDImpPtr().get());
    ASSERT_NE(imp, nullptr);
    uint8_t* const datum = &At<uint8_t>(c.DS(), 1);
    auto const elt = [&](uint32_t i) { return datum + imp->GetEltOffset(i, 0); };
    // An empty array has no handle; the data space frees the one made here.
    DSHandle const array = DSNewHClr(4 + 3 * 4);
    ASSERT_NE(array, nullptr);
    std::memcpy(elt(1), &array, sizeof array);
    int32_t const three = 3;
    std::memcpy(*array, &three, sizeof three);
    PutCookie(*array + 4, 11);
    PutCookie(*array + 8, 0);
    PutCookie(*array + 12, 13);
    PutCookie(elt(2), 21);
    PutCookie(elt(3), 31);
    PutCookie(elt(4), 41);

    gVIRefReleases.Clear();
    gProjRefReleases.Clear();
    ServeGenCallbackSlot(650, reinterpret_cast<uintptr_t>(&CountVIRefRelease));
    ServeGenCallbackSlot(816, reinterpret_cast<uintptr_t>(&CountProjRefRelease));
    {
        RunningElement const running(c.Top());
        EXPECT_EQ(RTSetCleanupProcForVIRefs(c.Map(), 1, datum), mgNoErr);
        EXPECT_EQ(RTSetCleanupProcForVIRefs(c.Map(), 1, datum), mgNoErr) << "again: the same entries";
    }
    EXPECT_EQ(CleanupEntryCount(), 4);
    EXPECT_EQ(CleanupModeOf(&CountVIRefRelease, 11), 2);
    EXPECT_EQ(CleanupModeOf(&CountProjRefRelease, 31), 2);
    RunCleanupProcsForDS(c.DS());
    ServeGenCallbackSlot(650, 0);
    ServeGenCallbackSlot(816, 0);
    EXPECT_EQ(gVIRefReleases.Sorted(), (std::vector<uint32_t>{11, 13, 21}));
    EXPECT_EQ(gProjRefReleases.Sorted(), std::vector<uint32_t>{31});

    EXPECT_EQ(RTSetCleanupProcForVIRefs(nullptr, 1, datum), mgArgErr);
    EXPECT_EQ(RTSetCleanupProcForVIRefs(c.Map(), 9, datum), mgArgErr);
    EXPECT_EQ(RTSetCleanupProcForVIRefs(c.Map(), 1, nullptr), mgArgErr);
}

// An array handle that claims more elements than it holds registers none.
TEST_F(CleanupTableTest, AnArrayClaimingMoreElementsThanItHoldsIsPassedOver) {
    using namespace flat;
    TDR const array = FromFlat(Array({-1}, FlatOf(TDRZBObjRefnum(2))));
    CleanupDS c("C.vi", 0, {{array, 0}});
    c.RunTopLevel();
    DSHandle& h = At<DSHandle>(c.DS(), 1);
    h = DSNewHClr(4 + 4);
    ASSERT_NE(h, nullptr);
    int32_t const many = 1000000;
    std::memcpy(*h, &many, sizeof many);
    PutCookie(*h + 4, 5);
    RunningElement const running(c.Top());
    EXPECT_EQ(RTSetCleanupProcForVIRefs(c.Map(), 1, &h), mgNoErr);
    EXPECT_EQ(CleanupEntryCount(), 0);
    int32_t const zero = 0;
    std::memcpy(*h, &zero, sizeof zero);
}

// The object managers register their sessions' cleanup through the hook the
// execution layer installs.
TEST_F(CleanupTableTest, TheObjectManagersRegisterThroughTheInstalledHook) {
    CleanupDS c("C.vi");
    c.RunTopLevel();
    RunningElement const running(c.Top());
    EXPECT_EQ(RegisterRTCleanupProc(RecordCleanup, 5, 2), mgNoErr) << "no hook: nothing";
    EXPECT_EQ(CleanupEntryCount(), 0);
    InstallCleanupProcHook();
    EXPECT_EQ(RegisterRTCleanupProc(RecordCleanup, 5, 2), 1);
    EXPECT_EQ(CleanupModeOf(RecordCleanup, 5), 2);
    EXPECT_EQ(RegisterRTCleanupProc(RecordCleanup, 5, 0), 1);
    SetRTCleanupRegistrar(nullptr);
    EXPECT_EQ(CleanupEntryCount(), 0);
}

TEST_F(CleanupTableTest, WithoutATableNothingIsRegistered) {
    DisposeCleanupProcTbl();
    CleanupDS c("C.vi");
    c.RunTopLevel();
    RunningElement const running(c.Top());
    EXPECT_EQ(RTSetCleanupProc(RecordCleanup, 1, 2), 0);
    EXPECT_EQ(CleanupTableCapacity(), 0);
    RunCleanupProcsForDS(c.DS());
    EXPECT_TRUE(gCleanupCalls.Args().empty());
    EXPECT_EQ(EnableRefLeakReporting(), mgNoErr);
}

// System 3 with a single thread.
class CleanupExecSystemsTest : public ExecSystemsTest {
protected:
    void Configure() override {
        m_config.SetLong("token139", -1);
        m_config.SetLong("token142", 1);
    }
    DataServicesScope m_services;
};

TEST_F(CleanupExecSystemsTest, TheExecutionSystemsMakeAndFreeTheTable) {
    EXPECT_EQ(CleanupTableCapacity(), 256);
    EXPECT_EQ(CleanupEntryCount(), 0);
    FinishExec();
    EXPECT_EQ(CleanupTableCapacity(), 0);
    ASSERT_EQ(InitExec(), mgNoErr);
}

// A VI's code on a thread of an execution system opens three resources: one
// for its run, one for its VI's idle time, and an abort callback of its
// element. Each finish releases its own.
std::atomic<int32_t> gOpened{0};
std::atomic<bool> gRan{false};

uintptr_t OpensResources(void*, void*, void*, void*) {
    int32_t opened = 0;
    opened += RTSetCleanupProc(RecordCleanup, 1, 2) == 1 ? 1 : 0;
    opened += RTSetCleanupProc(RecordCleanup, 2, 3) == 1 ? 1 : 0;
    opened += RTSetCleanupProc(RecordCleanup, 3, 6) == mgNoErr ? 1 : 0;
    gOpened = opened;
    gRan = true;
    return 0;
}

TEST_F(CleanupExecSystemsTest, AVIRunningOnAnExecutionSystemRegistersForItsRun) {
    ASSERT_EQ(StartExecThreads(3), mgNoErr);
    gCleanupCalls.Clear();
    gRan = false;
    {
        CleanupDS c("C.vi");
        c.RunTopLevel();
        c.H()->priority = c.H()->ownPriority = 2;
        c.Top()->resume = reinterpret_cast<uintptr_t>(&OpensResources);
        EnqPrRunQ(3, c.Top());
        ASSERT_TRUE(WaitFor([] { return gRan.load(); }));
        ASSERT_TRUE(WaitFor([] {
            return RelaxedLoad(FirstContextOfSystem(3)->current) == nullptr &&
                   ExecQCount(RunQueueOfSystem(3)->runQ) == 0;
        }));
        EXPECT_EQ(gOpened.load(), 3);
        EXPECT_EQ(CleanupEntryCount(), 2);
        EXPECT_EQ(ElementCleanupPairOf(c.Top()).arg, 3u);
        RunCleanupProcsForDS(c.DS());
        EXPECT_EQ(gCleanupCalls.Args(), std::vector<uint32_t>{1});
        RunCleanupProcsForVIIdle(c.DS());
        EXPECT_EQ(gCleanupCalls.Args(), (std::vector<uint32_t>{1, 2}));
        EXPECT_EQ(CallElementCleanupProcs(c.H()), 1);
        EXPECT_EQ(gCleanupCalls.Args(), (std::vector<uint32_t>{1, 2, 3}));
    }
}

}  // namespace ZB_FILE_LOCAL
