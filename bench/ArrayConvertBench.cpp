// Converting an array of 1M Int32 into Float64 through CopyDataConvert beside
// a plain conversion loop, and a 1000 x 1000 view of every other column of a
// 1000 x 2000 Int32 array converted into an array beside a plain strided copy
// loop. Each engine benchmark reports "vs_plain", its time per iteration
// divided by that of the plain one run just before it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "BenchSupport.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/numeric/TDNumeric.h"

namespace {

constexpr int32_t kElts = 1 << 20;
// The shape of the view and of the result; the source has twice as many columns.
constexpr int32_t kRows = 1000;
constexpr int32_t kColumns = 1000;

double s_plainConvert = 0;
double s_plainStrided = 0;

// Gives -3, 4, 11 and so on. For i = 0 the unsigned subtraction wraps, and the cast to int32_t
// brings it back to -3. Neighbours differ by 7, so reading the wrong column or stride changes the
// result.
std::vector<int32_t> Values(size_t n) {
    std::vector<int32_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<int32_t>(i * 7 - 3);
    return v;
}

// A variable array block of the sizes and Int32 elements.
DSHandle Int32Array(std::vector<int32_t> const& sizes, std::vector<int32_t> const& elts) {
    // One 4-byte word per dimension, then the elements with no gap, as Int32 needs no more than
    // 4-byte alignment: with two sizes they start at byte 8. The caller owns the handle.
    DSHandle h = DSNewHClr(static_cast<uint32_t>(4 * (sizes.size() + elts.size())));
    std::memcpy(*h, sizes.data(), 4 * sizes.size());
    std::memcpy(*h + 4 * sizes.size(), elts.data(), 4 * elts.size());
    return h;
}

void BM_PlainArrayInt32ToFloat64(benchmark::State& state) {
    std::vector<int32_t> const in = Values(kElts);
    std::vector<double> out(kElts);
    // The library may call this function several times with growing iteration counts; the last
    // call's figure is the one that stays for the engine benchmark.
    s_plainConvert = NsPerIteration(state, [&] {
        for (size_t i = 0; i < in.size(); ++i)
            out[i] = static_cast<double>(in[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    });
    ReportVsPlain(state, s_plainConvert, 0, kElts);
}

void BM_ArrayConvertInt32ToFloat64(benchmark::State& state) {
    EnsureMemoryManager();
    RegisterTypeDescFamilies();
    TDRArray const from(1, TDRInt32());
    TDRArray const to(1, TDRFloat64());
    std::vector<int32_t> const values = Values(kElts);
    DSHandle src = Int32Array({kElts}, values);
    // Null for the first conversion only if nothing has been made yet; later iterations convert
    // into the handle the previous one left.
    DSHandle dst = nullptr;
    MgErr err = mgNoErr;
    double const nanos = NsPerIteration(state, [&] {
        Keep(err, from.CopyDataConvert(to, &src, &dst, 0));
        benchmark::ClobberMemory();
    });
    if (ExpectNoErr(state, err, "CopyDataConvert") &&
        Expect(state, dst && zb::LoadNative<int32_t>(*dst) == kElts, "CopyDataConvert did not make the array")) {
        // The first element's offset comes from the Float64 descriptor and not from a fixed 4,
        // because 8-byte elements may need padding after the size word.
        uint8_t const* const last = *dst + TDRFloat64().AlignDatumCore(4, 0) + 8 * (kElts - 1);
        // Every Int32 is exact as a double, so plain equality is right here; the last value is
        // 1,048,575 * 7 - 3 = 7,340,022.
        Expect(state, zb::LoadNative<double>(last) == values.back(), "CopyDataConvert gave the wrong values");
    }
    // Each array is released through the descriptor of its own element type.
    from.DeflateData(&src, 1);
    to.DeflateData(&dst, 1);
    ReportVsPlain(state, nanos, s_plainConvert, kElts);
}

void BM_PlainStridedCopy(benchmark::State& state) {
    std::vector<int32_t> const in = Values(static_cast<size_t>(kRows) * 2 * kColumns);
    std::vector<int32_t> out(static_cast<size_t>(kRows) * kColumns);
    s_plainStrided = NsPerIteration(state, [&] {
        // A source row is 2 * kColumns wide, so out[1][2], at index 1,002, comes from index 1 *
        // 2,000 + 4 = 2,004.
        for (size_t r = 0; r < kRows; ++r)
            for (size_t c = 0; c < kColumns; ++c)
                out[r * kColumns + c] = in[r * 2 * kColumns + 2 * c];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    });
    ReportVsPlain(state, s_plainStrided, 0, static_cast<int64_t>(kRows) * kColumns);
}

void BM_StridedViewIntoArray(benchmark::State& state) {
    EnsureMemoryManager();
    RegisterTypeDescFamilies();
    TDRArray const type(2, TDRInt32());
    TDRSubArray const viewType = type.AsSubArray();
    std::vector<int32_t> const values = Values(static_cast<size_t>(kRows) * 2 * kColumns);
    DSHandle src = Int32Array({kRows, 2 * kColumns}, values);
    // Room for one view as its descriptor sizes it, held as pointers so that the block is aligned
    // for the data pointer in it.
    std::vector<void*> view(static_cast<size_t>(viewType.DataSizeCore(0)) / sizeof(void*));
    SubArrayView const v(view.data(), 2);
    // Skips the two size words to element [0][0]. The view now points straight into src's block,
    // so src must not be resized or released before the last conversion.
    v.SetData(*src + 8);
    // Strides are in bytes: from one row to the next is a full source row, 2,000 Int32 or 8,000
    // bytes.
    v.SetPair(0, kRows, 8 * kColumns);
    // A step of 8 bytes passes over one Int32, which picks columns 0, 2, 4 up to 1,998.
    v.SetPair(1, kColumns, 8);
    DSHandle dst = nullptr;
    MgErr err = mgNoErr;
    double const nanos = NsPerIteration(state, [&] {
        // The source argument is the view block itself, where the array conversion above passes
        // the address of a handle.
        Keep(err, viewType.CopyDataConvert(type, view.data(), &dst, 0));
        benchmark::ClobberMemory();
    });
    if (ExpectNoErr(state, err, "CopyDataConvert") &&
        Expect(state, dst && zb::LoadNative<int32_t>(*dst) == kRows && zb::LoadNative<int32_t>(*dst + 4) == kColumns,
               "CopyDataConvert did not make the array")) {
        int32_t const last = zb::LoadNative<int32_t>(*dst + 8 + 4 * (static_cast<size_t>(kRows) * kColumns - 1));
        // The view ends at row 999, column 1,998, which is index 1,999,998 of 2,000,000: the last
        // source element but one.
        Expect(state, last == values[values.size() - 2], "CopyDataConvert gave the wrong elements");
    }
    type.DeflateData(&src, 1);
    type.DeflateData(&dst, 1);
    ReportVsPlain(state, nanos, s_plainStrided, static_cast<int64_t>(kRows) * kColumns);
}

// Registered in pairs, the plain loop first, since the engine benchmark reads the time it stored.
BENCHMARK(BM_PlainArrayInt32ToFloat64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArrayConvertInt32ToFloat64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainStridedCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StridedViewIntoArray)->Unit(benchmark::kMicrosecond);

}  // namespace
