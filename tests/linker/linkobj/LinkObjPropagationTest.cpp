// Good and bad state propagation through the link graph: what callers learn
// when an object below turns bad or good, path counting, the recalculation
// steps and the rules of the classes that pass news upward.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "linker/LinkGraphFixture.h"
#include "linker/linkobj/LinkObjRedoSet.h"
#include "linker/savable/ExtFuncLinkObj.h"
#include "linker/savable/LibraryErrState.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using Event = std::pair<LinkObj*, LinkObjBadEnum>;

// A VI-like object: bad by itself on demand, passes news to its referrers
// and logs every change it hears about below.
class PropObj : public TestLinkObj {
public:
    // The log is borrowed, not owned, and must outlive the object. All objects of a test share one
    // log, so its order is the order in which news arrived across the whole graph.
    PropObj(LinkIdentity const& id, std::vector<Event>* log) : TestLinkObj(id, kLinkObjVI), m_log(log) {}

    // Badness comes from selfBad alone. Bad objects below are not consulted here, which is why a
    // caller can be bad below and still answer false to IsBad.
    bool SetSelfErrorsCORE(std::set<LinkObj*>*, bool* selfFlag) const override {
        *selfFlag = false;
        return selfBad;
    }
    MgErr TellRefersThatSubObjStateChanged(LinkObj* sub, LinkObjBadEnum state) override {
        return TellRealErrorRefers(this, sub, state);
    }
    // An event names the object that hears the news, not the one that changed. Calls without a
    // sub-object are left out of the log.
    MgErr ReactInternallyToPossibleSubObjStateChange(LinkObj* sub, LinkObjBadEnum state) override {
        if (sub)
            m_log->emplace_back(this, state);
        return mgNoErr;
    }

    bool selfBad = false;

private:
    std::vector<Event>* m_log;
};

// A project library with the library rules.
class PropLibrary : public TestLibrary {
public:
    explicit PropLibrary(LinkIdentity const& id) : TestLibrary(id) {}

    // Unlike PropObj, a library can be bad because of particular other objects: the shared rule
    // gets the set to fill with them as well as giving the answer.
    bool SetSelfErrorsCORE(std::set<LinkObj*>* badSubObjs, bool* selfFlag) const override {
        *selfFlag = false;
        return LibrarySetSelfErrors(this, badSubObjs);
    }
    MgErr TellRefersThatSubObjStateChanged(LinkObj* sub, LinkObjBadEnum state) override {
        return TellLibraryRefers(this, sub, state, false);
    }
};

// A reference of a given type.
class TypedRef : public TestLinkRef {
public:
    TypedRef(LinkIdentity const& refee, LinkObj* refer, uint32_t type) : TestLinkRef(refee, refer), m_type(type) {}
    uint32_t GetType() const override { return m_type; }

private:
    uint32_t m_type;
};

// The referenced side is given as an identity, not as an object, so a test can link to something
// that does not exist, such as the missing parent library below.
TypedRef* LinkTyped(LinkObj* refer, LinkIdentity const& refee, uint32_t type) {
    auto* ref = new TypedRef(refee, refer, type);
    EXPECT_EQ(LinkRef::CompleteCreation(ref, nullptr, 0), mgNoErr);
    return ref;
}

// Bad or good by itself, announced through the test step.
void SetSelfBad(PropObj* obj, bool bad) {
    // Changing the flag tells nobody. The test step compares the new answer with the recorded
    // state and passes the difference upward, so the flag must be set first.
    obj->selfBad = bad;
    EXPECT_EQ(LinkObj::TestIfSelfChangedGoodBadState(obj, nullptr), mgNoErr);
}

// Counts badness below as well as the object's own, in contrast to IsBad, which the scenarios use
// to tell the two apart.
bool BadWithBelow(LinkObj const* obj) {
    return obj->ErrReport().IsBadWithBelowOrFlagged(nullptr);
}

// Holds each bad object once, however many paths lead to it; the number of further paths has to be
// asked for with ExtraPaths.
std::set<LinkObj*> Below(LinkObj const* obj) {
    return obj->ErrReport().BadExtern().BadBelow();
}

