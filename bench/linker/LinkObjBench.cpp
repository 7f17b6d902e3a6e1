// Finding a link object among 10,000 in the link graph's hash table
// (FindLinkObj, by identity) beside an std::unordered_map lookup of the
// same keys, in alternating batches; "ratio" is engine / map.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "BenchSupport.h"
#include "linker/base/LinkBuckets.h"
#include "linker/linkobj/LinkObj.h"

namespace {

// Builds one graph of objects on first use and looks them up by turns through the engine and
// through a map filled from the same vectors. Both sides walk the keys in creation order, each
// with its own cursor. Every result is compared with the object stored at that index, and a miss
// on either side fails the run at the end.
constexpr int kObjects = 10000;

class BenchLinkObj final : public LinkObj {
public:
    explicit BenchLinkObj(LinkIdentity const& id) : LinkObj(id) {}
    uint32_t GetType() const override { return kLinkObjVI; }
};

// The graph: one completed object for each key, never removed.
struct Graph {
    Graph() {
        EnsureStartUpThread();
        ok = CreateLinkBuckets();
        for (int i = 0; ok && i < kObjects; ++i) {
            std::string const name = "sub" + std::to_string(i) + ".vi";
            // A length byte comes before the characters: "sub0.vi" stores 7, and the longest name,
            // "sub9999.vi", stores 10.
            unsigned char p[256] = {static_cast<unsigned char>(name.size())};
            name.copy(reinterpret_cast<char*>(p + 1), name.size());
            ids.emplace_back(p, nullptr, nullptr, LinkIdentity::kArchiveUnknown);
            // Index i must mean the same object in ids, objs and keys, since the lookups compare
            // across them.
            objs.push_back(new BenchLinkObj(ids.back()));
            ok = LinkObj::CompleteCreation(objs.back(), nullptr) == mgNoErr;
            keys.push_back(name);
        }
    }
    bool ok = false;
    std::vector<LinkIdentity> ids;
    std::vector<LinkObj*> objs;
    std::vector<std::string> keys;
};

Graph& TheGraph() {
    static Graph s_graph;
    return s_graph;
}

void BM_FindLinkObjVsUnorderedMap(benchmark::State& state) {
    Graph& graph = TheGraph();
    // A build that stopped early leaves the vectors shorter than kObjects, and the loops below
    // would index past their ends.
    if (!Expect(state, graph.ok, "the link graph could not be built"))
        return;
    std::unordered_map<std::string, LinkObj*> map;
    for (int i = 0; i < kObjects; ++i)
        map.emplace(graph.keys[std::size_t(i)], graph.objs[std::size_t(i)]);
    std::size_t engineAt = 0, mapAt = 0;
    int misses = 0;
    CompareInBatches(
        state, 1000,
        [&] {
            LinkObj* const found = LinkObj::FindLinkObj(graph.ids[engineAt], 0);
            misses += found != graph.objs[engineAt];
            benchmark::DoNotOptimize(found);
            // Wraps from 9999 to 0 by a comparison, which keeps a division out of the timed work.
            engineAt = engineAt + 1 == kObjects ? 0 : engineAt + 1;
        },
        [&] {
            auto const found = map.find(graph.keys[mapAt]);
            // The end test must come first, as end() cannot be dereferenced.
            misses += found == map.end() || found->second != graph.objs[mapAt];
            benchmark::DoNotOptimize(found);
            mapAt = mapAt + 1 == kObjects ? 0 : mapAt + 1;
        });
    Expect(state, misses == 0, "a lookup did not find its object");
}
BENCHMARK(BM_FindLinkObjVsUnorderedMap);

}  // namespace
