// The concrete link-object kinds: their type codes, creation, the queue
// priority of VIs, the removal marks a VI shares with its data-space and
// heap objects, and the removal of a clone's object.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "linker/linkclass/DSLinkObj.h"
#include "linker/linkclass/HeapLinkObj.h"
#include "linker/linkclass/ParallelDataSpaces.h"
#include "linker/linkobj/CloseOperation.h"
#include "linker/savable/CINLinkObj.h"
#include "linker/savable/ExtFuncLinkObj.h"
#include "linker/vihooks/VIDataSpaceInit.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vihooks/VITestSet.h"
#include "linker/vilife/VILifeFixture.h"
#include "manager/memory/MemoryManager.h"
#include "support/CapturedReports.h"
#include "vi/FPHeapRecord.h"
#include "vi/InstanceVINames.h"
#include "vi/VIExecServices.h"

namespace ZB_FILE_LOCAL {

// The parameter is a reference to an array of five characters, so a literal must have exactly four
// characters and its closing zero; a longer or shorter one does not compile.
constexpr uint32_t kCode(char const (&c)[5]) {
    return FourCharCode(c);
}

class LinkObjClassesTest : public VILifeTest {
protected:
    void SetUp() override {
        VILifeTest::SetUp();
        // The services are one global record, so a copy is taken before the VI services replace
        // them.
        m_savedServices = GetExecVIServices();
        InstallVIExecServices();
    }
    // The heaps are freed while the base fixture still stands, and the saved services come back
    // last, so the base tear-down still runs with the VI services installed.
    void TearDown() override {
        for (UHandle heap : m_heaps)
            DisposeFPHeap(heap);
        VILifeTest::TearDown();
        GetExecVIServices() = m_savedServices;
    }

    // A panel heap of the VI, freed at the end of the test.
    UHandle HeapOf(VirtualInstrument* vi) {
        UHandle heap = NewFPHeap(vi);
        EXPECT_NE(heap, nullptr);
        m_heaps.push_back(heap);
        vi->SetPanelHeap(heap);
        return heap;
    }
    // A main data space with room for two words after the header.
    static DataSpace* DataSpaceOfVI(VirtualInstrument* vi) {
        // The type map is made once for each VI, so a second data space of the same VI uses the
        // first one's map. The release hands the map over to the VI.
        if (!vi->GetDSTM())
            vi->SetDSTM(MapOf({{SizedBlock(2 * sizeof(void*)), 0}}).release());
        MgErr err = mgNoErr;
        DataSpace* ds = DataSpace::CreateDefault(&err, vi, 16, 0, nullptr);
        EXPECT_NE(ds, nullptr) << err;
        return ds;
    }
    // The VI's 'VIDS' object on a new main data space.
    DSLinkObj* WithDataSpace(VirtualInstrument* vi) {
        DataSpace* main = DataSpaceOfVI(vi);
        // The VI must hold the data space before the object is made: a lookup by data space finds
        // the object only for the one the VI holds.
        vi->SetDataBlock(main);
        InitDataSpace(main);
        MgErr err = mgNoErr;
        DSLinkObj* obj = NewDSLinkObj(&err, main, vi->Identity());
        EXPECT_EQ(err, mgNoErr);
        return obj;
    }

