// Reservation of data spaces and VI trees: the steps of a first reservation
// and of the last release run once each, a stray release changes nothing,
// and the tree walks stop where a VI was already reserved.
#include <gtest/gtest.h>

#include "exec/code/DSReservation.h"
#include "exec/sched/ExecCommandServices.h"
#include "exec/support/ReservationTestSupport.h"
#include "support/VITestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace codeproc_test;
using namespace reservation_test;

// Checks data space reservation from two sides: the counters in each header, and the tallies that
// Seen() gathers from the installed hooks. In DSReserveUnreserve the second argument picks the
// direction, 1 to reserve and 0 to release. Where nested effects matter, a test builds a
// CloneTree, so that one call on the clone can be followed into its clone source, its sub data
// space and its counting procedure. Calls are paired, because a count left above zero would make
// the next reservation an inner one that runs no step.
constexpr uint32_t kNeedsInstances = 0x500;

class DSReservationTest : public testing::Test {
protected:
    // Members are built from top to bottom and destroyed in reverse, so the services exist before
    // the hooks are installed and outlast them. The VIs of a test body are gone before either is
    // taken down.
    DataServicesScope m_services;
    HookScope m_hooks;
    ReservationHooks m_reservation;
    CapturedReports m_reports;
};

// A clone with instances to make, a parameter table and a sub data space.
struct CloneTree {
    TestVI clone{WithSubDSPair(kNeedsInstances)};
    TestVI sub{VISpec{}};
    std::unique_ptr<VirtualInstrument> source = NewTestVI(kVIName);
    ParamTable table{};
    // The links are made in the body because they need the addresses of members that are all built
    // by then.
    CloneTree() {
        // The flag and the source belong together: with both set, a first reservation of the clone
        // also reserves the source VI.
        clone.VI()->SetVIFlags3(kVIFlag3Clone);
        clone.VI()->SetCloneSource(source.get());
        clone.Table().reserveUnreserve = CountingReserveProc;
        clone.H()->paramTable = &table;
        SetSubDataSpace(clone, sub.DS());
    }
};

