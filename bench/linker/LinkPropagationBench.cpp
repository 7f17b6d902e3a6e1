// Good and bad state propagation over a synthetic VI hierarchy: layers of
// 100 VIs, each calling two VIs of the layer below, the last layer calling
// one bottom VI. Two hierarchies, 500 and 5,000 VIs, in one run; each
// figure is time per VI ("ns_per_VI"), and "ratio" (large / small per VI)
// stays near 1 while the cost grows linearly.
//
// mark+repair: the bottom VI turns bad (test step) and good again.
// load: with the bottom VI bad, every VI goes through the start,
// recalculation and finish steps bottom-up, as a load does. Only the first
// steps re-propagate the bad bottom VI through everything above; after
// that the steps take what is known and tell only the VI and those above
// it that learn something new, so the cost per VI stays flat.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchLinkRef.h"
#include "BenchSupport.h"
#include "linker/base/LinkBuckets.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/linkobj/LinkRef.h"
#include "linker/savable/ExtFuncLinkObj.h"

namespace {

constexpr int kWidth = 100;
constexpr int kSmall = 500;
constexpr int kLarge = 5000;

LinkIdentity NameId(std::string const& name) {
    unsigned char p[256] = {static_cast<unsigned char>(name.size())};
    name.copy(reinterpret_cast<char*>(p + 1), name.size());
    return LinkIdentity(p, nullptr, nullptr, LinkIdentity::kArchiveUnknown);
}

class BenchVI final : public LinkObj {
public:
    explicit BenchVI(LinkIdentity const& id) : LinkObj(id) {}
    uint32_t GetType() const override { return kLinkObjVI; }
    bool SetSelfErrorsCORE(std::set<LinkObj*>*, bool* selfFlag) const override {
        *selfFlag = false;
        return broken;
    }
    MgErr TellRefersThatSubObjStateChanged(LinkObj* sub, LinkObjBadEnum state) override {
        return TellRealErrorRefers(this, sub, state);
    }
    bool broken = false;
};

// vis[0] is the bottom VI; the top layer comes last.
struct Hierarchy {
    explicit Hierarchy(int count) {
        std::string const prefix = "h" + std::to_string(count) + "_";
        for (int i = 0; i < count; ++i) {
            vis.push_back(new BenchVI(NameId(prefix + std::to_string(i) + ".vi")));
            err.Note("CompleteCreation", LinkObj::CompleteCreation(vis.back(), nullptr));
        }
        for (int i = 1; i < count; ++i) {
            int const layerStart = 1 + (i - 1) / kWidth * kWidth;
            if (layerStart == 1) {
                Call(i, 0);
                continue;
            }
            int const j = i - layerStart;
            Call(i, layerStart - kWidth + j);
            Call(i, layerStart - kWidth + (j + 1) % kWidth);
        }
    }
    ~Hierarchy() {
        for (auto it = vis.rbegin(); it != vis.rend(); ++it)
            (*it)->RemoveNoRecurse();
    }
    void Call(int caller, int callee) {
        auto* ref = new BenchRef(vis[std::size_t(callee)]->Identity(), vis[std::size_t(caller)]);
        err.Note("LinkRef::CompleteCreation", LinkRef::CompleteCreation(ref, nullptr, 0));
    }
    BenchVI* Bottom() const { return vis.front(); }
    BenchVI* Top() const { return vis.back(); }
    bool TopKnowsBottomBad() const { return Top()->ErrReport().BadExtern().BadBelow().count(Bottom()) == 1; }

    std::vector<BenchVI*> vis;
    FirstErr err;
};

bool GraphReady() {
    EnsureStartUpThread();
    return CreateLinkBuckets();
}

// The bottom VI turns bad and good again; the top VI must follow.
void MarkAndRepair(Hierarchy& h, bool* ok) {
    h.Bottom()->broken = true;
    h.err.Note("TestIfSelfChangedGoodBadState", LinkObj::TestIfSelfChangedGoodBadState(h.Bottom(), nullptr));
    *ok = *ok && h.TopKnowsBottomBad();
    h.Bottom()->broken = false;
    h.err.Note("TestIfSelfChangedGoodBadState", LinkObj::TestIfSelfChangedGoodBadState(h.Bottom(), nullptr));
    *ok = *ok && !h.Top()->ErrReport().IsBadWithBelowOrFlagged(nullptr);
}

// Every VI recalculated bottom-up with the bottom VI bad, then the bottom
// VI repaired.
void LoadWithBadBottom(Hierarchy& h, bool* ok) {
    h.Bottom()->broken = true;
    h.err.Note("TestIfSelfChangedGoodBadState", LinkObj::TestIfSelfChangedGoodBadState(h.Bottom(), nullptr));
    for (BenchVI* vi : h.vis) {
        bool wasBad = false;
        h.err.Note("StartLinkObjErrRecalculation", LinkObj::StartLinkObjErrRecalculation(vi, &wasBad));
        h.err.Note("RecalculateSetOfBadSubObjs", vi->RecalculateSetOfBadSubObjs());
        h.err.Note("FinishLinkObjErrRecalculation", LinkObj::FinishLinkObjErrRecalculation(vi, wasBad));
    }
    *ok = *ok && h.TopKnowsBottomBad() && h.Top()->ErrReport().BadExtern().ExtraPaths(h.Bottom()) > 0;
    h.Bottom()->broken = false;
    h.err.Note("TestIfSelfChangedGoodBadState", LinkObj::TestIfSelfChangedGoodBadState(h.Bottom(), nullptr));
    *ok = *ok && !h.Top()->ErrReport().IsBadWithBelowOrFlagged(nullptr);
}

// Runs the step over a hierarchy of state.range(0) VIs and reports the time
// per VI; the smaller size runs first and the larger one gives "ratio", its
// time per VI over the smaller one's.
template <void (*Step)(Hierarchy&, bool*)>
void PerVI(benchmark::State& state, double* smallNsPerVI, char const* what) {
    if (!Expect(state, GraphReady(), "the link graph could not be built"))
        return;
    int const count = int(state.range(0));
    Hierarchy h(count);
    bool ok = true;
    double const ns = NsPerIteration(state, [&] { Step(h, &ok); }) / count;
    if (!h.err.ExpectNone(state) || !Expect(state, ok, what))
        return;
    state.counters["ns_per_VI"] = ns;
    if (count == kSmall)
        *smallNsPerVI = ns;
    else if (*smallNsPerVI > 0)
        state.counters["ratio"] = ns / *smallNsPerVI;
}

void BM_MarkAndRepairBottomVI(benchmark::State& state) {
    static double s_small = 0;
    PerVI<MarkAndRepair>(state, &s_small, "the top VI did not follow the bottom VI");
}
BENCHMARK(BM_MarkAndRepairBottomVI)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

void BM_LoadRecalculationWithBadBottomVI(benchmark::State& state) {
    static double s_small = 0;
    PerVI<LoadWithBadBottom>(state, &s_small, "the recalculation lost the bad bottom VI");
}
BENCHMARK(BM_LoadRecalculationWithBadBottomVI)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
