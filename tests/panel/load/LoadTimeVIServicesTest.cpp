// The VI hierarchy marks over the contexts' test sets, and the typedef name
// of a control VI's connector pane.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "linker/LinkGraphFixture.h"
#include "linker/vihooks/VITestSet.h"
#include "panel/load/ConPaneTypedefName.h"
#include "panel/load/VIHierarchy.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

// Builds small call graphs of VIs, runs the hierarchy marking over them and compares the marks and
// roots with a table, then checks when the typedef name on a control VI's connector pane is
// rewritten. The fixture owns the VIs, while the test sets and the tests work with raw pointers to
// them, so a VI has to leave its set before it is destroyed. Call edges are recorded on both ends,
// because being a root depends on callers and reachability on callees. The constant here is the
// flags2 bit that keeps a VI out of the marking.
constexpr uint32_t kLeftOut = 0x4;

class LoadTimeVIServicesTest : public LinkGraphTest {
protected:
    // The VIs come off the test sets while they are still alive, then they are destroyed, and the
    // base fixture goes last because the VIs' identities were made with its contexts. VIs that
    // were never put on a set, like those of the long chain, pass through the removal too.
    void TearDown() override {
        for (auto& vi : m_vis)
            RemoveFromTestSet(vi.get());
        m_vis.clear();
        LinkGraphTest::TearDown();
    }

    // A VI on its context's test set.
    VirtualInstrument* Add(std::string const& name, ZBContext* context, uint32_t flags2 = 0,
                           int16_t type = VirtualInstrument::kStandardVI) {
        // The vector may reallocate as more VIs are added, but only the owning pointers move, so
        // the raw pointer returned here stays good until TearDown.
        m_vis.emplace_back(NewVIOfType(type, Ident(name, context)));
        VirtualInstrument* vi = m_vis.back().get();
        vi->SetVIFlags2(flags2);
        AddToTestSet(vi);
        return vi;
    }
    // Both lists are filled, since neither call adds the opposite entry in this fixture; with the
    // caller entry left out, the callee would count as a root.
    static void Calls(VirtualInstrument* caller, VirtualInstrument* callee) {
        caller->AddCallee(callee, VIList::kEnd);
        callee->AddCaller(caller, VIList::kEnd);
    }
    static bool Marked(VirtualInstrument const* vi) { return (vi->GetVIFlags2() & kVIHierarchyMark) != 0; }

    std::vector<std::unique_ptr<VirtualInstrument>> m_vis;
};

TEST_F(LoadTimeVIServicesTest, TheRebuildMarksWhatIsReachableFromVIsWithoutCallers) {
    VirtualInstrument* top = Add("top.vi", A());
    VirtualInstrument* mid = Add("mid.vi", A());
    VirtualInstrument* leaf = Add("leaf.vi", B());
    VirtualInstrument* lone = Add("lone.vi", B());
    Calls(top, mid);
    Calls(mid, leaf);
    Calls(leaf, mid);  // a cycle below a root is marked once
    // Two VIs that only call each other: neither has zero callers.
    VirtualInstrument* x = Add("x.vi", A(), kVIHierarchyMark);
    VirtualInstrument* y = Add("y.vi", B());
    // Each of the two has one caller, so no root leads to them. x was added with the mark already
    // set, so the rebuild also has to clear marks from earlier, not only add new ones.
    Calls(x, y);
    Calls(y, x);
    // A left-out VI is not marked and the marking does not pass it ...
    VirtualInstrument* out = Add("out.vi", A(), kLeftOut);
    VirtualInstrument* below = Add("below.vi", A());
    Calls(out, below);
    // ... unless another marked VI calls its callee.
    VirtualInstrument* shared = Add("shared.vi", B());
    Calls(out, shared);
    Calls(lone, shared);
    // Being called by the marked root top does not help: the left-out bit on the VI itself
    // decides.
    VirtualInstrument* passed = Add("passed.vi", A(), kLeftOut);
    Calls(top, passed);

    BuildVIHierarchy();

    // Root and marked are checked apart: mid is marked without being a root, and out has no
    // callers yet is no root because it is left out.
    struct Row {
        VirtualInstrument* vi;
        bool marked;
        bool root;
    } const rows[] = {
        {top, true, true},     {mid, true, false},  {leaf, true, false},   {lone, true, true},
        {x, false, false},     {y, false, false},   {out, false, false},   {below, false, false},
        {shared, true, false}, {passed, false, false},
    };
    for (Row const& r : rows) {
        // The simple name is a Pascal string: byte 0 holds the length and the text starts at byte
        // 1, so top.vi is a 6 followed by six characters.
        unsigned char const* name = r.vi->Identity().GetSimpleName();
        std::string const n(reinterpret_cast<char const*>(name + 1), name[0]);
        EXPECT_EQ(Marked(r.vi), r.marked) << n;
        EXPECT_EQ(IsVIHierarchyRoot(r.vi), r.root) << n;
    }
    // The left-out VI keeps exactly the flags it was given, so the rebuild neither marked it nor
    // dropped its own bit.
    EXPECT_EQ(out->GetVIFlags2(), kLeftOut);

    // True sets the given bits and false clears them, leaving other bits alone. The mark is 0x8,
    // so top goes from 0x8 to 0x108 and then to 0, while the unmarked x goes from 0 to 0x100.
    SetVIFlags2InAllContexts(true, 0x100);
    EXPECT_EQ(x->GetVIFlags2(), 0x100u);
    EXPECT_EQ(top->GetVIFlags2(), 0x108u);
    SetVIFlags2InAllContexts(false, 0x108);
    EXPECT_EQ(top->GetVIFlags2(), 0u);
}

