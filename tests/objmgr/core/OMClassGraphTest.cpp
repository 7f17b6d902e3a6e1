// Classes over small graphs: siblings, a diamond, a grandparent line and a
// hidden parent, with their events and the hierarchy queries of a manager.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "objmgr/core/OMClass.h"
#include "objmgr/support/ObjMgrTestSupport.h"

namespace ZB_FILE_LOCAL {

class TestEvent final : public OMEvent {
public:
    TestEvent(char const* name, int32_t code) {
        SetName(PStrOf(name).data());
        SetCode(code);
    }
};

// Gives each test short names in place of ids: Graph builds the classes, C looks one up, and
// NameOf and Ancestors turn ids back into names that can be compared.
class OMClassGraphTest : public ObjMgrTest {
protected:
    // The classes named, then the links child -> parent in order.
    void Graph(std::vector<std::string> const& names, std::vector<std::pair<std::string, std::string>> const& links) {
        // Every class is added before the first link, because a link to an unknown class is
        // refused with mgArgErr. The order of the links matters too, as it decides which parent is
        // first.
        for (std::string const& n : names)
            ASSERT_EQ(OMAddClass(VisaId(n.c_str()), U(n.c_str()), U(n.c_str()), U(n.c_str())), mgNoErr);
        for (auto const& [child, parent] : links)
            ASSERT_EQ(OMAddParent(VisaId(child.c_str()), VisaId(parent.c_str()), 0), mgNoErr);
    }
    static OMClass* C(char const* name) { return OMFindClass(VisaId(name), nullptr); }
    static OMClassMgr* Mgr() { return OMGetMgrByKind(14); }
    static std::string NameOf(TDROMId const& id) {
        OMClass* const cls = id.HasRIDo() ? OMFindClass(id, nullptr) : nullptr;
        return cls ? PText(cls->GetName()) : "<none>";
    }
    // Keeps the order and the repeats of OMGetAncestorIds, since the tests check both.
    static std::vector<std::string> Ancestors(char const* name) {
        std::vector<TDROMId> ids;
        EXPECT_EQ(OMGetAncestorIds(VisaId(name), &ids), mgNoErr);
        std::vector<std::string> out;
        for (TDROMId const& id : ids)
            out.push_back(NameOf(id));
        return out;
    }
};

TEST_F(OMClassGraphTest, NamesFillTheMissingStringsFromTheFirst) {
    auto const a = PStrOf("a");
    OMName const n(a.data(), nullptr, nullptr);
    EXPECT_EQ(PText(n.First()), "a");
    EXPECT_EQ(PText(n.Second()), "a");
    EXPECT_EQ(PText(n.Third()), "a");
    OMRefHolder<OMClass> const cls(new OMClass);
    // The first two texts change places on the way in: "A" is read back as Second and "B" as
    // First. The third is the class's own name and, unlike the strings of an OMName, is not filled
    // from another.
    ASSERT_EQ(cls->SetInfo(VisaId("x"), "A", "B", nullptr), mgNoErr);
    EXPECT_EQ(PText(cls->GetNames()->First()), "B");
    EXPECT_EQ(PText(cls->GetNames()->Second()), "A");
    EXPECT_EQ(PText(cls->GetName()), "") << "a null text is the empty string";
    EXPECT_FALSE(cls->Equals(TDROMId())) << "a null id never equals";
    EXPECT_TRUE(cls->Equals(VisaId("x")));
}

TEST_F(OMClassGraphTest, TheLowestVisibleAncestorSkipsHiddenFirstParents) {
    Graph({"root", "hidden", "child", "lone"}, {{"hidden", "root"}, {"child", "hidden"}});
    // From child the search passes over hidden and goes on to root. The flag affects only a class
    // met on the way up, so hidden can still be the starting point.
    C("hidden")->SetFlags(OMClass::kHiddenFlag);
    EXPECT_EQ(C("child")->LowestVisibleAncestor(), C("root"));
    EXPECT_EQ(C("hidden")->LowestVisibleAncestor(), C("root"));
    EXPECT_EQ(C("root")->LowestVisibleAncestor(), nullptr);
    EXPECT_EQ(C("lone")->LowestVisibleAncestor(), nullptr);
}

TEST_F(OMClassGraphTest, EventsOfParentsComeFirstAndOwnEventsSortByName) {
    Graph({"parent", "child", "flagged"}, {{"child", "parent"}});
    // The link's flags value of 2 makes FindEvent pass this parent by, which the look-up of code 6
    // below relies on.
    ASSERT_EQ(OMAddParent(VisaId("child"), VisaId("flagged"), 2), mgNoErr);
    OMRefHolder<OMEvent> const parentEvent(new TestEvent("P", 5));
    OMRefHolder<OMEvent> const own(new TestEvent("Own", 5));
    OMRefHolder<OMEvent> const flaggedEvent(new TestEvent("F", 6));
    OMRefHolder<OMEvent> const ownSix(new TestEvent("Six", 6));
    ASSERT_EQ(C("parent")->AddEvent(parentEvent.get()), mgNoErr);
    ASSERT_EQ(C("child")->AddEvent(own.get()), mgNoErr);
    ASSERT_EQ(C("flagged")->AddEvent(flaggedEvent.get()), mgNoErr);
    ASSERT_EQ(C("child")->AddEvent(ownSix.get()), mgNoErr);
    EXPECT_EQ(C("child")->AddEvent(nullptr), mgArgErr);
    // Parent and child both have an event with code 5, and the parent's wins because parents are
    // searched before the class's own list.
    EXPECT_EQ(C("child")->FindEvent(5), parentEvent.get());
    EXPECT_EQ(C("child")->FindEvent(6), ownSix.get()) << "a flagged link is skipped";
    EXPECT_EQ(C("child")->FindEvent(7), nullptr);
    EXPECT_EQ(OMGetEventForId(VisaId("child"), 5), parentEvent.get());
    EXPECT_EQ(OMGetEventForId(VisaId("nobody"), 5), nullptr);

    OMRefHolder<OMClass> const cls(new OMClass);
    std::vector<OMRefHolder<OMEvent>> events;
    // The names are added out of order and two differ only in case. "A" and "a" compare equal, so
    // the one added first stays in front, and "b" moves from first to last.
    for (char const* name : {"b", "A", "a"}) {
        events.emplace_back(new TestEvent(name, 0));
        ASSERT_EQ(cls->AddEvent(events.back().get()), mgNoErr);
    }
    std::vector<OMEvent*> order(cls->EventList().begin(), cls->EventList().end());
    EXPECT_EQ(order, (std::vector<OMEvent*>{events[1].get(), events[2].get(), events[0].get()}))
        << "A, a, b: equal names keep their order";
}

TEST_F(OMClassGraphTest, LinksToAncestorsAddNothing) {
    Graph({"grand", "parent", "child"}, {{"parent", "grand"}, {"child", "parent"}});
    // Both calls succeed without adding a link: parent is linked already, and grand is reached
    // through parent. The count of direct parents therefore stays 1.
    EXPECT_EQ(OMAddParent(VisaId("child"), VisaId("parent"), 0), mgNoErr);
    EXPECT_EQ(OMAddParent(VisaId("child"), VisaId("grand"), 0), mgNoErr);
    EXPECT_EQ(C("child")->ParentList().Count(), 1);
    EXPECT_EQ(OMAddParent(VisaId("child"), VisaId("none"), 0), mgArgErr);
    // The ancestor comes first and the descendant second, and a distance of two links still
    // counts. A class is not its own parent, and a null id is nobody's.
    EXPECT_TRUE(OMGetMgr(VisaId("x"))->IsParent(VisaId("grand"), VisaId("child")));
    EXPECT_FALSE(Mgr()->IsParent(VisaId("child"), VisaId("grand")));
    EXPECT_FALSE(Mgr()->IsParent(VisaId("child"), VisaId("child")));
    EXPECT_FALSE(Mgr()->IsParent(TDROMId(), VisaId("child")));
}

TEST_F(OMClassGraphTest, CyclesAndSelfLinksAreRefusedAndQueriesEnd) {
    Graph({"A", "B", "C"}, {{"A", "B"}, {"B", "C"}});
    // Building the graph may have left reports, so they are dropped here and the three counted
    // below belong to the three refused links.
    m_reports.clear();
    EXPECT_EQ(OMAddParent(VisaId("B"), VisaId("A"), 0), mgArgErr) << "A is B's child";
    // The loop would close over two links, A to B to C and back to A, so the check has to look
    // beyond direct parents.
    EXPECT_EQ(OMAddParent(VisaId("C"), VisaId("A"), 0), mgArgErr) << "A descends from C";
    EXPECT_EQ(OMAddParent(VisaId("A"), VisaId("A"), 0), mgArgErr);
    EXPECT_EQ(m_reports.count(kDWarn), 3u);
    EXPECT_TRUE(m_reports.contains("OMClassMgr::AddParentForClass : omCPtr != omParent"));
    EXPECT_EQ(m_reports.count(kDAbort), 0u);
    EXPECT_EQ(C("B")->ParentList().Count(), 1);
    EXPECT_EQ(C("C")->ParentList().Count(), 0);
    // The queries from here on climb parent links and end only because no cycle got into the
    // graph.
    EXPECT_EQ(C("A")->FindEvent(1), nullptr);
    // Without a list the ancestors are only counted: B and C make 2.
    EXPECT_EQ(Mgr()->CollectAncestors(C("A"), nullptr), 2);
    EXPECT_EQ(Ancestors("A"), (std::vector<std::string>{"C", "B"}));
    // C lies on A's own line, so the common ancestor is C itself and not something above it.
    EXPECT_EQ(NameOf(OMCommonAncestorId(VisaId("A"), VisaId("C"))), "C");
    EXPECT_EQ(C("A")->LowestVisibleAncestor(), C("B"));
    EXPECT_FALSE(RIDoIsParent(VisaId("A"), VisaId("C")));
}

TEST_F(OMClassGraphTest, AncestorsAlongTwoPathsCountTwice) {
    // A diamond: left and right share top; bottom has both.
    Graph({"top", "left", "right", "bottom", "other", "sibling"},
          {{"left", "top"}, {"right", "top"}, {"bottom", "left"}, {"bottom", "right"}, {"sibling", "top"}});
    OMRefList<OMParent*> links;
    // The count is of links, not of distinct classes: bottom to left, bottom to right, and one to
    // top from each of these make 4.
    EXPECT_EQ(Mgr()->CollectAncestors(C("bottom"), &links), 4);
    std::vector<OMClass*> parents;
    for (OMParent* l : links)
        parents.push_back(l->Parent());
    // CollectAncestors gives the direct parents first and then theirs, whereas the id query below
    // puts each parent after its own ancestors. Code that depends on order must not swap one for
    // the other.
    EXPECT_EQ(parents, (std::vector<OMClass*>{C("left"), C("right"), C("top"), C("top")}));
    EXPECT_EQ(Ancestors("bottom"), (std::vector<std::string>{"top", "top", "left", "right"}))
        << "each parent after its own ancestors";
    EXPECT_EQ(Ancestors("top"), std::vector<std::string>{});
    TDROMId first;
    // The first parent is the one linked first, here left. A class without parents succeeds with a
    // null id, and only an unknown class is an error.
    EXPECT_EQ(OMGetFirstParentId(VisaId("bottom"), &first), mgNoErr);
    EXPECT_EQ(NameOf(first), "left");
    EXPECT_EQ(OMGetFirstParentId(VisaId("top"), &first), mgNoErr);
    EXPECT_FALSE(first.HasRIDo());
    EXPECT_EQ(OMGetFirstParentId(VisaId("missing"), &first), mgArgErr);

    struct Case {
        char const* a;
        char const* b;
        char const* common;
    } const cases[] = {
        {"left", "right", "top"},   {"left", "sibling", "top"}, {"bottom", "top", "top"},
        {"top", "bottom", "top"},   {"bottom", "sibling", "top"}, {"top", "other", "<none>"},
        {"bottom", "missing", "<none>"},
    };
    // When one class is above the other, as with bottom and top, the upper one is the answer in
    // either argument order. Classes that share nothing and ids without a class both give a null
    // id.
    for (Case const& c : cases)
        EXPECT_EQ(NameOf(OMCommonAncestorId(VisaId(c.a), VisaId(c.b))), c.common) << c.a << " " << c.b;

    OMRefList<OMClass*> children;
    // Only direct children are listed, so bottom, two links below top, is left out.
    ASSERT_EQ(Mgr()->GetChildren(C("top"), &children), mgNoErr);
    EXPECT_EQ(std::vector<OMClass*>(children.begin(), children.end()),
              (std::vector<OMClass*>{C("left"), C("right"), C("sibling")}));
}

TEST_F(OMClassGraphTest, AncestryOfClassesAndOfTheirIdsFollowsEveryPath) {
    Graph({"top", "left", "right", "bottom", "other"},
          {{"left", "top"}, {"right", "top"}, {"bottom", "left"}, {"bottom", "right"}});
    struct Case {
        char const* cls;
        char const* other;
        bool ancestor;
    } const cases[] = {
        {"bottom", "left", true}, {"bottom", "right", true}, {"bottom", "top", true}, {"left", "top", true},
        {"top", "bottom", false}, {"left", "right", false}, {"bottom", "bottom", false}, {"other", "top", false},
    };
    // A class is not its own ancestor, so bottom against itself expects false and the identities
    // count as unrelated. Left and right are unrelated as well: sharing top is not enough, one
    // must lie above the other.
    for (Case const& c : cases) {
        EXPECT_EQ(OMClassHasAncestor(C(c.cls), C(c.other)), c.ancestor) << c.cls << " " << c.other;
        // The identities are related whichever comes first.
        bool const related = c.ancestor || OMClassHasAncestor(C(c.other), C(c.cls));
        EXPECT_EQ(RIDoUDClassesRelated(VisaId(c.cls), VisaId(c.other)), related ? 1 : 0) << c.cls << " " << c.other;
        EXPECT_EQ(RIDoUDClassesRelated(VisaId(c.other), VisaId(c.cls)), related ? 1 : 0) << c.other << " " << c.cls;
    }
    // A null class on either side gives false, so callers may pass on a failed look-up.
    EXPECT_FALSE(OMClassHasAncestor(nullptr, C("top")));
    EXPECT_FALSE(OMClassHasAncestor(C("bottom"), nullptr));
    EXPECT_EQ(RIDoUDClassesRelated(TDROMId(), VisaId("top")), 0) << "an identity without class";
    EXPECT_EQ(RIDoUDClassesRelated(VisaId("bottom"), TDROMId()), 0);
}

TEST_F(OMClassGraphTest, WalksVisitParentsFromTheLastUntilOneGivesZero) {
    Graph({"p1", "p2", "child"}, {{"child", "p1"}, {"child", "p2"}});
    // Records "+name" on entry and "-name" with the result on leaving, so "-p20" reads as leaving
    // p2 with result 0.
    struct Recorder : OMClassVisitor {
        std::vector<std::string> seen;
        int32_t Enter(OMClass* cls) override {
            seen.push_back("+" + PText(cls->GetName()));
            return PText(cls->GetName()) == "p2" ? 0 : 1;
        }
        void Leave(OMClass* cls, int32_t r) override { seen.push_back("-" + PText(cls->GetName()) + std::to_string(r)); }
    } visitor;
    // p2 was linked last and is visited first. Its Enter gives 0, which ends the walk before p1 is
    // reached, yet Leave still runs for p2 and then for child, both with 0.
    EXPECT_EQ(C("child")->Walk(visitor), 0);
    EXPECT_EQ(visitor.seen, (std::vector<std::string>{"+child", "+p2", "-p20", "-child0"}));
}

}  // namespace ZB_FILE_LOCAL
