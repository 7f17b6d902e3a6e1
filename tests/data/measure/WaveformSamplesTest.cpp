// Sample access through both buffer versions, their write-back, the loops
// over collections and the sizing of analog samples and digital data.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/core/FixedPoint128.h"
#include "data/support/WaveformTestSupport.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// Follows samples from a waveform into a buffer and back. An access call fills the buffer with the
// sample pointer, start time, interval and error code; the test edits it, and the matching
// unaccess call writes the time, interval and code back, while samples are changed in place. The
// first buffer version holds the start time as a double and serves fewer types than the second,
// which keeps the full fraction. Collections run the same steps over an array of buffers, and the
// last test holds them to the results of the single calls.
constexpr int32_t kI16 = 2, kDBL = 3, kSGL = 5, kDigitalTable = 7, kDigitalWave = 8, kEXT = 10;

using WaveformSamplesTest = WaveformTest;
using Fixed = tFixedPoint128<64, true>;

TEST_F(WaveformSamplesTest, FirstVersionResizesOnRequest) {
    WaveDatum const wave(kDBL);
    ObjectHolder const obj = wave.Wave();
    ASSERT_EQ(Wave_AllocateSamples(obj.get(), 10), ZB_S_OK);
    wave.Field(kWaveDt).SetDBL(0.25);
    SetWaveError(wave.Ptr(), -7);
    WDBuffer b{};
    b.size = 100;
    // With this mode the call resizes Y from 10 to the 100 given in size, and the buffer comes
    // back with mode 1. The size is thus an input here as well as a result.
    ASSERT_EQ(Wave_AccessSamples(obj.get(), 0x1001, &b), ZB_S_OK);
    EXPECT_EQ(b.size, 100);
    EXPECT_EQ(b.mode, 1);
    EXPECT_EQ(b.type, kWDDBL);
    EXPECT_EQ(b.data, wave.Field(kWaveY).ArrayEltPtr().Data());
    EXPECT_EQ(wave.Field(kWaveY).GetNumElts(), 100);
    EXPECT_EQ(b.reserved, 8);
    EXPECT_EQ(b.version, 4);
    EXPECT_EQ(b.dt, 0.25);
    EXPECT_EQ(b.error, -7);
    EXPECT_EQ(b.wave, obj.get());
    // Index 99 exists only after the resize, so this write reaches storage the waveform did not
    // have before.
    static_cast<double*>(b.data)[99] = 1.5;
    EXPECT_EQ(Wave_UnaccessSamples(obj.get(), &b), ZB_S_OK);
    // The buffer still holds the -7 it was filled with, so an unedited write-back leaves the code
    // unchanged.
    EXPECT_EQ(WaveErrorCode(wave.Ptr()), -7);
}

TEST_F(WaveformSamplesTest, AccessByWaveformType) {
    struct Row {
        int32_t flavor;
        ZBHRESULT v1;
        ZBHRESULT v2;
        WDType type;
        int32_t columns;
    } const rows[] = {
        {kDBL, ZB_S_OK, ZB_S_OK, kWDDBL, 1},   {kI16, ZB_S_OK, ZB_S_OK, kWDI16, 1},
        {kSGL, ZB_E_FAIL, ZB_S_OK, kWDSGL, 1}, {kEXT, ZB_E_FAIL, ZB_S_OK, kWDEXT, 1},
        {16, ZB_S_OK, ZB_S_OK, kWDDBL, 1},     {kDigitalWave, ZB_E_FAIL, ZB_S_OK, kWDDigital, 0},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.flavor);
        WaveDatum const wave(r.flavor);
        ObjectHolder const obj = wave.Wave();
        WDBuffer b1{};
        // An impossible size as a marker: when the first version refuses a type, it must leave the
        // buffer as it was.
        b1.size = -5;
        EXPECT_EQ(Wave_AccessSamples(obj.get(), 1, &b1), r.v1);
        if (r.v1 != ZB_S_OK) {
            EXPECT_EQ(b1.size, -5);
        }
        WDBuffer_v2 b2{};
        EXPECT_EQ(Wave_AccessSamples_v2(obj.get(), 1, &b2), r.v2);
        EXPECT_EQ(b2.type, r.type);
        // A waveform without samples is not an error: the access succeeds with 0 rows and a null
        // data pointer. Analog types still give 1 column, the digital one 0.
        EXPECT_EQ(b2.rows, 0);
        EXPECT_EQ(b2.columns, r.columns);
        EXPECT_EQ(b2.data, nullptr);
        EXPECT_EQ(b2.version, 4);
    }
    CapturedReports reports;
    WDBuffer_v2 b2{};
    EXPECT_EQ(Wave_AccessSamples_v2(nullptr, 1, &b2), ZB_E_FAIL);
    // The null object is refused before the buffer is filled, so the version keeps its initial 0.
    EXPECT_EQ(b2.version, 0);
    WaveDatum const wave(kDBL);
    EXPECT_EQ(Wave_AccessSamples(wave.Wave().get(), 1, nullptr), ZB_E_FAIL);
    EXPECT_EQ(reports.count(kDWarnInternal), 2u);
}

