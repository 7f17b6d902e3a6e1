// Flattening and unflattening with the big-endian converter: a 1M Float64
// array beside a __builtin_bswap64 loop into a buffer and beside memcpy, and
// 10,000 clusters {Int32, string, Float64}, and a variant of 100
// attributes. "ratio" is the engine's time
// over the plain loop's, measured in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "data/DataTDServices.h"
#include "data/core/DataBuiltInTDs.h"
#include "data/core/DefaultData.h"
#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"
#include "data/flatten/ZbVariantFlatten.h"
#include "data/variant/ZbVariant.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/core/TDFlatForm.h"

namespace {

constexpr int32_t kDoubles = 1 << 20;
constexpr int32_t kClusters = 10000;

void SetUp() {
    EnsureMemoryManager();
    InstallDataTDServices();
}

// An array of n Float64 and its descriptor.
struct DoubleArray {
    DoubleArray() : td(1, DataBuiltInTD(kBuiltInFloat64)) {
        td.SetArraySize(&block, kDoubles);
        zb::StoreNative<int32_t>(*block, kDoubles);
        header = DataBuiltInTD(kBuiltInFloat64).AlignDatumCore(4, 0);
        for (int32_t i = 0; i < kDoubles; ++i)
            zb::StoreNative<double>(*block + header + 8 * i, i * 0.5);
    }
    ~DoubleArray() { DeflateDataTDR(td, &block); }
    double const* Values() const { return reinterpret_cast<double const*>(*block + header); }

