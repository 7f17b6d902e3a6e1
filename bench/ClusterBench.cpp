// Clusters of 20 elements: the check-in of one already interned beside an
// std::unordered_map lookup, and the offset of its last element beside a
// precomputed offset table, each in alternating batches with "ratio".

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "BenchSupport.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/numeric/TDNumeric.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"

namespace {

constexpr uint32_t kElts = 20;
constexpr int kOffsetBatch = 16384;

// An interned cluster of 20 numbers of mixed sizes.
TDRCluster const& Cluster20() {
    static TDRCluster const c = [] {
        EnsureMemoryManager();
        RegisterTypeDescFamilies();
        TDWCluster w;
        for (uint32_t i = 0; i < kElts; ++i) {
            switch (i % 4) {
                case 0: w.AppendEltTD(TDRInt8()); break;
                case 1: w.AppendEltTD(TDRFloat64()); break;
                case 2: w.AppendEltTD(TDRInt16()); break;
                default: w.AppendEltTD(TDRInt32()); break;
            }
        }
        return TDRCluster(w);
    }();
    return c;
}

void BM_ClusterCheckInInterned(benchmark::State& state) {
    TDImp const* const cluster = Cluster20().GetTDImpPtr().get();
    std::unordered_map<uint32_t, std::shared_ptr<int>> table;
    for (uint32_t i = 0; i < 1000; ++i)
        table.emplace(i * 2654435761u, std::make_shared<int>(static_cast<int>(i)));
    uint32_t const key = 500 * 2654435761u;
    TDImp const* interned = nullptr;
    CompareInBatches(
        state, 256,
        [cluster, &interned] {
            TDImpPtr const found = CheckInTD(cluster);
            Keep(interned, found.get());
        },
        [&table, key] {
            std::shared_ptr<int> found;
            auto const it = table.find(key);
            if (it != table.end())
                found = it->second;
            benchmark::DoNotOptimize(found.get());
        });
    Expect(state, interned == cluster, "CheckInTD did not give the interned cluster");
}
BENCHMARK(BM_ClusterCheckInInterned)->Threads(1)->Threads(8)->UseRealTime();

void BM_ClusterLastEltOffset(benchmark::State& state) {
    TDRCluster const& cluster = Cluster20();
    std::vector<int32_t> offsets;
    for (uint32_t i = 0; i < kElts; ++i)
        offsets.push_back(cluster.GetEltOffset(i, 0));
    uint32_t last = kElts - 1;
    int32_t offset = -1, stored = -1;
    // A look-up of either side takes about a nanosecond: batches long enough
    // for the clock to measure them. Each side reads its offset and keeps it.
    CompareInBatches(
        state, kOffsetBatch,
        [&cluster, &last, &offset] {
            benchmark::DoNotOptimize(last);
            Keep(offset, cluster.GetEltOffset(last, 0));
        },
        [&offsets, &last, &stored] {
            benchmark::DoNotOptimize(last);
            Keep(stored, offsets[last]);
        });
    bool const laidOut = offsets.front() == 0 && std::is_sorted(offsets.begin(), offsets.end());
    Expect(state, laidOut && offset > 0 && offset == offsets.back() && stored == offset,
           "GetEltOffset did not give the last element's offset");
}
BENCHMARK(BM_ClusterLastEltOffset);

}  // namespace
