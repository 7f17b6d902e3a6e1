// Waveforms between built-library objects and engine data: the engine's own
// objects copied directly, and a foreign object implemented here with its
// own tables, whose buffers are trusted only as far as they really reach.
#include <gtest/gtest.h>

#include <vector>

#include "data/core/FixedPoint128.h"
#include "data/measure/WaveformBuiltLibraries.h"
#include "data/support/WaveformTestSupport.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

constexpr int32_t kI16 = 2, kDBL = 3;

// One foreign waveform: what its object reports and holds.
struct ForeignState {
    WDType type = kWDDBL;
    // Held as doubles whatever type says, so the declared type and the real storage can disagree
    // on purpose.
    std::vector<double> samples;
    int32_t extraSize = 0;  // reported beyond the samples it really holds
    double t0 = 0;
    double dt = 1;
    int32_t error = 0;
    // Makes ForeignAccess fail before it fills in the buffer.
    bool failAccess = false;
};

// Raised by NewForeign and lowered by the last ForeignRelease; anything but 0 at the end of a test
// means a leaked reference.
int g_liveForeign = 0;

// The table pointer must stay the first member, because these objects are passed as IWaveform
// through reinterpret_cast. The state is borrowed and must outlive the object.
struct ForeignWave {
    void const* vtbl;
    uint32_t refs;
    ForeignState* state;
};

// Laid out like ForeignWave, with the table pointer first. The tests create it on the stack and it
// does not own the states.
struct ForeignWaves {
    void const* vtbl;
    uint32_t refs;
    std::vector<ForeignState>* states;
    bool failItem;
};

ForeignState& StateOf(IWaveform* w) { return *reinterpret_cast<ForeignWave*>(w)->state; }

ZBHRESULT NoInterface(ZBCOMDataRec*, void const*, void**) { return ZB_E_NOTIMPL; }
// Returns the count before the change, as ForeignRelease does: a new object answers 1 and then
// holds 2.
uint32_t ForeignAddRef(ZBCOMDataRec* o) { return reinterpret_cast<ForeignWave*>(o)->refs++; }
uint32_t ForeignRelease(ZBCOMDataRec* o) {
    auto* const w = reinterpret_cast<ForeignWave*>(o);
    uint32_t const before = w->refs--;
    // The last reference deletes only the wrapper; the ForeignState remains with the test.
    if (w->refs == 0) {
        --g_liveForeign;
        delete w;
    }
    return before;
}

// Old samples are dropped and n zeros take their place, which invalidates any data pointer lent
// out earlier by ForeignAccess.
ZBHRESULT ForeignAllocate(IWaveform* w, int32_t n) {
    StateOf(w).samples.assign(static_cast<size_t>(n), 0.0);
    return ZB_S_OK;
}
// Lends out the vector's own storage instead of a copy, so writes through b->data change the
// samples at once. The pointer holds until the next allocation.
ZBHRESULT ForeignAccess(IWaveform* w, WDAccessModes mode, WDBuffer* b) {
    ForeignState& s = StateOf(w);
    if (s.failAccess)
        return ZB_E_FAIL;
    b->mode = mode;
    b->type = s.type;
    b->size = static_cast<int32_t>(s.samples.size());
    b->data = s.samples.data();
    b->t0 = s.t0;
    b->dt = s.dt;
    b->error = s.error;
    b->wave = w;
    return ZB_S_OK;
}
// Only the scalar values need copying back, since samples were already written in place. A caller
// that skips this call loses its changes to t0, dt and error.
ZBHRESULT ForeignUnaccess(IWaveform* w, WDBuffer* b) {
    ForeignState& s = StateOf(w);
    s.t0 = b->t0;
    s.dt = b->dt;
    s.error = b->error;
    return ZB_S_OK;
}
ZBHRESULT ForeignSetError(IWaveform* w, int32_t code, char*) {
    StateOf(w).error = code;
    return ZB_S_OK;
}

IWaveformVtbl ForeignWaveTable() {
    // Value initialization leaves the entries not assigned here null, so a conversion that called
    // one of them would crash the test.
    IWaveformVtbl t{};
    t.QueryInterface = NoInterface;
    t.AddRef = ForeignAddRef;
    t.Release = ForeignRelease;
    t.AllocateSamples = ForeignAllocate;
    t.AccessSamples = ForeignAccess;
    t.UnaccessSamples = ForeignUnaccess;
    t.SetError = ForeignSetError;
    return t;
}
IWaveformVtbl const kForeignWave = ForeignWaveTable();

