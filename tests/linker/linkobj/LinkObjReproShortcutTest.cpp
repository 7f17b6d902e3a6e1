// The start and recalculation steps tell only the object of the step and
// what lies above it when the records are known to be what a
// re-propagation would leave. Random hierarchies go through the same steps
// twice: once as they come, once with a graph change noted before every
// step (which forces the full re-propagation); the records, the reactions
// and the reports must agree after every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "linker/LinkGraphFixture.h"
#include "linker/savable/ExtFuncLinkObj.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// A VI-like object that passes news upward and remembers the last change
// it heard about each object below.
class ReproObj : public TestLinkObj {
public:
    explicit ReproObj(LinkIdentity const& id) : TestLinkObj(id, kLinkObjVI) {}

    bool SetSelfErrorsCORE(std::set<LinkObj*>*, bool* selfFlag) const override {
        *selfFlag = false;
        return selfBad;
    }
    MgErr TellRefersThatSubObjStateChanged(LinkObj* sub, LinkObjBadEnum state) override {
        return TellRealErrorRefers(this, sub, state);
    }
    MgErr ReactInternallyToPossibleSubObjStateChange(LinkObj* sub, LinkObjBadEnum state) override {
        ++reactions;
        if (sub)
            lastHeard[sub] = state;
        return mgNoErr;
    }

    bool selfBad = false;
    std::map<LinkObj*, LinkObjBadEnum> lastHeard;
    int reactions = 0;
};

// One object's records with objects named by their index.
struct ObjState {
    std::map<int, std::size_t> paths;  // bad below: index -> paths
    std::map<int, int> lastHeard;
    bool bad = false;
    bool badWithBelow = false;
    bool pending = false;
    bool operator==(ObjState const&) const = default;
};

struct StepState {
    std::vector<MgErr> results;
    std::vector<ObjState> objs;
    std::vector<std::string> reports;  // sorted; sets give them in address order
    bool operator==(StepState const&) const = default;
};

enum class Op { kToggle, kTriple, kLoad, kLink, kRecalcTwice, kNoRecalc };

struct Step {
    Op op;
    int a;
    int b;
};

// The steps and hierarchy of one seed; loops allows references upward.
struct Plan {
    int count;
    bool fresh;  // every object still waiting for its first recalculation, as after loading
    std::vector<std::pair<int, int>> links;  // caller, callee
    std::vector<Step> steps;
};

Plan MakePlan(unsigned seed, bool loops) {
    std::mt19937 rng(seed);
    auto below = [&](int n) { return int(rng() % unsigned(n)); };
    Plan plan;
    plan.count = 8 + below(8);
    plan.fresh = seed % 3 == 0;
    for (int i = 1; i < plan.count; ++i) {
        int const calls = 1 + below(3);
        for (int k = 0; k < calls; ++k)
            plan.links.emplace_back(i, below(i));  // repeats give two paths
    }
    for (int s = 0; s < 60; ++s) {
        int const pick = below(20);
        int const a = below(plan.count);
        int b = below(plan.count);
        if (!loops && a != 0)
            b = below(a);
        Op const op = pick < 6    ? Op::kToggle
                      : pick < 12 ? Op::kTriple
                      : pick < 15 ? Op::kLoad
                      : pick < 17 ? Op::kLink
                      : pick < 19 ? Op::kRecalcTwice
                                  : Op::kNoRecalc;
        if (op == Op::kLink && (a == b || (!loops && a == 0)))
            continue;
        plan.steps.push_back({op, a, b});
    }
    return plan;
}

class ReproGraph {
public:
    ReproGraph(Plan const& plan, std::string prefix, ZBContext* context, bool full)
        : m_plan(plan), m_prefix(std::move(prefix)), m_full(full) {
        for (int i = 0; i < plan.count; ++i) {
            m_objs.push_back(new ReproObj(Ident(m_prefix + std::to_string(i) + ".vi", context)));
            EXPECT_EQ(LinkObj::CompleteCreation(m_objs.back(), nullptr), mgNoErr);
        }
        for (auto const& [caller, callee] : plan.links)
            Link(m_objs[std::size_t(caller)], m_objs[std::size_t(callee)]);
        if (plan.fresh)
            for (ReproObj* obj : m_objs)
                obj->SetDynFlags(kLinkObjRecalcPending);
    }

