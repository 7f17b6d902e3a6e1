// The VI behind each kind of link object, the switch of reentrancy with its
// unpatching and repatching of every data-space reference, and the renames
// of a VI's link objects after its identity changed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exec/dataspace/DataSpace.h"
#include "linker/linkclass/DSLinkObj.h"
#include "linker/linkclass/HeapLinkObj.h"
#include "linker/linkclass/ParallelDataSpaces.h"
#include "linker/vihooks/VIDataSpaceInit.h"
#include "linker/vilife/VILifeFixture.h"
#include "linker/vilife/VILinkObjUpkeep.h"
#include "manager/threads/OccurrenceManager.h"
#include "support/CapturedReports.h"
#include "vi/FPHeapRecord.h"

namespace ZB_FILE_LOCAL {

// A reference to a VI's data space: it matches only 'VIDS' objects and
// notes, at each patch, the refee and the VI's flags of that moment.
class DataSpaceRef : public TestLinkRef {
public:
    DataSpaceRef(LinkIdentity const& id, LinkObj* refer, VirtualInstrument* vi) : TestLinkRef(id, refer), m_vi(vi) {}

    // A null candidate is turned away before InheritsFrom is called on it. The VI's own link
    // object is created under the same identity as its 'VIDS' object, so without the test of the
    // kind the reference could resolve to the wrong one of the two.
    int32_t LinkObjMatch(LinkObj* candidate, LoadState* ls) const override {
        return candidate && candidate->InheritsFrom(kLinkObjDataSpace) ? LinkRef::LinkObjMatch(candidate, ls)
                                                                          : kLinkRefNoMatch;
    }
    // The record is taken before the base class patches, so it shows the state the reference was
    // told about and not what the patch leaves behind. A null refee stands for letting go, any
    // other for binding.
    MgErr PatchCore(LinkObj* refee) override {
        patches.push_back({refee, m_vi->GetVIFlags(), m_vi->GetVIFlags3()});
        return TestLinkRef::PatchCore(refee);
    }

    // The flags are copied at the moment of the patch: the mark of a running switch is gone again
    // once ChangeVIReentrancy returns and could not be read afterwards.
    struct Patched {
        LinkObj* refee;
        uint32_t flags;
        uint32_t flags3;
    };
    std::vector<Patched> patches;

private:
    // Not owned. The VI has to live as long as the reference can still be patched.
    VirtualInstrument* m_vi;
};

class VILinkObjUpkeepTest : public VILifeTest {
protected:
    void SetUp() override {
        VILifeTest::SetUp();
        ASSERT_EQ(InitOccurrences(), mgNoErr);
    }
    // The base class disposes the VIs left on the test sets first; the occurrence manager started
    // in SetUp ends after them.
    void TearDown() override {
        VILifeTest::TearDown();
        EndOccurrences();
    }

    // A VI with its link object, a main data space and its 'VIDS' object.
    VirtualInstrument* WithDataSpace(std::string const& name, int16_t type = VirtualInstrument::kStandardVI) {
        // The VI is linked but not put on a test set, so TearDown does not find it; a test has to
        // end with Drop.
        VirtualInstrument* vi = Linked(name, A(), type);
        MgErr err = mgNoErr;
        DataSpace* ds = DataSpace::CreateDefault(&err, vi, 8, static_cast<int32_t>(sizeof(DSHeader)) + 64, nullptr);
        EXPECT_NE(ds, nullptr);
        vi->SetDataBlock(ds);
        InitDataSpace(ds);
        // The object goes to m_dsObj, which has room for one: a second call before Drop would lose
        // the first object, and Referrers would compare with the wrong one.
        m_dsObj = NewDSLinkObj(&err, ds, vi->Identity());
        EXPECT_EQ(err, mgNoErr);
        return vi;
    }
    // References from callers to the VI's data space, resolved.
    std::vector<DataSpaceRef*> Referrers(VirtualInstrument* vi, int count) {
        std::vector<DataSpaceRef*> refs;
        for (int i = 0; i < count; ++i) {
            // The callers get names of their own, Caller0.vi, Caller1.vi and so on, so their
            // identities do not clash in the one context.
            TestLinkObj* caller = Make("Caller" + std::to_string(i) + ".vi", A(), kLinkObjVI);
            auto* ref = new DataSpaceRef(vi->Identity(), caller, vi);
            EXPECT_EQ(LinkRef::CompleteCreation(ref, nullptr, 0), mgNoErr);
            EXPECT_EQ(ref->GetRefee(), m_dsObj);
            // Completing the creation may already have patched the reference. Emptying the list
            // lets a test count just the patches of the operation it looks at.
            ref->patches.clear();
            refs.push_back(ref);
        }
        return refs;
    }
    // Takes the data-space object out before the VI that has the data space. A test that has
    // removed the object itself sets m_dsObj to null, and then only the VI is left to dispose.
    void Drop(VirtualInstrument* vi) {
        if (m_dsObj)
            m_dsObj->RemoveNoRecurse();
        m_dsObj = nullptr;
        DisposeVI(vi);
    }

