// Handles against the C heap: new and dispose, growth by resizing, and the
// validity check, from one and from eight threads at once. Each comparing
// benchmark alternates batches of the handle operation and of its C-heap
// equivalent on the same thread and reports both figures and their ratio
// (handle / C heap).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "BenchSupport.h"
#include "manager/memory/MemoryFullInfo.h"
#include "manager/memory/MemZone.h"
#include "manager/memory/MemoryManager.h"

namespace {

constexpr int kBatch = 1000;

void BM_NewDispose_vs_MallocFree(benchmark::State& state) {
    EnsureMemoryManager();
    const auto size = static_cast<uint32_t>(state.range(0));
    bool made = true, allocated = true;
    CompareInBatches(
        state, kBatch,
        [size, &made] {
            UHandle h = DSNewHandle(size);
            benchmark::DoNotOptimize(h);
            made = made && h;
            DSDisposeHandle(h);
        },
        [size, &allocated] {
            void* p = std::malloc(size);
            benchmark::DoNotOptimize(p);
            allocated = allocated && p;
            std::free(p);
        });
    Expect(state, made, "DSNewHandle returned null");
    Expect(state, allocated, "malloc returned null");
}
BENCHMARK(BM_NewDispose_vs_MallocFree)->Arg(16)->Arg(256)->Threads(1)->Threads(8)->UseRealTime();

// One resize per call, through the sizes 16, 32, ..., 4096 and back to 16.
void BM_SetHandleSizeGrowth_vs_Realloc(benchmark::State& state) {
    EnsureMemoryManager();
    UHandle h = DSNewHandle(16);
    void* p = std::malloc(16);
    if (!Expect(state, h && p, "the blocks could not be made"))
        return;
    uint32_t hSize = 16, pSize = 16;
    auto next = [](uint32_t s) { return s >= 4096 ? 16u : s * 2; };
    MgErr err = mgNoErr;
    bool reallocated = true;
    CompareInBatches(
        state, kBatch,
        [&] {
            hSize = next(hSize);
            if (MgErr const e = DSSetHandleSize(h, hSize))
                err = e;
            benchmark::DoNotOptimize(*h);
        },
        [&] {
            pSize = next(pSize);
            p = std::realloc(p, pSize);
            benchmark::DoNotOptimize(p);
            reallocated = reallocated && p;
        });
    if (ExpectNoErr(state, err, "DSSetHandleSize"))
        Expect(state, DSGetHandleSize(h) == static_cast<int32_t>(hSize), "DSSetHandleSize did not resize the handle");
    Expect(state, reallocated, "realloc returned null");
    DSDisposeHandle(h);
    std::free(p);
}
BENCHMARK(BM_SetHandleSizeGrowth_vs_Realloc)->Threads(1)->Threads(8)->UseRealTime();

// The same growth for each of sixteen handles in turn, beside as many C-heap
// blocks of the same sizes as the handles' data blocks (the data and the
// zone's header), made in turn with them. With one block a side, where each
// block lies against its neighbours decides how the C heap resizes it and
// can favour either side; here both ask the C heap for the same sizes from
// the same kinds of places, and only the handle layer's own work tells them
// apart.
void BM_SetHandleSizeGrowthOfMany_vs_Realloc(benchmark::State& state) {
    EnsureMemoryManager();
    constexpr int kBlocks = 16;
    UHandle handles[kBlocks];
    void* blocks[kBlocks];
    uint32_t hSizes[kBlocks], pSizes[kBlocks];  // each block starts at another point of the cycle
    for (int i = 0; i < kBlocks; ++i) {
        handles[i] = DSNewHandle(16);
        blocks[i] = std::malloc(kMemHeaderSize + 16);
        hSizes[i] = pSizes[i] = 16u << (i % 9);
    }
    int hNext = 0, pNext = 0;
    auto next = [](uint32_t s) { return s >= 4096 ? 16u : s * 2; };
    MgErr err = mgNoErr;
    bool reallocated = true;
    CompareInBatches(
        state, kBatch,
        [&] {
            int const i = hNext;
            hNext = (hNext + 1) % kBlocks;
            hSizes[i] = next(hSizes[i]);
            if (MgErr const e = DSSetHandleSize(handles[i], hSizes[i]))
                err = e;
            benchmark::DoNotOptimize(*handles[i]);
        },
        [&] {
            int const i = pNext;
            pNext = (pNext + 1) % kBlocks;
            pSizes[i] = next(pSizes[i]);
            blocks[i] = std::realloc(blocks[i], kMemHeaderSize + pSizes[i]);
            benchmark::DoNotOptimize(blocks[i]);
            reallocated = reallocated && blocks[i];
        });
    bool resized = true;
    for (int i = 0; i < kBlocks; ++i)
        resized = resized && DSGetHandleSize(handles[i]) == static_cast<int32_t>(hSizes[i]);
    if (ExpectNoErr(state, err, "DSSetHandleSize"))
        Expect(state, resized, "DSSetHandleSize did not resize the handles");
    Expect(state, reallocated, "realloc returned null");
    for (int i = 0; i < kBlocks; ++i) {
        DSDisposeHandle(handles[i]);
        std::free(blocks[i]);
    }
}
BENCHMARK(BM_SetHandleSizeGrowthOfMany_vs_Realloc)->Threads(1)->Threads(8)->UseRealTime();

// Checks of handles in the block the cache holds, and of handles spread over
// three blocks so that the two-entry cache misses and the chain is walked.
void BM_CheckHandle(benchmark::State& state) {
    EnsureMemoryManager();
    const bool spread = state.range(0) != 0;
    std::vector<UHandle> all;
    for (int i = 0; i < (spread ? 3 : 1) * 10000 + 3; ++i)
        all.push_back(DSNewHandle(1));
    // Handles more than a block's span apart lie in different blocks.
    std::vector<UHandle> sorted = all;
    std::sort(sorted.begin(), sorted.end());
    std::vector<UHandle> probes{sorted.front()};
    const uintptr_t span = 10000 * sizeof(void*);
    for (UHandle h : sorted) {
        if (probes.size() == 3)
            break;
        if (!spread || reinterpret_cast<uintptr_t>(h) - reinterpret_cast<uintptr_t>(probes.back()) > span)
            probes.push_back(h);
    }
    size_t k = 0;
    MgErr err = mgNoErr;
    for (auto _ : state) {
        MgErr const e = DSCheckHandle(probes[k]);
        benchmark::DoNotOptimize(e);
        if (e)
            err = e;
        k = (k + 1) % probes.size();
    }
    ExpectNoErr(state, err, "DSCheckHandle");
    for (UHandle h : all)
        DSDisposeHandle(h);
}
BENCHMARK(BM_CheckHandle)->Arg(0)->Arg(1)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace
