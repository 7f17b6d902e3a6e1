// Resolve over buckets holding many waiting references (the own bucket, and
// with it the bucket of an identity the object was found in place of), at
// two sizes in one run: "ratio" is the time per reference of the large
// graph over that of the small one (about 1 when the cost is linear).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "BenchLinkRef.h"
#include "BenchSupport.h"
#include "linker/base/LinkBuckets.h"
#include "linker/base/LoadState.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/linkobj/LinkRef.h"

namespace {

constexpr int kSmall = 500;
constexpr int kLarge = 8000;

class BenchObj final : public LinkObj {
public:
    explicit BenchObj(LinkIdentity const& id) : LinkObj(id) {}
    uint32_t GetType() const override { return kLinkObjVI; }
};

LinkIdentity Named(std::string const& name) {
    unsigned char p[256] = {static_cast<unsigned char>(name.size())};
    name.copy(reinterpret_cast<char*>(p + 1), name.size());
    return LinkIdentity(p, nullptr, nullptr, LinkIdentity::kArchiveUnknown);
}

// Nanoseconds per reference of one Resolve over count references waiting
// for the object's identity and, when replaced is set, count waiting for the
// one it replaces; -1 when a reference was left unpatched.
double ResolveOnce(int count, bool replaced) {
    LinkIdentity const found = Named("found" + std::to_string(count) + ".vi");
    LinkIdentity const asked = Named("asked" + std::to_string(count) + ".vi");
    auto* holder = new BenchObj(Named("holder" + std::to_string(count) + ".vi"));
    LinkObj::CompleteCreation(holder, nullptr);
    std::vector<BenchRef*> refs;
    for (int i = 0; i < (replaced ? 2 : 1) * count; ++i) {
        refs.push_back(new BenchRef(i % 2 && replaced ? asked : found, holder));
        LinkRef::CompleteCreation(refs.back(), nullptr, 0);
    }
    LoadState ls(0);
    ls.AddReplacement(asked, found);
    auto* obj = new BenchObj(found);
    auto const start = std::chrono::steady_clock::now();
    obj->Resolve(&ls);
    auto const stop = std::chrono::steady_clock::now();
    bool all = true;
    for (BenchRef* ref : refs)
        all = all && ref->GetRefee() == obj;
    LinkObj::CompleteCreation(obj, nullptr);
    holder->Remove(0);
    obj->Remove(0);
    if (!all)
        return -1;
    return std::chrono::duration<double, std::nano>(stop - start).count() / double(refs.size());
}

// Both sizes in one run; the counters give the time per reference of each
// and their ratio.
void ResolveSmallVsLarge(benchmark::State& state, bool replaced) {
    EnsureStartUpThread();
    if (!Expect(state, CreateLinkBuckets(), "the link graph could not be built"))
        return;
    double small = 0, large = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        double const s = ResolveOnce(kSmall, replaced);
        double const l = ResolveOnce(kLarge, replaced);
        if (!Expect(state, s >= 0 && l >= 0, "a waiting reference was not patched"))
            return;
        small += s;
        large += l;
        ++rounds;
    }
    state.counters["ns_per_ref_500"] = small / double(rounds);
    state.counters["ns_per_ref_8000"] = large / double(rounds);
    state.counters["ratio"] = small > 0 ? large / small : 0;
}

// The references of the own bucket stay in it when patched.
void BM_ResolveOwnBucket(benchmark::State& state) {
    ResolveSmallVsLarge(state, false);
}
BENCHMARK(BM_ResolveOwnBucket)->Unit(benchmark::kMillisecond);

// Those of the replacement bucket move to the object's bucket as they are
// patched.
void BM_ResolveWithReplacementBucket(benchmark::State& state) {
    ResolveSmallVsLarge(state, true);
}
BENCHMARK(BM_ResolveWithReplacementBucket)->Unit(benchmark::kMillisecond);

}  // namespace
