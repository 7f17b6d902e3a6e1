// Finding a VI's heap and data-space link objects, and renaming a VI with
// everything that carries its identity.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "exec/dataspace/DataSpace.h"
#include "linker/linkclass/DSLinkObj.h"
#include "linker/linkclass/HeapLinkObj.h"
#include "linker/vihooks/VIDataSpaceInit.h"
#include "linker/vilife/VILifeFixture.h"
#include "linker/vilife/VIRename.h"
#include "manager/threads/OccurrenceManager.h"
#include "support/CapturedReports.h"
#include "support/PathTestSupport.h"
#include "vi/FPHeapRecord.h"
#include "vi/InstanceVINames.h"
#include "vi/VILinkHooks.h"

namespace ZB_FILE_LOCAL {

// A VI-to-library reference: it waits for the library and is never patched.
class LibraryRef : public TestLinkRef {
public:
    using TestLinkRef::TestLinkRef;
    uint32_t GetType() const override { return FourCharCode("VILB"); }
    bool InheritsFrom(uint32_t code) const override { return code == GetType() || TestLinkRef::InheritsFrom(code); }
    int32_t LinkObjMatch(LinkObj*, LoadState*) const override { return kLinkRefNoMatch; }
};

std::string Str(unsigned char const* p) {
    return p ? std::string(reinterpret_cast<char const*>(p + 1), p[0]) : std::string("(null)");
}

std::vector<std::string> Names(LinkIdentity const& id) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < id.GetName().Count(); ++i)
        out.push_back(Str(id.GetName().Get(i)));
    return out;
}

class VIRenameTest : public VILifeTest {
protected:
    void SetUp() override {
        VILifeTest::SetUp();
        ASSERT_EQ(InitOccurrences(), mgNoErr);
    }
    void TearDown() override {
        for (HeapLinkObj* obj : m_heapObjs)
            obj->RemoveNoRecurse();
        for (UHandle heap : m_heaps)
            DisposeFPHeap(heap);
        for (VirtualInstrument* vi : m_vis)
            Drop(vi);
        VILifeTest::TearDown();
        EndOccurrences();
    }

    // A VI with its link object, a main data space and its 'VIDS' object.
    VirtualInstrument* WithDataSpace(std::string const& name, Path_t** path = nullptr) {
        VirtualInstrument* vi = Bare(name, A());
        if (path)
            vi->SetIdentity(Ident(name, A(), path));
        MgErr err = mgNoErr;
        EXPECT_NE(NewVILinkObj(&err, nullptr, vi, kVIFileKind, vi->Identity()), nullptr);
        DataSpace* ds = DataSpace::CreateDefault(&err, vi, 8, static_cast<int32_t>(sizeof(DSHeader)) + 64, nullptr);
        EXPECT_NE(ds, nullptr);
        vi->SetDataBlock(ds);
        InitDataSpace(ds);
        EXPECT_NE(NewDSLinkObj(&err, ds, vi->Identity()), nullptr);
        m_vis.push_back(vi);
        return vi;
    }
    UHandle Heap(VirtualInstrument* vi) {
        UHandle heap = NewFPHeap(vi);
        EXPECT_NE(heap, nullptr);
        m_heaps.push_back(heap);
        return heap;
    }
    // A heap object bound to the heap, beside any other of the identity.
    HeapLinkObj* HeapObj(UHandle heap, LinkIdentity const& id) {
        auto* obj = new HeapLinkObj(kPanelHeapKind, heap, id);
        EXPECT_EQ(LinkObj::CompleteCreation(obj, nullptr), mgNoErr);
        m_heapObjs.push_back(obj);
        return obj;
    }
    static void Drop(VirtualInstrument* vi) {
        if (DSLinkObj* obj = vi->GetDataBlock() ? FindDSLinkObj(vi->GetDataBlock()) : nullptr)
            obj->RemoveNoRecurse();
        DisposeVI(vi);
    }

    std::vector<VirtualInstrument*> m_vis;
    std::vector<UHandle> m_heaps;
    std::vector<HeapLinkObj*> m_heapObjs;
    CapturedReports m_reports;
};

