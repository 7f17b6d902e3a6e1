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
#include "typedesc/core/descriptor/TypeManagerObjects.h"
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

// Fails the run unless the map's lookup found 25's object.
void ExpectFound(benchmark::State& state, uint32_t const* found) {
    Expect(state, found && *found == 5, "the map lookup did not find the key");
}

void BM_BasicRIDoCheckIn_vs_LockedUnorderedMap(benchmark::State& state) {
    SetUp();
    TDRBasicRIDo const held(5u);
    TDOMIdImp const* interned = nullptr;
    uint32_t const* found = nullptr;
    CompareInBatches(
        state, kBatch, [&interned] { Keep(interned, TDRBasicRIDo(5u).GetTDOMIdImpPtr().get()); },
        [&found] { Keep(found, Map().Find(25).get()); });
    Expect(state, interned && interned == held.GetTDOMIdImpPtr().get(), "the identity is not the interned one");
    ExpectFound(state, found);
}
BENCHMARK(BM_BasicRIDoCheckIn_vs_LockedUnorderedMap)->Threads(1)->Threads(8)->UseRealTime();

void BM_SimpleRefnumCheckIn_vs_LockedUnorderedMap(benchmark::State& state) {
    SetUp();
    TDRBenchOccurrenceRefnum const held;
    TDWBenchOccurrenceRefnum const own;
    TDImp const* interned = nullptr;
    uint32_t const* found = nullptr;
    CompareInBatches(
        state, kBatch, [&own, &interned] { Keep(interned, CheckInTD(own.GetTDImpPtr().get()).get()); },
        [&found] { Keep(found, Map().Find(25).get()); });
    Expect(state, interned && interned == held.GetTDImpPtr().get(), "CheckInTD did not give the interned refnum");
    ExpectFound(state, found);
}
BENCHMARK(BM_SimpleRefnumCheckIn_vs_LockedUnorderedMap)->Threads(1)->UseRealTime();

void BM_ReadData1MRefnums_vs_Bswap32Loop(benchmark::State& state) {
    SetUp();
    std::vector<uint8_t> in(static_cast<size_t>(kRefnums) * 4);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<uint8_t>(i * 7 + 1);
    std::vector<uint32_t> out(kRefnums);
    TDRBenchOccurrenceRefnum const td;
    int32_t err = 0, consumed = 0;
    CompareInBatches(
        state, 1,
        [&] {
            MemInputBuf buffer(in.data(), static_cast<uint32_t>(in.size()));
            BinDataReader reader(&buffer, kBigEndianizer);
            err = 0;
            Keep(consumed, td.ReadData(&reader, out.data(), kRefnums, &err));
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
    // The reader's batch runs last: out holds its values.
    if (ExpectNoErr(state, err, "ReadData") &&
        Expect(state, consumed == static_cast<int32_t>(in.size()), "ReadData did not take every refnum")) {
        bool same = true;
        for (size_t i = 0; i < out.size() && same; ++i)
            same = out[i] == (uint32_t{in[4 * i]} << 24 | uint32_t{in[4 * i + 1]} << 16 | uint32_t{in[4 * i + 2]} << 8 |
                              in[4 * i + 3]);
        Expect(state, same, "ReadData did not read the big-endian refnums");
    }
}
BENCHMARK(BM_ReadData1MRefnums_vs_Bswap32Loop)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