TEST_F(WaveformSamplesTest, RoundTrips) {
    // The seconds need more than 31 bits. Near 3e9 neighbouring doubles lie 2^-21 apart, so a
    // fraction of 0x123 / 2^64 vanishes in the first version and comes back as 0, while the second
    // returns 0x123.
    Fixed const t0(3000000000, 0x123);  // a fraction below a double's resolution
    struct Row {
        char const* what;
        int32_t flavor;
        bool second;
        int32_t newError;
        uint64_t fraction;  // of t0 after the round trip
        double dt;
        int32_t error;
    } const rows[] = {
        {"first version keeps the error code", kDBL, false, -2, 0, 0.5, -2},
        // Changed: the second version fills error with the waveform's code.
        {"second version keeps the error code", kDBL, true, -2, 0x123, 0.5, -2},
        {"second version writes a new code", kI16, true, 3, 0x123, 0.5, 3},
        // Changed: every type the second version serves is written back.
        {"second version writes back SGL", kSGL, true, -1, 0x123, 0.5, -1},
        {"second version writes back EXT", kEXT, true, -1, 0x123, 0.5, -1},
        {"first version ignores SGL", kSGL, false, -1, 0x123, 1.0, -2},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.what);
        WaveDatum const wave(r.flavor);
        ObjectHolder const obj = wave.Wave();
        wave.Field(kWaveT0).SetTimestamp(t0);
        SetWaveError(wave.Ptr(), -2);
        if (r.second) {
            WDBuffer_v2 b{};
            ASSERT_EQ(Wave_AccessSamples_v2(obj.get(), 1, &b), ZB_S_OK);
            EXPECT_EQ(b.t0.seconds, t0.Integer());
            EXPECT_EQ(b.t0.fraction, t0.Fraction());
            EXPECT_EQ(b.error, -2);
            b.dt = 0.5;
            // When the expected code is the original -2, the field is left as the access filled
            // it, which proves that it was filled; a buffer error of 0 would be written back and
            // fail the row.
            if (r.newError != -2)
                b.error = r.newError;
            EXPECT_EQ(Wave_UnaccessSamples_v2(obj.get(), &b), ZB_S_OK);
        } else {
            // The result is ignored because the first version refuses SGL. That row fills the
            // buffer by hand and still expects the write-back to return S_OK without changing the
            // waveform.
            WDBuffer b{};
            (void)Wave_AccessSamples(obj.get(), 1, &b);
            b.dt = 0.5;
            b.t0 = static_cast<double>(t0);
            b.error = r.newError;
            EXPECT_EQ(Wave_UnaccessSamples(obj.get(), &b), ZB_S_OK);
        }
        Fixed after;
        wave.Field(kWaveT0).GetTimestamp(&after);
        EXPECT_EQ(after.Integer(), t0.Integer());
        EXPECT_EQ(after.Fraction(), r.fraction);
        EXPECT_EQ(wave.Field(kWaveDt).GetDBL(), r.dt);
        EXPECT_EQ(WaveErrorCode(wave.Ptr()), r.error);
        // The status follows the sign of the code: -2 gives 1 and 3 gives 0.
        EXPECT_EQ(*wave.Field(kWaveError).Elt(kErrorStatus).Data(), r.error < 0 ? 1 : 0);
    }
}

