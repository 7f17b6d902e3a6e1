// The waveform objects beside direct access: one access and write-back with
// the second buffer version on a 1,000,000-sample Float64 waveform and over
// a collection of 1,000 waveforms, and the interval check of the Float64
// fix-up over 1,000 waveforms, each against a loop that reads and writes the
// same fields at offsets found once. Each reports "vs_plain"; the collection
// its median ratio in batches alternating with the loop.
#include <benchmark/benchmark.h>

#include <cstring>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "data/core/TDParts.h"
#include "data/measure/MDTBuiltIn.h"
#include "data/measure/MDTRegistry.h"
#include "data/measure/WaveformFields.h"
#include "data/measure/WaveformFixup.h"
#include "data/measure/WaveformObjects.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/TypeDescFamilies.h"

namespace {

constexpr int32_t kSamples = 1000000;
constexpr int32_t kWaves = 1000;
constexpr int32_t kDBL = 3;

double s_plainOne = 0;
double s_plainMany = 0;

// False, with the run failed, when the measurement classes cannot be had.
bool SetUp(benchmark::State& state) {
    EnsureMemoryManager();
    RegisterTypeDescFamilies();
    return ExpectNoErr(state, InitMDTClasses(), "InitMDTClasses");
}

// The field offsets of the Float64 waveform, found once.
struct Offsets {
    Offsets() {
        TDR const cluster = LayoutOf(MDTTDRFromFlavor(kDBL));
        t0 = EltOffsetAt(cluster, kWaveT0);
        dt = EltOffsetAt(cluster, kWaveDt);
        y = EltOffsetAt(cluster, kWaveY);
        error = EltOffsetAt(cluster, kWaveError);
    }
    int32_t t0, dt, y, error;
};

// Reads t0, dt, the sample address and the error code as an access does,
// and writes them back as an unaccess does.
void DirectRoundTrip(unsigned char* wave, Offsets const& o, WDBuffer_v2* b) {
    std::memcpy(&b->t0, wave + o.t0, sizeof b->t0);
    std::memcpy(&b->dt, wave + o.dt, sizeof b->dt);
    DSHandle h = nullptr;
    std::memcpy(&h, wave + o.y, sizeof h);
    b->data = h ? *h + sizeof(int32_t) * 2 : nullptr;
    std::memcpy(&b->error, wave + o.error + 4, sizeof b->error);
    benchmark::DoNotOptimize(b->data);
    std::memcpy(wave + o.t0, &b->t0, sizeof b->t0);
    std::memcpy(wave + o.dt, &b->dt, sizeof b->dt);
    std::memcpy(wave + o.error + 4, &b->error, sizeof b->error);
    wave[o.error] = b->error < 0;
}

struct OneWave {
    OneWave() : datum(NewDefaultDatum(MDTTDRFromFlavor(kDBL))), obj(NewWaveformObject(datum)) {
        made = obj ? Wave_AllocateSamples(obj, kSamples) : -1;
    }
    ~OneWave() {
        ZBComData_Release(obj);
        DisposeDefaultDatum(&datum);
    }
    ZBDataPtr datum;
    IWaveform* obj;
    ZBHRESULT made;
};

struct ManyWaves {
    ManyWaves() : datum(NewDefaultDatum(MDTArrayTDRFromFlavor(kDBL))), obj(NewWavesObject(datum)) {
        made = obj ? Waves_Allocate(obj, kWDCollection, kWaves, 4) : -1;
        for (int32_t i = 0; made == ZB_S_OK && i < kWaves; ++i)
            WaveField(ArrayElement(datum, i), kWaveDt).SetDBL(0.001);
    }
    ~ManyWaves() {
        ZBComData_Release(obj);
        DisposeDefaultDatum(&datum);
    }
    ZBDataPtr datum;
    IWaves* obj;
    ZBHRESULT made;
};

// The first address of the samples of the waveform.
void const* SamplesOf(unsigned char const* wave, Offsets const& o) {
    DSHandle h = zb::LoadNative<DSHandle>(wave + o.y);
    return h ? *h + sizeof(int32_t) * 2 : nullptr;
}

void BM_DirectOneWaveform(benchmark::State& state) {
    if (!SetUp(state))
        return;
    OneWave w;
    if (!ExpectNoErr(state, w.made, "Wave_AllocateSamples"))
        return;
    Offsets const o;
    WDBuffer_v2 b{};
    s_plainOne = NsPerIteration(state, [&] { DirectRoundTrip(w.datum.Data(), o, &b); });
    Expect(state, b.data && b.data == SamplesOf(w.datum.Data(), o), "the samples were not found");
    ReportVsPlain(state, s_plainOne, 0, 1);
}

void BM_AccessUnaccessV2OneWaveform(benchmark::State& state) {
    if (!SetUp(state))
        return;
    OneWave w;
    if (!ExpectNoErr(state, w.made, "Wave_AllocateSamples"))
        return;
    WDBuffer_v2 b{};
    FirstErr err;
    void* samples = nullptr;
    double const nanos = NsPerIteration(state, [&] {
        err.Note("Wave_AccessSamples_v2", Wave_AccessSamples_v2(w.obj, 1, &b));
        benchmark::DoNotOptimize(b.data);
        samples = b.data;
        err.Note("Wave_UnaccessSamples_v2", Wave_UnaccessSamples_v2(w.obj, &b));
    });
    if (err.ExpectNone(state))
        Expect(state, samples && samples == SamplesOf(w.datum.Data(), Offsets()), "the access gave no samples");
    ReportVsPlain(state, nanos, s_plainOne, 1);
}

void BM_DirectCollection(benchmark::State& state) {
    if (!SetUp(state))
        return;
    ManyWaves w;
    if (!ExpectNoErr(state, w.made, "Waves_Allocate"))
        return;
    Offsets const o;
    std::vector<WDBuffer_v2> b(kWaves);
    ZBArrayDataPtr const first = w.datum.ArrayEltPtr();
    s_plainMany = NsPerIteration(state, [&] {
        for (int32_t i = 0; i < kWaves; ++i)
            DirectRoundTrip(first.Data() + static_cast<size_t>(i) * first.EltSize(), o, &b[static_cast<size_t>(i)]);
    });
    Expect(state, b.back().dt == 0.001, "the last waveform's dt was not read");
    ReportVsPlain(state, s_plainMany, 0, kWaves);
}

// In batches alternating with the direct loop over the same waveforms.
void BM_AccessUnaccessV2Collection(benchmark::State& state) {
    if (!SetUp(state))
        return;
    ManyWaves w;
    if (!ExpectNoErr(state, w.made, "Waves_Allocate"))
        return;
    Offsets const o;
    ZBArrayDataPtr const first = w.datum.ArrayEltPtr();
    std::vector<WDBuffer_v2> b(kWaves), direct(kWaves);
    FirstErr err;
    CompareInBatches(
        state, 1,
        [&] {
            err.Note("Waves_AccessSamples_v2", Waves_AccessSamples_v2(w.obj, 1, kWaves, b.data()));
            err.Note("Waves_UnaccessSamples_v2", Waves_UnaccessSamples_v2(w.obj, kWaves, b.data()));
        },
        [&] {
            for (int32_t i = 0; i < kWaves; ++i)
                DirectRoundTrip(first.Data() + static_cast<size_t>(i) * first.EltSize(), o,
                                &direct[static_cast<size_t>(i)]);
        });
    if (err.ExpectNone(state))
        Expect(state, b.back().dt == 0.001 && direct.back().dt == 0.001,
               "the access did not give the last waveform's dt");
    CopyRatioAsVsPlain(state);
    state.SetItemsProcessed(state.iterations() * kWaves);
}

void BM_DirectIntervalCheck(benchmark::State& state) {
    if (!SetUp(state))
        return;
    ManyWaves a, b;
    if (!ExpectNoErr(state, a.made ? a.made : b.made, "Waves_Allocate"))
        return;
    Offsets const o;
    ZBArrayDataPtr const fa = a.datum.ArrayEltPtr(), fb = b.datum.ArrayEltPtr();
    bool same = true;
    double const nanos = NsPerIteration(state, [&] {
        same = true;
        for (int32_t i = 0; i < kWaves && same; ++i) {
            double x = 0, y = 0;
            std::memcpy(&x, fa.Data() + static_cast<size_t>(i) * fa.EltSize() + o.dt, sizeof x);
            std::memcpy(&y, fb.Data() + static_cast<size_t>(i) * fb.EltSize() + o.dt, sizeof y);
            same = DTNearlyEqual(x, y);
        }
        benchmark::DoNotOptimize(std::as_const(same));
    });
    Expect(state, same, "the equal intervals did not compare equal");
    s_plainMany = nanos;
    ReportVsPlain(state, nanos, 0, kWaves);
}

void BM_PrimitiveDDTFixupCheck(benchmark::State& state) {
    if (!SetUp(state))
        return;
    ManyWaves a, b;
    if (!ExpectNoErr(state, a.made ? a.made : b.made, "Waves_Allocate"))
        return;
    MgErr err = mgNoErr;
    double const nanos =
        NsPerIteration(state, [&] { err = PrimitiveDDTFixup(a.datum.Data(), b.datum.Data(), nullptr, 0x7); });
    ExpectNoErr(state, err, "PrimitiveDDTFixup");
    ReportVsPlain(state, nanos, s_plainMany, kWaves);
}

BENCHMARK(BM_DirectOneWaveform)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_AccessUnaccessV2OneWaveform)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_DirectCollection)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AccessUnaccessV2Collection)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectIntervalCheck)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrimitiveDDTFixupCheck)->Unit(benchmark::kMicrosecond);

}  // namespace
