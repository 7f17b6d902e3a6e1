// Comparing two equal arrays of 1M Int32 and of 1M Float64, and 100,000
// pairs of small clusters without handles, through CompareData beside memcmp
// and std::lexicographical_compare; appending 64K single elements through
// FlatVectorResize beside std::vector::push_back and beside a C entry point
// of the same shape (in alternating batches, "vs_plain" their median ratio). Each other engine benchmark
// reports "vs_plain", its time per iteration divided by that of the memcmp
// (or push_back) run before it (goal: within 1.5 for equal Int32 arrays;
// the clusters the ratio of medians of batches alternating with the memcmp
// loop), and "vs_lexicographical" beside the standard algorithm.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "GrowthPeer.h"
#include "data/core/CompareData.h"
#include "data/core/FlatResize.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/core/descriptor/TDFlatForm.h"
#include "typedesc/numeric/TDNumeric.h"

namespace {

constexpr int32_t kElts = 1 << 20;
constexpr int32_t kClusters = 100000;
// {UInt8, Int32, Float64}: 16 bytes with padding after the UInt8.
constexpr uint8_t kFlatCluster[] = {0x00, 0x12, 0x00, 0x50, 0x00, 0x03, 0x00, 0x04, 0x00,
                                    0x05, 0x00, 0x04, 0x00, 0x03, 0x00, 0x04, 0x00, 0x0A};
constexpr size_t kClusterSize = 16;

// Times in nanoseconds of one iteration of each plain run; 0 means that the run has not taken
// place.
struct Plain {
    double memcmp = 0;
    double lexicographical = 0;
};
// The plain benchmarks fill these and the engine benchmarks read them later in the same process,
// so the order of registration at the end matters.
Plain s_int32;
Plain s_float64;
Plain s_clusters;

// The lexicographical time is tested first because it stays 0 when a filter leaves that run out,
// and the division would then give no usable ratio.
void Report(benchmark::State& state, double nanos, Plain const& plain, int64_t values) {
    ReportVsPlain(state, nanos, plain.memcmp, values);
    if (plain.lexicographical > 0)
        state.counters["vs_lexicographical"] = nanos / plain.lexicographical;
}

// Gives -3, 4, 11 and so on. The largest value for kElts elements is 1048575 * 7 - 3 = 7340022,
// which an int32_t and a double both hold exactly.
template <class T>
std::vector<T> Values(int32_t n) {
    std::vector<T> v(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = static_cast<T>(i * 7 - 3);
    return v;
}

// Argument 0 times memcmp and any other the standard algorithm, each into its own field of plain.
// The arrays are equal, so neither can stop early and the whole length is measured.
template <class T>
void PlainArrays(benchmark::State& state, Plain* plain) {
    std::vector<T> const a = Values<T>(kElts);
    std::vector<T> const b = a;
    int r = 0;
    if (state.range(0) == 0) {
        plain->memcmp = NsPerIteration(state, [&] {
            Keep(r, std::memcmp(a.data(), b.data(), a.size() * sizeof(T)));
        });
        ReportVsPlain(state, plain->memcmp, 0, kElts);
    } else {
        // lexicographical_compare returns false for equal ranges, which becomes 0 in r, so the one
        // check below serves both branches.
        plain->lexicographical = NsPerIteration(state, [&] {
            Keep(r, std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end()));
        });
        ReportVsPlain(state, plain->lexicographical, 0, kElts);
    }
    Expect(state, r == 0, "the arrays did not compare equal");
}

// An array handle of kElts values after its length word, aligned for T.
template <class T>
DSHandle NewArrayHandle(TDR const& elt) {
    // SetArraySize makes the block from a null handle; the length word and the elements are then
    // filled in by hand. The elements start at offset 4 rounded up to the element's alignment, not
    // always at 4 itself. The caller owns the handle and releases it with DeflateData.
    DSHandle h = nullptr;
    TDRArray(1, elt).SetArraySize(&h, kElts);
    std::memcpy(*h, &kElts, sizeof kElts);
    std::vector<T> const v = Values<T>(kElts);
    std::memcpy(*h + elt.AlignDatumCore(4, 0), v.data(), v.size() * sizeof(T));
    return h;
}

// Builds the two arrays separately, so CompareData gets distinct blocks with equal contents and
// has to look at every element. The families must be registered before the array descriptor is
// made.
template <class T>
void CompareArrays(benchmark::State& state, TDR const& elt, Plain const& plain) {
    EnsureMemoryManager();
    RegisterTypeDescFamilies();
    TDRArray const td(1, elt);
    DSHandle a = NewArrayHandle<T>(elt);
    DSHandle b = NewArrayHandle<T>(elt);
    int32_t r = 0;
    double const nanos = NsPerIteration(state, [&] { Keep(r, CompareData(td, &a, &b)); });
    Expect(state, r == 0, "CompareData did not find the arrays equal");
    // The arrays are released only after the timing, so their cost is not in nanos.
    td.DeflateData(&a, 1);
    td.DeflateData(&b, 1);
    Report(state, nanos, plain, kElts);
}

void BM_PlainInt32Arrays(benchmark::State& state) {
    PlainArrays<int32_t>(state, &s_int32);
}
void BM_CompareDataInt32Array(benchmark::State& state) {
    CompareArrays<int32_t>(state, TDRInt32(), s_int32);
}
void BM_PlainFloat64Arrays(benchmark::State& state) {
    PlainArrays<double>(state, &s_float64);
}
void BM_CompareDataFloat64Array(benchmark::State& state) {
    CompareArrays<double>(state, TDRFloat64(), s_float64);
}

// Lays out each cluster by hand at the offsets the descriptor gives: UInt8 at 0, Int32 at 4,
// Float64 at 8. Cluster 300 holds 44 (300 modulo 256), 300 and 100.0.
std::vector<uint8_t> Clusters() {
    // The zero fill also sets the padding bytes 1 to 3, which memcmp reads along with the values.
    std::vector<uint8_t> block(kClusters * kClusterSize, 0);
    for (size_t i = 0; i < static_cast<size_t>(kClusters); ++i) {
        uint8_t* c = block.data() + i * kClusterSize;
        c[0] = static_cast<uint8_t>(i);
        auto const n = static_cast<int32_t>(i);
        auto const d = static_cast<double>(i) / 3;
        std::memcpy(c + 4, &n, 4);
        std::memcpy(c + 8, &d, 8);
    }
    return block;
}

// Compares cluster by cluster, not the block in one call, so that the plain side makes as many
// calls as the engine does. Argument 0 selects memcmp, any other the standard algorithm.
void BM_PlainClusters(benchmark::State& state) {
    std::vector<uint8_t> const a = Clusters();
    std::vector<uint8_t> const b = a;
    int r = 0;
    double const nanos = NsPerIteration(state, [&] {
        r = 0;
        for (size_t off = 0; off < a.size() && r == 0; off += kClusterSize) {
            if (state.range(0) == 0)
                r = std::memcmp(a.data() + off, b.data() + off, kClusterSize);
            else
                r = std::lexicographical_compare(a.data() + off, a.data() + off + kClusterSize, b.data() + off,
                                                 b.data() + off + kClusterSize);
        }
        // as_const selects the overload that only reads r, which keeps the result alive without
        // pretending that it was changed.
        benchmark::DoNotOptimize(std::as_const(r));
    });
    Expect(state, r == 0, "the clusters did not compare equal");
    (state.range(0) == 0 ? s_clusters.memcmp : s_clusters.lexicographical) = nanos;
    // The 0 stands for no plain time, since this run is itself the baseline.
    ReportVsPlain(state, nanos, 0, kClusters);
}

// In alternating batches with the memcmp loop over the same clusters.
void BM_CompareDataClusters(benchmark::State& state) {
    EnsureMemoryManager();
    RegisterTypeDescFamilies();
    TDR const td = TDRFromFlatTD(kFlatCluster, sizeof kFlatCluster, 0, 0);
    // The loops step by kClusterSize, so a descriptor that was not built, or that lays the cluster
    // out in another size, must end the run here.
    if (!Expect(state, td.DataSizeCore(0) == static_cast<int32_t>(kClusterSize), "the cluster descriptor is not built"))
        return;
    std::vector<uint8_t> const a = Clusters();
    std::vector<uint8_t> const b = a;
    int32_t r = 0;
    int plain = 0;
    CompareInBatches(
        state, 1,
        [&] {
            // Cleared for each batch: a nonzero r left from an earlier one would end the loop
            // before its first comparison.
            r = 0;
            for (size_t off = 0; off < a.size() && r == 0; off += kClusterSize)
                r = CompareData(td, a.data() + off, b.data() + off);
            benchmark::DoNotOptimize(std::as_const(r));
        },
        [&] {
            plain = 0;
            for (size_t off = 0; off < a.size() && plain == 0; off += kClusterSize)
                plain = std::memcmp(a.data() + off, b.data() + off, kClusterSize);
            benchmark::DoNotOptimize(std::as_const(plain));
        });
    Expect(state, r == 0 && plain == 0, "CompareData did not find the clusters equal");
    CopyRatioAsVsPlain(state);
    // Both times are for a pass over all 100,000 clusters, as a batch here is a single call. The
    // memcmp ratio needs no stored time, because that loop ran in the alternating batches.
    if (s_clusters.lexicographical > 0)
        state.counters["vs_lexicographical"] = state.counters["engine_ns"] / s_clusters.lexicographical;
    state.SetItemsProcessed(state.iterations() * kClusters);
}

// Starts from an empty vector without reserve, so the regrowth is part of the time. The result is
// not kept for later: the benchmark below times push_back again in its own batches.
void BM_PlainPushBack(benchmark::State& state) {
    double const nanos = NsPerIteration(state, [&] {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < kElts; ++i)
            v.push_back(i);
        benchmark::DoNotOptimize(v.data());
    });
    ReportVsPlain(state, nanos, 0, kElts);
}