    DataServicesScope m_services;
    ExecVIServices m_savedServices;
    std::vector<UHandle> m_heaps;
};

TEST_F(LinkObjClassesTest, EveryKindAnswersItsTypeCodeAndTheKindsAboveIt) {
    VirtualInstrument* vi = Linked("K.vi", A());
    VirtualInstrument* control = Bare("K.ctl", A(), VirtualInstrument::kControlVI);
    MgErr err = mgNoErr;
    // Bare leaves the control without a link object, so one is made by hand; the control file kind
    // is what gives it the type 'ZBCC' instead of 'ZBIN'.
    VILinkObj* controlObj = NewVILinkObj(&err, nullptr, control, kControlFileKind, control->Identity());
    ASSERT_NE(controlObj, nullptr);
    HeapLinkObj* heap = NewHeapLinkObj(&err, HeapOf(vi), 0, vi->Identity());
    ASSERT_NE(heap, nullptr);
    DSLinkObj* ds = WithDataSpace(vi);
    UHandle code = DSNewHandle(8);
    auto* cin = new CINLinkObj(Ident("K.lsb", A()), code);
    auto* ext = new ExtFuncLinkObj(Ident("lib:f", A()), 1);
    // These two are built with new and not by a New function, so the test has to complete their
    // creation itself before they count as part of the graph.
    ASSERT_EQ(LinkObj::CompleteCreation(cin, nullptr), mgNoErr);
    ASSERT_EQ(LinkObj::CompleteCreation(ext, nullptr), mgNoErr);

    // The two positive lists differ on purpose: inherits is put to InheritsFrom and reaches up to
    // 'BASE', while is holds the narrower codes that are put to Is. A code in notInherited must be
    // refused by InheritsFrom.
    struct Row {
        LinkObj* obj;
        uint32_t type;
        std::vector<uint32_t> inherits;
        std::vector<uint32_t> is;
        std::vector<uint32_t> notInherited;
    };
    // Both VI kinds share 'BSVI' but not each other's code, and of the six objects those two alone
    // inherit 'SAVE'. The heap object has two codes of its own, the general 'HEAP' and the exact
    // 'FPHP'.
    Row const rows[] = {
        {vi->GetLinkObj(), kCode("ZBIN"), {kCode("BSVI"), kCode("ZBIN"), kCode("DOWN"), kCode("SAVE"), kCode("BASE")},
         {kCode("BSVI"), kCode("ZBIN")}, {kCode("ZBCC"), kCode("HEAP"), kCode("VIDS")}},
        {controlObj, kCode("ZBCC"), {kCode("BSVI"), kCode("ZBCC"), kCode("DOWN"), kCode("SAVE"), kCode("BASE")},
         {kCode("BSVI"), kCode("ZBCC")}, {kCode("ZBIN")}},
        {heap, kCode("FPHP"), {kCode("HEAP"), kCode("FPHP"), kCode("BASE")}, {kCode("HEAP"), kCode("FPHP")},
         {kCode("SAVE"), kCode("BSVI"), kCode("VIDS")}},
        {ds, kCode("VIDS"), {kCode("VIDS"), kCode("BASE")}, {kCode("VIDS")}, {kCode("SAVE"), kCode("HEAP")}},
        {cin, kCode("ZBSB"), {kCode("ZBSB"), kCode("BASE")}, {kCode("ZBSB")}, {kCode("SAVE"), kCode("XFun")}},
        {ext, kCode("XFun"), {kCode("XFun"), kCode("BASE")}, {kCode("XFun")}, {kCode("SAVE"), kCode("ZBSB")}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.type);
        ASSERT_NE(row.obj, nullptr);
        EXPECT_EQ(row.obj->GetType(), row.type);
        for (uint32_t c : row.inherits)
            EXPECT_TRUE(row.obj->InheritsFrom(c)) << c;
        for (uint32_t c : row.is)
            EXPECT_TRUE(row.obj->Is(c)) << c;
        for (uint32_t c : row.notInherited)
            EXPECT_FALSE(row.obj->InheritsFrom(c)) << c;
        // No VI dodges removal.
        EXPECT_FALSE(row.obj->ShouldDodgeRemoval() && row.obj->InheritsFrom(kLinkObjVI));
    }
    // The heap and data-space objects stand for the VI's object.
    EXPECT_EQ(heap->GetRealLinkObj(), vi->GetLinkObj());
    // The answer is the VI's object and not ds itself, so an error report names the VI.
    EXPECT_EQ(ds->GetRealLinkObjForErrReport(), vi->GetLinkObj());
    EXPECT_EQ(FindHeapLinkObj(vi->GetPanelHeap()), heap);
    EXPECT_EQ(FindDSLinkObj(vi->GetDataBlock()), ds);
    EXPECT_EQ(FindHeapLinkObjByIdentity(vi->Identity()), heap);
    EXPECT_EQ(FindDSLinkObjByIdentity(vi->Identity()), ds);
    // The name is the same but B() stands in place of A(), so a match on the name alone would
    // wrongly find the heap object.
    EXPECT_EQ(FindHeapLinkObjByIdentity(Ident("K.vi", B())), nullptr);
    EXPECT_EQ(vi->GetLinkObj()->HeapObj(), heap);
    EXPECT_EQ(vi->GetLinkObj()->DataSpaceLinkObj(), ds);
    // The external function's words are pointer-sized; the library handle starts at 0.
    EXPECT_EQ(ext->GetLibHandle(), 0u);
    // All bits are set, so a field narrower than a pointer would show: with 64-bit pointers, a
    // 32-bit field would give back 0xFFFFFFFF.
    ext->SetFuncAddr(~uintptr_t{0});
    EXPECT_EQ(ext->GetFuncAddr(), ~uintptr_t{0});
    // A data space of the same VI other than the one it holds finds nothing.
    OwnedDataSpace other(DataSpaceOfVI(vi));
    EXPECT_EQ(FindDSLinkObj(other.get()), nullptr);
    // The code-interface object only frees what it holds.
    EXPECT_EQ(cin->GetCode(), code);
    // This frees the handle made above, so the test must not dispose code itself.
    cin->DisposeCode();
    EXPECT_EQ(cin->GetCode(), nullptr);
    cin->RemoveNoRecurse();
    ext->RemoveNoRecurse();
    ds->RemoveNoRecurse();
    heap->RemoveNoRecurse();
    // The heap is still listed in m_heaps and is freed in TearDown, so the VI has to forget it
    // first.
    vi->SetPanelHeap(nullptr);
    DisposeVI(control);
}

TEST_F(LinkObjClassesTest, ASecondVILinkObjectOfOneIdentityAndTypeIsRefusedWithError1) {
    VirtualInstrument* vi = Linked("Twice.vi", A());
    VILinkObj* first = vi->GetLinkObj();
    VirtualInstrument* twin = Bare("Twice.vi", A());
    MgErr err = mgNoErr;
    // The twin has no link object of its own, so the refusal can come only from the identity and
    // type that the first object already holds.
    EXPECT_EQ(NewVILinkObj(&err, nullptr, twin, kVIFileKind, vi->Identity()), nullptr);
    EXPECT_EQ(err, 1);
    // Type code 0 means any VI link object.
    err = mgNoErr;
    EXPECT_EQ(NewVILinkObj(&err, nullptr, twin, 0, vi->Identity()), nullptr);
    EXPECT_EQ(err, 1);
    // A refused creation leaves both VIs as they were: the twin gets no object, and the first
    // keeps its own and is still the one found.
    EXPECT_EQ(twin->GetLinkObj(), nullptr);
    EXPECT_EQ(vi->GetLinkObj(), first);
    EXPECT_EQ(FindVILinkObj(vi->Identity()), first);
    // Another type code of the same identity is a link object of its own.
    VILinkObj* control = NewVILinkObj(&err, nullptr, twin, kControlFileKind, vi->Identity());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(err, mgNoErr);
    EXPECT_EQ(FindVILinkObj(vi->Identity(), kControlFileKind), control);
    DisposeVI(twin);
    // Heap and data-space objects are refused the same way.
    HeapLinkObj* heap = NewHeapLinkObj(&err, HeapOf(vi), kPanelHeapKind, vi->Identity());
    ASSERT_NE(heap, nullptr);
    // The first heap object was made with kPanelHeapKind and this one asks for kind 0, yet the two
    // collide.
    EXPECT_EQ(NewHeapLinkObj(&err, vi->GetPanelHeap(), 0, vi->Identity()), nullptr);
    EXPECT_EQ(err, 1);
    DSLinkObj* ds = WithDataSpace(vi);
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(NewDSLinkObj(&err, vi->GetDataBlock(), vi->Identity()), nullptr);
    EXPECT_EQ(err, 1);
    ds->RemoveNoRecurse();
    heap->RemoveNoRecurse();
    vi->SetPanelHeap(nullptr);
}

TEST_F(LinkObjClassesTest, AVIsQueuePriorityPutsProbesAndClosingVIsLastThenClonesThenTheRest) {
    // One handle serves as the heap parent in each case that needs one, so it is disposed only
    // after the loop, when the VIs that point to it are gone.
    UHandle parent = DSNewHandle(4);
    struct Case {
        char const* name;
        int16_t type;
        uint16_t closePriority;
        bool clone;
        bool active;
        enum { kNoHeap, kHeapWithoutParent, kHeapWithParent } heap;
        int offset;
    };
    // The last column can be added up. A proxy caller starts at 8 and a standard or global VI at
    // 11; a missing heap, or one without a parent, adds 1, and an active VI adds 1. The active
    // global VI without a heap thus gets 11 + 1 + 1 = 13. Probes and closing VIs get 15 and clones
    // 14 whatever else holds.
    Case const cases[] = {
        {"probe", VirtualInstrument::kProbeVI, 0, false, false, Case::kNoHeap, 15},
        {"closing standard", VirtualInstrument::kStandardVI, 1, false, false, Case::kHeapWithParent, 15},
        {"clone", VirtualInstrument::kStandardVI, 0, true, false, Case::kHeapWithParent, 14},
        {"proxy caller", VirtualInstrument::kPxCallerVI, 0, false, false, Case::kHeapWithParent, 8},
        {"proxy caller, orphan heap", VirtualInstrument::kPxCallerVI, 0, false, false, Case::kHeapWithoutParent, 9},
        {"standard", VirtualInstrument::kStandardVI, 0, false, false, Case::kHeapWithParent, 11},
        {"standard, no heap", VirtualInstrument::kStandardVI, 0, false, false, Case::kNoHeap, 12},
        {"global, active, no heap", VirtualInstrument::kGlobalVI, 0, false, true, Case::kNoHeap, 13},
        {"proxy caller, active", VirtualInstrument::kPxCallerVI, 0, false, true, Case::kHeapWithParent, 9},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualInstrument* vi = Linked(std::string(c.name) + ".vi", A(), c.type);
        vi->SetClosePriority(c.closePriority);
        if (c.active)
            vi->SetExecState(2);
        if (c.heap != Case::kNoHeap)
            HeapOf(vi);
        if (c.heap == Case::kHeapWithParent)
            vi->SetHeapParent(parent, 7);
        if (c.clone)
            vi->SetVIFlags3(vi->GetVIFlags3() | VirtualInstrument::kCloneFlag);
        VILinkObj* obj = vi->GetLinkObj();
        // The qualified call reads the base class's priority, of which the upper four bits are
        // kept; the VI's offset fills the lower four. If the base class gave 0x43, base would be
        // 0x40 and a clone would have 0x40 + 14 = 0x4E.
        uint8_t const base = obj->LinkObj::QueuePriority() & 0xF0;
        EXPECT_EQ(obj->QueuePriority(), base + c.offset);
        // The flag was set by hand on a VI that has no clone source, so it is taken off, and the
        // state set back to 0, before the VI is disposed.
        vi->SetVIFlags3(vi->GetVIFlags3() & ~VirtualInstrument::kCloneFlag);
        vi->SetExecState(0);
        vi->SetPanelHeap(nullptr);
        DisposeVI(vi);
    }
    DSDisposeHandle(parent);
}

TEST_F(LinkObjClassesTest, TheVIsRemovalMarkCoversItsHeapAndIsClearedWhenTheHeapIsHeld) {
    VirtualInstrument* vi = Linked("M.vi", A());
    VILinkObj* obj = vi->GetLinkObj();
    MgErr err = mgNoErr;
    HeapLinkObj* heap = NewHeapLinkObj(&err, HeapOf(vi), 0, vi->Identity());
    DSLinkObj* ds = WithDataSpace(vi);
    ASSERT_NE(heap, nullptr);
    ASSERT_NE(ds, nullptr);
    // Not marked: nothing visited.
    EXPECT_EQ(obj->BroadcastNeedsRemoveTestClear(), 1);
    EXPECT_FALSE(obj->HasDynFlags(kLinkObjConsentVisited));
    // The mark is set on the VI's object alone, but the call spreads it to the heap and data-space
    // objects, as the loop below checks.
    EXPECT_EQ(obj->BroadcastNeedsRemoveMark(0), 0);
    for (LinkObj* o : std::vector<LinkObj*>{obj, heap, ds})
        EXPECT_TRUE(o->HasDynFlags(kLinkObjNeedsRemove));
    // Marked twice answers 1.
    EXPECT_EQ(obj->BroadcastNeedsRemoveMark(0), 1);
    // Something outside the group holds the heap: the whole mark goes.
    TestLinkObj* holder = Make("Holder", A(), kLinkObjExtLib);
    // The holder carries no removal mark, so its link to the heap is a use that will outlast the
    // group.
    Link(holder, heap);
    // The link to the heap object is enough to save the VI's object and the data-space object too:
    // the three are kept or removed together.
    EXPECT_EQ(obj->BroadcastNeedsRemoveTestClear(), 0);
    for (LinkObj* o : std::vector<LinkObj*>{obj, heap, ds})
        EXPECT_FALSE(o->HasDynFlags(kLinkObjNeedsRemove));
    // An object made for a VI whose link object is being removed is marked too.
    holder->RemoveNoRecurse();
    ds->RemoveNoRecurse();
    // The link object goes but the panel heap itself stays with the VI, so a new object can be
    // made for the same heap below.
    heap->RemoveNoRecurse();
    obj->SetDynFlags(kLinkObjRemoving);
    heap = NewHeapLinkObj(&err, vi->GetPanelHeap(), 0, vi->Identity());
    ASSERT_NE(heap, nullptr);
    EXPECT_TRUE(heap->HasDynFlags(kLinkObjRemoving | kLinkObjNeedsRemove));
    // Being removed, it takes nothing with it.
    Link(heap, Make("Kept", A(), kLinkObjExtLib));
    EXPECT_EQ(heap->RemoveRecurse(), mgNoErr);
    // The lookup goes by identity instead of a saved pointer, so it would fail cleanly if the
    // object had been removed with the heap.
    EXPECT_NE(LinkObj::FindInBuckets(Ident("Kept", A()), kLinkObjBase), nullptr);
    // The flags were set by the test and no removal is under way, so they are cleared before the
    // fixture tears the VI down.
    obj->ClearDynFlags(kLinkObjRemoving | kLinkObjNeedsRemove);
    vi->SetPanelHeap(nullptr);
}

TEST_F(LinkObjClassesTest, AnInstanceVIsPreflightLeavesTheReferrersRenameMarkAsItFoundIt) {
    unsigned char name[256];
    // Names here are counted strings: \x05 is the length of "Owner". The result has its length in
    // name[0] and its text from name + 1 on, so 256 bytes hold the longest name, 255 characters.
    MakeInstanceVIName(reinterpret_cast<unsigned char const*>("\x05Owner"), 3, name);
    std::string const instance(reinterpret_cast<char const*>(name + 1), name[0]);
    VirtualInstrument* vi = Linked(instance, A());
    VILinkObj* obj = vi->GetLinkObj();
    // Nothing but its name sets this VI apart from the other two, and the checks below mean
    // something only if it is taken for an instance VI.
    ASSERT_TRUE(obj->IsInstanceVI());
    VirtualInstrument* marked = Linked("Marked.vi", A());
    VirtualInstrument* clear = Linked("Clear.vi", A());
    // One referrer is marked and the other is not, so a preflight that set the mark on both, or
    // cleared it on both, would fail one of the two checks.
    Link(marked->GetLinkObj(), obj);
    Link(clear->GetLinkObj(), obj);
    marked->GetLinkObj()->SetDynFlags(kLinkObjRenameMark);
    EXPECT_EQ(obj->UpdateNamePreflight(nullptr), mgNoErr);
    EXPECT_TRUE(marked->GetLinkObj()->HasDynFlags(kLinkObjRenameMark));
    EXPECT_FALSE(clear->GetLinkObj()->HasDynFlags(kLinkObjRenameMark));
    // The instance VI keeps the referrers' marks when the marks are cleared.
    obj->ClearMarksForUpdateNamePreflight();
    EXPECT_TRUE(marked->GetLinkObj()->HasDynFlags(kLinkObjRenameMark));
    // The call is made on an ordinary VI and still takes the mark off another one, so the clearing
    // reaches beyond the object it is called on. That is why the instance VI above has to hold
    // back.
    clear->GetLinkObj()->ClearMarksForUpdateNamePreflight();
    EXPECT_FALSE(marked->GetLinkObj()->HasDynFlags(kLinkObjRenameMark));
}

TEST_F(LinkObjClassesTest, StoppingForCloseResetsARunningVIUnlessMode1FindsItHeld) {
    // Each reset reaches the context, which has no execution interface here.
    constexpr char kMissingExec[] = "Missing Execution Interface!!";
    // The field resets counts reports and not calls: a VI that is stopped gives two of them, and
    // one that is left alone gives none.
    struct Case {
        int32_t mode;
        uint32_t execState;
        bool held;
        size_t resets;
    };
    // States 2, 6 and 14 are reset, 1 and 5 are not. Being held matters in mode 1 only: state 2
    // held gives 0 resets in mode 1 but 2 in mode 2.
    Case const cases[] = {
        {1, 2, false, 2}, {1, 6, false, 2}, {1, 2, true, 0}, {2, 2, true, 2}, {2, 14, false, 2},
        {1, 1, false, 0}, {2, 5, true, 0},
    };
    VirtualInstrument* vi = Linked("Stop.vi", A());
    vi->SetDataBlock(DataSpaceOfVI(vi));
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " state " << c.execState << (c.held ? " held" : ""));
        // An empty hook means that the VI is not held. The plus sign turns the lambda into a plain
        // function pointer, without which the conditional could not pair it with nullptr.
        GetVILifeHooks().viHasReferences.store(
            c.held ? +[](VirtualInstrument const*) { return int32_t{1}; } : nullptr);
        vi->SetExecState(c.execState);
        // A new capture for each case starts empty, so the reports of earlier cases are not
        // counted again.
        CapturedReports reports;
        EXPECT_EQ(AbortVIForClose(vi, c.mode), mgNoErr);
        size_t resets = 0;
        // The comparison adds 1 for a report with the text and 0 for another, so unrelated reports
        // do not disturb the count.
        for (CapturedReport const& r : reports.all())
            resets += r.text.find(kMissingExec) != std::string::npos;
        EXPECT_EQ(resets, c.resets);
    }
    // The hook is global and would make VIs of later tests count as held if it stayed set.
    GetVILifeHooks().viHasReferences.store(nullptr);
    vi->SetExecState(0);
    EXPECT_EQ(AbortVIForClose(nullptr, 2), mgArgErr);
}