    DSLinkObj* m_dsObj = nullptr;
    CapturedReports m_reports;
};

// LinkObjGetVI has to answer for kinds that reach their VI in different ways, and with null for a
// kind without a VI and for a null object.
TEST_F(VILinkObjUpkeepTest, TheVIBehindEachKindOfLinkObject) {
    VirtualInstrument* vi = WithDataSpace("Main.vi");
    // A custom control's object is of the control file kind.
    VirtualInstrument* control = Bare("Ctl.ctl", A(), VirtualInstrument::kControlVI);
    MgErr err = mgNoErr;
    VILinkObj* controlObj = NewVILinkObj(&err, nullptr, control, kControlFileKind, control->Identity());
    ASSERT_NE(controlObj, nullptr);
    // Both heaps name the VI; only the panel heap's object answers with it.
    UHandle heap = NewFPHeap(vi);
    ASSERT_NE(heap, nullptr);
    // Both objects are made over the same heap and under the same identity, so the kind alone
    // accounts for the different answers in the table.
    HeapLinkObj* panel = NewHeapLinkObj(&err, heap, kPanelHeapKind, vi->Identity());
    HeapLinkObj* diagram = NewHeapLinkObj(&err, heap, FourCharCode("BDHP"), vi->Identity());
    TestLinkObj* file = Make("notes.txt", A(), kLinkObjFilePath);
    struct Case {
        char const* what;
        LinkObj* obj;
        VirtualInstrument* vi;
    } const cases[] = {
        {"VI", vi->GetLinkObj(), vi},
        {"custom control", controlObj, control},
        {"data space", m_dsObj, vi},
        {"panel heap", panel, vi},
        {"other heap", diagram, nullptr},
        {"file", file, nullptr},
        {"null", nullptr, nullptr},
    };
    for (Case const& c : cases)
        EXPECT_EQ(LinkObjGetVI(c.obj), c.vi) << c.what;
    // The heap objects were made over this heap, so they go before it is disposed.
    panel->RemoveNoRecurse();
    diagram->RemoveNoRecurse();
    DisposeFPHeap(heap);
    DisposeVI(control);
    Drop(vi);
}

// The switch runs in both directions on the same VI, first to reentrant and then back. In each
// round the three referrers get two patches apiece, six in all, and end bound to the object they
// started with.
TEST_F(VILinkObjUpkeepTest, SwitchingReentrancyUnpatchesAndRepatchesEveryReferrer) {
    VirtualInstrument* vi = WithDataSpace("R.vi");
    std::vector<DataSpaceRef*> refs = Referrers(vi, 3);
    for (int32_t reentrant : {1, 0}) {
        SCOPED_TRACE(reentrant);
        ChangeVIReentrancy(vi, reentrant);
        EXPECT_EQ((vi->GetVIFlags() & VirtualInstrument::kReentrant) != 0, reentrant != 0);
        EXPECT_EQ(vi->GetVIFlags3() & kVIReentrancyChanging, 0u);
        // The three referrers are still entered once each: rebinding has neither lost an entry nor
        // added a second one.
        EXPECT_EQ(m_dsObj->GetRefdBy().Size(), 3);
        for (DataSpaceRef* ref : refs) {
            // First let go, under the old mode; then bound again under the new.
            ASSERT_EQ(ref->patches.size(), 2u);
            EXPECT_EQ(ref->patches[0].refee, nullptr);
            EXPECT_EQ(ref->patches[1].refee, m_dsObj);
            EXPECT_EQ((ref->patches[1].flags & VirtualInstrument::kReentrant) != 0, reentrant != 0);
            // The mark is set during both patches, the letting go and the binding, although it was
            // found cleared after the switch. A reference can thus tell these patches from
            // ordinary ones while they run.
            for (auto const& p : ref->patches)
                EXPECT_NE(p.flags3 & kVIReentrancyChanging, 0u);
            EXPECT_EQ(ref->GetRefee(), m_dsObj);
            ref->patches.clear();
        }
    }
    EXPECT_EQ(m_reports.count(kDWarn), 0u);
    Drop(vi);
}

// The warning does not stop the switch: the reentrant flag is set afterwards all the same.
TEST_F(VILinkObjUpkeepTest, SwitchingAChainedDataSpaceIsReportedAndCarriedOut) {
    VirtualInstrument* vi = WithDataSpace("Px", VirtualInstrument::kPxCallerVI);
    // A chained data space stands in for one made earlier.
    MgErr err = mgNoErr;
    DataSpace* chained = DataSpace::CreateDefault(&err, vi, 8, static_cast<int32_t>(sizeof(DSHeader)), nullptr);
    // Hung into the header by hand, which is enough for the switch to see a data space that
    // already has a successor.
    vi->GetDataBlock()->Header()->nextDataSpace = chained;
    ChangeVIReentrancy(vi, 1);
    EXPECT_EQ(m_reports.last().level, kDWarn);
    EXPECT_EQ(m_reports.last().text, "Dataspace already cloned for Px");
    EXPECT_NE(vi->GetVIFlags() & VirtualInstrument::kReentrant, 0u);
    // Unhooked before it is freed, so that the header does not keep a pointer to freed memory when
    // the VI is disposed.
    vi->GetDataBlock()->Header()->nextDataSpace = nullptr;
    DataSpace::Free(chained);
    Drop(vi);
}

// Two cases that look alike: a VI without a data space is left as it is, with no flag changed and
// no report, while a data space the linker has no object for is reported at the abort level.
TEST_F(VILinkObjUpkeepTest, SwitchingWithoutADataSpaceObjectIsFatalAndWithoutADataSpaceNothing) {
    VirtualInstrument* bare = Linked("Bare.vi", A());
    m_reports.clear();
    ChangeVIReentrancy(bare, 1);
    EXPECT_EQ(bare->GetVIFlags(), 0u);
    EXPECT_EQ(m_reports.count(), 0u);
    VirtualInstrument* vi = WithDataSpace("R.vi");
    // Removes the object but leaves the data space on the VI, which is the inconsistent state the
    // second half needs. Drop later sees the null and skips the object.
    m_dsObj->RemoveNoRecurse();
    m_dsObj = nullptr;
    // The reports of level 4 end the program; the test handler returns.
    ChangeVIReentrancy(vi, 1);
    EXPECT_EQ(m_reports.last().level, kDAbort);
    EXPECT_EQ(m_reports.last().text, "no DS known to linker");
    DisposeVI(bare);
    Drop(vi);
}

// The order matters: the VI gets its new identity first, and RenameVILinkObjs then brings its link
// objects into line with it. It takes no name of its own.
TEST_F(VILinkObjUpkeepTest, RenamesFollowTheVIsNewIdentity) {
    VirtualInstrument* vi = WithDataSpace("Template.vit");
    VILinkObj* viObj = vi->GetLinkObj();
    TestLinkObj* caller = Make("Caller.vi", A(), kLinkObjVI);
    TestLinkRef* toVI = Link(caller, viObj);
    std::vector<DataSpaceRef*> toDS = Referrers(vi, 1);
    LinkIdentity renamed = Ident("Untitled 1.vi", A());
    vi->SetIdentity(renamed);
    EXPECT_EQ(RenameVILinkObjs(vi), mgNoErr);
    EXPECT_EQ(viObj->Identity().CompareWithPath(renamed), 0);
    EXPECT_EQ(m_dsObj->Identity().CompareWithPath(renamed), 0);
    // Looked up by data space and by new identity, so the objects are the same ones as before and
    // can be found under the new name.
    EXPECT_EQ(FindDSLinkObj(vi->GetDataBlock()), m_dsObj);
    EXPECT_EQ(FindVILinkObj(renamed), viObj);
    // The referrers followed and were told.
    EXPECT_EQ(toVI->GetRefee(), viObj);
    EXPECT_EQ(toVI->Identity().CompareWithPath(renamed), 0);
    EXPECT_GE(toVI->changes, 1);
    EXPECT_EQ(toDS[0]->GetRefee(), m_dsObj);
    EXPECT_EQ(m_reports.count(kDWarn), 0u);
    // Nothing to rename: the referrers are told all the same.
    int const told = toVI->changes;
    EXPECT_EQ(RenameVILinkObjs(vi), mgNoErr);
    // Exactly one more notice, though the identities already agree. A caller can rely on being
    // told even when the rename has nothing to do.
    EXPECT_EQ(toVI->changes, told + 1);
    Drop(vi);
}

TEST_F(VILinkObjUpkeepTest, RenamingABusyVIIsReportedAndCarriedOut) {
    VirtualInstrument* vi = WithDataSpace("Busy.vi");
    // Each bit is tried alone, so one of them is enough for the warning. The names become
    // Busy2.vi, Busy4.vi and Busy8.vi, a real rename in every round.
    for (uint32_t state : {0x2u, 0x4u, 0x8u}) {
        SCOPED_TRACE(state);
        // Without this the warning of the round before would satisfy the check below.
        m_reports.clear();
        vi->SetExecState(state);
        LinkIdentity renamed = Ident("Busy" + std::to_string(state) + ".vi", A());
        vi->SetIdentity(renamed);
        RenameVILinkObjs(vi);
        EXPECT_TRUE(m_reports.contains("Doing RENAME while viActiveRunningReserved is BAD"));
        EXPECT_EQ(vi->GetLinkObj()->Identity().CompareWithPath(renamed), 0);
    }
    // The state was only pretended; the VI is idle again before it is disposed.
    vi->SetExecState(0);
    Drop(vi);
}

}  // namespace ZB_FILE_LOCAL
