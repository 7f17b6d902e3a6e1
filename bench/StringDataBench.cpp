// Reading 100,000 flattened unbounded strings of 16 bytes through the string
// descriptor in batches alternating with building the same std::strings from
// the bytes ("vs_plain" their median ratio), and copying a 1,000-element
// string array element by element through it beside copying std::strings,
// which reports "vs_plain", its time per iteration divided by that of the
// plain copy run just before it.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "manager/format/BinDataReader.h"
#include "manager/memory/InputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/string/TDStringHandles.h"

namespace {

// Each flattened string takes 4 + 16 = 20 bytes, so the whole input is 2,000,000 bytes, which fits
// the 32-bit sizes and counts used below.
constexpr int32_t kReadStrings = 100000;
constexpr int32_t kCopyStrings = 1000;
constexpr uint32_t kLength = 16;

// kReadStrings flattened strings: a big-endian length of 16, then the bytes.
std::vector<uint8_t> const& Flattened() {
    // Built once, on the first call, and then shared by reference. The same bytes are the input of
    // the reads and the expected text of the checks, so they must stay unchanged.
    static std::vector<uint8_t> const s_bytes = [] {
        std::vector<uint8_t> b;
        b.reserve(static_cast<size_t>(kReadStrings) * (4 + kLength));
        for (int32_t i = 0; i < kReadStrings; ++i) {
            // The length goes into the last of the four bytes alone, which holds only while
            // kLength is at most 255.
            b.insert(b.end(), {0, 0, 0, static_cast<uint8_t>(kLength)});
            // String i starts at letter i % 26, so string 27 is "bcdefghijklmnopq". Neighbours
            // differ, and a read that slips by one string shows up in HoldsString.
            for (uint32_t k = 0; k < kLength; ++k)
                b.push_back(static_cast<uint8_t>('a' + (i + k) % 26));
        }
        return b;
    }();
    return s_bytes;
}

// Nanoseconds per iteration, set by BM_PlainStdStringCopy and read by BM_CopyDataStringArray. It
// stays 0 when the plain benchmark has not run.
double s_plainCopyNanos = 0;

// The strings of the flattened bytes built into the std::strings.
void StdStringsFromBytes(std::vector<uint8_t> const& in, std::vector<std::string>& out) {
    uint8_t const* p = in.data();
    // The size of out alone decides how many strings are read; in must hold at least that many, as
    // nothing here tests for its end.
    for (std::string& s : out) {
        // The bytes {0, 0, 0, 16} give n = 16, and p then moves on by 20. Widening before the
        // shift keeps a high first byte out of the sign bit of an int.
        uint32_t const n = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
        s.assign(reinterpret_cast<char const*>(p + 4), n);
        p += 4 + n;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
}

void BM_PlainStdStringsFromBytes(benchmark::State& state) {
    std::vector<uint8_t> const& in = Flattened();
    std::vector<std::string> out(kReadStrings);
    double const nanos = NsPerIteration(state, [&] { StdStringsFromBytes(in, out); });
    ReportVsPlain(state, nanos, 0, kReadStrings);
}

// Whether slot i holds the text of flattened string i.
bool HoldsString(std::vector<LStrHandle> const& slots, size_t i) {
    // Relies on every string having the same length: string 3 starts at byte 60 and its text at
    // byte 64.
    uint8_t const* const flat = Flattened().data() + i * (4 + kLength);
    LStrHandle const h = slots[i];
    // The order matters: the null test guards the dereference, and the count is compared before
    // memcmp reads 16 bytes of the text.
    return h && (*h)->cnt == static_cast<int32_t>(kLength) && std::memcmp((*h)->str, flat + 4, kLength) == 0;
}

// Disposes of the handles of the slots.
void Release(TDR const& td, std::vector<LStrHandle>& slots) {
    for (LStrHandle& h : slots)
        td.DeflateData(&h, &h + 1, 1);
}

// In batches alternating with building the std::strings from the bytes.
void BM_ReadDataStrings(benchmark::State& state) {
    EnsureMemoryManager();
    RegisterTypeDescFamilies();
    std::vector<uint8_t> const& in = Flattened();
    // Slots and std::strings both outlive the batches, so from the second batch on each side
    // writes over the results of its previous one.
    std::vector<LStrHandle> slots(kReadStrings, nullptr);
    std::vector<std::string> out(kReadStrings);
    TDRString const td(nullptr, kTDUnboundedSize);
    int32_t err = 0, consumed = 0;
    CompareInBatches(
        state, 1,
        [&] {
            // Reading uses up the buffer, so each batch needs a new buffer and reader to start at
            // the first byte again.
            MemInputBuf buffer(in.data(), static_cast<uint32_t>(in.size()));
            BinDataReader reader(&buffer, kBigEndianizer);
            // Cleared per batch, so the check after the loop sees the last batch's error.
            err = 0;
            Keep(consumed, td.ReadData(&reader, slots.data(), kReadStrings, &err));
            benchmark::ClobberMemory();
        },
        [&] { StdStringsFromBytes(in, out); });
    if (ExpectNoErr(state, err, "ReadData") &&
        Expect(state, consumed == static_cast<int32_t>(in.size()), "ReadData did not take every string")) {
        bool same = true;
        // HoldsString comes first because the std::string built after it dereferences the handle
        // and reads kLength bytes.
        for (size_t i = 0; i < slots.size() && same; ++i)
            same = HoldsString(slots, i) && out[i] == std::string(reinterpret_cast<char const*>((*slots[i])->str), kLength);
        Expect(state, same, "ReadData did not read the strings");
    }
    CopyRatioAsVsPlain(state);
    state.SetItemsProcessed(state.iterations() * kReadStrings);
    // Reached after a failed check too, since the handles belong to this function.
    Release(td, slots);
}

void BM_PlainStdStringCopy(benchmark::State& state) {
    std::vector<std::string> src(kCopyStrings);
    for (int32_t i = 0; i < kCopyStrings; ++i)
        src[static_cast<size_t>(i)].assign(kLength, static_cast<char>('a' + i % 26));
    std::vector<std::string> dst(kCopyStrings);
    s_plainCopyNanos = NsPerIteration(state, [&] {
        for (size_t i = 0; i < src.size(); ++i)
            dst[i] = src[i];
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    });
    ReportVsPlain(state, s_plainCopyNanos, 0, kCopyStrings);
}

void BM_CopyDataStringArray(benchmark::State& state) {
    EnsureMemoryManager();
    RegisterTypeDescFamilies();
    TDRString const td(nullptr, kTDUnboundedSize);
    std::vector<uint8_t> const& in = Flattened();
    std::vector<LStrHandle> src(kCopyStrings, nullptr);
    // The buffer spans all the flattened strings, but only the first 1,000, or 20,000 bytes, are
    // read.
    MemInputBuf buffer(in.data(), static_cast<uint32_t>(in.size()));
    BinDataReader reader(&buffer, kBigEndianizer);
    int32_t err = 0;
    td.ReadData(&reader, src.data(), kCopyStrings, &err);
    std::vector<LStrHandle> dst(kCopyStrings, nullptr);
    MgErr copyErr = mgNoErr;
    if (ExpectNoErr(state, err, "ReadData")) {
        double const nanos = NsPerIteration(state, [&] {
            // A failure does not end the loop, and later successes leave copyErr set. From the
            // second iteration on, dst holds the copies of the one before.
            for (size_t i = 0; i < src.size(); ++i)
                if (MgErr const e = td.CopyData(&src[i], &dst[i], nullptr, 0))
                    copyErr = e;
            benchmark::DoNotOptimize(dst.data());
            benchmark::ClobberMemory();
        });
        if (ExpectNoErr(state, copyErr, "CopyData")) {
            bool same = true;
            // A copy must have a handle of its own as well as the right text; a shared handle
            // would also be released twice below.
            for (size_t i = 0; i < dst.size() && same; ++i)
                same = dst[i] != src[i] && HoldsString(dst, i);
            Expect(state, same, "CopyData did not copy the strings");
        }
        ReportVsPlain(state, nanos, s_plainCopyNanos, kCopyStrings);
    }
    Release(td, src);
    Release(td, dst);
}

BENCHMARK(BM_PlainStdStringsFromBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadDataStrings)->Unit(benchmark::kMicrosecond);
// Benchmarks run in the order of registration by default, so this one has to stay ahead of
// BM_CopyDataStringArray, which divides by its time.
BENCHMARK(BM_PlainStdStringCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyDataStringArray)->Unit(benchmark::kMicrosecond);

}  // namespace