TEST_F(VIRenameTest, GetLinkObjAnswersOnlyTheObjectBoundToTheHeap) {
    VirtualInstrument* vi = WithDataSpace("Heaps.vi");
    UHandle first = Heap(vi);
    UHandle second = Heap(vi);
    UHandle unbound = Heap(vi);
    HeapLinkObj* firstObj = HeapObj(first, vi->Identity());
    HeapLinkObj* secondObj = HeapObj(second, vi->Identity());
    EXPECT_EQ(GetLinkObj(first), firstObj);
    EXPECT_EQ(GetLinkObj(second), secondObj);
    EXPECT_EQ(GetLinkObj(unbound), nullptr);
    EXPECT_EQ(GetLinkObj(nullptr), nullptr);
    // Under another identity than the heap's VI it is not found.
    VirtualInstrument* other = WithDataSpace("Other.vi");
    UHandle foreign = Heap(other);
    HeapObj(foreign, vi->Identity());
    EXPECT_EQ(GetLinkObj(foreign), nullptr);
}

TEST_F(VIRenameTest, RenamingToTheOwnIdentityDoesNothingAndOpensNoCloseOperation) {
    VirtualInstrument* vi = WithDataSpace("Same.vi");
    // Every start of a close operation clears the transient marks.
    constexpr uint64_t kMark = 0x2;
    vi->GetLinkObj()->SetDynFlags(kMark);
    EXPECT_EQ(ChangeVIName(vi, vi->Identity(), 0, 0), mgNoErr);
    EXPECT_TRUE(vi->GetLinkObj()->HasDynFlags(kMark));
    EXPECT_EQ(Str(vi->Identity().GetSimpleName()), "Same.vi");
    EXPECT_EQ(ChangeVIName(vi, Ident("Other.vi", A()), 0, 0), mgNoErr);
    EXPECT_FALSE(vi->GetLinkObj()->HasDynFlags(kMark));
    EXPECT_FALSE(LinkObj::CloseOpInProgress());
    EXPECT_EQ(m_reports.count(kDWarn), 0u);
}

// Names compare without case, but a rename to another spelling is a rename:
// the VI and its link objects take the new spelling.
TEST_F(VIRenameTest, ARenameThatOnlyChangesTheCaseKeepsTheNewSpelling) {
    struct Case {
        char const* before;
        char const* after;
        bool byName;  // RenameVI, else ChangeVIName
    } const cases[] = {{"a.vi", "A.vi", false}, {"b.vi", "B.vi", true}, {"Mixed.VI", "mixed.vi", true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.after);
        VirtualInstrument* vi = WithDataSpace(c.before);
        HeapLinkObj* heapObj = HeapObj(Heap(vi), vi->Identity());
        vi->SetPanelHeap(m_heaps.back());
        DSLinkObj* dsObj = FindDSLinkObj(vi->GetDataBlock());
        std::string const name = c.after;
        if (c.byName)
            EXPECT_EQ(RenameVI(vi, PStrOf(name).data(), nullptr, 1, 0), mgNoErr);
        else
            EXPECT_EQ(ChangeVIName(vi, Ident(name, A()), 0, 0), mgNoErr);
        EXPECT_EQ(Str(vi->Identity().GetSimpleName()), name);
        EXPECT_EQ(Str(vi->GetLinkObj()->Identity().GetSimpleName()), name);
        EXPECT_EQ(Str(dsObj->Identity().GetSimpleName()), name);
        EXPECT_EQ(Str(heapObj->Identity().GetSimpleName()), name);
        EXPECT_FALSE(LinkObj::CloseOpInProgress());
        vi->SetPanelHeap(nullptr);
    }
    EXPECT_EQ(m_reports.count(kDWarn), 0u);
}

TEST_F(VIRenameTest, ARenameJoinsAnOpenCloseOperationAndLeavesItOpen) {
    VirtualInstrument* vi = WithDataSpace("Join.vi");
    ASSERT_EQ(LinkObj::StartCloseOp(0, 0, 0), mgNoErr);
    EXPECT_EQ(ChangeVIName(vi, Ident("Joined.vi", A()), 1, 0), mgNoErr);
    EXPECT_TRUE(LinkObj::CloseOpInProgress());
    LinkObj::FinishCloseOp(0);
    EXPECT_EQ(Str(vi->GetLinkObj()->Identity().GetSimpleName()), "Joined.vi");
    EXPECT_FALSE(vi->GetLinkObj()->HasDynFlags(kLinkObjRecalcPending));
}

