// Reading a flattened array of 1,000 Float64 waveforms of 1,000 samples
// each, in the current layout and in the old one (a Float64 start time and
// a "hi res t0" pair), beside reading the same 1,000,000 samples as one
// Float64 array. Each waveform benchmark reports "vs_plain", its time per
// iteration divided by that of the plain array read just before it. The
// attributes are empty variants of four bytes, read by a stand-in of the
// variant layer's reader.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "BenchSupport.h"
#include "manager/format/BinDataReader.h"
#include "manager/memory/InputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/core/TDDataReader.h"
#include "typedesc/core/TDServices.h"
#include "typedesc/measure/TDWaveformHandles.h"
#include "typedesc/numeric/TDNumeric.h"

namespace {

constexpr int32_t kWaveforms = 1000;
constexpr int32_t kSamples = 1000;
constexpr uint32_t kOldVersion = 0x07004033;

void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(static_cast<uint8_t>(v >> shift));
}

void PutSamples(std::vector<uint8_t>& b, int32_t n) {
    for (int32_t i = 0; i < 8 * n; ++i)
        b.push_back(static_cast<uint8_t>(i * 7 + 1));
}

// The count, then each waveform: its start time (16 bytes now, 8 old), dt,
// the samples, the error cluster, the old "hi res t0" pair, the attributes.
std::vector<uint8_t> FlattenedWaveforms(bool old) {
    std::vector<uint8_t> b;
    Put32(b, kWaveforms);
    for (int32_t w = 0; w < kWaveforms; ++w) {
        b.insert(b.end(), old ? 8 : 16, 0x40);
        PutSamples(b, 1);
        Put32(b, kSamples);
        PutSamples(b, kSamples);
        b.push_back(0);
        Put32(b, 0);
        Put32(b, 0);
        if (old)
            PutSamples(b, 2);
        Put32(b, 0);
    }
    return b;
}

std::vector<uint8_t> FlattenedSamples() {
    std::vector<uint8_t> b;
    Put32(b, kWaveforms * kSamples);
    PutSamples(b, kWaveforms * kSamples);
    return b;
}

// An empty variant: four bytes.
MgErr ReadEmptyVariant(BinDataReader* reader, ZbVariant** slot) {
    reader->ReadU32();
    if (slot)
        *slot = nullptr;
    return reader->GetError();
}

double s_plain = 0;

// Reads the bytes as one datum of the type at the version, each iteration
// into the same handle.
double TimeReads(benchmark::State& state, TDR const& td, std::vector<uint8_t> const& in, uint32_t version) {
    DSHandle h = nullptr;
    double const nanos = NsPerIteration(state, [&] {
        MemInputBuf buffer(in.data(), static_cast<uint32_t>(in.size()));
        TDDataReader reader(&buffer, version, kBigEndianizer);
        int32_t err = 0;
        benchmark::DoNotOptimize(td.GetTDImpPtr()->ReadData(&reader, &h, 1, &err));
        if (err)
            state.SkipWithError("the read failed");
        benchmark::ClobberMemory();
    });
    td.DeflateData(&h, 1);
    return nanos;
}

void SetUp() {
    EnsureMemoryManager();
    RegisterTypeDescFamilies();
    GetTDServices().unflattenVariant = ReadEmptyVariant;
}

void BM_ReadDataSamplesAsOneArray(benchmark::State& state) {
    SetUp();
    s_plain = TimeReads(state, TDRArray(1, TDRFloat64()), FlattenedSamples(), kFlatTDCurrentVersion);
    ReportVsPlain(state, s_plain, 0, int64_t{kWaveforms} * kSamples);
}

void BM_ReadDataWaveforms(benchmark::State& state) {
    SetUp();
    bool const old = state.range(0) != 0;
    double const nanos = TimeReads(state, TDRArray(1, TDRFloat64Waveform()), FlattenedWaveforms(old),
                                   old ? kOldVersion : kFlatTDCurrentVersion);
    ReportVsPlain(state, nanos, s_plain, int64_t{kWaveforms} * kSamples);
}

BENCHMARK(BM_ReadDataSamplesAsOneArray)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadDataWaveforms)->ArgName("old")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