// The new object carries one reference, which the caller must give back through Release.
IWaveform* NewForeign(ForeignState* s) {
    ++g_liveForeign;
    return reinterpret_cast<IWaveform*>(new ForeignWave{&kForeignWave, 1, s});
}

std::vector<ForeignState>& StatesOf(IWaves* w) { return *reinterpret_cast<ForeignWaves*>(w)->states; }
ZBHRESULT ForeignCount(IWaves* w, int32_t* n) {
    *n = static_cast<int32_t>(StatesOf(w).size());
    return ZB_S_OK;
}
// Each success makes a new wrapper around the same state, with a reference the caller has to
// release. With failItem set, item 0 still succeeds and later ones fail, so an error strikes after
// work has begun.
ZBHRESULT ForeignItem(IWaves* w, int32_t i, IWaveform** item) {
    if (reinterpret_cast<ForeignWaves*>(w)->failItem && i > 0)
        return ZB_E_OUTOFMEMORY;
    *item = NewForeign(&StatesOf(w)[static_cast<size_t>(i)]);
    return ZB_S_OK;
}
// The type and sample count are ignored: each waveform restarts as a default DBL state without
// samples, and the caller must size it separately.
ZBHRESULT ForeignWavesAllocate(IWaves* w, WDType, int32_t n, int32_t) {
    StatesOf(w).assign(static_cast<size_t>(n), ForeignState{});
    return ZB_S_OK;
}

IWavesVtbl ForeignWavesTable() {
    // AddRef and Release stay null here, so the conversions must not count references on the
    // collection itself.
    IWavesVtbl t{};
    t.QueryInterface = NoInterface;
    t.Count = ForeignCount;
    t.Item = ForeignItem;
    t.Allocate = ForeignWavesAllocate;
    return t;
}
IWavesVtbl const kForeignWaves = ForeignWavesTable();

class WaveformBuiltLibrariesTest : public WaveformTest {
protected:
    // Runs after each test body, so a reference leaked by any test of this fixture is caught even
    // where the body does not check.
    ~WaveformBuiltLibrariesTest() override { EXPECT_EQ(g_liveForeign, 0); }
};

TEST_F(WaveformBuiltLibrariesTest, OwnObjectsAreCopied) {
    WaveDatum const from(kI16), to(kI16);
    ObjectHolder const obj = from.Wave();
    ASSERT_EQ(Wave_AllocateSamples(obj.get(), 3), ZB_S_OK);
    SetWaveError(from.Ptr(), -6);
    // The last argument selects the shape: 0 converts a single waveform, 1 an array of them.
    EXPECT_EQ(BldDllConvertQLCOMToZBDataTDR(obj.get(), TDR(), to.Ptr().Data(), 0), 0);
    EXPECT_EQ(to.Field(kWaveY).GetNumElts(), 3);
    EXPECT_EQ(WaveErrorCode(to.Ptr()), -6);
    // A different code for the way back, so that -9 in the source proves the second copy happened
    // and is not left over from the first.
    SetWaveError(to.Ptr(), -9);
    EXPECT_EQ(BldDllConvertZBDataToQLCOMTDR(to.Ptr().Data(), TDR(), obj.get(), 0), 0);
    EXPECT_EQ(WaveErrorCode(from.Ptr()), -9);

    WaveDatum const waves(kDBL, true), copy(kDBL, true);
    ObjectHolder const coll = waves.Waves();
    ASSERT_EQ(Waves_Allocate(coll.get(), kWDCollection, 2, 1), ZB_S_OK);
    EXPECT_EQ(BldDllConvertQLCOMToZBDataTDR(coll.get(), waves.Ptr().Type(), copy.Ptr().Data(), 1), 0);
    EXPECT_EQ(copy.Ptr().GetNumElts(), 2);
}