    TDRArray td;
    DSHandle block = nullptr;
    int32_t header = 0;
};

uint32_t const kArrayBytes = 4 + 8 * static_cast<uint32_t>(kDoubles);

void FlattenArray(DoubleArray const& a, uint8_t* out) {
    StaticOutputBuf buffer(out, kArrayBytes);
    ZBDataWriter writer(&buffer, gZBVersion, 0, kBigEndianizer);
    writer.WriteData(a.td, &a.block, 1);
    benchmark::DoNotOptimize(writer.GetError());
}

void SwapLoop(double const* values, uint8_t* out) {
    for (int32_t i = 0; i < kDoubles; ++i) {
        uint64_t bits;
        std::memcpy(&bits, values + i, 8);
        bits = __builtin_bswap64(bits);
        std::memcpy(out + 4 + 8 * i, &bits, 8);
    }
    benchmark::ClobberMemory();
}

void BM_FlattenFloat64ArrayVsBswapLoop(benchmark::State& state) {
    SetUp();
    DoubleArray const a;
    std::vector<uint8_t> out(kArrayBytes);
    CompareInBatches(
        state, 1, [&] { FlattenArray(a, out.data()); }, [&] { SwapLoop(a.Values(), out.data()); });
}
BENCHMARK(BM_FlattenFloat64ArrayVsBswapLoop)->Unit(benchmark::kMicrosecond);

void BM_FlattenFloat64ArrayVsMemcpy(benchmark::State& state) {
    SetUp();
    DoubleArray const a;
    std::vector<uint8_t> out(kArrayBytes);
    CompareInBatches(
        state, 1, [&] { FlattenArray(a, out.data()); },
        [&] {
            std::memcpy(out.data() + 4, a.Values(), 8 * static_cast<size_t>(kDoubles));
            benchmark::ClobberMemory();
        });
}
BENCHMARK(BM_FlattenFloat64ArrayVsMemcpy)->Unit(benchmark::kMicrosecond);

void BM_UnflattenFloat64ArrayVsBswapLoop(benchmark::State& state) {
    SetUp();
    DoubleArray const a;
    std::vector<uint8_t> flat(kArrayBytes);
    FlattenArray(a, flat.data());
    std::vector<double> plain(kDoubles);
    CompareInBatches(
        state, 1,
        [&] {
            MemInputBuf input(flat.data(), kArrayBytes);
            ZBDataReader reader(&input, gZBVersion, nullptr, 0, kBigEndianizer);
            DSHandle back = nullptr;
            reader.ReadData(a.td, &back, 1);
            DeflateDataTDR(a.td, &back);
        },
        [&] {
            for (int32_t i = 0; i < kDoubles; ++i) {
                uint64_t bits;
                std::memcpy(&bits, flat.data() + 4 + 8 * i, 8);
                bits = __builtin_bswap64(bits);
                std::memcpy(&plain[static_cast<size_t>(i)], &bits, 8);
            }
            benchmark::ClobberMemory();
        });
}
BENCHMARK(BM_UnflattenFloat64ArrayVsBswapLoop)->Unit(benchmark::kMicrosecond);

// The flat descriptor of an array of clusters {Int32, string, Float64}.
std::vector<uint8_t> ClusterArrayFlat() {
    std::vector<uint8_t> const i32 = {0, 4, 0, 0x03};
    std::vector<uint8_t> const str = {0, 8, 0, 0x30, 0xFF, 0xFF, 0xFF, 0xFF};
    std::vector<uint8_t> const f64 = {0, 4, 0, 0x0A};
    std::vector<uint8_t> cluster = {0, 0, 0, 0x50, 0, 3};
    for (auto const* e : {&i32, &str, &f64})
        cluster.insert(cluster.end(), e->begin(), e->end());
    cluster[1] = static_cast<uint8_t>(cluster.size());
    std::vector<uint8_t> array = {0, 0, 0, 0x40, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF};
    array.insert(array.end(), cluster.begin(), cluster.end());
    array[1] = static_cast<uint8_t>(array.size());
    return array;
}

void BM_FlattenAndUnflatten10000Clusters(benchmark::State& state) {
    SetUp();
    std::vector<uint8_t> const flat = ClusterArrayFlat();
    TDRArray const td(TDRFromFlatTD(flat.data(), static_cast<uint32_t>(flat.size()), 0, gZBVersion).GetTDImpPtr(), 1);
    DSHandle block = nullptr;
    td.SetArraySize(&block, kClusters);
    zb::StoreNative<int32_t>(*block, kClusters);
    HandleOutputBuf sized(0);
    ZBDataWriter sizer(&sized, gZBVersion, 0, kBigEndianizer);
    auto const bytes = static_cast<uint32_t>(sizer.FlatSize(td, &block));
    std::vector<uint8_t> out(bytes);
    for (auto _ : state) {
        StaticOutputBuf buffer(out.data(), bytes);
        ZBDataWriter writer(&buffer, gZBVersion, 0, kBigEndianizer);
        writer.WriteData(td, &block, 1);
        MemInputBuf input(out.data(), bytes);
        ZBDataReader reader(&input, gZBVersion, nullptr, 0, kBigEndianizer);
        DSHandle back = nullptr;
        reader.ReadData(td, &back, 1);
        DeflateDataTDR(td, &back);
    }
    DeflateDataTDR(td, &block);
    state.SetItemsProcessed(int64_t(state.iterations()) * kClusters);
}
BENCHMARK(BM_FlattenAndUnflatten10000Clusters)->Unit(benchmark::kMicrosecond);

// A variant of an Int32 with 100 Float64 attributes: its size, then its
// flattened form, and reading that back.
void BM_FlatSizeAndFlattenVariantOf100Attributes(benchmark::State& state) {
    SetUp();
    ZbVariantPtr const v(NewZbVariant());
    int32_t const value = 7;
    v->SetContents(&value, DataBuiltInTD(kBuiltInInt32), 1, 0, 0);
    for (int i = 0; i < 100; ++i) {
        double const x = i * 0.25;
        std::string const name = "attribute " + std::to_string(i);
        v->SetAttribute(ZBSubString(name.c_str()), &x, DataBuiltInTD(kBuiltInFloat64), nullptr, 0);
    }
    auto const bytes = static_cast<uint32_t>(VariantFlatSize(v.get(), nullptr));
    std::vector<uint8_t> out(bytes);
    for (auto _ : state) {
        StaticOutputBuf buffer(out.data(), bytes);
        ZBDataWriter writer(&buffer, gZBVersion, 0, kBigEndianizer);
        benchmark::DoNotOptimize(VariantFlatSize(v.get(), &writer));
        benchmark::DoNotOptimize(ZbVariantFlattenInternal(v.get(), &writer, 0));
    }
}
BENCHMARK(BM_FlatSizeAndFlattenVariantOf100Attributes)->Unit(benchmark::kMicrosecond);

void BM_UnflattenVariantOf100Attributes(benchmark::State& state) {
    SetUp();
    ZbVariantPtr const v(NewZbVariant());
    for (int i = 0; i < 100; ++i) {
        double const x = i * 0.25;
        std::string const name = "attribute " + std::to_string(i);
        v->SetAttribute(ZBSubString(name.c_str()), &x, DataBuiltInTD(kBuiltInFloat64), nullptr, 0);
    }
    LStrHandle flat = nullptr;
    ZbVariantFlattenExp(v.get(), &flat, gZBVersion);
    for (auto _ : state) {
        ZbVariant* back = nullptr;
        benchmark::DoNotOptimize(ZbVariantUnFlattenExp(&back, (*flat)->cnt, (*flat)->str, gZBVersion, 0));
        ZbVariantDestroy(back);
    }
    DSDisposeHandle(reinterpret_cast<UHandle>(flat));
}
BENCHMARK(BM_UnflattenVariantOf100Attributes)->Unit(benchmark::kMicrosecond);

}  // namespace