// A reentrant VI with a clone made the way calls make them.
class CloneRemovalTest : public LinkObjClassesTest {
protected:
    // The order matters: the source has to be reentrant and have its 'VIDS' object before
    // NewParallelDS is called, as that call makes the clone and lists its data space in the
    // object.
    void SetUp() override {
        LinkObjClassesTest::SetUp();
        m_source = Linked("Re.vi", A());
        m_source->SetVIFlags(m_source->GetVIFlags() | VirtualInstrument::kReentrant);
        m_dsObj = WithDataSpace(m_source);
        LinkIdentity cloneId = Ident("Re.vi:1", A());
        DataSpace* ds = NewParallelDS(m_source, m_dsObj, &cloneId, 1, nullptr);
        ASSERT_NE(ds, nullptr);
        // For a reentrant source the header names the new clone and not the source, and this is
        // how the test gets hold of it.
        m_clone = static_cast<VirtualInstrument*>(ds->Header()->vi);
        MgErr err = mgNoErr;
        // NewParallelDS leaves the clone without a link object, so one is made here under the same
        // identity.
        m_cloneObj = NewVILinkObj(&err, nullptr, m_clone, kVIFileKind, cloneId);
        ASSERT_NE(m_cloneObj, nullptr);
    }
    void TearDown() override {
        // The data-space object is removed while its VI still exists; the base tear-down comes
        // after it.
        m_dsObj->RemoveNoRecurse();
        LinkObjClassesTest::TearDown();
    }
    // Both sides have to be gone: the source's clone list, which is null once the last clone has
    // left, and the link object under the clone's identity.
    bool CloneGone() const { return !m_source->Clones() && !FindVILinkObj(Ident("Re.vi:1", A())); }