TEST_F(DSReservationTest, FirstReserveAndLastReleaseRunTheirStepsOnce) {
    // With the option byte at 1 the reservation writes 0xAAAAAAAA as filter key; with the bit
    // clear it would write 0.
    m_reservation.Context()->SetOptionByte(1);
    CloneTree t;
    DSHeader* const h = t.clone.H();

    // The count goes from 0 to 1, which is what triggers the whole chain of steps checked below.
    DSReserveUnreserve(t.clone.DS(), 1);
    EXPECT_EQ(h->reservationCount, 1);
    EXPECT_EQ(Seen().instancesMade, 1);
    EXPECT_EQ(Seen().panelsPrepared, 1);
    EXPECT_EQ(h->frontPanel, &gPanel);
    // Each call of the counting procedure appends one entry, so the list shows both how often it
    // ran and with what: 1 for the first reservation, a further 0 for the last release.
    EXPECT_EQ(Seen().reserveMsgCounts, (std::vector<int32_t>{1}));
    EXPECT_EQ(h->filterKey, 0xAAAAAAAAu);
    EXPECT_EQ(Seen().reserved[t.source.get()], 1);
    EXPECT_EQ(t.sub.H()->reservationCount, 1);

    // An inner pair: the count goes 1, 2, 1 and crosses zero in neither direction, so source and
    // sub data space keep a single reservation.
    DSReserveUnreserve(t.clone.DS(), 1);
    DSReserveUnreserve(t.clone.DS(), 0);
    EXPECT_EQ(h->reservationCount, 1);
    EXPECT_EQ(Seen().reserveMsgCounts.size(), 1u) << "inner reservations run no step";
    EXPECT_EQ(Seen().reserved[t.source.get()], 1);
    EXPECT_EQ(t.sub.H()->reservationCount, 1);

    // Now the count falls from 1 to 0, and the release passes through the same links as the
    // reservation did.
    DSReserveUnreserve(t.clone.DS(), 0);
    EXPECT_EQ(h->reservationCount, 0);
    EXPECT_EQ(Seen().reserveMsgCounts, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(Seen().unreserved[t.source.get()], 1);
    EXPECT_EQ(t.sub.H()->reservationCount, 0);
    EXPECT_EQ(Seen().instancesMade, 1) << "only a reservation makes instances";

    // A second first reservation: the count leaves zero again, yet instancesMade stays at 1
    // because the instances outlive the release.
    DSReserveUnreserve(t.clone.DS(), 1);
    EXPECT_EQ(Seen().instancesMade, 1) << "the instances exist";
    DSReserveUnreserve(t.clone.DS(), 0);
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_F(DSReservationTest, StrayReleaseIsReportedAndRunsNothing) {
    CloneTree t;
    // The sub data space gets a reservation of its own, so a release wrongly passed down from the
    // clone would show as a count of 0 instead of 1.
    DSReserveUnreserve(t.sub.DS(), 1);

    DSReserveUnreserve(t.clone.DS(), 0);
    EXPECT_TRUE(m_reports.contains("unexpected val in DSReserveUnreserve, val:0, in "));
    EXPECT_EQ(t.clone.H()->reservationCount, 0);
    EXPECT_TRUE(Seen().reserveMsgCounts.empty());
    EXPECT_EQ(Seen().unreserved[t.source.get()], 0);
    EXPECT_EQ(t.sub.H()->reservationCount, 1) << "the sub data space keeps its own reservation";
}

TEST_F(DSReservationTest, FilterKeyFollowsTheContextOnlyWithAParameterTable) {
    CloneTree t;
    // 7 differs from both keys a reservation can write here, 0 and 0xAAAAAAAA, so an untouched
    // field can be told from a written one.
    t.clone.H()->filterKey = 7;
    DSReserveUnreserve(t.clone.DS(), 1);
    EXPECT_EQ(t.clone.H()->filterKey, 0u) << "option bit clear";
    DSReserveUnreserve(t.clone.DS(), 0);

    m_reservation.Context()->SetOptionByte(1);
    // The option byte stays set, which leaves the missing parameter table as the sole reason for
    // the key to remain 7.
    t.clone.H()->paramTable = nullptr;
    t.clone.H()->filterKey = 7;
    DSReserveUnreserve(t.clone.DS(), 1);
    EXPECT_EQ(t.clone.H()->filterKey, 7u);
    DSReserveUnreserve(t.clone.DS(), 0);
}

TEST_F(DSReservationTest, WalkMarkKeepsTheCloneSourceAndProxyCallersPassOnToTheirCallee) {
    CloneTree t;
    // A nonzero mark on the top element keeps the reservation from reaching the clone source,
    // while the sub data space is still reserved.
    t.clone.H()->topElement.mark = 1;
    DSReserveUnreserve(t.clone.DS(), 1);
    EXPECT_EQ(Seen().reserved[t.source.get()], 0);
    EXPECT_EQ(t.sub.H()->reservationCount, 1);
    DSReserveUnreserve(t.clone.DS(), 0);

    VISpec proxy;
    proxy.viType = kPxCallerVIType;
    TestVI caller(proxy);
    TestVI callee(VISpec{});
    // A proxy caller finds its callee through linkedDataSpace; both the reservation and the
    // release travel over this link.
    caller.H()->linkedDataSpace = callee.DS();
    DSReserveUnreserve(caller.DS(), 1);
    EXPECT_EQ(callee.H()->reservationCount, 1);
    DSReserveUnreserve(caller.DS(), 0);
    EXPECT_EQ(callee.H()->reservationCount, 0);
}

TEST_F(DSReservationTest, OnlyRunnableKindsAndProxyCallersAreCounted) {
    // For these kinds the call returns with the count still at 0, so no release is needed
    // afterwards.
    for (int16_t type : {0, 1, 3, 4, 6, 7, 9}) {
        VISpec spec;
        spec.viType = type;
        TestVI vi(spec);
        DSReserveUnreserve(vi.DS(), 1);
        EXPECT_EQ(vi.H()->reservationCount, 0) << "type " << type;
    }
    for (int16_t type : {2, 8, 10, 11, 12, 13}) {
        VISpec spec;
        spec.viType = type;
        TestVI vi(spec);
        DSReserveUnreserve(vi.DS(), 1);
        EXPECT_EQ(vi.H()->reservationCount, 1) << "type " << type;
    }
}

TEST_F(DSReservationTest, TreeWalksStopAtAVIAlreadyReserved) {
    auto top = NewTestVI(kVIName);
    auto mid = NewTestVI(kVIName);
    auto leaf = NewTestVI(kVIName);
    top->AddCallee(mid.get(), 0);
    mid->AddCallee(leaf.get(), 0);
    // Walking from mid gives mid 1 and leaf 1. The walk from top then gives top 1 and mid 2, but
    // stops there, since mid was above zero already; leaf stays at 1.
    ReserveVITree(mid.get(), 0);
    ReserveVITree(top.get(), 0);
    EXPECT_EQ(Seen().reserved[top.get()], 1);
    EXPECT_EQ(Seen().reserved[mid.get()], 2);
    EXPECT_EQ(Seen().reserved[leaf.get()], 1) << "mid was reserved already: not walked again";

    // The release mirrors this: mid drops from 2 to 1 and leaf is not visited. Only when mid
    // reaches 0 does the walk go on to leaf.
    UnreserveVITree(top.get(), 0);
    EXPECT_EQ(Seen().viCount[mid.get()], 1);
    EXPECT_EQ(Seen().unreserved[leaf.get()], 0);
    UnreserveVITree(mid.get(), 0);
    EXPECT_EQ(Seen().viCount[leaf.get()], 0);
}

TEST_F(DSReservationTest, ReleaseAfterARun) {
    CloneTree t;
    auto subVI = NewTestVI(kVIName);
    t.clone.VI()->AddCallee(subVI.get(), 0);
    DSReserveUnreserve(t.clone.DS(), 1);
    ReserveVITree(subVI.get(), 0);
    // The source now counts 2, one from the clone's data space and one from this walk, and the
    // single release below has to take back both.
    ReserveVITree(t.source.get(), 0);

    UnreserveAfterRun(t.clone.DS());
    EXPECT_EQ(t.clone.H()->reservationCount, 0);
    EXPECT_EQ(Seen().viCount[subVI.get()], 0);
    EXPECT_EQ(Seen().viCount[t.source.get()], 0) << "released by the data space and by the run";
    EXPECT_EQ(Seen().steps, (std::vector<std::string>{"recompute", "callers"}));
}

TEST_F(DSReservationTest, ReleaseAfterARunOfAReentrantInstanceKeepsItsReservation) {
    TestVI vi{VISpec{}};
    vi.Table().reserveUnreserve = CountingReserveProc;
    DSReserveUnreserve(vi.DS(), 1);
    // Both variables are static because the hooks take plain function pointers, and a lambda that
    // captures locals does not convert to one.
    static int record;
    static bool running;
    running = true;
    gExecCommandHooks.cloneRecord.store([](DataSpace*) { return static_cast<void*>(&record); });
    gExecCommandHooks.setCloneRunsTopLevel.store([](void* r, bool on) {
        EXPECT_EQ(r, &record);
        running = on;
    });
    gExecRunHooks.updateDCOTypesFromDS.store([](DataSpace*) { Seen().steps.push_back("types"); });
    gExecRunHooks.notifyVIState.store([](VirtualInstrument*) { Seen().steps.push_back("notify"); });

    UnreserveAfterRun(vi.DS());
    // The hooks are global, so they are cleared before the checks and do not reach into later
    // tests.
    gExecCommandHooks.cloneRecord.store(nullptr);
    gExecCommandHooks.setCloneRunsTopLevel.store(nullptr);
    gExecRunHooks.updateDCOTypesFromDS.store(nullptr);
    gExecRunHooks.notifyVIState.store(nullptr);
    EXPECT_FALSE(running);
    // The instance takes another path than an ordinary run: neither "recompute" nor "callers"
    // appears, and the count is left for the caller to release.
    EXPECT_EQ(Seen().steps, (std::vector<std::string>{"types", "notify"}));
    EXPECT_EQ(vi.H()->reservationCount, 1) << "the record's data space stays reserved";
    DSReserveUnreserve(vi.DS(), 0);
}

}  // namespace ZB_FILE_LOCAL
