// The execution system's hooks as the real start-up fills them: the clone
// records of reentrant VIs called through references, seen by the
// execution interface's own run, reset and unreserve.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/SandboxedEngine.h"
#include "context/app/ContextListIter.h"
#include "context/app/ZBContext.h"
#include "editor/vistate/ContextVIReset.h"
#include "exec/code/DSReservation.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/kernel/ExecContextCommands.h"
#include "exec/kernel/VIGoRights.h"
#include "exec/sched/ExecCommandServices.h"
#include "exec/sched/VICodeVIServices.h"
#include "linker/linkclass/DSLinkObj.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/vihooks/VIDataSpaceInit.h"
#include "linker/vihooks/VITestSet.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIRefCloneRecords.h"
#include "server/vis/refs/VIRefReservation.h"
#include "support/CapturedReports.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/core/dstm/DSTMTypes.h"
#include "typedesc/support/FlatTestSupport.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

constexpr MgErr kNotInRunnableState = 1000;
constexpr MgErr kCannotRunThisWay = 1035;

class ExecWiringTest : public SandboxedEngineTest {
protected:
    void TearDown() override { Release(); }

    // The references and the VI of the test, gone.
    void Release() {
        for (VIRef* ref : m_refs) {
            ViroSetRefReservation(ref, 0);
            VIRefRelease(ref->cookie);
        }
        m_refs.clear();
        if (m_vi)
            RemoveFromTestSet(m_vi);
        if (m_vi && m_vi->GetLinkObj())
            m_vi->GetLinkObj()->RemoveRecurse();
        m_vi = nullptr;
    }

    // An idle standard VI of the engine's context with one int32 terminal,
    // reentrant or not, in the link graph with its data space's link object.
    VirtualInstrument* NewVI(bool reentrant) {
        ZBContext* const context = GetMyComputerZBContext();
        m_vi = NewVIOfType(VirtualInstrument::kStandardVI,
                           LinkIdentity(reinterpret_cast<unsigned char const*>("\x07" "exec.vi"), context, nullptr,
                                        LinkIdentity::kArchiveUnknown));
        MgErr err = mgNoErr;
        EXPECT_NE(NewVILinkObj(&err, nullptr, m_vi, kVIFileKind, m_vi->Identity()), nullptr) << err;
        m_vi->SetExecState(1);
        m_vi->SetConPaneTD(FromFlat(flat::Function({flat::I32()})));
        if (reentrant)
            m_vi->SetVIFlags(m_vi->GetVIFlags() | VirtualInstrument::kReentrant);
        auto* const map = new DSTM;
        EXPECT_EQ(map->AppendEntry(DSTMEntry(MakeDSTMBlockTD(kDataSpaceHeaderSize, alignof(DSHeader)), 0)), mgNoErr);
        m_vi->SetDSTM(map);
        DataSpace* const main = DataSpace::CreateDefault(&err, m_vi, 8, 0, map);
        EXPECT_NE(main, nullptr) << err;
        m_vi->SetDataBlock(main);
        InitDataSpace(main);
        EXPECT_NE(NewDSLinkObj(&err, main, m_vi->Identity()), nullptr) << err;
        return m_vi;
    }
    // A reference reserved for calls: native ones run in a clone of a
    // reentrant VI, the others through a proxy caller.
    VIRef* ReservedRef(VirtualInstrument* vi, bool native = true) {
        VIRef* ref = nullptr;
        EXPECT_EQ(NewVIRef(vi, GetMyComputerZBContext()->App().SelfRef(), &ref, 0), mgNoErr);
        if (!ref)
            return nullptr;
        // The test removes its VI itself: a release would purge an idle one.
        ref->flags |= kViroKeepVIOpen;
        if (native)
            ref->flags |= kViroOpenNativeCalls;
        EXPECT_EQ(ViroSetRefReservation(ref, 2), mgNoErr);
        m_refs.push_back(ref);
        return ref;
    }

    // The test VIs' data spaces are made without a loader's first block.
    CapturedReports m_reports;
    VirtualInstrument* m_vi = nullptr;
    std::vector<VIRef*> m_refs;
};