// Appends per batch of the growth benchmark: few enough for thousands of
// batches in a run, so that the medians hold while the machine is busy.
constexpr int32_t kAppends = 1 << 16;

// In batches alternating with std::vector::push_back, each side growing a
// new array by kAppends single appends.
void BM_FlatVectorResizeAppends(benchmark::State& state) {
    EnsureMemoryManager();
    // A four-byte block for the wanted length, reused by every call and freed only after the last
    // batch.
    DSHandle count = DSNewHClr(4);
    MgErr err = mgNoErr;
    int32_t length = 0, last = 0;
    size_t pushed = 0;
    CompareInBatches(
        state, 1,
        [&] {
            // A null handle makes the first resize of each batch create the array, as the vector
            // on the other side starts empty.
            DSHandle h = nullptr;
            err = mgNoErr;
            // i is the new length, and the element appended is number i - 1. Behind the four-byte
            // length word it lies at 4 + 4 * (i - 1) = 4 * i: the first at byte 4, the last at
            // 262144.
            for (int32_t i = 1; i <= kAppends; ++i) {
                std::memcpy(*count, &i, sizeof i);
                if (MgErr const e = FlatVectorResize(4, 4, &h, count))
                    err = e;
                std::memcpy(*h + 4 * static_cast<size_t>(i), &i, sizeof i);
            }
            benchmark::DoNotOptimize(*h);
            // The length and the last element are read before the handle goes, since the check
            // after the batches has only these copies.
            std::memcpy(&length, *h, sizeof length);
            std::memcpy(&last, *h + 4 * static_cast<size_t>(kAppends), sizeof last);
            DSDisposeHandle(h);
        },
        [&] {
            std::vector<int32_t> v;
            for (int32_t i = 1; i <= kAppends; ++i)
                v.push_back(i);
            // Keeps the vector's storage observable, so the appends cannot be optimised away.
            benchmark::DoNotOptimize(v.data());
            pushed = v.size();
        });
    DSDisposeHandle(count);
    if (ExpectNoErr(state, err, "FlatVectorResize"))
        Expect(state, length == kAppends && last == kAppends && pushed == kAppends,
               "FlatVectorResize did not keep the appended elements");
    CopyRatioAsVsPlain(state);
    state.SetItemsProcessed(state.iterations() * kAppends);
}