    std::vector<StepState> Run() {
        std::vector<StepState> states;
        for (Step const& step : m_plan.steps) {
            CapturedReports reports;
            StepState state;
            Do(step, &state.results);
            for (CapturedReport const& r : reports.all())
                state.reports.push_back(Normalized(r.text));
            std::sort(state.reports.begin(), state.reports.end());
            for (ReproObj* obj : m_objs)
                state.objs.push_back(StateOf(obj));
            states.push_back(std::move(state));
        }
        return states;
    }

    int Reactions() const {
        int total = 0;
        for (ReproObj const* obj : m_objs)
            total += obj->reactions;
        return total;
    }

private:
    // The full run forgets what is known before every step.
    void Before() const {
        if (m_full)
            NoteLinkGraphChange();
    }
    void Do(Step const& step, std::vector<MgErr>* results) {
        ReproObj* const a = m_objs[std::size_t(step.a)];
        switch (step.op) {
        case Op::kToggle:
            a->selfBad = !a->selfBad;
            Before();
            results->push_back(LinkObj::TestIfSelfChangedGoodBadState(a, nullptr));
            break;
        case Op::kTriple:
            Triple(a, 1, results);
            break;
        case Op::kLoad:
            for (ReproObj* obj : m_objs)
                Triple(obj, 1, results);
            break;
        case Op::kLink:
            Triple(a, 1, results, m_objs[std::size_t(step.b)]);
            break;
        case Op::kRecalcTwice:
            Triple(a, 2, results);
            break;
        case Op::kNoRecalc:
            Triple(a, 0, results);
            break;
        }
    }
    // Start, recalculations, finish; with linkTo, a new reference made
    // between start and recalculation, as a patch does.
    void Triple(ReproObj* obj, int recalcs, std::vector<MgErr>* results, ReproObj* linkTo = nullptr) {
        bool wasBad = false;
        Before();
        results->push_back(LinkObj::StartLinkObjErrRecalculation(obj, &wasBad));
        if (linkTo)
            Link(obj, linkTo);
        for (int i = 0; i < recalcs; ++i) {
            Before();
            results->push_back(obj->RecalculateSetOfBadSubObjs());
        }
        Before();
        results->push_back(LinkObj::FinishLinkObjErrRecalculation(obj, wasBad));
        if (!recalcs) {
            // Leave it as a load would.
            Before();
            results->push_back(obj->RecalculateSetOfBadSubObjs());
            Before();
            results->push_back(LinkObj::FinishLinkObjErrRecalculation(obj, wasBad));
        }
    }
    int IndexOf(LinkObj const* obj) const {
        auto const it = std::find(m_objs.begin(), m_objs.end(), obj);
        return it == m_objs.end() ? -1 : int(it - m_objs.begin());
    }
    ObjState StateOf(ReproObj const* obj) const {
        ObjState state;
        LinkObjBadExternSet const& below = obj->ErrReport().BadExtern();
        for (LinkObj* bad : below.BadBelow())
            state.paths[IndexOf(bad)] = 1 + below.ExtraPaths(bad);
        for (auto const& [sub, heard] : obj->lastHeard)
            state.lastHeard[IndexOf(sub)] = heard;
        state.bad = obj->IsBad(nullptr);
        state.badWithBelow = obj->ErrReport().IsBadWithBelowOrFlagged(nullptr);
        state.pending = obj->HasDynFlags(kLinkObjRecalcPending);
        return state;
    }
    std::string Normalized(std::string const& text) const {
        return std::regex_replace(text, std::regex(m_prefix + "([0-9]+)"), "#$1");
    }

    Plan const& m_plan;
    std::string m_prefix;
    bool m_full;
    std::vector<ReproObj*> m_objs;
};

class LinkObjReproShortcutTest : public LinkGraphTest {
protected:
    // Runs the plan both ways; the reactions of (shortcut, full).
    std::pair<int, int> Compare(unsigned seed, bool loops) {
        Plan const plan = MakePlan(seed, loops);
        std::string const tag = std::to_string(seed) + "_";
        ReproGraph quick(plan, "q" + tag, A(), false);
        std::vector<StepState> const shortcut = quick.Run();
        ReproGraph full(plan, "f" + tag, A(), true);
        std::vector<StepState> const repropagated = full.Run();
        EXPECT_EQ(shortcut.size(), repropagated.size());
        for (std::size_t s = 0; s < shortcut.size() && s < repropagated.size(); ++s) {
            SCOPED_TRACE("step " + std::to_string(s));
            EXPECT_EQ(shortcut[s].results, repropagated[s].results);
            EXPECT_EQ(shortcut[s].reports, repropagated[s].reports);
            EXPECT_EQ(shortcut[s].objs.size(), repropagated[s].objs.size());
            for (std::size_t i = 0; i < shortcut[s].objs.size() && i < repropagated[s].objs.size(); ++i) {
                ObjState const& q = shortcut[s].objs[i];
                ObjState const& f = repropagated[s].objs[i];
                EXPECT_EQ(q.paths, f.paths) << "object " << i;
                EXPECT_EQ(q.lastHeard, f.lastHeard) << "object " << i;
                EXPECT_EQ(q.bad, f.bad) << "object " << i;
                EXPECT_EQ(q.badWithBelow, f.badWithBelow) << "object " << i;
                EXPECT_EQ(q.pending, f.pending) << "object " << i;
            }
            if (HasFailure())
                break;
        }
        return {quick.Reactions(), full.Reactions()};
    }
};

TEST_F(LinkObjReproShortcutTest, HierarchiesWithoutLoopsAgreeAfterEveryStep) {
    int quick = 0;
    int full = 0;
    for (unsigned seed = 1; seed <= 100; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        auto const [q, f] = Compare(seed, false);
        quick += q;
        full += f;
        if (HasFailure())
            break;
    }
    // The full runs repeat what the shortcut knew.
    EXPECT_LT(quick, full);
}

TEST_F(LinkObjReproShortcutTest, HierarchiesWithLoopsAgreeAfterEveryStep) {
    for (unsigned seed = 100; seed <= 200; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Compare(seed, true);
        if (HasFailure())
            break;
    }
}

// After a change of the graph the first step re-propagates again; the
// shortcut holds only for the object whose start step was the last one.
TEST_F(LinkObjReproShortcutTest, ChangesAndOtherStartsEndTheShortcut) {
    auto make = [&](std::string const& name) {
        auto* obj = new ReproObj(Ident(name, A()));
        EXPECT_EQ(LinkObj::CompleteCreation(obj, nullptr), mgNoErr);
        return obj;
    };
    ReproObj* const bottom = make("bottom.vi");
    ReproObj* const mid = make("mid.vi");
    ReproObj* const other = make("other.vi");
    ReproObj* const top = make("top.vi");
    Link(mid, bottom);
    Link(other, bottom);
    Link(top, mid);
    Link(top, other);
    bottom->selfBad = true;
    ASSERT_EQ(LinkObj::TestIfSelfChangedGoodBadState(bottom, nullptr), mgNoErr);
    auto triple = [](ReproObj* obj, ReproObj* between) {
        bool wasBad = false;
        EXPECT_EQ(LinkObj::StartLinkObjErrRecalculation(obj, &wasBad), mgNoErr);
        if (between) {
            bool otherWasBad = false;
            EXPECT_EQ(LinkObj::StartLinkObjErrRecalculation(between, &otherWasBad), mgNoErr);
            EXPECT_EQ(between->RecalculateSetOfBadSubObjs(), mgNoErr);
            EXPECT_EQ(LinkObj::FinishLinkObjErrRecalculation(between, otherWasBad), mgNoErr);
        }
        EXPECT_EQ(obj->RecalculateSetOfBadSubObjs(), mgNoErr);
        EXPECT_EQ(LinkObj::FinishLinkObjErrRecalculation(obj, wasBad), mgNoErr);
    };
    triple(mid, nullptr);
    // Another object's steps between the start and the recalculation.
    triple(mid, other);
    NoteLinkGraphChange();
    triple(mid, nullptr);
    for (ReproObj* obj : {mid, other, top})
        EXPECT_EQ(obj->ErrReport().BadExtern().BadBelow(), std::set<LinkObj*>{bottom});
    EXPECT_EQ(top->ErrReport().BadExtern().ExtraPaths(bottom), 1u) << "two paths";
    EXPECT_EQ(mid->ErrReport().BadExtern().ExtraPaths(bottom), 0u);
}

}  // namespace ZB_FILE_LOCAL
