// Deep copies through CopyDataTDR beside the standard library: an array of
// 10,000 short strings beside copying a std::vector<std::string>, a 1M
// Float64 array beside memcpy; and SetAttribute / GetAttribute on a variant
// of 1,000 attributes beside std::map<std::string, double>. Each engine
// benchmark reports "vs_plain", its time per iteration divided by that of
// the plain run before it; the strings' copy the median ratio of batches
// alternating with the vector's copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "data/core/CopyData.h"
#include "data/core/DataBuiltInTDs.h"
#include "data/core/DefaultData.h"
#include "data/variant/ZbVariant.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/container/TDArrayHandles.h"

namespace {

constexpr int32_t kStrings = 10000;
constexpr int32_t kDoubles = 1 << 20;
constexpr int32_t kAttributes = 1000;

// Nanoseconds per iteration of the plain runs, 0 until they have run; the engine benchmarks
// registered after them read the values.
double s_vectorCopy = 0;
double s_memcpy = 0;
double s_map = 0;

// Scatters the names so that they are not added in sorted order: 1 gives attr7919 and 13 gives
// attr2944 (102947 - 100003). The names of the kAttributes indices are all different, because
// 100003 is prime and larger than any index.
std::string NameOf(int32_t i) {
    return "attr" + std::to_string(i * 7919 % 100003);
}

// The longest text, "text9999", has 8 characters, which common libraries keep inside the string
// object, so this copy is mainly one allocation and a walk over the strings.
void BM_PlainVectorOfShortStringsCopy(benchmark::State& state) {
    std::vector<std::string> src;
    for (int32_t i = 0; i < kStrings; ++i)
        src.push_back("text" + std::to_string(i));
    s_vectorCopy = NsPerIteration(state, [&] {
        std::vector<std::string> copy = src;
        benchmark::DoNotOptimize(copy.data());
    });
    ReportVsPlain(state, s_vectorCopy, 0, kStrings);
}

// Builds an array of string handles by hand and times copy and release together, because the
// vector's copy is also destroyed within its batch.
void BM_CopyDataTDRShortStrings(benchmark::State& state) {
    EnsureMemoryManager();
    TDRArray const td(1, DataBuiltInTD(kBuiltInString));
    DSHandle src = nullptr;
    td.SetArraySize(&src, kStrings);
    zb::StoreNative<int32_t>(*src, kStrings);
    // The handles start after the length word, at the first offset from 4 on that suits their
    // alignment.
    int32_t const header = DataBuiltInTD(kBuiltInString).AlignDatumCore(4, 0);
    for (int32_t i = 0; i < kStrings; ++i) {
        std::string const text = "text" + std::to_string(i);
        // Four bytes for the count and then the characters, with no terminating zero.
        LStrHandle h = reinterpret_cast<LStrHandle>(DSNewHandle(static_cast<uint32_t>(text.size() + 4)));
        (*h)->cnt = static_cast<int32_t>(text.size());
        std::memcpy((*h)->str, text.data(), text.size());
        // Stores the handle itself, not the text, so the array now owns the string and the release
        // of src frees it.
        std::memcpy(*src + header + i * static_cast<int32_t>(sizeof h), &h, sizeof h);
    }
    std::vector<std::string> plain;
    for (int32_t i = 0; i < kStrings; ++i)
        plain.push_back("text" + std::to_string(i));
    MgErr err = mgNoErr;
    int32_t copied = 0;
    size_t plainCopied = 0;
    CompareInBatches(
        state, 1,
        [&] {
            // Null in each batch, so every copy has to make the array and its strings anew.
            DSHandle dst = nullptr;
            err = CopyDataTDR(td, &src, &dst, 0, nullptr);
            // -1 can never equal kStrings, so a copy that gave no array fails the check below.
            copied = dst ? zb::LoadNative<int32_t>(*dst) : -1;
            DeflateDataTDR(td, &dst);
        },
        [&] {
            std::vector<std::string> copy = plain;
            benchmark::DoNotOptimize(copy.data());
            plainCopied = copy.size();
        });
    if (ExpectNoErr(state, err, "CopyDataTDR") &&
        Expect(state, copied == kStrings && plainCopied == plain.size(), "CopyDataTDR did not copy every string")) {
        // The strings of one more, untimed, copy: new handles of the same texts.
        DSHandle dst = nullptr;
        bool same = CopyDataTDR(td, &src, &dst, 0, nullptr) == mgNoErr && dst;
        for (int32_t i = 0; same && i < kStrings; ++i) {
            auto const a = zb::LoadNative<LStrHandle>(*src + header + i * static_cast<int32_t>(sizeof(LStrHandle)));
            auto const b = zb::LoadNative<LStrHandle>(*dst + header + i * static_cast<int32_t>(sizeof(LStrHandle)));
            // A handle equal to the source's would mean a shared string, not a deep copy. The
            // counts are compared before the bytes, so memcmp runs only over a length both strings
            // have.
            same = b && b != a && (*a)->cnt == (*b)->cnt && std::memcmp((*a)->str, (*b)->str, (*a)->cnt) == 0;
        }
        Expect(state, same, "CopyDataTDR did not copy the strings");
        DeflateDataTDR(td, &dst);
    }
    // src is released last because the check above still reads its strings.
    DeflateDataTDR(td, &src);
    CopyRatioAsVsPlain(state);
    state.SetItemsProcessed(state.iterations() * kStrings);
}

void BM_PlainMemcpyFloat64(benchmark::State& state) {
    std::vector<double> const src(kDoubles, 1.5);
    std::vector<double> dst(kDoubles);
    s_memcpy = NsPerIteration(state, [&] {
        std::memcpy(dst.data(), src.data(), src.size() * sizeof(double));
        benchmark::DoNotOptimize(dst.data());
    });
    ReportVsPlain(state, s_memcpy, 0, kDoubles);
}

void BM_CopyDataTDRFloat64Array(benchmark::State& state) {
    EnsureMemoryManager();
    TDRArray const td(1, DataBuiltInTD(kBuiltInFloat64));
    DSHandle src = nullptr;
    // dst stays from one iteration to the next, so after the first copy the engine copies onto an
    // existing array, like memcpy into its ready vector.
    DSHandle dst = nullptr;
    td.SetArraySize(&src, kDoubles);
    zb::StoreNative<int32_t>(*src, kDoubles);
    int32_t const header = DataBuiltInTD(kBuiltInFloat64).AlignDatumCore(4, 0);
    MgErr err = mgNoErr;
    double const nanos = NsPerIteration(state, [&] {
        err = CopyDataTDR(td, &src, &dst, 0, nullptr);
        benchmark::DoNotOptimize(*dst);
    });
    if (ExpectNoErr(state, err, "CopyDataTDR"))
        Expect(state, dst && std::memcmp(*dst, *src, header + 8 * static_cast<size_t>(kDoubles)) == 0,
               "CopyDataTDR did not copy the array");
    DeflateDataTDR(td, &src);
    DeflateDataTDR(td, &dst);
    ReportVsPlain(state, nanos, s_memcpy, kDoubles);
}

// All the names are in the map before the timing, so each assignment replaces a value and the map
// does not grow.
void BM_PlainMapAttributes(benchmark::State& state) {
    std::map<std::string, double> map;
    for (int32_t i = 0; i < kAttributes; ++i)
        map[NameOf(i)] = i;
    int32_t i = 0;
    s_map = NsPerIteration(state, [&] {
        // Making the name is timed on both sides, so it weighs on both times alike.
        std::string const name = NameOf(i++ % kAttributes);
        map[name] = 2.0;
        benchmark::DoNotOptimize(map.find(name)->second);
    });
    ReportVsPlain(state, s_map, 0, 1);
}

void BM_ZbVariantAttributes(benchmark::State& state) {
    EnsureMemoryManager();
    TDR const f64 = DataBuiltInTD(kBuiltInFloat64);
    ZbVariant v;
    for (int32_t i = 0; i < kAttributes; ++i) {
        double d = i;
        std::string const name = NameOf(i);
        // The key is made from the characters of name, which is a local variable so that they last
        // through the call.
        v.SetAttribute(ZBSubString(name.data(), static_cast<int32_t>(name.size())), &d, f64, nullptr, 1);
    }
    int32_t i = 0;
    MgErr setErr = mgNoErr, getErr = mgNoErr;
    double got = 0;
    double const nanos = NsPerIteration(state, [&] {
        std::string const name = NameOf(i++ % kAttributes);
        ZBSubString const key(name.data(), static_cast<int32_t>(name.size()));
        double d = 2.0;
        setErr = v.SetAttribute(key, &d, f64, nullptr, 1);
        // Cleared so that a value read in an earlier iteration cannot pass for this one's. The
        // attributes began with their index as value, so 2.0 shows that the set took effect.
        got = 0;
        getErr = v.GetAttribute(key, &got, f64, 1);
        benchmark::DoNotOptimize(std::as_const(got));
    });
    if (ExpectNoErr(state, setErr, "SetAttribute") && ExpectNoErr(state, getErr, "GetAttribute"))
        Expect(state, got == 2.0, "GetAttribute did not give the value set");
    ReportVsPlain(state, nanos, s_map, 1);
}

// Each plain run is registered right before the engine benchmark that uses its time.
BENCHMARK(BM_PlainVectorOfShortStringsCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyDataTDRShortStrings)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainMemcpyFloat64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyDataTDRFloat64Array)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainMapAttributes);
BENCHMARK(BM_ZbVariantAttributes);

}  // namespace