    VirtualInstrument* m_source = nullptr;
    DSLinkObj* m_dsObj = nullptr;
    VirtualInstrument* m_clone = nullptr;
    VILinkObj* m_cloneObj = nullptr;
    // Clones of a main data space never run report so.
    CapturedReports m_reports;
};

TEST_F(CloneRemovalTest, RemovingACloneMarkedForDisposalDisposesTheCloneAndAnswers0) {
    m_cloneObj->SetDisposeCloneVI(true);
    // The disposal mark makes the removal of the link object take the whole VI with it, and this
    // still counts as success.
    EXPECT_EQ(m_cloneObj->RemoveRecurse(), mgNoErr);
    EXPECT_TRUE(CloneGone());
    // The clone no longer exists here, so m_clone may be compared as an address but not read
    // through.
    EXPECT_EQ(IsValidVI(m_clone), 0);
}

TEST_F(CloneRemovalTest, RemovingACloneOtherwiseDisposesItsParallelDataSpace) {
    DataSpace* ds = m_clone->GetDataBlock();
    // Find answers an index, so 0 means the first entry: the clone's data space is in the list
    // before the removal.
    EXPECT_EQ(m_dsObj->GetMultiPubList().Find(ds), 0);
    // No disposal mark is set and the removal does not recurse, yet the data space leaves the list
    // and the clone goes with it.
    EXPECT_EQ(m_cloneObj->RemoveNoRecurse(), mgNoErr);
    EXPECT_EQ(m_dsObj->GetMultiPubList().Size(), 0);
    EXPECT_TRUE(CloneGone());
}

