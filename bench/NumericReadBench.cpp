// Reading 1M flattened Int32 and UInt16 values through the descriptors beside
// a plain loop of memcpy and byte swap, each reporting "vs_plain", its time
// per iteration divided by that of the plain one run just before it; and the
// default TDRInt32 (a lookup in the interning dictionary) beside a
// std::unordered_map lookup in alternating batches.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "BenchSupport.h"
#include "manager/format/BinDataReader.h"
#include "manager/memory/InputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/numeric/TDIntegerHandles.h"

namespace {

constexpr int32_t kValues = 1 << 20;

// Bytes for kValues flattened values of up to 4 bytes.
std::vector<uint8_t> const& Flattened() {
    static std::vector<uint8_t> const s_bytes = [] {
        std::vector<uint8_t> b(static_cast<size_t>(kValues) * 4);
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<uint8_t>(i * 7 + 1);
        return b;
    }();
    return s_bytes;
}

// The plain loop's figure of each width: 16 bits at 0, 32 bits at 1.
double s_plainNanos[2] = {};

template <class Value>
void PlainSwapLoop(uint8_t const* src, Value* dst) {
    for (int32_t i = 0; i < kValues; ++i) {
        Value v;
        std::memcpy(&v, src + static_cast<size_t>(i) * sizeof v, sizeof v);
        if constexpr (sizeof(Value) == 4)
            dst[i] = static_cast<Value>(__builtin_bswap32(static_cast<uint32_t>(v)));
        else
            dst[i] = static_cast<Value>(__builtin_bswap16(static_cast<uint16_t>(v)));
    }
}

template <class Value>
void BM_PlainSwap(benchmark::State& state) {
    std::vector<uint8_t> const& in = Flattened();
    std::vector<Value> out(kValues);
    double const nanos = NsPerIteration(state, [&] {
        PlainSwapLoop(in.data(), out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    });
    s_plainNanos[sizeof(Value) / 4] = nanos;
    ReportVsPlain(state, nanos, 0, kValues);
}

template <class Value, class Handle>
void BM_ReadData(benchmark::State& state) {
    EnsureMemoryManager();
    RegisterTypeDescFamilies();
    std::vector<uint8_t> const& in = Flattened();
    std::vector<Value> out(kValues);
    Handle const td;
    int32_t err = 0, consumed = 0;
    double const nanos = NsPerIteration(state, [&] {
        MemInputBuf buffer(in.data(), static_cast<uint32_t>(kValues * sizeof(Value)));
        BinDataReader reader(&buffer, kBigEndianizer);
        err = 0;
        Keep(consumed, td.ReadData(&reader, out.data(), kValues, &err));
        benchmark::ClobberMemory();
    });
    if (ExpectNoErr(state, err, "ReadData") &&
        Expect(state, consumed == static_cast<int32_t>(kValues * sizeof(Value)), "ReadData did not take every value")) {
        bool same = true;
        for (int32_t i = 0; i < kValues && same; ++i) {
            std::make_unsigned_t<Value> v = 0;
            for (size_t b = 0; b < sizeof v; ++b)
                v = static_cast<decltype(v)>(v << 8 | in[static_cast<size_t>(i) * sizeof v + b]);
            same = out[static_cast<size_t>(i)] == static_cast<Value>(v);
        }
        Expect(state, same, "ReadData did not read the big-endian values");
    }
    ReportVsPlain(state, nanos, s_plainNanos[sizeof(Value) / 4], kValues);
}

BENCHMARK(BM_PlainSwap<int32_t>)->Name("BM_PlainSwap32")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadData<int32_t, TDRInt32>)->Name("BM_ReadDataInt32")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSwap<uint16_t>)->Name("BM_PlainSwap16")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadData<uint16_t, TDRUInt16>)->Name("BM_ReadDataUInt16")->Unit(benchmark::kMicrosecond);

// The built-in Int32 descriptor's handle beside a std::unordered_map find by
// name, in alternating batches; "vs_std" is the median ratio.
void BM_TDRInt32Default(benchmark::State& state) {
    EnsureMemoryManager();
    RegisterTypeDescFamilies();
    TDRInt32 const held;
    std::unordered_map<std::string, int> map;
    for (int i = 0; i < 1000; ++i)
        map.emplace("type" + std::to_string(i), i);
    std::string const key = "type500";
    auto found = map.end();
    TDImp const* imp = nullptr;
    CompareInBatches(
        state, 256,
        [&imp] {
            TDRInt32 const td;
            Keep(imp, td.GetTDImpPtr().get());
        },
        [&] { Keep(found, map.find(key)); });
    Expect(state, imp && imp == held.GetTDImpPtr().get(), "TDRInt32 did not give the interned descriptor");
    Expect(state, found != map.end() && found->second == 500, "the lookup did not find the key");
    auto const ratio = state.counters.find("ratio");
    if (ratio != state.counters.end())
        state.counters["vs_std"] = ratio->second;
}
BENCHMARK(BM_TDRInt32Default);

}  // namespace
