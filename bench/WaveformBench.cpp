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
#include "manager/report/NativeBytes.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDServices.h"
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
// into the same handle. The run fails unless the last read took every byte
// into an array of the count the bytes start with.
double TimeReads(benchmark::State& state, TDR const& td, std::vector<uint8_t> const& in, uint32_t version) {
    DSHandle h = nullptr;
    int32_t err = 0, consumed = 0;
    double const nanos = NsPerIteration(state, [&] {
        MemInputBuf buffer(in.data(), static_cast<uint32_t>(in.size()));
        TDDataReader reader(&buffer, version, kBigEndianizer);
        err = 0;
        Keep(consumed, td.GetTDImpPtr()->ReadData(&reader, &h, 1, &err));
        benchmark::ClobberMemory();
    });
    int32_t const count = int32_t(uint32_t{in[0]} << 24 | uint32_t{in[1]} << 16 | uint32_t{in[2]} << 8 | in[3]);
    if (ExpectNoErr(state, err, "ReadData"))
        Expect(state, consumed == static_cast<int32_t>(in.size()) && h && zb::LoadNative<int32_t>(*h) == count,
               "ReadData did not read every element");
    td.DeflateData(&h, 1);
    return nanos;
}

// The stand-in reader of variants while a benchmark runs; the engine's
// services come back after it.
class EmptyVariants {
public:
    EmptyVariants() : m_engine(GetTDServices()) { GetTDServices().unflattenVariant = ReadEmptyVariant; }
    ~EmptyVariants() { GetTDServices() = m_engine; }
    EmptyVariants(EmptyVariants const&) = delete;
    EmptyVariants& operator=(EmptyVariants const&) = delete;

private:
    TDServices const m_engine;
};

void SetUp() {
    EnsureMemoryManager();
    RegisterTypeDescFamilies();
}

void BM_ReadDataSamplesAsOneArray(benchmark::State& state) {
    SetUp();
    EmptyVariants const variants;
    s_plain = TimeReads(state, TDRArray(1, TDRFloat64()), FlattenedSamples(), kFlatTDCurrentVersion);
    ReportVsPlain(state, s_plain, 0, int64_t{kWaveforms} * kSamples);
}

void BM_ReadDataWaveforms(benchmark::State& state) {
    SetUp();
    EmptyVariants const variants;
    bool const old = state.range(0) != 0;
    double const nanos = TimeReads(state, TDRArray(1, TDRFloat64Waveform()), FlattenedWaveforms(old),
                                   old ? kOldVersion : kFlatTDCurrentVersion);
    ReportVsPlain(state, nanos, s_plain, int64_t{kWaveforms} * kSamples);
}

BENCHMARK(BM_ReadDataSamplesAsOneArray)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadDataWaveforms)->ArgName("old")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