TEST_F(CloneRemovalTest, ACloneInACallersCallStaysWithItsLinkObject) {
    DataSpace* ds = m_clone->GetDataBlock();
    OwnedDataSpace caller(DataSpaceOfVI(m_source));
    // A caller's data space in the header says that the clone is in the middle of a call. A second
    // data space of the source plays that caller.
    ds->Header()->callerDataSpace = caller.get();
    // The result is mgNoErr although nothing was removed, so a caller cannot tell from it whether
    // the clone is gone; the three checks below look for themselves.
    EXPECT_EQ(m_cloneObj->RemoveRecurse(), mgNoErr);
    EXPECT_EQ(FindVILinkObj(Ident("Re.vi:1", A())), m_cloneObj);
    EXPECT_EQ(m_clone->GetDataBlock(), ds);
    EXPECT_EQ(m_dsObj->GetMultiPubList().Size(), 1);
    // With the caller's word null again the same call removes the clone, which shows that this
    // word alone held it back. It also leaves no pointer to the caller's data space, which ends
    // with the test.
    ds->Header()->callerDataSpace = nullptr;
    EXPECT_EQ(m_cloneObj->RemoveRecurse(), mgNoErr);
    EXPECT_TRUE(CloneGone());
}

}  // namespace ZB_FILE_LOCAL
