// The bit-level form of a cluster of 64 Booleans and 16 UInt16 beside a
// hand-written shift-and-or loop into the same ten words. "vs_plain" is the
// engine's time over the loop's, measured in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "BenchSupport.h"
#include "data/flatten/BitwiseEntryPoints.h"
#include "data/variant/ZbVariant.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/core/descriptor/TDFlatForm.h"

namespace {

// The 64 Booleans take 64 bits and the 16 shorts 256, so the packed form is 320 bits, or ten
// words.
constexpr int32_t kBools = 64;
constexpr int32_t kShorts = 16;
constexpr int32_t kWords = (kBools + 16 * kShorts) / 32;

// {64 Booleans, 16 UInt16} as a flat descriptor.
std::vector<uint8_t> ClusterFlat() {
    // The two leading zeros hold the place of the total size, which is known only once the
    // elements are in. The element count, 80, fits the low byte of its two-byte field.
    std::vector<uint8_t> flat = {0, 0, 0x00, 0x50, 0x00, static_cast<uint8_t>(kBools + kShorts)};
    // Each element is a four-byte entry of its own: its size, 4, then its type code, with the
    // Booleans first as in Datum.
    for (int32_t i = 0; i < kBools + kShorts; ++i)
        flat.insert(flat.end(), {0x00, 0x04, 0x00, static_cast<uint8_t>(i < kBools ? 0x21 : 0x06)});
    // The size goes in high byte first and counts itself: 6 + 80 * 4 = 326 = 0x0146, stored as
    // 0x01, 0x46.
    flat[0] = static_cast<uint8_t>(flat.size() >> 8);
    flat[1] = static_cast<uint8_t>(flat.size());
    return flat;
}

struct Datum {
    uint8_t bools[kBools];
    uint16_t shorts[kShorts];
};

// Writes 40 bytes from out + 4 on and leaves the first four alone, where the engine's result has
// its count.
void ShiftAndOr(Datum const& d, uint8_t* out) {
    uint32_t words[kWords] = {};
    int32_t bit = 0;
    auto const put = [&](uint32_t value, int32_t n) {
        // Bits go in from the highest down, and bit 0 of the stream is the top bit of words[0].
        // The shorts begin at bit 64, so 0x1234 and 0x2468 make words[2] 0x12342468.
        for (int32_t k = n - 1; k >= 0; --k, ++bit)
            words[bit / 32] |= ((value >> k) & 1u) << (31 - bit % 32);
    };
    for (uint8_t b : d.bools)
        put(b & 1u, 1);
    for (uint16_t s : d.shorts)
        put(s, 16);
    // Shifting out the high byte first gives the same bytes whatever the machine's byte order.
    for (int32_t i = 0; i < kWords; ++i)
        for (int32_t b = 0; b < 4; ++b)
            out[4 + 4 * i + b] = static_cast<uint8_t>(words[i] >> (24 - 8 * b));
    // Makes the compiler treat the stored bytes as read, so that it cannot drop the loop's work.
    benchmark::ClobberMemory();
}

void BM_BitwiseFlattenClusterVsShiftLoop(benchmark::State& state) {
    EnsureMemoryManager();
    RegisterTypeDescFamilies();
    std::vector<uint8_t> const flat = ClusterFlat();
    TDR const td = TDRFromFlatTD(flat.data(), static_cast<uint32_t>(flat.size()), 0, 0);
    Datum d{};
    for (int32_t i = 0; i < kBools; ++i)
        d.bools[i] = static_cast<uint8_t>(i % 3 == 0);
    // The cast keeps the low 16 bits: the last product, 0x12340, is stored as 0x2340.
    for (int32_t i = 0; i < kShorts; ++i)
        d.shorts[i] = static_cast<uint16_t>(0x1234 * (i + 1));
    ZbVariantPtr const v(NewZbVariant());
    v->SetContents(&d, td, 1, 0, 0);
    ZbVariant* raw = v.get();
    if (td.IsEmpty() || !raw->GetData()) {
        state.SkipWithError("the cluster descriptor is not built");
        return;
    }
    // One handle serves every iteration, starting from null, and is disposed of once after the
    // check.
    UHandle h = nullptr;
    std::vector<uint8_t> out(4 + 4 * kWords);
    MgErr err = mgNoErr;
    CompareInBatches(
        state, 1, [&] { Keep(err, BitwiseFlattenTDR(0, &raw, &h)); },
        [&] { ShiftAndOr(d, out.data()); });
    // The words after the count are the loop's.
    if (ExpectNoErr(state, err, "BitwiseFlattenTDR"))
        Expect(state,
               h && DSGetHandleSize(h) == static_cast<int32_t>(out.size()) &&
                   std::memcmp(*h + 4, out.data() + 4, out.size() - 4) == 0,
               "BitwiseFlattenTDR did not make the loop's words");
    DSDisposeHandle(h);
}
BENCHMARK(BM_BitwiseFlattenClusterVsShiftLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