// The two objects share one waveform. A buffer taken from one and returned through the other
// causes a report, but the values are written all the same.
TEST_F(WaveformSamplesTest, BufferOfAnotherObjectIsReportedAndWritten) {
    WaveDatum const wave(kDBL);
    ObjectHolder const obj = wave.Wave();
    ObjectHolder const other = wave.Wave();
    WDBuffer_v2 b{};
    ASSERT_EQ(Wave_AccessSamples_v2(obj.get(), 1, &b), ZB_S_OK);
    b.error = -3;
    CapturedReports reports;
    EXPECT_EQ(Wave_UnaccessSamples_v2(other.get(), &b), ZB_S_OK);
    EXPECT_EQ(reports.count(kDWarnInternal), 1u);
    EXPECT_EQ(WaveErrorCode(wave.Ptr()), -3);
}

TEST_F(WaveformSamplesTest, DigitalData) {
    WaveDatum const table(kDigitalTable);
    ObjectHolder const obj = table.Wave();
    EXPECT_EQ(Wave_AllocateDigitalSamples(obj.get(), 0, 8, 0), ZB_S_OK);
    // Zero rows leave a null handle even though 8 columns were asked for.
    EXPECT_EQ(table.Field(kTableData).GetHandle(), 0u);
    // Changed: a successful resize is S_OK whatever the transitions hold.
    EXPECT_EQ(Wave_AllocateDigitalSamples(obj.get(), 3, 2, 1), ZB_S_OK);
    WDBuffer_v2 b{};
    // A value the access has to replace: for the digital table it gives an interval of 1.0 and a
    // start time of zero.
    b.dt = 9;
    ASSERT_EQ(Wave_AccessSamples_v2(obj.get(), 1, &b), ZB_S_OK);
    EXPECT_EQ(b.t0.seconds, 0);
    EXPECT_EQ(b.t0.fraction, 0u);
    EXPECT_EQ(b.dt, 1.0);
    EXPECT_EQ(b.rows, 3);
    EXPECT_EQ(b.columns, 2);
    EXPECT_EQ(b.type, kWDDigitalTable);
    EXPECT_EQ(b.data, table.Field(kTableData).ArrayEltPtr().Data());
    EXPECT_EQ(Wave_UnaccessSamples_v2(obj.get(), &b), ZB_S_OK);

    WaveDatum const wave(kDigitalWave);
    ObjectHolder const dig = wave.Wave();
    wave.Field(kWaveDt).SetDBL(0.125);
    ASSERT_EQ(Wave_AllocateDigitalSamples(dig.get(), 4, 5, 0), ZB_S_OK);
    WDBuffer_v2 w{};
    ASSERT_EQ(Wave_AccessSamples_v2(dig.get(), 1, &w), ZB_S_OK);
    EXPECT_EQ(w.rows, 4);
    EXPECT_EQ(w.columns, 5);
    // Unlike the plain table, a digital waveform supplies the interval from its own field.
    EXPECT_EQ(w.dt, 0.125);
    w.error = -8;
    EXPECT_EQ(Wave_UnaccessSamples_v2(dig.get(), &w), ZB_S_OK);
    EXPECT_EQ(WaveErrorCode(wave.Ptr()), -8);

    CapturedReports reports;
    WaveDatum const analog(kDBL);
    // The analog and digital sizing calls refuse each other's types.
    EXPECT_EQ(Wave_AllocateDigitalSamples(analog.Wave().get(), 1, 1, 0), ZB_E_FAIL);
    EXPECT_EQ(Wave_AllocateSamples(dig.get(), 3), ZB_E_FAIL);
    // The refused resize left the digital data at 4 rows of 5 columns, 20 elements.
    EXPECT_EQ(WaveField(wave.Field(kWaveY), kTableData).GetNumElts(), 20);
}