// A native call into a reentrant VI runs in a clone whose record is the
// reference; the VI's own data space, a data space of a VI that is not
// reentrant and the proxy caller of a call by proxy have none.
TEST_F(ExecWiringTest, TheCloneOfAReentrantVIHasItsReferenceAsRecord) {
    struct Row {
        char const* what;
        bool reentrant;
        bool native;
        bool inClone;
    } const rows[] = {
        {"native, reentrant", true, true, true},
        {"native, not reentrant", false, true, false},
        {"by proxy, reentrant", true, false, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        VirtualInstrument* const vi = NewVI(row.reentrant);
        VIRef* const ref = ReservedRef(vi, row.native);
        ASSERT_NE(ref, nullptr);
        DataSpace* const ds = row.native ? ref->targetDS : ref->proxyCallerDS;
        ASSERT_NE(ds, nullptr);
        EXPECT_EQ(ds->VI()->IsClone(), row.inClone);
        EXPECT_EQ(CloneRecordOf(ds), row.inClone ? ref : nullptr);
        EXPECT_EQ(CloneRecordOf(vi->GetDataBlock()), nullptr);
        if (row.inClone) {
            EXPECT_EQ(gExecCommandHooks.cloneRecordVI.load()(ref), vi);
        }
        Release();
    }
}

// The engine's run of the clone finds its record: it is refused while the
// record runs at top level, and for a VI of a kind that does not run on its
// own, which leaves the record unmarked.
TEST_F(ExecWiringTest, TheEnginesRunOfACloneGoesByItsRecord) {
    VirtualInstrument* const vi = NewVI(true);
    VIRef* const ref = ReservedRef(vi);
    ASSERT_NE(ref, nullptr);
    VirtualInstrument* const clone = ref->targetDS->VI();
    ASSERT_NE(clone, nullptr);

    VISetRunningTopLevel(ref, true);
    EXPECT_TRUE(CloneRunsTopLevel(ref));
    EXPECT_TRUE(RunsOnVIRef(ref->targetDS));
    EXPECT_EQ(ExecDoRunCommand(clone, 0, 0, 0), kNotInRunnableState);
    VISetRunningTopLevel(ref, false);
    EXPECT_FALSE(RunsOnVIRef(ref->targetDS));

    vi->SetVIType(VirtualInstrument::kGlobalVI);
    EXPECT_EQ(ExecDoRunCommand(clone, 0, 0, 0), kCannotRunThisWay);
    EXPECT_FALSE(ref->flags & kViroRunning);
    vi->SetVIType(VirtualInstrument::kStandardVI);
}

// The engine's reset of a clone goes by its record too: refused unless the
// record runs at top level; then reported, with nothing to stop while its
// top element is idle.
TEST_F(ExecWiringTest, TheEnginesResetOfACloneGoesByItsRecord) {
    struct Row {
        bool running;
        MgErr answer;
        bool reported;
    } const rows[] = {{false, kNotInRunnableState, false}, {true, mgNoErr, true}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.running);
        VIRef* const ref = ReservedRef(NewVI(true));
        ASSERT_NE(ref, nullptr);
        CapturedReports const reports;
        VISetRunningTopLevel(ref, row.running);
        EXPECT_EQ(ExecResetVI(ref->targetDS, 0), row.answer);
        EXPECT_EQ(reports.contains("Reset: viServer (ds="), row.reported);
        EXPECT_EQ(ref->targetDS->Header()->topElement.state, 0);
        VISetRunningTopLevel(ref, false);
        Release();
    }
}

// The end of a clone's run clears its record's mark; the VI stays
// reserved by the reference.
TEST_F(ExecWiringTest, TheEndOfACloneRunClearsItsRecordsMark) {
    VirtualInstrument* const vi = NewVI(true);
    VIRef* const ref = ReservedRef(vi);
    ASSERT_NE(ref, nullptr);
    VISetRunningTopLevel(ref, true);
    UnreserveAfterRun(ref->targetDS);
    EXPECT_FALSE(ref->flags & kViroRunning);
    EXPECT_EQ(ref->reservation, 2);
}

// The engine's reset of a running proxy caller resets its call's data
// space; its own top-level data space carries no call and is only reported.
TEST_F(ExecWiringTest, TheEnginesResetOfAProxyCallerResetsItsCallOnly) {
    VIRef* const ref = ReservedRef(NewVI(true), false);
    ASSERT_NE(ref, nullptr);
    DataSpace* const call = ref->proxyCallerDS;
    ASSERT_NE(call, nullptr);
    VirtualInstrument* const proxy = call->VI();
    ASSERT_NE(proxy->GetDataBlock(), call);
    uint32_t const state = proxy->GetExecState();
    proxy->SetExecState(2);
    struct Row {
        DataSpace* ds;
        bool reported;
    } const rows[] = {{call, false}, {proxy->GetDataBlock(), true}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.reported);
        CapturedReports const reports;
        EXPECT_EQ(ExecResetVI(row.ds, 0), mgNoErr);
        EXPECT_EQ(reports.contains("ResetPxCaller: on top level data space??? "), row.reported);
        EXPECT_EQ(call->Header()->topElement.state, 0);
    }
    proxy->SetExecState(state);
}

// The code procedures read a VI's wish for after-probes in bit 0x1 of its
// instrument-state word; dropping the wish clears that bit alone.
TEST_F(ExecWiringTest, AVIWantsAfterProbesByItsInstrumentStateUntilTheWishIsDropped) {
    VirtualInstrument* const vi = NewVI(false);
    vi->SetVIInstrState(0x400);
    EXPECT_FALSE(VICodeAfterProbesWanted(vi));
    vi->SetVIInstrState(0x401);
    EXPECT_TRUE(VICodeAfterProbesWanted(vi));
    VICodeDropAfterProbes(vi);
    EXPECT_EQ(vi->GetVIInstrState(), 0x400u);
    EXPECT_FALSE(VICodeAfterProbesWanted(vi));
}

