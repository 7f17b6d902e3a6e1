// Waveform FIFOs over the test FIFO library: records of t0, dt and samples,
// zero-filled short waveforms, arrays clipped to the capacity, k records
// read as k waveforms, inconsistent dimensions, and a library that claims
// more bytes than an element holds.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "diagram/fifo/FifoTestSupport.h"
#include "diagram/fifo/WaveformTranslator.h"

namespace ZB_FILE_LOCAL {

using fifo_test::FifoShape;
using fifo_test::FifoTest;

constexpr int32_t kBytesPerSample = 8;
constexpr int32_t kSamples = 4;

// A waveform object of doubles behind the interface's table.
struct FakeWave {
    ZBCOMDataRec rec{};
    ZBATime128 t0{};
    double dt = 0;
    std::vector<double> samples;

    void Fill(ZBATime128 start, double interval, std::vector<double> values) {
        t0 = start;
        dt = interval;
        samples = std::move(values);
    }
    void Describe(WDBuffer_v2* b) {
        *b = WDBuffer_v2{};
        b->t0 = t0;
        b->dt = dt;
        b->rows = static_cast<int32_t>(samples.size());
        b->columns = 1;
        b->data = samples.empty() ? nullptr : samples.data();
    }
    void Take(WDBuffer_v2 const* b) {
        t0 = b->t0;
        dt = b->dt;
    }
};

FakeWave* Of(ZBCOMDataRec* rec) { return reinterpret_cast<FakeWave*>(rec); }

ZBHRESULT WaveAllocate(IWaveform* w, int32_t n) {
    Of(w)->samples.assign(static_cast<size_t>(n), -1.0);
    return ZB_S_OK;
}
ZBHRESULT WaveAccess(IWaveform* w, WDAccessModes, WDBuffer_v2* b) {
    Of(w)->Describe(b);
    return ZB_S_OK;
}
ZBHRESULT WaveUnaccess(IWaveform* w, WDBuffer_v2* b) {
    Of(w)->Take(b);
    return ZB_S_OK;
}

IWaveformVtbl MakeWaveTable() {
    IWaveformVtbl t{};
    t.AllocateSamples = WaveAllocate;
    t.AccessSamples_v2 = WaveAccess;
    t.UnaccessSamples_v2 = WaveUnaccess;
    return t;
}
IWaveformVtbl const kWaveTable = MakeWaveTable();

// An array of waveforms; the type Allocate was given is kept.
struct FakeWaves {
    ZBCOMDataRec rec{};
    std::vector<FakeWave> waves;
    int32_t allocatedType = -1;
    int32_t allocations = 0;
};

FakeWaves* OfWaves(ZBCOMDataRec* rec) { return reinterpret_cast<FakeWaves*>(rec); }

ZBHRESULT WavesCount(IWaves* w, int32_t* n) {
    *n = static_cast<int32_t>(OfWaves(w)->waves.size());
    return ZB_S_OK;
}
ZBHRESULT WavesAllocate(IWaves* w, WDType type, int32_t count, int32_t samples) {
    FakeWaves* f = OfWaves(w);
    f->allocatedType = type;
    ++f->allocations;
    f->waves.assign(static_cast<size_t>(count), FakeWave{});
    for (FakeWave& one : f->waves)
        one.samples.assign(static_cast<size_t>(samples), -1.0);
    return ZB_S_OK;
}
ZBHRESULT WavesAccess(IWaves* w, WDAccessModes, int32_t count, WDBuffer_v2* b) {
    for (int32_t i = 0; i < count; ++i)
        OfWaves(w)->waves[static_cast<size_t>(i)].Describe(&b[i]);
    return ZB_S_OK;
}
ZBHRESULT WavesUnaccess(IWaves* w, int32_t count, WDBuffer_v2* b) {
    for (int32_t i = 0; i < count; ++i)
        OfWaves(w)->waves[static_cast<size_t>(i)].Take(&b[i]);
    return ZB_S_OK;
}

IWavesVtbl MakeWavesTable() {
    IWavesVtbl t{};
    t.Count = WavesCount;
    t.Allocate = WavesAllocate;
    t.AccessSamples_v2 = WavesAccess;
    t.UnaccessSamples_v2 = WavesUnaccess;
    return t;
}
IWavesVtbl const kWavesTable = MakeWavesTable();

FakeWave Wave(int64_t seconds, double dt, std::vector<double> values) {
    FakeWave w;
    w.rec.vtbl = &kWaveTable;
    w.Fill(ZBATime128{seconds, 0x8000000000000000ull}, dt, std::move(values));
    return w;
}

FakeWaves Waves(std::vector<FakeWave> waves) {
    FakeWaves w;
    w.rec.vtbl = &kWavesTable;
    w.waves = std::move(waves);
    return w;
}

class FifoWaveformTest : public FifoTest {
protected:
    void SetUp() override {
        FifoTest::SetUp();
        PlaceLibrary();
        ASSERT_EQ(RTFIFOSysInit(), mgNoErr);
    }
    // A waveform FIFO of capacity waveforms an element (an array FIFO when array).
    MagicCookie_t CreateWaveFifo(int32_t capacity, bool array) {
        FifoShape shape;
        shape.values = capacity;
        shape.valueSize = static_cast<int32_t>(kWaveformRecordHeader);
        shape.samples = kSamples;
        shape.bytesPerSample = kBytesPerSample;
        shape.header = array ? 4 : 0;
        shape.modes[0] = shape.modes[1] = kNBFifoPolling;
        MagicCookie_t refnum = 0;
        EXPECT_EQ(Create(array ? "waves" : "wave", &refnum, nullptr, shape), mgNoErr);
        return refnum;
    }
    static MgErr WriteWave(MagicCookie_t refnum, ZBCOMDataRec* object) {
        uint8_t timedOut = 0;
        return RTFIFOWriteWaveform(&refnum, object, &timedOut, 0, nullptr, 0);
    }
    static MgErr ReadWave(MagicCookie_t refnum, ZBCOMDataRec* object, uint8_t* timedOut) {
        return RTFIFOReadWaveform(&refnum, object, timedOut, 0, nullptr, 0);
    }
};

TEST_F(FifoWaveformTest, AShortWaveformArrivesZeroFilledWithItsTiming) {
    MagicCookie_t const refnum = CreateWaveFifo(1, false);
    FakeWave out = Wave(3600, 0.25, {1.5, 2.5});
    ASSERT_EQ(WriteWave(refnum, &out.rec), mgNoErr);
    FakeWave in = Wave(0, 0, {});
    uint8_t timedOut = 1;
    ASSERT_EQ(ReadWave(refnum, &in.rec, &timedOut), mgNoErr);
    EXPECT_EQ(timedOut, 0);
    EXPECT_EQ(in.samples, (std::vector<double>{1.5, 2.5, 0, 0}));
    EXPECT_EQ(in.t0.seconds, 3600);
    EXPECT_EQ(in.t0.fraction, 0x8000000000000000ull);
    EXPECT_EQ(in.dt, 0.25);
    // Samples past the record are not sent.
    FakeWave longer = Wave(1, 1, {1, 2, 3, 4, 5, 6});
    ASSERT_EQ(WriteWave(refnum, &longer.rec), mgNoErr);
    ASSERT_EQ(ReadWave(refnum, &in.rec, &timedOut), mgNoErr);
    EXPECT_EQ(in.samples, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(Delete(refnum), mgNoErr);
}

TEST_F(FifoWaveformTest, ArraysAreClippedToTheCapacityAndReadAsTheirRecords) {
    MagicCookie_t const refnum = CreateWaveFifo(2, true);
    struct Case {
        char const* what;
        std::vector<FakeWave> sent;
        size_t received;
    } const cases[] = {
        {"no waveforms", {}, 0},
        {"one waveform", {Wave(1, 1, {1})}, 1},
        {"the capacity", {Wave(1, 1, {1}), Wave(2, 2, {2, 2})}, 2},
        {"more than the capacity", {Wave(1, 1, {1}), Wave(2, 2, {2}), Wave(3, 3, {3})}, 2},
    };
    for (Case const& c : cases) {
        FakeWaves out = Waves(c.sent);
        ASSERT_EQ(WriteWave(refnum, &out.rec), mgNoErr) << c.what;
        FakeWaves in = Waves({});
        uint8_t timedOut = 1;
        ASSERT_EQ(ReadWave(refnum, &in.rec, &timedOut), mgNoErr) << c.what;
        EXPECT_EQ(timedOut, 0);
        EXPECT_EQ(in.allocatedType, 1);
        ASSERT_EQ(in.waves.size(), c.received) << c.what;
        for (size_t i = 0; i < c.received; ++i) {
            EXPECT_EQ(in.waves[i].t0.seconds, c.sent[i].t0.seconds) << c.what;
            EXPECT_EQ(in.waves[i].dt, c.sent[i].dt) << c.what;
            EXPECT_EQ(in.waves[i].samples.size(), size_t{kSamples});
            EXPECT_EQ(in.waves[i].samples[0], c.sent[i].samples[0]) << c.what;
            EXPECT_EQ(in.waves[i].samples[kSamples - 1], 0.0) << c.what;
        }
    }
    EXPECT_EQ(Delete(refnum), mgNoErr);
}

TEST_F(FifoWaveformTest, ATimedOutReadDeliversNothing) {
    MagicCookie_t const refnum = CreateWaveFifo(2, true);
    FakeWaves in = Waves({Wave(5, 5, {5})});
    uint8_t timedOut = 0;
    EXPECT_EQ(ReadWave(refnum, &in.rec, &timedOut), mgNoErr);
    EXPECT_EQ(timedOut, 1);
    EXPECT_EQ(in.allocations, 0);
    EXPECT_EQ(in.waves.size(), 1u);
    EXPECT_EQ(Delete(refnum), mgNoErr);
}

TEST_F(FifoWaveformTest, AnOverstatedReadNeverPassesTheCapacity) {
    MagicCookie_t const refnum = CreateWaveFifo(2, true);
    FakeWaves out = Waves({Wave(1, 1, {1}), Wave(2, 2, {2})});
    ASSERT_EQ(WriteWave(refnum, &out.rec), mgNoErr);
    Control<void (*)(uint32_t)>("TestFifoOverstateReads")(100000);
    FakeWaves in = Waves({});
    uint8_t timedOut = 1;
    ASSERT_EQ(ReadWave(refnum, &in.rec, &timedOut), mgNoErr);
    EXPECT_EQ(in.waves.size(), 2u);
    EXPECT_EQ(Delete(refnum), mgNoErr);
}

TEST_F(FifoWaveformTest, InconsistentDimensionsFailTheCreation) {
    FifoShape shape;
    shape.values = 2;
    shape.valueSize = static_cast<int32_t>(kWaveformRecordHeader);
    shape.samples = 0;
    shape.bytesPerSample = kBytesPerSample;
    MagicCookie_t refnum = 7;
    // A record of the header alone holds no samples.
    EXPECT_EQ(Create("w", &refnum, nullptr, shape), kFifoBadDimensions);
    EXPECT_EQ(refnum, 0u);
    EXPECT_EQ(Count(kCountCreates), 1);
    EXPECT_EQ(Count(kCountDestroys), 1);
    EXPECT_TRUE(FIFOID::M_fifoNameMap().empty());

    struct Case {
        unsigned total, capacity, bytesPerSample;
        int err;
    } const cases[] = {{100, 3, 8, -1}, {96, 0, 8, -1}, {48, 2, 8, -1}, {64, 2, 0, -1}, {64, 2, 8, 0}};
    for (Case const& c : cases) {
        NBWaveformTranslator t(c.total, c.capacity, c.bytesPerSample, 1);
        int err = 0;
        EXPECT_EQ(t.Init(&err), c.err == 0) << c.total << "/" << c.capacity;
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(t.ElementBuffer() != nullptr, c.err == 0);
    }
    NBWaveformTranslator t(64, 2, 8, 1);
    EXPECT_FALSE(t.Init(nullptr));
}

TEST_F(FifoWaveformTest, ScalarFifosAreNoWaveformFifos) {
    MagicCookie_t refnum = 0;
    ASSERT_EQ(Create("A", &refnum), mgNoErr);
    FakeWave w = Wave(1, 1, {1});
    uint8_t timedOut = 0;
    EXPECT_EQ(ReadWave(refnum, &w.rec, &timedOut), kFifoBadRefnum);
    EXPECT_EQ(WriteWave(refnum, &w.rec), kFifoBadRefnum);
    EXPECT_EQ(Delete(refnum), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