TEST_F(VIRenameTest, TheLinkObjectsAndSavedPathsFollowUnlessTheVIIsAClone) {
    OwnedPath oldPath = Owned(fAbsPath, {"c", "old", "P.vi"});
    OwnedPath newPath = Owned(fAbsPath, {"c", "new", "P.vi"});
    for (bool clone : {false, true}) {
        SCOPED_TRACE(clone);
        VirtualInstrument* vi = WithDataSpace("P.vi", oldPath.get());
        DSLinkObj* dsObj = FindDSLinkObj(vi->GetDataBlock());
        ASSERT_NE(dsObj, nullptr);
        DSHeader* header = vi->GetDataBlock()->Header();
        header->viPath = vi->Identity().GetPath();
        if (clone)
            vi->SetVIFlags3(vi->GetVIFlags3() | VirtualInstrument::kCloneFlag);
        LinkIdentity renamed = Ident("P.vi", A(), newPath.get());
        EXPECT_EQ(ChangeVIName(vi, renamed, 0, 0), mgNoErr);
        EXPECT_EQ(vi->Identity().CompareWithPath(renamed), 0);
        EXPECT_EQ(vi->GetLinkObj()->Identity().CompareWithPath(renamed), 0);
        Path_t** const expected = clone ? oldPath.get() : newPath.get();
        EXPECT_TRUE(FPathEqual(static_cast<Path_t**>(header->viPath), expected));
        EXPECT_TRUE(FPathEqual(dsObj->Identity().GetPath(), expected));
        if (clone) {
            dsObj->RemoveNoRecurse();
            vi->SetVIFlags3(vi->GetVIFlags3() & ~VirtualInstrument::kCloneFlag);
        }
        m_vis.pop_back();
        Drop(vi);
    }
    EXPECT_EQ(m_reports.count(kDAbort), 0u);
}

