// Interning and reading of identities and refnum types, each beside what the
// standard library does for the same job, in alternating batches ("ratio" is
// engine / standard): the check-in hit of a basic identity (1 and 8 threads,
// all on the same identity) and of a simple refnum descriptor beside a locked
// std::unordered_map lookup that hands out a counted pointer, and ReadData of
// 1M refnums beside a plain __builtin_bswap32 loop.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "BenchSupport.h"
#include "manager/format/BinDataReader.h"
#include "manager/memory/InputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/core/TypeManagerObjects.h"
#include "typedesc/refnum/TDBasicRIDo.h"
#include "typedesc/refnum/TDSimpleRefnum.h"

TD_SIMPLE_REFNUM_KIND(BenchOccurrence, 4, IsOccurrenceRef);

namespace {

constexpr int32_t kRefnums = 1 << 20;
constexpr int kBatch = 256;

// A shared map of counted objects, looked up under its lock as a dictionary is.
class LockedMap {
public:
    LockedMap() {
        for (uint32_t key = 0; key < 1000; ++key)
            m_map.emplace(key * key, std::make_shared<uint32_t>(key));
    }
    std::shared_ptr<uint32_t> Find(uint32_t key) {
        std::lock_guard<std::mutex> const lock(m_mutex);
        auto const it = m_map.find(key);
        return it == m_map.end() ? nullptr : it->second;
    }

private:
    std::mutex m_mutex;
    std::unordered_map<uint32_t, std::shared_ptr<uint32_t>> m_map;
};

LockedMap& Map() {
    static LockedMap s_map;
    return s_map;
}

void SetUp() {
    EnsureMemoryManager();
    RegisterTypeDescFamilies();
}

void BM_BasicRIDoCheckIn_vs_LockedUnorderedMap(benchmark::State& state) {
    SetUp();
    TDRBasicRIDo const held(5u);
    CompareInBatches(
        state, kBatch, [] { benchmark::DoNotOptimize(TDRBasicRIDo(5u).GetTDOMIdImpPtr().get()); },
        [] { benchmark::DoNotOptimize(Map().Find(25).get()); });
}
BENCHMARK(BM_BasicRIDoCheckIn_vs_LockedUnorderedMap)->Threads(1)->Threads(8)->UseRealTime();

void BM_SimpleRefnumCheckIn_vs_LockedUnorderedMap(benchmark::State& state) {
    SetUp();
    TDRBenchOccurrenceRefnum const held;
    TDWBenchOccurrenceRefnum const own;
    CompareInBatches(
        state, kBatch, [&own] { benchmark::DoNotOptimize(CheckInTD(own.GetTDImpPtr().get()).get()); },
        [] { benchmark::DoNotOptimize(Map().Find(25).get()); });
}
BENCHMARK(BM_SimpleRefnumCheckIn_vs_LockedUnorderedMap)->Threads(1)->UseRealTime();

void BM_ReadData1MRefnums_vs_Bswap32Loop(benchmark::State& state) {
    SetUp();
    std::vector<uint8_t> in(static_cast<size_t>(kRefnums) * 4);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<uint8_t>(i * 7 + 1);
    std::vector<uint32_t> out(kRefnums);
    TDRBenchOccurrenceRefnum const td;
    CompareInBatches(
        state, 1,
        [&] {
            MemInputBuf buffer(in.data(), static_cast<uint32_t>(in.size()));
            BinDataReader reader(&buffer, kBigEndianizer);
            int32_t err = 0;
            benchmark::DoNotOptimize(td.ReadData(&reader, out.data(), kRefnums, &err));
            benchmark::ClobberMemory();
        },
        [&] {
            for (int32_t i = 0; i < kRefnums; ++i) {
                uint32_t v;
                std::memcpy(&v, in.data() + static_cast<size_t>(i) * 4, 4);
                out[static_cast<size_t>(i)] = __builtin_bswap32(v);
            }
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        });
}
BENCHMARK(BM_ReadData1MRefnums_vs_Bswap32Loop)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