TEST_F(LoadTimeVIServicesTest, MarkingALongCallChainDoesNotRecurse) {
    std::vector<VirtualInstrument*> chain;
    for (int i = 0; i < 20000; ++i) {
        // These VIs are not put on a test set; the marking is started directly from the first one
        // and finds the others through their callee lists.
        m_vis.emplace_back(NewVIOfType(VirtualInstrument::kStandardVI, Ident("c" + std::to_string(i), A())));
        chain.push_back(m_vis.back().get());
        if (i > 0)
            Calls(chain[i - 1], chain[i]);
    }
    MarkVIHierarchy(chain.front());
    // Looking at the last VI is enough: its one caller is the VI before it, and so on back, so the
    // mark must have passed all 19999 calls.
    EXPECT_TRUE(Marked(chain.back()));
}

struct Names {
    Names(std::initializer_list<char const*> texts) {
        for (char const* t : texts) {
            std::vector<unsigned char> p = PStrOf(t);
            list.Insert(p.data(), -1);
        }
    }
    CPStrList list;
};

// Makes a cluster of one int32. With names it carries a typedef of value 1, which the test reads
// back after a rename; with null it has no typedef at all.
TDR PaneWithTypedef(CPStrList const* names) {
    TDWCluster w;
    EXPECT_EQ(w.AppendEltTD(TDRInt32()), mgNoErr);
    if (names) {
        EXPECT_EQ(w.SetTypedef(TDRTypedef(*names, 1)), mgNoErr);
    }
    return TDR(w);
}

TEST_F(LoadTimeVIServicesTest, AControlVIsPaneTypedefTakesTheVIsNameUnlessOnlyTheCaseDiffers) {
    VirtualInstrument* control = Add("Knob.ctl", A(), 0, VirtualInstrument::kControlVI);
    // The first case rests on this: if the names differed by more than case, keeping the pane
    // would be the wrong expectation.
    ASSERT_TRUE(control->Identity().GetName().EqualNoCase(Names({"KNOB.CTL"}).list));

    Names const caseOnly({"KNOB.CTL"});
    TDR const keep = PaneWithTypedef(&caseOnly.list);
    control->SetConPaneTD(keep);
    EXPECT_EQ(UpdateTypeDefNameInConnectorTM(control), mgNoErr);
    // The very same descriptor is still there, so a difference in case alone does not make a new
    // type.
    EXPECT_EQ(control->GetConPaneTD(), keep);

    Names const other({"lib.zblib", "Dial.ctl"});
    TDR const stale = PaneWithTypedef(&other.list);
    control->SetConPaneTD(stale);
    EXPECT_EQ(UpdateTypeDefNameInConnectorTM(control), mgNoErr);
    TDR const renamed = control->GetConPaneTD();
    EXPECT_FALSE(renamed == stale);
    EXPECT_TRUE(renamed.GetTypedefAttribute().GetQualifiedName().EqualNoCase(control->Identity().GetName()));
    // Only the name is replaced; the typedef's value of 1 is carried over to the new descriptor.
    EXPECT_EQ(renamed.GetTypedefAttribute().GetValue(), 1u);
    EXPECT_EQ(renamed.CmpTD(stale, 0) == 0, false);

    // Without a typedef the pane stays.
    TDR const plain = PaneWithTypedef(nullptr);
    control->SetConPaneTD(plain);
    EXPECT_EQ(UpdateTypeDefNameInConnectorTM(control), mgNoErr);
    EXPECT_EQ(control->GetConPaneTD(), plain);

    // Other VI types are not looked at.
    VirtualInstrument* standard = Add("Knob.vi", A());
    // The stale typedef would be renamed on a control VI, so its survival here is due to the VI
    // type alone.
    standard->SetConPaneTD(stale);
    EXPECT_EQ(UpdateTypeDefNameInConnectorTM(standard), mgNoErr);
    EXPECT_EQ(standard->GetConPaneTD(), stale);
    EXPECT_EQ(UpdateTypeDefNameInConnectorTM(nullptr), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