class LinkObjPropagationTest : public LinkGraphTest {
protected:
    // Completed with no references yet, so the object starts out good and with nothing below it.
    // The scenarios add the links afterwards.
    PropObj* VI(std::string const& name) {
        auto* obj = new PropObj(Ident(name, A()), &log);
        EXPECT_EQ(LinkObj::CompleteCreation(obj, nullptr), mgNoErr);
        return obj;
    }
    // Each caller calls the next; the last one is the bottom.
    std::vector<PropObj*> Chain(std::vector<std::string> const& names) {
        std::vector<PropObj*> chain;
        for (std::string const& name : names)
            chain.push_back(VI(name));
        // For {"top.vi", "mid.vi", "low.vi"} this links top to mid and mid to low, so index 0 is
        // the highest caller. The condition i + 1 < size also keeps an empty or single-name chain
        // free of links.
        for (std::size_t i = 0; i + 1 < chain.size(); ++i)
            Link(chain[i], chain[i + 1]);
        return chain;
    }

    // Cleared before each scenario, and again inside those that look at the repair separately from
    // the damage.
    std::vector<Event> log;
};

TEST_F(LinkObjPropagationTest, Scenarios) {
    // Re-propagation borrows dynamic flag bits for its marks. This baseline lets the loop below
    // check after each scenario that they were given back.
    uint64_t const flagsBefore = LinkObj::UsedDynFlags();
    struct Case {
        char const* name;
        std::function<void()> run;
    };
    // The scenarios capture the fixture by reference and run one after another in the same graph.
    // Names such as top.vi can be used again because the loop removes all objects after each run.
    std::vector<Case> const cases = {
        {"a bad subVI makes its callers bad in order and the fix makes them good in reverse order",
         [&] {
             PropObj* const sub = VI("sub.vi");
             PropObj* const x1 = VI("x1.vi");
             PropObj* const x2 = VI("x2.vi");
             PropObj* const x3 = VI("x3.vi");
             PropObj* const top = VI("top.vi");
             for (PropObj* caller : {x1, x2, x3})
                 Link(caller, sub);
             Link(top, x1);
             SetSelfBad(sub, true);
             // News travels depth first: x1 passes it on to its own caller top before x2 hears
             // anything. The repair visits the callers of sub from the last to the first, so top,
             // reached through x1, comes at the end.
             EXPECT_EQ(log, (std::vector<Event>{{x1, kLinkObjBad}, {top, kLinkObjBad}, {x2, kLinkObjBad},
                                                {x3, kLinkObjBad}}));
             for (PropObj* caller : {x1, x2, x3, top}) {
                 EXPECT_TRUE(BadWithBelow(caller));
                 EXPECT_FALSE(caller->IsBad(nullptr)) << "bad only below";
             }
             // The caller's caller learns the subVI, not the VI between.
             EXPECT_EQ(Below(top), std::set<LinkObj*>{sub});
             log.clear();
             SetSelfBad(sub, false);
             EXPECT_EQ(log, (std::vector<Event>{{x3, kLinkObjGood}, {x2, kLinkObjGood}, {x1, kLinkObjGood},
                                                {top, kLinkObjGood}}));
             for (PropObj* caller : {x1, x2, x3, top})
                 EXPECT_FALSE(BadWithBelow(caller));
         }},
        {"a caller linked to a subVI that is already bad learns it and what is bad below it",
         [&] {
             std::vector<PropObj*> const c = Chain({"mid.vi", "low.vi"});
             SetSelfBad(c[0], true);
             SetSelfBad(c[1], true);
             PropObj* const top = VI("top.vi");
             // Linking alone has to carry the news, since no state changes afterwards. The new
             // caller takes over c[0], which is bad by itself, together with c[1], which c[0]
             // already knew.
             Link(top, c[0]);
             EXPECT_EQ(Below(top), (std::set<LinkObj*>{c[0], c[1]}));
         }},
        {"two paths to one bad subVI are counted twice and repaired once",
         [&] {
             PropObj* const top = VI("top.vi");
             PropObj* const p1 = VI("p1.vi");
             PropObj* const p2 = VI("p2.vi");
             PropObj* const sub = VI("sub.vi");
             Link(top, p1);
             Link(top, p2);
             Link(p1, sub);
             Link(p2, sub);
             SetSelfBad(sub, true);
             EXPECT_EQ(Below(top), std::set<LinkObj*>{sub});
             // Extra paths are those beyond the first: top reaches sub through p1 and through p2,
             // which gives 2 - 1 = 1.
             EXPECT_EQ(top->ErrReport().BadExtern().ExtraPaths(sub), 1u);
             log.clear();
             SetSelfBad(sub, false);
             // The repair arrives at top twice, once for each path. The first arrival only lowers
             // the count, and top may announce itself good only when the last path is gone.
             int topGood = 0;
             for (Event const& e : log)
                 topGood += e.first == top && e.second == kLinkObjGood;
             EXPECT_EQ(topGood, 1);
             EXPECT_TRUE(Below(top).empty());
             EXPECT_EQ(top->ErrReport().BadExtern().ExtraPaths(sub), 0u);
         }},
        {"removing one of two paths keeps the caller bad, removing the second makes it good",
         [&] {
             PropObj* const top = VI("top.vi");
             PropObj* const p1 = VI("p1.vi");
             PropObj* const p2 = VI("p2.vi");
             PropObj* const sub = VI("sub.vi");
             Link(top, p1);
             Link(top, p2);
             LinkRef* const first = Link(p1, sub);
             LinkRef* const second = Link(p2, sub);
             SetSelfBad(sub, true);
             // Patching to null drops the reference. The path through p1 goes, so the extra count
             // at top falls from 1 to 0 while sub stays in its set through p2.
             EXPECT_EQ(first->Patch(nullptr), mgNoErr);
             EXPECT_EQ(Below(top), std::set<LinkObj*>{sub});
             EXPECT_EQ(top->ErrReport().BadExtern().ExtraPaths(sub), 0u);
             EXPECT_TRUE(Below(p1).empty());
             // With the second reference gone no path to sub remains. The callers become good
             // although sub itself is still bad.
             EXPECT_EQ(second->Patch(nullptr), mgNoErr);
             EXPECT_TRUE(Below(top).empty());
             EXPECT_FALSE(BadWithBelow(top));
         }},
        {"the start step makes those above forget what they knew through the object; the finish restores it",
         [&] {
             std::vector<PropObj*> const c = Chain({"top.vi", "mid.vi", "low.vi"});
             SetSelfBad(c[2], true);
             // Preset to the opposite of the expected answer, so the check proves that the start
             // step wrote it. The answer is false because mid is bad only through low, not by
             // itself.
             bool wasBad = true;
             EXPECT_EQ(LinkObj::StartLinkObjErrRecalculation(c[1], &wasBad), mgNoErr);
             EXPECT_FALSE(wasBad);
             EXPECT_TRUE(c[1]->HasDynFlags(kLinkObjRecalcPending));
             // While the recalculation is open, neither mid nor top knows about low. Anything that
             // reads their state between start and finish sees them as good below.
             EXPECT_TRUE(Below(c[0]).empty());
             EXPECT_TRUE(Below(c[1]).empty());
             // The order is start, recalculate, finish: this step finds low again for mid, and the
             // finish then passes the result on to top.
             EXPECT_EQ(c[1]->RecalculateSetOfBadSubObjs(), mgNoErr);
             EXPECT_EQ(LinkObj::FinishLinkObjErrRecalculation(c[1], wasBad), mgNoErr);
             EXPECT_EQ(Below(c[1]), std::set<LinkObj*>{c[2]});
             EXPECT_EQ(Below(c[0]), std::set<LinkObj*>{c[2]});
             // Had the start step not made top forget the old path, the finish would have counted
             // it a second time and left one extra path here.
             EXPECT_EQ(c[0]->ErrReport().BadExtern().ExtraPaths(c[2]), 0u);
         }},
        {"a bad object in a recalculation tells its referrers when it is good and again when finished",
         [&] {
             std::vector<PropObj*> const c = Chain({"top.vi", "low.vi"});
             SetSelfBad(c[1], true);
             // Here the object is bad by itself, so start must turn the preset false into true.
             // The value goes to the finish step, so callers have to keep it in between.
             bool wasBad = false;
             EXPECT_EQ(LinkObj::StartLinkObjErrRecalculation(c[1], &wasBad), mgNoErr);
             EXPECT_TRUE(wasBad);
             EXPECT_TRUE(Below(c[0]).empty());
             EXPECT_EQ(c[1]->RecalculateSetOfBadSubObjs(), mgNoErr);
             EXPECT_EQ(LinkObj::FinishLinkObjErrRecalculation(c[1], wasBad), mgNoErr);
             EXPECT_EQ(Below(c[0]), std::set<LinkObj*>{c[1]});
         }},
        {"finish without recalculation reports and answers 42",
         [&] {
             PropObj* const obj = VI("lone.vi");
             EXPECT_EQ(LinkObj::StartLinkObjErrRecalculation(obj, nullptr), mgNoErr);
             // A finish straight after a start is refused with bogusError. The refusal does not
             // spoil the recalculation: once the set has been rebuilt, the same finish succeeds.
             EXPECT_EQ(LinkObj::FinishLinkObjErrRecalculation(obj, 0), bogusError);
             EXPECT_EQ(obj->RecalculateSetOfBadSubObjs(), mgNoErr);
             EXPECT_EQ(LinkObj::FinishLinkObjErrRecalculation(obj, 0), mgNoErr);
         }},
        {"a frozen object answers good and its steps do nothing",
         [&] {
             std::vector<PropObj*> const c = Chain({"top.vi", "low.vi"});
             c[0]->selfBad = true;
             // The object has both reasons to be bad, its own flag and the bad low.vi it calls,
             // and all four questions below must still answer false while it is frozen.
             c[0]->SetDynFlags(kLinkObjFrozen);
             EXPECT_EQ(LinkObj::TestIfSelfChangedGoodBadState(c[0], nullptr), mgNoErr);
             SetSelfBad(c[1], true);
             LinkObjErrorReport const& r = c[0]->ErrReport();
             EXPECT_FALSE(r.IsBadOrFlagged(nullptr));
             EXPECT_FALSE(r.IsBadBesides(nullptr));
             EXPECT_FALSE(r.IsBadWithBelowOrFlagged(nullptr));
             EXPECT_FALSE(r.HasBadBelowExcept(nullptr));
             EXPECT_EQ(LinkObj::StartLinkObjErrRecalculation(c[0], nullptr), mgNoErr);
             EXPECT_FALSE(c[0]->HasDynFlags(kLinkObjRecalcPending));
             // This succeeds without a recalculation, which an object that is not frozen would
             // refuse, because the start step opened nothing.
             EXPECT_EQ(LinkObj::FinishLinkObjErrRecalculation(c[0], 0), mgNoErr);
             c[0]->ClearDynFlags(kLinkObjFrozen);
         }},
        {"an external function is bad until both its library handle and address are known",
         [&] {
             // Neither value is known after construction, so the function is bad as soon as its
             // creation is complete, and a caller linked later learns it through the link.
             auto* fn = new ExtFuncLinkObj(Ident("fn", A()), 0);
             EXPECT_EQ(LinkObj::CompleteCreation(fn, nullptr), mgNoErr);
             EXPECT_TRUE(fn->IsBad(nullptr));
             PropObj* const caller = VI("caller.vi");
             Link(caller, fn);
             EXPECT_EQ(Below(caller), std::set<LinkObj*>{fn});
             fn->SetLibHandle(1);
             fn->SetFuncAddr(2);
             // Run after both values are in place, this step is what the scenario relies on to
             // find the function good and clear it from the caller's set.
             EXPECT_EQ(LinkObj::TestIfSelfChangedGoodBadState(fn, nullptr), mgNoErr);
             EXPECT_FALSE(fn->IsBad(nullptr));
             EXPECT_TRUE(Below(caller).empty());
         }},
        {"an external function on a target that ignores unresolved library references is never bad",
         [&] {
             // The context is local to the scenario, so its function must be removed before the
             // scenario ends instead of by the loop's clean-up. The caller lives in another
             // context but refers to the function, and so goes first.
             TargetedContext const ignoring(new IgnoringUnresolvedTarget);
             auto* fn = new ExtFuncLinkObj(Ident("fn", ignoring), 0);
             EXPECT_EQ(LinkObj::CompleteCreation(fn, nullptr), mgNoErr);
             EXPECT_FALSE(fn->IsBad(nullptr)) << "neither library handle nor address known";
             PropObj* const caller = VI("caller.vi");
             Link(caller, fn);
             EXPECT_TRUE(Below(caller).empty());
             EXPECT_FALSE(BadWithBelow(caller));
             EXPECT_EQ(LinkObj::TestIfSelfChangedGoodBadState(fn, nullptr), mgNoErr);
             EXPECT_FALSE(fn->IsBad(nullptr));
             // Nothing of the context outlives it.
             caller->RemoveNoRecurse();
             fn->RemoveNoRecurse();
         }},
        {"a library whose parent does not list it makes the parent its bad sub-object",
         [&] {
             auto* parent = new PropLibrary(Ident("parent.lvlib", A()));
             EXPECT_EQ(LinkObj::CompleteCreation(parent, nullptr), mgNoErr);
             auto* lib = new PropLibrary(Ident("child.lvlib", A()));
             // The reference to the parent is made before the library is completed, so that
             // completion already judges the library with its parent known.
             LinkTyped(lib, parent->Identity(), kLibraryParentRef);
             EXPECT_EQ(LinkObj::CompleteCreation(lib, nullptr), mgNoErr);
             EXPECT_EQ(lib->ErrReport().BadSubObjs(), std::set<LinkObj*>{parent});
             EXPECT_TRUE(lib->IsBad(nullptr));
             // The argument names an object to leave out of the judgement. Without the parent
             // nothing speaks against the library, so it is not bad by itself.
             EXPECT_FALSE(lib->IsBad(parent)) << "bad only through the parent";
             // Membership needs both directions: the child names its parent, and the parent lists
             // the child. Adding the second reference removes the reason, and the test step then
             // picks up the change.
             LinkTyped(parent, lib->Identity(), kLibrarySubLibRef);
             EXPECT_EQ(LinkObj::TestIfSelfChangedGoodBadState(lib, nullptr), mgNoErr);
             EXPECT_FALSE(lib->IsBad(nullptr));
         }},
        {"a library whose parent is missing is bad by itself and tells its member VIs",
         [&] {
             auto* lib = new PropLibrary(Ident("orphan.lvlib", A()));
             // No object with this identity is ever created. There is no parent to put into the
             // set of bad sub-objects, so the library itself has to be the bad one.
             LinkTyped(lib, Ident("gone.lvlib", A()), kLibraryParentRef);
             EXPECT_EQ(LinkObj::CompleteCreation(lib, nullptr), mgNoErr);
             PropObj* const member = VI("member.vi");
             LinkTyped(member, lib->Identity(), kVIToLibraryRef);
             PropObj* const user = VI("user.vi");
             // This differs from the member's link only in its reference type, so the type alone
             // decides who hears that the library is bad.
             LinkTyped(user, lib->Identity(), kTestRefType);
             EXPECT_TRUE(lib->IsBad(nullptr));
             EXPECT_EQ(Below(member), std::set<LinkObj*>{lib});
             EXPECT_TRUE(Below(user).empty()) << "only member VIs and sub-libraries hear";
         }},
        {"an unknown telling phase reports and answers 42",
         [&] {
             auto* lib = new PropLibrary(Ident("any.lvlib", A()));
             EXPECT_EQ(LinkObj::CompleteCreation(lib, nullptr), mgNoErr);
             // Numbers on both sides of the phases in use are refused with an error, for good news
             // as well as for bad.
             EXPECT_EQ(TellLibraryRefersPhase(lib, 3, lib, kLinkObjBad, false), bogusError);
             EXPECT_EQ(TellLibraryRefersPhase(lib, -1, lib, kLinkObjGood, false), bogusError);
         }},
        {"re-propagating a good object reports and changes nothing",
         [&] {
             std::vector<PropObj*> const c = Chain({"top.vi", "low.vi"});
             // Asking for this on a good object is not an error to the caller, but it must not put
             // the object into anyone's set.
             EXPECT_EQ(LinkObj::RedoTellRefersThatIAmBad(c[1], nullptr, nullptr), mgNoErr);
             EXPECT_TRUE(Below(c[0]).empty());
         }},
        {"re-propagation recounts the paths from scratch",
         [&] {
             PropObj* const top = VI("top.vi");
             PropObj* const p1 = VI("p1.vi");
             PropObj* const p2 = VI("p2.vi");
             PropObj* const sub = VI("sub.vi");
             for (PropObj* p : {p1, p2}) {
                 Link(top, p);
                 Link(p, sub);
             }
             SetSelfBad(sub, true);
             // Repeating it shows that old counts are dropped before new ones are made. If they
             // added up, top would know more than one extra path to sub, and p1 and p2, with a
             // single path each, would gain some.
             for (int i = 0; i < 3; ++i)
                 EXPECT_EQ(LinkObj::RedoTellRefersThatIAmBad(sub, nullptr, nullptr), mgNoErr);
             EXPECT_EQ(Below(top), std::set<LinkObj*>{sub});
             EXPECT_EQ(top->ErrReport().BadExtern().ExtraPaths(sub), 1u);
             EXPECT_EQ(p1->ErrReport().BadExtern().ExtraPaths(sub), 0u);
         }},
    };
    // The checks after each run apply to all scenarios: whatever a scenario did, no re-propagation
    // may still be open, no bit may stay reserved and no object may stay marked.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        c.run();
        EXPECT_EQ(LinkObjBadExternSet::mgBadSubObjRepropFlag, 0u);
        EXPECT_EQ(gBadSubObjRepropVanishingFlag, 0u);
        EXPECT_EQ(LinkObj::UsedDynFlags(), flagsBefore) << "re-propagation flags freed";
        EXPECT_TRUE(LinkObjBadExternSet::ReproMarked().empty());
        // Freeing cleared the marks where they were set: no object keeps a
        // bit that is free again.
        uint64_t const freeBits = ~(kLinkObjFirstDynFlag - 1) & ~flagsBefore;
        // freeBits covers the positions from kLinkObjFirstDynFlag upward, less those reserved
        // before the scenarios. With a first flag of 1 << 21, ~(first - 1) would keep bits 21 to
        // 63. A mark left behind would seem to be set for whoever reserves that bit next.
        for (LinkObj* obj : AllLinkObjs())
            EXPECT_EQ(obj->GetDynFlags() & freeBits, 0u) << obj;
        // Later scenarios use the same names and count on an empty graph, so nothing may be left
        // over from this one.
        for (LinkObj* obj : AllLinkObjs()) {
            obj->ClearDynFlags(kLinkObjIncomplete);
            obj->RemoveNoRecurse();
        }
    }
}