TEST_F(WaveformBuiltLibrariesTest, ForeignWaveformIntoEngineData) {
    struct Row {
        char const* what;
        WDType type;
        // The array gets its 4 elements in both rows, but the values are copied only when the
        // foreign type matches the engine's DBL; for I16 they keep their initial 0.
        double sample;  // expected in the engine waveform
    } const rows[] = {{"DBL samples are copied", kWDDBL, 2.5}, {"I16 samples stay 0", kWDI16, 0.0}};
    for (Row const& r : rows) {
        SCOPED_TRACE(r.what);
        ForeignState s;
        s.type = r.type;
        s.samples = {2.5, 2.5, 2.5, 2.5};
        s.t0 = 1000.5;
        s.dt = 0.01;
        s.error = -5;
        IWaveform* const foreign = NewForeign(&s);
        WaveDatum const wave(kDBL);
        EXPECT_EQ(BldDllConvertQLCOMToZBDataTDR(foreign, TDR(), wave.Ptr().Data(), 0), 0);
        ZBDataPtr const y = wave.Field(kWaveY);
        ASSERT_EQ(y.GetNumElts(), 4);
        EXPECT_EQ(ArrayElement(y, 3).GetDBL(), r.sample);
        EXPECT_EQ(wave.Field(kWaveT0).GetDBL(), 1000.5);
        EXPECT_EQ(wave.Field(kWaveDt).GetDBL(), 0.01);
        EXPECT_EQ(WaveErrorCode(wave.Ptr()), -5);
        // The error status is set along with the code, so -5 arrives as a true status.
        EXPECT_EQ(*wave.Field(kWaveError).Elt(kErrorStatus).Data(), 1);
        ForeignRelease(foreign);
    }
}