TEST_F(WaveformSamplesTest, CollectionLoops) {
    WaveDatum const waves(kDBL, true);
    ObjectHolder const coll = waves.Waves();
    ASSERT_EQ(Waves_Allocate(coll.get(), kWDCollection, 3, 2), ZB_S_OK);
    // One buffer more than there are waveforms; the fourth shows whether a loop runs too far.
    WDBuffer v1[4];
    WDBuffer_v2 v2[4];
    // Gives the buffers a recognizable content, so that 0x5A5A5A5A in a field means it was not
    // touched.
    std::memset(v1, 0x5A, sizeof v1);
    std::memset(v2, 0x5A, sizeof v2);
    EXPECT_EQ(Waves_AccessSamples(coll.get(), 1, 0, v1), ZB_S_OK);
    // Asking for 4 buffers from 3 waveforms fails as a whole. The first buffer is untouched, so
    // the count is checked before the loop starts and no partial result is left.
    EXPECT_EQ(Waves_AccessSamples_v2(coll.get(), 1, 4, v2), ZB_E_FAIL);
    EXPECT_EQ(Waves_UnaccessSamples(coll.get(), 4, v1), ZB_E_FAIL);
    EXPECT_EQ(v1[0].size, 0x5A5A5A5A);
    EXPECT_EQ(v2[0].rows, 0x5A5A5A5A);

    ASSERT_EQ(Waves_AccessSamples_v2(coll.get(), 1, 3, v2), ZB_S_OK);
    ASSERT_EQ(Waves_AccessSamples(coll.get(), 1, 3, v1), ZB_S_OK);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v2[i].rows, 2);
        // Buffers filled by a collection call carry no object, where the single call stores the
        // one it was made through.
        EXPECT_EQ(v2[i].wave, nullptr);
        EXPECT_EQ(v1[i].wave, nullptr);
        EXPECT_EQ(v2[i].data, WaveField(ArrayElement(waves.Ptr(), i), kWaveY).ArrayEltPtr().Data());
        v2[i].error = -10 - i;
        v1[i].dt = 2.0 + i;
    }
    EXPECT_EQ(v2[3].rows, 0x5A5A5A5A);
    EXPECT_EQ(Waves_UnaccessSamples_v2(coll.get(), 3, v2), ZB_S_OK);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(WaveErrorCode(ArrayElement(waves.Ptr(), i)), -10 - i);
    for (int32_t i = 0; i < 3; ++i)
        v1[i].error = 0;
    // The first version is written back last, so its intervals 2.0, 3.0 and 4.0 are the ones that
    // remain.
    EXPECT_EQ(Waves_UnaccessSamples(coll.get(), 3, v1), ZB_S_OK);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(WaveField(ArrayElement(waves.Ptr(), i), kWaveDt).GetDBL(), 2.0 + i);
}

// A null collection or null buffers for a positive count fail with a
// report; a count of 0 needs no buffers.
TEST_F(WaveformSamplesTest, CollectionCallsRefuseNullArguments) {
    WaveDatum const waves(kDBL, true);
    ObjectHolder const coll = waves.Waves();
    ASSERT_EQ(Waves_Allocate(coll.get(), kWDCollection, 2, 2), ZB_S_OK);
    CapturedReports reports;
    EXPECT_EQ(Waves_AccessSamples(coll.get(), 1, 2, nullptr), ZB_E_FAIL);
    EXPECT_EQ(Waves_UnaccessSamples(coll.get(), 2, nullptr), ZB_E_FAIL);
    EXPECT_EQ(Waves_AccessSamples_v2(coll.get(), 1, 2, nullptr), ZB_E_FAIL);
    EXPECT_EQ(Waves_UnaccessSamples_v2(coll.get(), 2, nullptr), ZB_E_FAIL);
    // The one call here that must succeed: a count of 0 reads no buffers, so a null pointer is
    // accepted and adds nothing to the 6 reports.
    EXPECT_EQ(Waves_AccessSamples_v2(coll.get(), 1, 0, nullptr), ZB_S_OK);
    WDBuffer_v2 b[2] = {};
    EXPECT_EQ(Waves_AccessSamples_v2(nullptr, 1, 2, b), ZB_E_FAIL);
    EXPECT_EQ(Waves_UnaccessSamples_v2(nullptr, 2, b), ZB_E_FAIL);
    EXPECT_EQ(reports.count(), 6u);
    EXPECT_TRUE(reports.contains("null waveform object or buffer"));
}