TEST_F(LinkObjPropagationTest, RemovingAnObjectThatWasNeverBadBelowChangesNothing) {
    PropObj* const owner = VI("owner.vi");
    PropObj* const other = VI("other.vi");
    // The set is reached through a constant report. Casting that away lets the test drive the
    // counting directly, without links or propagation.
    LinkObjBadExternSet& set = const_cast<LinkObjBadExternSet&>(owner->ErrReport().BadExtern());
    EXPECT_FALSE(set.Remove(other));
    // Add and Remove answer whether membership changed, not whether the call was valid. The first
    // Add enters the object and the second only counts an extra path; the first Remove takes that
    // path away and the second takes out the object. Adding the owner to its own set is refused.
    EXPECT_TRUE(set.Add(other));
    EXPECT_FALSE(set.Add(other));
    EXPECT_FALSE(set.Add(owner)) << "never itself";
    EXPECT_FALSE(set.Remove(other));
    EXPECT_TRUE(set.Remove(other));
    EXPECT_TRUE(set.BadBelow().empty());
}

// The reports of a removal and of a re-propagation that do not hold name
// the objects by their identities, never by an address.
TEST_F(LinkObjPropagationTest, MistakenNewsIsReportedWithTheIdentities) {
    struct Case {
        char const* name;
        std::function<void(PropObj* owner, PropObj* other)> act;
        std::string text;
    };
    std::string const owner = "[LinkIdentity \"owner.vi\" [ alpha]";
    std::string const other = "[LinkIdentity \"other.vi\" [ alpha]";
    std::vector<Case> const cases = {
        {"removal of a good object",
         [](PropObj* o, PropObj* x) {
             EXPECT_FALSE(const_cast<LinkObjBadExternSet&>(o->ErrReport().BadExtern()).Remove(x));
         },
         owner + " didn't think " + other + " was bad."},
        {"re-propagation of a good object",
         [](PropObj* o, PropObj*) { EXPECT_EQ(LinkObj::RedoTellRefersThatIAmBad(o, nullptr, nullptr), mgNoErr); },
         owner + " is NOT a bad subObj! Why are we propagating the myth that it is bad?"},
    };
    // Both cases use the same two objects. That works because neither object is bad and a mistaken
    // report must leave them as they were.
    PropObj* const o = VI("owner.vi");
    PropObj* const x = VI("other.vi");
    for (Case const& c : cases) {
        CapturedReports reports;
        c.act(o, x);
        // An assertion, because last() below needs a report to look at. The capture is opened anew
        // for each case, so the count does not include earlier ones.
        ASSERT_EQ(reports.count(), 1u) << c.name;
        EXPECT_EQ(reports.last().text, c.text) << c.name;
        EXPECT_EQ(reports.last().level, kDWarn) << c.name;
    }
}

}  // namespace ZB_FILE_LOCAL