TEST_F(VIRenameTest, RenameVIKeepsTheLibrarySegmentsOfAMember) {
    struct Case {
        char const* what;
        bool member;
        std::vector<std::string> names;
    } const cases[] = {
        {"library member", true, {"Lib.lvlib", "New.vi"}},
        {"plain VI", false, {"New.vi"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualInstrument* vi = WithDataSpace(std::string("Member.vi"));
        if (c.member) {
            auto* ref = new LibraryRef(Ident("Lib.lvlib", A()), vi->GetLinkObj());
            ASSERT_EQ(LinkRef::CompleteCreation(ref, nullptr, 0), mgNoErr);
        }
        EXPECT_EQ(RenameVI(vi, reinterpret_cast<unsigned char const*>("\x06New.vi"), nullptr, 1, 0), mgNoErr);
        EXPECT_EQ(Names(vi->Identity()), c.names);
        EXPECT_EQ(Names(vi->GetLinkObj()->Identity()), c.names);
        m_vis.pop_back();
        Drop(vi);
    }
}

// The VI layer finds the library of a member through the hook the linker installs.
TEST_F(VIRenameTest, TheLibraryOfAMemberIsFoundThroughItsLibraryReference) {
    VirtualInstrument* vi = WithDataSpace(std::string("Member.vi"));
    auto const find = gVILinkHooks.findLibraryRef.load();
    ASSERT_NE(find, nullptr);
    LinkIdentity library;
    EXPECT_FALSE(find(vi->GetLinkObj(), &library));
    auto* ref = new LibraryRef(Ident("Lib.lvlib", A()), vi->GetLinkObj());
    ASSERT_EQ(LinkRef::CompleteCreation(ref, nullptr, 0), mgNoErr);
    EXPECT_TRUE(find(vi->GetLinkObj(), &library));
    EXPECT_EQ(Names(library), std::vector<std::string>{"Lib.lvlib"});
    EXPECT_FALSE(find(nullptr, &library));
}

TEST_F(VIRenameTest, OnlyTheVIsOwnHeapObjectIsRenamed) {
    for (bool withHeap : {true, false}) {
        SCOPED_TRACE(withHeap);
        VirtualInstrument* vi = WithDataSpace("H.vi");
        UHandle heap = Heap(vi);
        HeapLinkObj* heapObj = HeapObj(heap, vi->Identity());
        vi->SetPanelHeap(withHeap ? heap : nullptr);
        DSLinkObj* dsObj = FindDSLinkObj(vi->GetDataBlock());
        EXPECT_EQ(ChangeVIName(vi, Ident(withHeap ? "H1.vi" : "H2.vi", A()), 0, 0), mgNoErr);
        std::string const now = withHeap ? "H1.vi" : "H2.vi";
        EXPECT_EQ(Str(vi->GetLinkObj()->Identity().GetSimpleName()), now);
        EXPECT_EQ(Str(dsObj->Identity().GetSimpleName()), now);
        EXPECT_EQ(Str(heapObj->Identity().GetSimpleName()), withHeap ? now : "H.vi");
        vi->SetPanelHeap(nullptr);
    }
}

TEST_F(VIRenameTest, ADataSpaceWithoutItsLinkObjectIsFatalUnlessTheVIIsRemote) {
    for (bool remote : {false, true}) {
        SCOPED_TRACE(remote);
        m_reports.clear();
        VirtualInstrument* vi = WithDataSpace("Lost.vi");
        FindDSLinkObj(vi->GetDataBlock())->RemoveNoRecurse();
        if (remote)
            vi->SetVIFlags3(vi->GetVIFlags3() | VirtualInstrument::kRemoteVI);
        // The reports of level 4 end the program; the test handler returns.
        EXPECT_EQ(ChangeVIName(vi, Ident(remote ? "Found2.vi" : "Found1.vi", A()), 0, 0), mgNoErr);
        EXPECT_EQ(m_reports.count(kDAbort), remote ? 0u : 1u);
        if (!remote) {
            EXPECT_EQ(m_reports.last().text, "Null linkobj.");
        }
        // A remote VI keeps its link objects as they are.
        EXPECT_EQ(Str(vi->GetLinkObj()->Identity().GetSimpleName()), remote ? "Lost.vi" : "Found1.vi");
        EXPECT_EQ(Str(vi->Identity().GetSimpleName()), remote ? "Found2.vi" : "Found1.vi");
        vi->SetVIFlags3(0);
        // Its link object goes with the VI under whatever name it has.
        m_vis.pop_back();
        DisposeVI(vi);
    }
}

TEST_F(VIRenameTest, MovingASubsystemVIToAnotherPathIsReported) {
    OwnedPath oldPath = Owned(fAbsPath, {"c", "a", "S.vi"});
    OwnedPath newPath = Owned(fAbsPath, {"c", "b", "S.vi"});
    VirtualInstrument* vi = WithDataSpace("S.vi", oldPath.get());
    vi->SetVIType(VirtualInstrument::kSubSystemVI);
    EXPECT_EQ(ChangeVIName(vi, Ident("S.vi", A(), newPath.get()), 0, 0), mgNoErr);
    EXPECT_EQ(m_reports.last().level, kDWarn);
    EXPECT_EQ(m_reports.last().text, "VisitCallerNodes called");
    m_reports.clear();
    EXPECT_EQ(ChangeVIName(vi, Ident("T.vi", A(), newPath.get()), 0, 0), mgNoErr);
    EXPECT_FALSE(m_reports.contains("VisitCallerNodes called"));
}

TEST_F(VIRenameTest, InstanceVIsOfTheOwnerTakeItsNewName) {
    VirtualInstrument* owner = WithDataSpace("Owner.vi");
    unsigned char instanceName[256];
    MakeInstanceVIName(reinterpret_cast<unsigned char const*>("\x05Owner"), 7, instanceName);
    VirtualInstrument* instance = WithDataSpace(Str(instanceName));
    instance->SetVIFlags2(instance->GetVIFlags2() | VirtualInstrument::kInstanceVI);
    Calls(owner, instance);
    owner->Instances().AddHeld(instance->Identity());
    // The display names match, ignoring case.
    unsigned char const shown[] = "\x04SHOW";
    unsigned char const shownLower[] = "\x04show";
    for (auto [vi, name] : {std::pair{owner, shown}, std::pair{instance, shownLower}}) {
        UHandle h = DSNewHandle(5);
        std::memcpy(*h, name, 5);
        vi->SetDisplayNameHandle(h);
    }
    EXPECT_EQ(ChangeVIName(owner, Ident("Boss.vi", A()), 0, 0), mgNoErr);
    unsigned char ownerPart[256] = {};
    ASSERT_EQ(ParseInstanceVIName(instance->Identity().GetSimpleName(), ownerPart, nullptr), 1);
    unsigned char saved[256] = {};
    MakeSavedVIName(owner, saved, 0);
    EXPECT_EQ(Str(ownerPart), Str(saved));
    EXPECT_EQ(Str(saved).rfind("Boss", 0), 0u);
    ASSERT_EQ(owner->Instances().Count(), 1);
    EXPECT_EQ(owner->Instances().IdentityAt(0).CompareWithPath(instance->Identity()), 0);
    EXPECT_EQ(instance->GetLinkObj()->Identity().CompareWithPath(instance->Identity()), 0);
    owner->RemoveCallee(instance);
    instance->RemoveCaller(owner);
}

TEST_F(VIRenameTest, ClonesFollowTheirSourceAndAClonesRenameRenamesNoClones) {
    VirtualInstrument* source = WithDataSpace("R.vi");
    source->SetVIFlags(source->GetVIFlags() | VirtualInstrument::kReentrant);
    VirtualInstrument* clone = Linked("R.vi:3", A());
    m_vis.push_back(clone);
    clone->SetCNum(3);
    auto* clones = new VIList;
    clones->Insert(clone, VIList::kEnd);
    source->SetClones(clones);
    EXPECT_EQ(ChangeVIName(source, Ident("S.vi", A()), 0, 0), mgNoErr);
    EXPECT_EQ(Names(clone->Identity()), (std::vector<std::string>{"S.vi", "3"}));
    EXPECT_EQ(Names(clone->GetLinkObj()->Identity()), (std::vector<std::string>{"S.vi", "3"}));
    EXPECT_TRUE(m_reports.contains("RenameClones of vi "));
    // A clone that is renamed itself names no clones.
    source->SetClones(nullptr);
    delete clones;
    clone->SetVIFlags(VirtualInstrument::kReentrant);
    clone->SetVIFlags3(VirtualInstrument::kCloneFlag);
    m_reports.clear();
    EXPECT_EQ(ChangeVIName(clone, Ident("T.vi", A()), 0, 0), mgNoErr);
    EXPECT_FALSE(m_reports.contains("RenameClones of vi "));
    clone->SetVIFlags3(0);
}

TEST_F(VIRenameTest, TheRecalculationIsClosedUnlessItWasOpenBefore) {
    VirtualInstrument* vi = WithDataSpace("G.vi");
    LinkObj* obj = vi->GetLinkObj();
    EXPECT_EQ(ChangeVIName(vi, Ident("G1.vi", A()), 0, 0), mgNoErr);
    EXPECT_FALSE(obj->HasDynFlags(kLinkObjRecalcPending));
    bool wasBad = false;
    ASSERT_EQ(LinkObj::StartLinkObjErrRecalculation(obj, &wasBad), mgNoErr);
    EXPECT_EQ(ChangeVIName(vi, Ident("G2.vi", A()), 0, 0), mgNoErr);
    EXPECT_TRUE(obj->HasDynFlags(kLinkObjRecalcPending));
    EXPECT_EQ(obj->RecalculateSetOfBadSubObjs(), mgNoErr);
    EXPECT_EQ(LinkObj::FinishLinkObjErrRecalculation(obj, wasBad), mgNoErr);
    EXPECT_FALSE(m_reports.contains("error in ChangeVIName"));
}

TEST_F(VIRenameTest, HeldInstancesEnterTheTableWithTheirOldNumberWhenItIsRebuilt) {
    VirtualInstrument* owner = WithDataSpace("Keeper.vi");
    unsigned char instanceName[256];
    MakeInstanceVIName(reinterpret_cast<unsigned char const*>("\x03Old"), 42, instanceName);
    VirtualInstrument* instance = WithDataSpace(Str(instanceName));
    VirtualInstrument* plain = WithDataSpace("Plain.vi");
    owner->Instances().AddHeld(Ident("Gone.vi", A()));
    EXPECT_EQ(RenameHeldInstanceVIs(owner, {instance}, 1), mgNoErr);
    ASSERT_EQ(owner->Instances().Count(), 1);
    EXPECT_EQ(owner->Instances().NumberAt(0), 42);
    EXPECT_EQ(Str(owner->Instances().NameAt(0)), Str(instanceName));
    EXPECT_EQ(owner->Instances().IdentityAt(0).CompareWithPath(instance->Identity()), 0);
    unsigned char ownerPart[256] = {};
    ASSERT_EQ(ParseInstanceVIName(instance->Identity().GetSimpleName(), ownerPart, nullptr), 1);
    unsigned char saved[256] = {};
    MakeSavedVIName(owner, saved, 0);
    EXPECT_EQ(Str(ownerPart), Str(saved));
    // An old name that is no instance name cannot enter the table.
    EXPECT_EQ(RenameHeldInstanceVIs(owner, {plain}, 1), 1);
    EXPECT_EQ(owner->Instances().Count(), 0);
}

TEST_F(VIRenameTest, AUniqueInstanceNameIsHandedBack) {
    VirtualInstrument* vi = WithDataSpace("Any.vi");
    unsigned char out[256] = {};
    EXPECT_EQ(RenameToUniqueInstance(vi, out, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(Str(out), Str(vi->Identity().GetSimpleName()));
    unsigned char ownerPart[256] = {};
    ASSERT_EQ(ParseInstanceVIName(out, ownerPart, nullptr), 1);
    EXPECT_EQ(Str(ownerPart), " ");
}

}  // namespace ZB_FILE_LOCAL
