// The typed binary writer storing 1M int32 big-endian, value by value and as
// one run, beside a plain loop that byte-swaps the same values into a buffer.
// The comparing benchmarks report "ratio" = writer time / loop time, both
// measured in the same run.

#include <benchmark/benchmark.h>

#include <algorithm>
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

MgErr WriteWithWriter(uint8_t* block) {
    StaticOutputBuf out(block, kCount * 4);
    BinDataWriter w(&out, kBigEndianizer);
    for (int32_t v : Values())
        w.WriteI32(v);
    MgErr const err = w.GetError();
    benchmark::DoNotOptimize(err);
    return err;
}

MgErr WriteRunWithWriter(uint8_t* block) {
    StaticOutputBuf out(block, kCount * 4);
    BinDataWriter w(&out, kBigEndianizer);
    w.WriteRun(Values().data(), kCount);
    MgErr const err = w.GetError();
    benchmark::DoNotOptimize(err);
    return err;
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

// Fails the run unless the writer's last call succeeded and its bytes are the
// loop's.
void ExpectLoopBytes(benchmark::State& state, MgErr err, uint8_t const* written) {
    std::vector<uint8_t> expected(kCount * 4);
    WriteWithLoop(expected.data());
    if (ExpectNoErr(state, err, "BinDataWriter"))
        Expect(state, written && std::equal(expected.begin(), expected.end(), written),
               "the writer did not write the values big-endian");
}

void BM_Write1MInt32_Writer(benchmark::State& state) {
    std::vector<uint8_t> block(kCount * 4);
    MgErr err = mgNoErr;
    for (auto _ : state)
        err = WriteWithWriter(block.data());
    ExpectLoopBytes(state, err, block.data());
    state.SetBytesProcessed(int64_t(state.iterations()) * kCount * 4);
}
BENCHMARK(BM_Write1MInt32_Writer)->Unit(benchmark::kMicrosecond);

// Into a handle that grows as the values come.
void BM_Write1MInt32_WriterIntoHandle(benchmark::State& state) {
    EnsureMemoryManager();
    MgErr err = mgNoErr;
    int32_t size = 0;
    for (auto _ : state) {
        HandleOutputBuf out(0);
        BinDataWriter w(&out, kBigEndianizer);
        for (int32_t v : Values())
            w.WriteI32(v);
        err = w.GetError();
        DSHandle const h = out.GetHandle(false);
        benchmark::DoNotOptimize(h);
        size = h ? DSGetHandleSize(h) : -1;
    }
    if (ExpectNoErr(state, err, "BinDataWriter") &&
        Expect(state, size == static_cast<int32_t>(kCount * 4), "the handle does not hold the bytes written")) {
        // The bytes of one more, untimed, write.
        HandleOutputBuf out(0);
        BinDataWriter w(&out, kBigEndianizer);
        for (int32_t v : Values())
            w.WriteI32(v);
        DSHandle const h = out.GetHandle(false);
        ExpectLoopBytes(state, w.GetError(), h ? *h : nullptr);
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
    MgErr err = mgNoErr;
    CompareInBatches(
        state, 1, [&] { err = WriteWithWriter(block.data()); }, [&] { WriteWithLoop(block.data()); });
    // The writer's batch runs last: the block holds its bytes.
    ExpectLoopBytes(state, err, block.data());
}
BENCHMARK(BM_Write1MInt32_WriterVsLoop)->Unit(benchmark::kMicrosecond);

void BM_Write1MInt32_WriterRunVsLoop(benchmark::State& state) {
    std::vector<uint8_t> block(kCount * 4);
    MgErr err = mgNoErr;
    CompareInBatches(
        state, 1, [&] { err = WriteRunWithWriter(block.data()); }, [&] { WriteWithLoop(block.data()); });
    // The writer's batch runs last: the block holds its bytes.
    ExpectLoopBytes(state, err, block.data());
}
BENCHMARK(BM_Write1MInt32_WriterRunVsLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