TEST_F(WaveformBuiltLibrariesTest, EngineDataIntoAForeignWaveform) {
    WaveDatum const wave(kDBL);
    ObjectHolder const obj = wave.Wave();
    ASSERT_EQ(Wave_AllocateSamples(obj.get(), 3), ZB_S_OK);
    for (int32_t i = 0; i < 3; ++i)
        ArrayElement(wave.Field(kWaveY), i).SetDBL(i + 1.0);
    wave.Field(kWaveDt).SetDBL(0.5);
    SetWaveError(wave.Ptr(), -5);
    // Starts without samples, so the conversion must allocate all three through the foreign table
    // before copying.
    ForeignState s;
    IWaveform* const foreign = NewForeign(&s);
    EXPECT_EQ(BldDllConvertZBDataToQLCOMTDR(wave.Ptr().Data(), TDR(), foreign, 0), 0);
    EXPECT_EQ(s.samples, (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(s.dt, 0.5);
    EXPECT_EQ(s.error, -5);
    ForeignRelease(foreign);
}

TEST_F(WaveformBuiltLibrariesTest, ForeignSizeBeyondItsSamplesCopiesWhatFits) {
    ForeignState s;
    s.samples = {1, 2};
    IWaveform* const foreign = NewForeign(&s);
    // The foreign table reports more samples than the engine waveform holds.
    static IWaveformVtbl const lying = [] {
        IWaveformVtbl t = ForeignWaveTable();
        t.AllocateSamples = [](IWaveform* w, int32_t n) {
            StateOf(w).samples.assign(static_cast<size_t>(n) + 6, 7.0);
            return ZB_S_OK;
        };
        return t;
    }();
    // Only this object's table is replaced; others made by NewForeign keep kForeignWave.
    reinterpret_cast<ForeignWave*>(foreign)->vtbl = &lying;
    WaveDatum const wave(kDBL);
    ObjectHolder const obj = wave.Wave();
    ASSERT_EQ(Wave_AllocateSamples(obj.get(), 2), ZB_S_OK);
    EXPECT_EQ(BldDllConvertZBDataToQLCOMTDR(wave.Ptr().Data(), TDR(), foreign, 0), 0);
    ASSERT_EQ(s.samples.size(), 8u);
    // The engine's two zeros overwrite the first two 7.0 values. Index 2 keeps its 7.0, so copying
    // stopped at the end of the engine's samples rather than at the reported 8.
    EXPECT_EQ(s.samples[1], 0.0);
    EXPECT_EQ(s.samples[2], 7.0);
    ForeignRelease(foreign);
}

TEST_F(WaveformBuiltLibrariesTest, ForeignCollections) {
    // Only the last of three waveforms has samples and an error, so finding them at index 2 shows
    // that each element is filled from its own item.
    std::vector<ForeignState> states(3);
    states[2].samples = {4, 5};
    states[2].error = -5;
    ForeignWaves coll{&kForeignWaves, 1, &states, false};
    WaveDatum const waves(kDBL, true);
    EXPECT_EQ(BldDllConvertQLCOMToZBDataTDR(&coll, TDR(), waves.Ptr().Data(), 1), 0);
    ASSERT_EQ(waves.Ptr().GetNumElts(), 3);
    EXPECT_EQ(WaveField(ArrayElement(waves.Ptr(), 2), kWaveY).GetNumElts(), 2);
    EXPECT_EQ(WaveErrorCode(ArrayElement(waves.Ptr(), 2)), -5);

    // The vector starts empty and grows to three through ForeignWavesAllocate, which proves that
    // the conversion sizes the target.
    std::vector<ForeignState> back;
    ForeignWaves out{&kForeignWaves, 1, &back, false};
    EXPECT_EQ(BldDllConvertZBDataToQLCOMTDR(waves.Ptr().Data(), TDR(), &out, 1), 0);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[2].samples, (std::vector<double>{4, 5}));

    // An empty collection discards the three waveforms already in the engine array and leaves a
    // null handle.
    std::vector<ForeignState> none;
    ForeignWaves empty{&kForeignWaves, 1, &none, false};
    EXPECT_EQ(BldDllConvertQLCOMToZBDataTDR(&empty, TDR(), waves.Ptr().Data(), 1), 0);
    EXPECT_EQ(waves.Ptr().GetHandle(), 0u);
}

TEST_F(WaveformBuiltLibrariesTest, FailuresReleaseEveryTemporary) {
    ForeignState s;
    s.failAccess = true;
    IWaveform* const foreign = NewForeign(&s);
    WaveDatum const wave(kDBL);
    // Both directions need access to the foreign samples, so the object's own failure code comes
    // back from each.
    EXPECT_EQ(BldDllConvertQLCOMToZBDataTDR(foreign, TDR(), wave.Ptr().Data(), 0), ZB_E_FAIL);
    EXPECT_EQ(BldDllConvertZBDataToQLCOMTDR(wave.Ptr().Data(), TDR(), foreign, 0), ZB_E_FAIL);
    ForeignRelease(foreign);

    std::vector<ForeignState> states(3);
    // Item 0 is handed out and then refuses access, so the conversion already holds a reference
    // that it must release on the error path.
    states[0].failAccess = true;
    ForeignWaves failingAccess{&kForeignWaves, 1, &states, false};
    WaveDatum const waves(kDBL, true);
    EXPECT_EQ(BldDllConvertQLCOMToZBDataTDR(&failingAccess, TDR(), waves.Ptr().Data(), 1), ZB_E_FAIL);
    // With access restored, item 0 converts and item 1 cannot be fetched. The collection's error
    // code is passed on unchanged.
    states[0].failAccess = false;
    ForeignWaves failingItem{&kForeignWaves, 1, &states, true};
    EXPECT_EQ(BldDllConvertQLCOMToZBDataTDR(&failingItem, TDR(), waves.Ptr().Data(), 1), ZB_E_OUTOFMEMORY);
    // Checked here as well as in the destructor, tying a leak to the failure paths above.
    EXPECT_EQ(g_liveForeign, 0);
}

TEST_F(WaveformBuiltLibrariesTest, OtherModesAreReported) {
    ForeignState s;
    IWaveform* const foreign = NewForeign(&s);
    WaveDatum const wave(kDBL);
    CapturedReports reports;
    // An unsupported mode still returns 0, so the result alone does not tell a caller that nothing
    // was converted; the report does.
    EXPECT_EQ(BldDllConvertQLCOMToZBDataTDR(foreign, TDR(), wave.Ptr().Data(), 2), 0);
    EXPECT_TRUE(reports.contains("BldDllConvertQLCOMToZBDataTDR : No support for this waveform object"));
    EXPECT_EQ(BldDllConvertZBDataToQLCOMTDR(wave.Ptr().Data(), TDR(), foreign, 2), 0);
    EXPECT_TRUE(reports.contains("BldDllConvertZBDataToQLCOMTDR : No support for this waveform object"));
    ForeignRelease(foreign);
}

}  // namespace ZB_FILE_LOCAL