TEST_F(WaveformSamplesTest, CollectionCallsMatchTheSingleWaveformCalls) {
    // For the types a collection is made of, the collection calls leave the
    // buffers and the waveforms as the single-waveform call on each element.
    constexpr int32_t kWaves = 3;
    for (int32_t flavor : {kI16, kDBL}) {
        SCOPED_TRACE(flavor);
        // Two collections with equal content: a goes through the collection calls and b through
        // single calls, so their end states can be compared.
        WaveDatum const a(flavor, true), b(flavor, true);
        ObjectHolder const ca = a.Waves(), cb = b.Waves();
        ASSERT_EQ(Waves_Allocate(ca.get(), kWDCollection, kWaves, 2), ZB_S_OK);
        ASSERT_EQ(Waves_Allocate(cb.get(), kWDCollection, kWaves, 2), ZB_S_OK);
        for (WaveDatum const* d : {&a, &b})
            for (int32_t i = 0; i < kWaves; ++i) {
                ZBDataPtr const wave = ArrayElement(d->Ptr(), i);
                WaveField(wave, kWaveT0).SetTimestamp(Fixed(1000 + i, 0x77u * static_cast<uint64_t>(i + 1)));
                WaveField(wave, kWaveDt).SetDBL(0.25 * (i + 1));
                // Gives the codes -1, 0 and 1, one of each sign.
                SetWaveError(wave, i - 1);
            }
        WDBuffer_v2 together[kWaves], alone[kWaves];
        // Both arrays get the same fill because they are compared with memcmp below; bytes that no
        // call writes, padding included, would otherwise differ by chance.
        std::memset(together, 0x5A, sizeof together);
        std::memset(alone, 0x5A, sizeof alone);
        ASSERT_EQ(Waves_AccessSamples_v2(ca.get(), 1, kWaves, together), ZB_S_OK);
        // Keeps the single objects alive until the write-back further down, which goes through
        // them again.
        std::vector<ObjectHolder> each;
        for (int32_t i = 0; i < kWaves; ++i) {
            each.emplace_back(NewWaveformObject(ArrayElement(b.Ptr(), i)));
            (void)Wave_AccessSamples_v2(each.back().get(), 1, &alone[i]);
            // The collection call leaves this null, so the single call's object pointer has to go
            // before the bytes are compared.
            alone[i].wave = nullptr;
        }
        for (int32_t i = 0; i < kWaves; ++i) {
            // The samples are each datum's own; everything else is the same.
            EXPECT_EQ(together[i].data == nullptr, alone[i].data == nullptr);
            // The addresses belong to different datums and cannot match, so only their being null
            // or not is compared. The write-back succeeds with the cleared pointers.
            together[i].data = alone[i].data = nullptr;
            EXPECT_EQ(std::memcmp(&together[i], &alone[i], sizeof together[i]), 0) << "waveform " << i;
            for (WDBuffer_v2* buffer : {&together[i], &alone[i]}) {
                buffer->t0 = ZBATime128{-5 - i, 0xABCDu};
                buffer->dt = 4.0 + i;
                // Changes the code of each waveform: -1 becomes 0, 0 becomes -7 and 1 becomes 0,
                // so the status has to be both set and cleared.
                buffer->error = i == 1 ? -7 : 0;
            }
        }
        EXPECT_EQ(Waves_UnaccessSamples_v2(ca.get(), kWaves, together), ZB_S_OK);
        for (int32_t i = 0; i < kWaves; ++i)
            EXPECT_EQ(Wave_UnaccessSamples_v2(each[static_cast<size_t>(i)].get(), &alone[i]), ZB_S_OK);
        for (int32_t i = 0; i < kWaves; ++i) {
            ZBDataPtr const wa = ArrayElement(a.Ptr(), i), wb = ArrayElement(b.Ptr(), i);
            Fixed ta, tb;
            WaveField(wa, kWaveT0).GetTimestamp(&ta);
            WaveField(wb, kWaveT0).GetTimestamp(&tb);
            EXPECT_EQ(ta.Integer(), tb.Integer());
            EXPECT_EQ(ta.Fraction(), tb.Fraction());
            EXPECT_EQ(WaveField(wa, kWaveDt).GetDBL(), WaveField(wb, kWaveDt).GetDBL());
            EXPECT_EQ(WaveErrorCode(wa), WaveErrorCode(wb));
            EXPECT_EQ(*WaveField(wa, kWaveError).Elt(kErrorStatus).Data(),
                      *WaveField(wb, kWaveError).Elt(kErrorStatus).Data());
        }
    }
}

}  // namespace ZB_FILE_LOCAL
