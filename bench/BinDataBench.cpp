// The typed binary writer storing 1M int32 big-endian, value by value and as
// one run, beside a plain loop that byte-swaps the same values into a buffer.
// The comparing benchmarks report "ratio" = writer time / loop time, both
// measured in the same run.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchSupport.h"
#include "manager/format/BinDataWriter.h"
#include "manager/memory/MemoryFullInfo.h"
#include "manager/memory/MemoryManager.h"
#include "manager/memory/OutputBuf.h"

namespace {

constexpr uint32_t kCount = 1u << 20;

std::vector<int32_t> const& Values() {
    static std::vector<int32_t> const s_values = [] {
        std::vector<int32_t> v(kCount);
        uint32_t x = 7;
        for (auto& value : v) {
            x = x * 1664525 + 1013904223;
            value = int32_t(x);
        }
        return v;
    }();
    return s_values;
}

void WriteWithWriter(uint8_t* block) {
    StaticOutputBuf out(block, kCount * 4);
    BinDataWriter w(&out, kBigEndianizer);
    for (int32_t v : Values())
        w.WriteI32(v);
    benchmark::DoNotOptimize(w.GetError());
}

void WriteRunWithWriter(uint8_t* block) {
    StaticOutputBuf out(block, kCount * 4);
    BinDataWriter w(&out, kBigEndianizer);
    w.WriteRun(Values().data(), kCount);
    benchmark::DoNotOptimize(w.GetError());
}

void WriteWithLoop(uint8_t* block) {
    uint8_t* p = block;
    for (int32_t v : Values()) {
        uint32_t const u = uint32_t(v);
        p[0] = uint8_t(u >> 24);
        p[1] = uint8_t(u >> 16);
        p[2] = uint8_t(u >> 8);
        p[3] = uint8_t(u);
        p += 4;
    }
    benchmark::ClobberMemory();
}

void BM_Write1MInt32_Writer(benchmark::State& state) {
    std::vector<uint8_t> block(kCount * 4);
    for (auto _ : state)
        WriteWithWriter(block.data());
    state.SetBytesProcessed(int64_t(state.iterations()) * kCount * 4);
}
BENCHMARK(BM_Write1MInt32_Writer)->Unit(benchmark::kMicrosecond);

// Into a handle that grows as the values come.
void BM_Write1MInt32_WriterIntoHandle(benchmark::State& state) {
    EnsureMemoryManager();
    for (auto _ : state) {
        HandleOutputBuf out(0);
        BinDataWriter w(&out, kBigEndianizer);
        for (int32_t v : Values())
            w.WriteI32(v);
        benchmark::DoNotOptimize(out.GetHandle(false));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kCount * 4);
}
BENCHMARK(BM_Write1MInt32_WriterIntoHandle)->Unit(benchmark::kMicrosecond);

void BM_Write1MInt32_PlainLoop(benchmark::State& state) {
    std::vector<uint8_t> block(kCount * 4);
    for (auto _ : state)
        WriteWithLoop(block.data());
    state.SetBytesProcessed(int64_t(state.iterations()) * kCount * 4);
}
BENCHMARK(BM_Write1MInt32_PlainLoop)->Unit(benchmark::kMicrosecond);

void BM_Write1MInt32_WriterVsLoop(benchmark::State& state) {
    std::vector<uint8_t> block(kCount * 4);
    CompareInBatches(
        state, 1, [&] { WriteWithWriter(block.data()); }, [&] { WriteWithLoop(block.data()); });
}
BENCHMARK(BM_Write1MInt32_WriterVsLoop)->Unit(benchmark::kMicrosecond);

void BM_Write1MInt32_WriterRunVsLoop(benchmark::State& state) {
    std::vector<uint8_t> block(kCount * 4);
    CompareInBatches(
        state, 1, [&] { WriteRunWithWriter(block.data()); }, [&] { WriteWithLoop(block.data()); });
}
BENCHMARK(BM_Write1MInt32_WriterRunVsLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
