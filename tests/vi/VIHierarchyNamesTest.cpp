// The searches of a VI's callers and subVIs by qualified name.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "manager/text/StringCPStr.h"
#include "support/ZoneTest.h"
#include "vi/VIHierarchyNames.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

// Builds small call graphs of VIs and searches them by qualified name, up through callers and down
// through callees. P turns a C++ string into the 256-byte Pascal string that the searches take:
// length in byte 0, text after it, so the text may have at most 255 bytes. Make creates and owns
// the VIs, and Calls links two of them.
std::vector<unsigned char> P(std::string const& text) {
    std::vector<unsigned char> p(256, 0);
    p[0] = static_cast<unsigned char>(text.size());
    std::copy(text.begin(), text.end(), p.begin() + 1);
    return p;
}

class VIHierarchyNamesTest : public ZoneTest {
protected:
    void TearDown() override {
        // The lists hold raw pointers to other VIs and the graph may contain cycles, so all links
        // are cut before the first VI is destroyed.
        for (auto& vi : m_vis) {
            vi->Callers().Clear();
            vi->Callees().Clear();
        }
        m_vis.clear();
        ZoneTest::TearDown();
    }

    // A standard VI of the segments ("Lib.lvlib", "Sub.vi" ...).
    VirtualInstrument* Make(std::vector<std::string> const& segments) {
        // Segments are added outermost first, so {"Lib.lvlib", "Member.vi"} is found as
        // "Lib.lvlib:Member.vi".
        CPStrList names;
        for (std::string const& s : segments)
            EXPECT_EQ(names.Insert(P(s).data(), -1), mgNoErr);
        m_vis.emplace_back(NewVIOfType(2, LinkIdentity(names, nullptr, nullptr, LinkIdentity::kArchiveUnknown)));
        return m_vis.back().get();
    }
    // Records the call on both sides. The caller search follows one list and the callee search the
    // other, so a link made on one side only would be missed in one direction.
    static void Calls(VirtualInstrument* caller, VirtualInstrument* callee) {
        ASSERT_EQ(caller->Callees().Insert(callee, VIList::kEnd), 0);
        ASSERT_EQ(callee->Callers().Insert(caller, VIList::kEnd), 0);
    }

    std::vector<std::unique_ptr<VirtualInstrument>> m_vis;
};

TEST_F(VIHierarchyNamesTest, TheHierarchyIsSearchedAtAnyDepthInEitherDirection) {
    // top -> middle -> {lib member, leaf}; leaf -> middle (recursion).
    VirtualInstrument* top = Make({"Top.vi"});
    VirtualInstrument* middle = Make({"Middle.vi"});
    VirtualInstrument* member = Make({"Lib.lvlib", "Member.vi"});
    VirtualInstrument* leaf = Make({"Leaf.vi"});
    Calls(top, middle);
    Calls(middle, member);
    Calls(middle, leaf);
    Calls(leaf, middle);
    struct Case {
        VirtualInstrument* from;
        char const* name;
        int32_t callee;
        int32_t caller;
    };
    // The last two columns are the expected callee and caller answers. The starting VI counts as a
    // match in both directions, and case is ignored. A library member matches only with its
    // library name, and a trailing space makes a name differ. Searching from leaf for "Nowhere.vi"
    // must end although middle and leaf call each other.
    Case const cases[] = {
        {top, "top.VI", 1, 1},
        {top, "lib.lvlib:member.vi", 1, 0},
        {top, "Member.vi", 0, 0},
        {top, "Leaf.vi", 1, 0},
        {leaf, "Top.vi", 0, 1},
        {leaf, "Member.vi", 0, 0},
        {member, "Top.vi", 0, 1},
        {leaf, "Nowhere.vi", 0, 0},
        {leaf, "Leaf.vi ", 0, 0},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(HasCalleeNamed(c.from, P(c.name).data()), c.callee) << c.name;
        EXPECT_EQ(HasCallerNamed(c.from, P(c.name).data()), c.caller) << c.name;
    }
    EXPECT_EQ(HasCallerNamed(nullptr, P("Top.vi").data()), 0);
    EXPECT_EQ(HasCalleeNamed(top, nullptr), 0);
}

TEST_F(VIHierarchyNamesTest, TheSearchLeavesTheStateWordsAlone) {
    VirtualInstrument* top = Make({"Top.vi"});
    VirtualInstrument* sub = Make({"Sub.vi"});
    Calls(top, sub);
    // A running VI is searched like any other.
    top->SetExecState(2);
    sub->SetExecState(1);
    EXPECT_EQ(HasCalleeNamed(top, P("Top.vi").data()), 1);
    EXPECT_EQ(HasCalleeNamed(top, P("Sub.vi").data()), 1);
    EXPECT_EQ(HasCallerNamed(sub, P("Top.vi").data()), 1);
    // The searches must not use these words for marking visited VIs: 2 and 1 are still there
    // afterwards.
    EXPECT_EQ(top->GetExecState(), 2u);
    EXPECT_EQ(sub->GetExecState(), 1u);
}

}  // namespace ZB_FILE_LOCAL
