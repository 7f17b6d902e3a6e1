// Reading a flattened array of 1M Float64 through the array descriptor
// beside a plain loop of memcpy and byte swap, and copying an array of 1M
// Int32 beside a plain memcpy of its bytes. Each engine benchmark reports
// "vs_plain", its time per iteration divided by that of the plain one run
// just before it (goal: within 1.3).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "BenchSupport.h"
#include "manager/format/BinDataReader.h"
#include "manager/memory/InputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/numeric/TDNumeric.h"

namespace {

// The low 16 bits of this count (1,048,576, or 0x100000) are zero, which FlattenedArray relies on
// when it writes the size word with a single byte.
constexpr int32_t kElts = 1 << 20;

// The size word then kElts big-endian Float64.
std::vector<uint8_t> const& FlattenedArray() {
    static std::vector<uint8_t> const s_bytes = [] {
        std::vector<uint8_t> b(4 + static_cast<size_t>(kElts) * 8);
        // The vector starts zeroed, so storing 16 in the second byte gives 00 10 00 00, the
        // big-endian form of kElts. This holds only for a multiple of 65,536 below 2^24.
        b[1] = static_cast<uint8_t>(kElts >> 16);
        // Starts past the size word. The bytes step by 7, so neighbouring elements differ and a
        // shifted read would show in the check.
        for (size_t i = 4; i < b.size(); ++i)
            b[i] = static_cast<uint8_t>(i * 7 + 1);
        return b;
    }();
    return s_bytes;
}

// Set by the plain benchmark and read by the engine one after it. It stays 0 if the plain one did
// not run, and ReportVsPlain then leaves out "vs_plain".
double s_plainRead = 0;
double s_plainCopy = 0;

void BM_PlainSwap64(benchmark::State& state) {
    std::vector<uint8_t> const& in = FlattenedArray();
    std::vector<uint64_t> out(kElts);
    s_plainRead = NsPerIteration(state, [&] {
        int32_t n;
        std::memcpy(&n, in.data(), 4);
        // The loop below counts to kElts, not n, so without DoNotOptimize the swap of the size
        // word could be dropped.
        benchmark::DoNotOptimize(n = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(n))));
        for (int32_t i = 0; i < kElts; ++i) {
            uint64_t v;
            // The elements start 4 bytes in, where a uint64_t may be misaligned, hence memcpy and
            // not a pointer cast.
            std::memcpy(&v, in.data() + 4 + static_cast<size_t>(i) * 8, 8);
            out[static_cast<size_t>(i)] = __builtin_bswap64(v);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    });
    ReportVsPlain(state, s_plainRead, 0, kElts);
}

void BM_ReadDataFloat64Array(benchmark::State& state) {
    EnsureMemoryManager();
    RegisterTypeDescFamilies();
    std::vector<uint8_t> const& in = FlattenedArray();
    TDRArray const td(1, TDRFloat64());
    // Kept outside the loop: the first call gets a null handle, and later calls get whatever the
    // call before left in it.
    DSHandle h = nullptr;
    int32_t err = 0, consumed = 0;
    double const nanos = NsPerIteration(state, [&] {
        // A new buffer and reader per iteration start again at the first input byte; making them
        // is part of the measured time.
        MemInputBuf buffer(in.data(), static_cast<uint32_t>(in.size()));
        BinDataReader reader(&buffer, kBigEndianizer);
        err = 0;
        Keep(consumed, td.ReadData(&reader, &h, 1, &err));
        benchmark::ClobberMemory();
    });
    // The order matters: h is tested before it is dereferenced, and the values are looked at only
    // once the size is known to be right. The whole input is 4 + 8 * 1,048,576 = 8,388,612 bytes.
    if (ExpectNoErr(state, err, "ReadData") &&
        Expect(state, consumed == static_cast<int32_t>(in.size()), "ReadData did not take the whole input") &&
        Expect(state, h && zb::LoadNative<int32_t>(*h) == kElts, "ReadData did not make the array")) {
        uint64_t last = 0;
        for (size_t i = in.size() - 8; i < in.size(); ++i)
            last = last << 8 | in[i];
        uint8_t const* const elts = *h + TDRFloat64().AlignDatumCore(4, 0);
        // Compared as integers, since a bit pattern that happens to be a NaN would not equal
        // itself as a double.
        Expect(state, zb::LoadNative<uint64_t>(elts + 8 * (kElts - 1)) == last, "ReadData read the wrong values");
    }
    td.DeflateData(&h, 1);
    ReportVsPlain(state, nanos, s_plainRead, kElts);
}

void BM_PlainMemcpy(benchmark::State& state) {
    // As many bytes as the Int32 array block has, size word included: 4,194,308.
    std::vector<uint8_t> const in(4 + static_cast<size_t>(kElts) * 4, 1);
    std::vector<uint8_t> out(in.size());
    s_plainCopy = NsPerIteration(state, [&] {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    });
    ReportVsPlain(state, s_plainCopy, 0, kElts);
}

void BM_CopyDataInt32Array(benchmark::State& state) {
    EnsureMemoryManager();
    RegisterTypeDescFamilies();
    TDRArray const td(1, TDRInt32());
    DSHandle src = nullptr;
    td.SetArraySize(&src, kElts);
    // The size word inside a handle is in native byte order, unlike the one in the flattened
    // input.
    std::memcpy(*src, &kElts, 4);
    DSHandle dst = nullptr;
    MgErr err = mgNoErr;
    double const nanos = NsPerIteration(state, [&] {
        Keep(err, td.CopyData(&src, &dst, nullptr, 0));
        benchmark::ClobberMemory();
    });
    if (ExpectNoErr(state, err, "CopyData"))
        Expect(state, dst && std::memcmp(*dst, *src, 4 + 4 * static_cast<size_t>(kElts)) == 0,
               "CopyData did not copy the array");
    td.DeflateData(&src, 1);
    td.DeflateData(&dst, 1);
    ReportVsPlain(state, nanos, s_plainCopy, kElts);
}

// By default the library runs benchmarks in the order they are registered, so each plain one must
// stay ahead of the engine one that divides by its time.
BENCHMARK(BM_PlainSwap64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadDataFloat64Array)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainMemcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyDataInt32Array)->Unit(benchmark::kMicrosecond);

}  // namespace