// In batches alternating with the same growth through a C entry point of
// the same shape (GrowthPeer.cpp): the count read from memory, a realloc'ed
// block grown by half again, the element written after each call.
void BM_FlatVectorResizeAppendsVsCGrowth(benchmark::State& state) {
    EnsureMemoryManager();
    DSHandle count = DSNewHClr(4);
    MgErr err = mgNoErr;
    int peerErr = 0;
    int32_t length = 0, last = 0, peerLength = 0, peerLast = 0;
    CompareInBatches(
        state, 1,
        [&] {
            // The engine side does the same steps as in the benchmark above; only the other side
            // differs.
            DSHandle h = nullptr;
            err = mgNoErr;
            for (int32_t i = 1; i <= kAppends; ++i) {
                std::memcpy(*count, &i, sizeof i);
                if (MgErr const e = FlatVectorResize(4, 4, &h, count))
                    err = e;
                std::memcpy(*h + 4 * static_cast<size_t>(i), &i, sizeof i);
            }
            benchmark::DoNotOptimize(*h);
            std::memcpy(&length, *h, sizeof length);
            std::memcpy(&last, *h + 4 * static_cast<size_t>(kAppends), sizeof last);
            DSDisposeHandle(h);
        },
        [&] {
            // Null asks the peer for a new block, matching the engine's null handle.
            GrowthPeerBlock* block = nullptr;
            peerErr = 0;
            for (int32_t i = 1; i <= kAppends; ++i) {
                std::memcpy(*count, &i, sizeof i);
                // The peer reads the length through the same memory as the engine, so neither side
                // gets it as a constant in a register.
                if (int const e = GrowthPeerResize(&block, 4, reinterpret_cast<int32_t const*>(*count)))
                    peerErr = e;
                // The elements follow the block's header, so number i - 1 is at sizeof *block + 4
                // * (i - 1), whatever the header's size.
                std::memcpy(reinterpret_cast<unsigned char*>(block) + sizeof *block + 4 * static_cast<size_t>(i - 1),
                            &i, sizeof i);
            }
            benchmark::DoNotOptimize(block);
            peerLength = block->count;
            std::memcpy(&peerLast, reinterpret_cast<unsigned char*>(block) + sizeof *block + 4 * (kAppends - 1),
                        sizeof peerLast);
            // The block comes from realloc and belongs to this loop, so it is released with free.
            std::free(block);
        });
    DSDisposeHandle(count);
    if (ExpectNoErr(state, err, "FlatVectorResize") && ExpectNoErr(state, peerErr, "GrowthPeerResize"))
        Expect(state, length == kAppends && last == kAppends && peerLength == kAppends && peerLast == kAppends,
               "a side did not keep the appended elements");
    CopyRatioAsVsPlain(state);
    state.SetItemsProcessed(state.iterations() * kAppends);
}

// Benchmarks run in the order of registration, so each plain run stands before the engine run that
// divides by its time.
BENCHMARK(BM_PlainInt32Arrays)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompareDataInt32Array)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainFloat64Arrays)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompareDataFloat64Array)->Unit(benchmark::kMicrosecond);
// Argument 1 comes first here, which puts the memcmp pass right before the engine's clusters.
BENCHMARK(BM_PlainClusters)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompareDataClusters)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainPushBack)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlatVectorResizeAppends)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlatVectorResizeAppendsVsCGrowth)->Unit(benchmark::kMicrosecond);

}  // namespace
