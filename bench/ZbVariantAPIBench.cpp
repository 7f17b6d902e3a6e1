// A datum stored into and read back out of a variant through the exported
// functions, an Int32 and a 1,000-element Float64 array, beside a memcpy of
// the same bytes. "ratio" is the engine's time over the memcpy's, measured
// in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <vector>

#include "BenchSupport.h"
#include "data/variant/ZbVariantContentsAPI.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/numeric/TDFloatingHandles.h"
#include "typedesc/numeric/TDIntegerHandles.h"

namespace {

constexpr int32_t kElements = 1000;

void SetUpTypes() {
    EnsureMemoryManager();
    RegisterTypeDescFamilies();
}

// The datum of one shape: its descriptor, a source and a destination, the
// bytes a plain copy moves, and where a Get into the destination puts them.
struct Shape {
    TDR td;
    void* source;
    void* destination;
    void const* bytes;
    size_t size;
    std::function<void const*()> gotten;
};

// Set (or, with read, Get) through the C interface against a memcpy of the
// datum's bytes in and out of a buffer of their size.
void Compare(benchmark::State& state, Shape const& shape, bool read, int batch) {
    ZbVariant* v = nullptr;
    if (ZbVariantSetContents(&v, shape.source, &shape.td) || !v) {
        state.SkipWithError("the variant is not built");
        return;
    }
    std::vector<unsigned char> buffer(shape.size), back(shape.size);
    MgErr last = mgNoErr;
    CompareInBatches(
        state, batch,
        [&] {
            MgErr const err = read ? ZbVariantGetContents(v, shape.destination, &shape.td)
                                   : ZbVariantSetContents(&v, shape.source, &shape.td);
            benchmark::DoNotOptimize(err);
            last = err;
        },
        [&] {
            std::memcpy(read ? back.data() : buffer.data(), read ? buffer.data() : shape.bytes, shape.size);
            benchmark::ClobberMemory();
        });
    // The variant holds the source's bytes: Get gives them back.
    if (ExpectNoErr(state, last, read ? "ZbVariantGetContents" : "ZbVariantSetContents") &&
        ExpectNoErr(state, ZbVariantGetContents(v, shape.destination, &shape.td), "ZbVariantGetContents"))
        Expect(state, shape.gotten() && std::memcmp(shape.gotten(), shape.bytes, shape.size) == 0,
               "the variant does not hold the datum");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * batch * static_cast<int64_t>(shape.size));
    ZbVariantDestroy(v);
}

void Int32(benchmark::State& state, bool read) {
    SetUpTypes();
    int32_t value = 0x12345678;
    int32_t out = 0;
    Compare(state, Shape{TDRInt32(), &value, &out, &value, sizeof value, [&out] { return &out; }}, read, 256);
}

void Float64Array(benchmark::State& state, bool read) {
    SetUpTypes();
    TDRArray const td(1, TDRFloat64());
    DSHandle source = nullptr;
    DSHandle out = nullptr;
    if (td.IsEmpty() || td.SetArraySize(&source, kElements) || !source) {
        state.SkipWithError("the array is not built");
        return;
    }
    // SetArraySize makes room; the length word is the caller's to set.
    zb::StoreNative<int32_t>(*source, kElements);
    int32_t const first = TDRFloat64().AlignDatumCore(static_cast<int32_t>(sizeof(int32_t)), 0);
    auto* const elements = reinterpret_cast<double*>(*source + first);
    for (int32_t i = 0; i < kElements; ++i)
        elements[i] = 0.5 * i;
    auto const gotten = [&out, first]() -> void const* { return out ? *out + first : nullptr; };
    Compare(state, Shape{td, &source, &out, elements, kElements * sizeof(double), gotten}, read, 8);
    DSDisposeHandle(source);
    DSDisposeHandle(out);
}

void BM_ZbVariantSetContentsInt32VsMemcpy(benchmark::State& state) {
    Int32(state, false);
}
void BM_ZbVariantGetContentsInt32VsMemcpy(benchmark::State& state) {
    Int32(state, true);
}
void BM_ZbVariantSetContentsFloat64ArrayVsMemcpy(benchmark::State& state) {
    Float64Array(state, false);
}
void BM_ZbVariantGetContentsFloat64ArrayVsMemcpy(benchmark::State& state) {
    Float64Array(state, true);
}
BENCHMARK(BM_ZbVariantSetContentsInt32VsMemcpy);
BENCHMARK(BM_ZbVariantGetContentsInt32VsMemcpy);
BENCHMARK(BM_ZbVariantSetContentsFloat64ArrayVsMemcpy);
BENCHMARK(BM_ZbVariantGetContentsFloat64ArrayVsMemcpy);

}  // namespace