// The context's reset of its active VIs checks every VI of its list
// afterwards: a reservation that no running or reserved caller accounts for
// is reported and the test set cleaned up, which takes the VI out of memory.
TEST_F(ExecWiringTest, TheResetOfAContextsActiveVIsCleansUpAfterAnUnaccountedReservation) {
    ZBContext* const context = GetMyComputerZBContext();
    struct Row {
        uint16_t reserved;
        bool reported;
    } const rows[] = {{0, false}, {2, true}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.reserved);
        VirtualInstrument* const vi = NewVI(false);
        if (context->FirstVI() != vi)
            AddToTestSet(vi);
        int32_t const before = TestSetCount(context);
        vi->SetReserveCount(row.reserved);
        CapturedReports const reports;
        EXPECT_EQ(context->ResetActiveVIs(0), mgNoErr);
        EXPECT_EQ(reports.contains("\"exec.vi\"") && reports.contains(" has 2 number of un-accounted reservedCount"),
                  row.reported);
        EXPECT_EQ(TestSetCount(context), row.reported ? 0 : before);
        if (row.reported)
            m_vi = nullptr;
        Release();
    }
}

// Active: running, paused with a retry pending, retrying or resuming, held by
// a caller, or idle while it runs continuously.
TEST_F(ExecWiringTest, AVIIsActiveWhileItsStateOrItsDataSpaceSaysItRuns) {
    struct Row {
        uint32_t state;
        uint32_t instrState;
        uint8_t callerHolds;
        bool active;
    } const rows[] = {
        {1, 0, 0, false},     {2, 0, 0, true},     {6, 0, 0, true},  {7, 0, 0, true},
        {9, 0, 0, true},      {12, 0, 0, true},    {4, 0, 0, false}, {1, 0, 1, true},
        {5, 0x400, 0, true},  {13, 0x400, 0, true}, {4, 0x400, 0, false},
    };
    VirtualInstrument* const vi = NewVI(false);
    DSHeader* const h = vi->GetDataBlock()->Header();
    for (Row const& row : rows) {
        SCOPED_TRACE(row.state);
        vi->SetExecState(row.state);
        vi->SetVIInstrState(row.instrState);
        h->callerHolds = row.callerHolds;
        EXPECT_EQ(VIIsActive(vi), row.active);
    }
    vi->SetExecState(1);
    vi->SetVIInstrState(0);
    h->callerHolds = 0;
}

// A VI gets the right to run once the code of every runnable VI of its tree
// is ready: one that still needs compiling or type propagation (0x13000 of
// its instrument-state word) refuses it with 1 and leaves the VI idle; a VI
// that does not run on its own does not count, and a VI reached twice ends
// the walk there. A ready tree goes on to the parameter-table check.
TEST_F(ExecWiringTest, TheGoRightsOfAVIWaitForTheCodeOfEveryRunnableVIOfItsTree) {
    struct Row {
        char const* what;
        int needsWork;  // 0 the top VI, 1 its callee, 2 the callee's callee, -1 none
        uint32_t bits;
        int16_t calleeType;
        int32_t answer;
    } const rows[] = {
        {"ready", -1, 0, VirtualInstrument::kStandardVI, 0},
        {"top needs compiling", 0, 0x1000, VirtualInstrument::kStandardVI, 1},
        {"callee needs type propagation", 1, 0x2000, VirtualInstrument::kStandardVI, 1},
        {"deep callee", 2, 0x10000, VirtualInstrument::kStandardVI, 1},
        {"callee not runnable", 1, 0x1000, VirtualInstrument::kGlobalVI, 0},
        {"other bits", 2, 0x4000, VirtualInstrument::kStandardVI, 0},
    };
    auto const check = gExecCommandHooks.checkVITreeCode.load();
    ASSERT_NE(check, nullptr);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        VirtualInstrument* const top = NewVI(false);
        std::unique_ptr<VirtualInstrument> const callees[] = {
            std::unique_ptr<VirtualInstrument>(NewVIOfType(row.calleeType, LinkIdentity())),
            std::unique_ptr<VirtualInstrument>(NewVIOfType(VirtualInstrument::kStandardVI, LinkIdentity())),
        };
        VirtualInstrument* const tree[] = {top, callees[0].get(), callees[1].get()};
        top->Callees().Insert(tree[1], VIList::kEnd);
        tree[1]->Callees().Insert(tree[2], VIList::kEnd);
        tree[2]->Callees().Insert(top, VIList::kEnd);
        if (row.needsWork >= 0)
            tree[row.needsWork]->SetVIInstrState(row.bits);

        EXPECT_EQ(check(top, 1), row.answer);
        EXPECT_EQ(check(top, 0), row.answer);
        EXPECT_EQ(LocalGoRights(top, top->GetDataBlock()), row.answer ? 1 : kNotInRunnableState);
        EXPECT_EQ(top->GetExecState(), 1u);

        for (VirtualInstrument* const vi : tree)
            vi->Callees().Delete(0);
        Release();
    }
}

}  // namespace ZB_FILE_LOCAL
