// The waveform records and their tables: the table selector, the engine's
// own objects, the waveform type of each flavor, lifetimes by ownership
// kind, the collections and error setting, and the whole interface driven
// from C.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "data/support/WaveformTestSupport.h"
#include "manager/text/StringLStr.h"
#include "manager/text/ZBSubString.h"
#include "support/CapturedReports.h"

// Exercises the object records that give waveforms and waveform arrays a COM-style interface. A
// test makes a datum, obtains an object over it, calls through the object and then reads the
// effect back from the datum itself. A single waveform also poses as a collection of one when its
// record's table pointer is swapped for the fake table. Lifetimes are judged by the fixture's live
// count, and failure paths by injected allocation failures and captured reports. The C function
// declared here receives one object of each sort in the last test and returns 0 on success.
extern "C" int WaveformCOMCheck(IWaveform* wave, IWaves* waves, IWaves* fake);

namespace ZB_FILE_LOCAL {

constexpr int32_t kDBL = 3, kI16 = 2, kSGL = 5, kDigitalWave = 8;

using WaveformObjectsTest = WaveformTest;

TEST_F(WaveformObjectsTest, TablesAndOwnObjects) {
    EXPECT_EQ(GetComVTable(1), &gIWaveVTable);
    EXPECT_EQ(GetComVTable(2), &gIWavesVTable);
    EXPECT_EQ(GetComVTable(3), &gIWavesFakeVTable);
    {
        CapturedReports reports;
        EXPECT_EQ(GetComVTable(4), nullptr);
        EXPECT_EQ(reports.count(kDWarnInternal), 1u);
    }
    // The fake table has null entries in its four sample access slots, so code that may hold a
    // fake collection has to test a slot before calling through it.
    IWavesVtbl const* const fake = static_cast<IWavesVtbl const*>(GetComVTable(3));
    EXPECT_EQ(fake->AccessSamples, nullptr);
    EXPECT_EQ(fake->UnaccessSamples, nullptr);
    EXPECT_EQ(fake->AccessSamples_v2, nullptr);
    EXPECT_EQ(fake->UnaccessSamples_v2, nullptr);

    WaveDatum const wave(kDBL);
    ObjectHolder const obj = wave.Wave();
    EXPECT_TRUE(IsAllocatedbyCurrentRunTime(reinterpret_cast<uint8_t*>(obj.get())));
    // The foreign record has its own copy of the table with another QueryInterface, and that is
    // enough for it not to count as one of the engine's objects.
    IWaveformVtbl foreign = gIWaveVTable;
    foreign.QueryInterface = [](ZBCOMDataRec*, void const*, void**) { return ZB_S_OK; };
    ZBCOMDataRec other{};
    other.vtbl = &foreign;
    EXPECT_FALSE(IsAllocatedbyCurrentRunTime(reinterpret_cast<uint8_t*>(&other)));

    // Preset to a known address to show that a failing QueryInterface leaves the output alone. A
    // caller cannot expect a null there after the failure.
    void* out = &other;
    EXPECT_EQ(ZBComData_QueryInterface(obj.get(), nullptr, &out), ZB_E_FAIL);
    EXPECT_EQ(out, &other);
    int32_t version = 0;
    EXPECT_EQ(Wave_GetVersion(obj.get(), &version), ZB_S_OK);
    EXPECT_EQ(version, 4);
}

// Type 0 means that the flavor has no waveform type. Several flavors may share one type, for
// example 3 and 16 both give 6, so the mapping cannot be reversed.
TEST_F(WaveformObjectsTest, WaveformTypeOfEachFlavor) {
    struct Row {
        int32_t flavor;
        WDType type;
    } const rows[] = {
        {1, 0},  {2, 8},   {3, 6},   {5, 5},   {6, 0},   {7, 11},  {8, 10},  {9, 0},   {10, 12}, {11, 13},
        {12, 14}, {13, 15}, {14, 7}, {15, 9}, {16, 6}, {17, 12}, {18, 0}, {19, 16}, {20, 17},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.flavor);
        CapturedReports reports;
        EXPECT_EQ(WDTypeOfTD(MDTTDRFromFlavor(r.flavor)), r.type);
        EXPECT_EQ(WDTypeOfTD(MDTArrayTDRFromFlavor(r.flavor)), r.type);
        // The single and the array lookup each report a flavor without a type, which makes 2
        // reports for type 0 and none otherwise.
        EXPECT_EQ(reports.count(kDWarnInternal), r.type == 0 ? 2u : 0u);
    }
    CapturedReports reports;
    EXPECT_EQ(WDTypeOfTD(TDR()), 0);
}

// Of the errors tried, running out of memory alone keeps its own result; the others collapse into
// E_FAIL, so the original code is lost to the caller.
TEST_F(WaveformObjectsTest, MgErrToHResult) {
    EXPECT_EQ(MgErrToHResult(mgNoErr), ZB_S_OK);
    EXPECT_EQ(MgErrToHResult(mFullErr), ZB_E_OUTOFMEMORY);
    EXPECT_EQ(MgErrToHResult(mgArgErr), ZB_E_FAIL);
    EXPECT_EQ(MgErrToHResult(-1802), ZB_E_FAIL);
    EXPECT_EQ(static_cast<uint32_t>(ZB_E_NOTIMPL), 0x80004001u);
}

TEST_F(WaveformObjectsTest, OwnedObjectsLiveUntilTheirLastRelease) {
    for (uint8_t array : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(array);
        // Baseline for the leak check: after the last release both the record and the datum it
        // owns must be gone.
        int32_t const before = m_live->Live();
        void* out = nullptr;
        ASSERT_EQ(NewOwnedWaveObject(&out, kDBL, array), ZB_S_OK);
        auto* const rec = static_cast<ZBCOMDataRec*>(out);
        // The two tables have different types, so the conditional needs the cast to a common
        // pointer type.
        EXPECT_EQ(rec->vtbl, array ? static_cast<void const*>(&gIWavesVTable) : &gIWaveVTable);
        EXPECT_EQ(rec->kind, kWDOwnsDatum);
        EXPECT_EQ(rec->wdType, kWDDBL);
        EXPECT_EQ(rec->refCount, 1u);
        // Gives the datum nested storage, 5 samples or 2 waveforms of 5 samples, so that the final
        // release has more than the record to free.
        EXPECT_EQ(array ? Waves_Allocate(rec, kWDCollection, 2, 5) : Wave_AllocateSamples(rec, 5), ZB_S_OK);
        // Both calls return the count from before the change, not the new one as in usual COM.
        // Starting from 1, AddRef returns 1 and leaves 2, the first Release returns 2 and leaves
        // 1, and the last returns 1 and frees the object.
        EXPECT_EQ(ZBComData_AddRef(rec), 1u);
        EXPECT_EQ(ZBComData_Release(rec), 2u);
        EXPECT_GT(m_live->Live(), before);
        EXPECT_EQ(ZBComData_Release(rec), 1u);
        EXPECT_EQ(m_live->Live(), before);
    }
    // Starts as a non-null address, so the null seen after the refused flavor must have been
    // written by the call.
    void* out = &out;
    CapturedReports reports;
    EXPECT_EQ(NewOwnedWaveObject(&out, 4, 0), ZB_E_FAIL);
    EXPECT_EQ(out, nullptr);
}

// The two ways of making an object treat the output differently on failure: the item calls leave
// it as it was, while NewOwnedWaveObject sets it to null.
TEST_F(WaveformObjectsTest, OutOfMemoryStoresNothing) {
    WaveDatum const waves(kDBL, true);
    ObjectHolder const coll = waves.Waves();
    ASSERT_EQ(Waves_Allocate(coll.get(), kWDCollection, 2, 0), ZB_S_OK);
    WaveDatum const one(kDBL);
    ObjectHolder const fake(one.Wave());
    fake->vtbl = &gIWavesFakeVTable;
    struct Row {
        char const* what;
        std::function<ZBHRESULT(IWaveform**)> run;
    } const rows[] = {
        // Changed: an item that cannot be made is E_OUTOFMEMORY, not a null S_OK.
        {"Waves_Item", [&](IWaveform** item) { return Waves_Item(coll.get(), 1, item); }},
        {"WavesFake_Item", [&](IWaveform** item) { return WavesFake_Item(fake.get(), 0, item); }},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.what);
        // Its own address serves as a marker that no real object can have; it is compared but not
        // dereferenced.
        IWaveform* sentinel = reinterpret_cast<IWaveform*>(&sentinel);
        IWaveform* item = sentinel;
        MemInjectAllocFailures(1);
        EXPECT_EQ(r.run(&item), ZB_E_OUTOFMEMORY);
        // Switches the injection off before the next allocation, which would otherwise be at risk
        // if the call had not used up the failure.
        MemInjectAllocFailures(0);
        EXPECT_EQ(item, sentinel);
    }
    void* out = &out;
    MemInjectAllocFailures(1);
    EXPECT_EQ(NewOwnedWaveObject(&out, kDBL, 0), ZB_E_OUTOFMEMORY);
    MemInjectAllocFailures(0);
    EXPECT_EQ(out, nullptr);
}

// A record of kind kWDOwnsRecord frees itself and leaves the waveform alone, which is why the 4
// samples are still there after the release.
TEST_F(WaveformObjectsTest, ReleaseByOwnershipKind) {
    WaveDatum const wave(kDBL);
    ASSERT_EQ(Wave_AllocateSamples(ObjectHolder(wave.Wave()).get(), 4), ZB_S_OK);
    int32_t const before = m_live->Live();
    IWaveform* const obj = NewWaveformObject(wave.Ptr());
    EXPECT_EQ(obj->kind, kWDOwnsRecord);
    EXPECT_EQ(ZBComData_Release(obj), 1u);
    EXPECT_EQ(m_live->Live(), before);
    EXPECT_EQ(wave.Field(kWaveY).GetNumElts(), 4);

    for (int32_t kind : {int32_t{kWDTemporary}, 0, 7}) {
        SCOPED_TRACE(kind);
        // The record lives on the stack, so Release must not try to free it. For the temporary
        // kind, and likewise for 0 and the unknown 7, it reports the call and frees nothing.
        ZBCOMDataRec rec;
        InitTemporaryWaveRecord(&rec, wave.Ptr(), kWDDBL);
        rec.kind = kind;
        CapturedReports reports;
        EXPECT_EQ(ZBComData_Release(&rec), 1u);
        EXPECT_TRUE(reports.contains("Too many releases called."));
        EXPECT_EQ(m_live->Live(), before);
        // Still due after the refused Release, because it pairs with InitTemporaryWaveRecord.
        FinishTemporaryWaveRecord(&rec);
    }
}

TEST_F(WaveformObjectsTest, Collections) {
    // A failed allocation is not always without effect: type 1 with samples on SGL returns E_FAIL
    // although the array has already grown to 2 elements, while type 6 on I16 leaves the count at
    // 1.
    struct Row {
        char const* what;
        int32_t flavor;
        int32_t startCount;
        std::function<ZBHRESULT(IWaves*)> run;
        ZBHRESULT result;
        int32_t count;
        int32_t samples;  // of every element's Y; -1 for a null handle
    } const rows[] = {
        {"count of a null handle", kDBL, 0, [](IWaves* w) { int32_t n = 7; Waves_Count(w, &n); return n == 0 ? ZB_S_OK : ZB_E_FAIL; },
         ZB_S_OK, 0, -1},
        {"allocate (1, 3, -1)", kSGL, 0, [](IWaves* w) { return Waves_Allocate(w, 1, 3, -1); }, ZB_S_OK, 3, -1},
        {"allocate with samples 0", kDBL, 0, [](IWaves* w) { return Waves_Allocate(w, 6, 2, 0); }, ZB_S_OK, 2, -1},
        {"allocate I16 samples", kI16, 0, [](IWaves* w) { return Waves_Allocate(w, 8, 2, 3); }, ZB_S_OK, 2, 3},
        {"type 6 on I16", kI16, 1, [](IWaves* w) { return Waves_Allocate(w, 6, 3, 0); }, ZB_E_FAIL, 1, -1},
        {"type 1 with samples on SGL", kSGL, 0, [](IWaves* w) { return Waves_Allocate(w, 1, 2, 10); }, ZB_E_FAIL, 2, -1},
        {"remove all on empty", kDBL, 0, [](IWaves* w) { return Waves_RemoveAll(w); }, ZB_S_OK, 0, -1},
        {"remove all", kDBL, 3, [](IWaves* w) { return Waves_RemoveAll(w); }, ZB_S_OK, 0, -1},
        {"remove", kDBL, 2, [](IWaves* w) { CapturedReports r; return Waves_Remove(w, 0); }, ZB_E_FAIL, 2, -1},
        {"set error", kDBL, 2, [](IWaves* w) { return Waves_SetError(w, -1, nullptr); }, ZB_E_FAIL, 2, -1},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.what);
        WaveDatum const waves(r.flavor, true);
        ObjectHolder const coll = waves.Waves();
        if (r.startCount) {
            // A sample count of -1 leaves the Y arrays as null handles, hence the -1 expected by
            // the rows that start with elements.
            ASSERT_EQ(Waves_Allocate(coll.get(), 1, r.startCount, -1), ZB_S_OK);
        }
        EXPECT_EQ(r.run(coll.get()), r.result);
        int32_t n = -1;
        EXPECT_EQ(Waves_Count(coll.get(), &n), ZB_S_OK);
        EXPECT_EQ(n, r.count);
        // An empty collection is a null handle, not an allocated array of length 0.
        if (n == 0) {
            EXPECT_EQ(waves.Ptr().GetHandle(), 0u);
        }
        for (int32_t i = 0; i < n; ++i) {
            ZBDataPtr const y = WaveField(ArrayElement(waves.Ptr(), i), kWaveY);
            EXPECT_EQ(r.samples < 0 ? y.GetHandle() == 0 : y.GetNumElts() == r.samples, true) << i;
        }
    }
}

TEST_F(WaveformObjectsTest, ItemsDesignateTheElements) {
    WaveDatum const waves(kDBL, true);
    ObjectHolder const coll = waves.Waves();
    ASSERT_EQ(Waves_Allocate(coll.get(), 1, 3, 2), ZB_S_OK);
    // The indexes just outside both ends of a collection of 3, where 0 to 2 are valid.
    for (int32_t index : {-1, 3}) {
        IWaveform* item = nullptr;
        EXPECT_EQ(Waves_Item(coll.get(), index, &item), ZB_E_FAIL) << index;
        EXPECT_EQ(item, nullptr);
    }
    IWaveform* item = nullptr;
    ASSERT_EQ(Waves_Item(coll.get(), 2, &item), ZB_S_OK);
    ObjectHolder const held(item);
    EXPECT_EQ(item->kind, kWDOwnsRecord);
    EXPECT_EQ(item->wdType, kWDDBL);
    // The item refers to the element in place. An error set through it therefore appears in
    // element 2 of the array, and element 1 stays at 0.
    EXPECT_EQ(RecDataPtr(item).Data(), ArrayElement(waves.Ptr(), 2).Data());
    EXPECT_EQ(Wave_SetError(item, -4, nullptr), ZB_S_OK);
    EXPECT_EQ(WaveErrorCode(ArrayElement(waves.Ptr(), 2)), -4);
    EXPECT_EQ(WaveErrorCode(ArrayElement(waves.Ptr(), 1)), 0);
}

TEST_F(WaveformObjectsTest, FakeCollection) {
    WaveDatum const one(kDBL);
    ObjectHolder const fake(one.Wave());
    fake->vtbl = &gIWavesFakeVTable;
    int32_t n = 0;
    EXPECT_EQ(WavesFake_Count(fake.get(), &n), ZB_S_OK);
    EXPECT_EQ(n, 1);
    // With a count of 1 even the type 99 is accepted, whereas a count of 2 is refused with an
    // ordinary type: one waveform cannot grow into several.
    EXPECT_EQ(WavesFake_Allocate(fake.get(), 99, 1, 4), ZB_S_OK);
    EXPECT_EQ(one.Field(kWaveY).GetNumElts(), 4);
    EXPECT_EQ(WavesFake_Allocate(fake.get(), 6, 2, 1), ZB_E_FAIL);
    EXPECT_EQ(WavesFake_Remove(fake.get(), 0), ZB_E_FAIL);
    EXPECT_EQ(WavesFake_RemoveAll(fake.get()), ZB_E_FAIL);
    // Goes through to the one waveform, unlike the same call on a real collection, which fails.
    EXPECT_EQ(WavesFake_SetError(fake.get(), -9, nullptr), ZB_S_OK);
    EXPECT_EQ(WaveErrorCode(one.Ptr()), -9);

    WaveDatum const digital(kDigitalWave);
    ObjectHolder const digitalFake(digital.Wave());
    digitalFake->vtbl = &gIWavesFakeVTable;
    CapturedReports reports;
    // A digital waveform is refused even with a count of 1, and its data must stay a null handle.
    EXPECT_EQ(WavesFake_Allocate(digitalFake.get(), 10, 1, 4), ZB_E_FAIL);
    EXPECT_EQ(WaveField(digital.Field(kWaveY), kTableData).GetHandle(), 0u);
}

TEST_F(WaveformObjectsTest, SetErrorKeepsTheSource) {
    // Only negative codes set the status. INT32_MIN is included because negating it would
    // overflow.
    struct Row {
        int32_t code;
        uint8_t status;
    } const rows[] = {{0, 0}, {-1, 1}, {5, 0}, {INT32_MIN, 1}};
    WaveDatum const wave(kDBL);
    ASSERT_EQ(wave.Field(kWaveError).Elt(kErrorSource).SetString(ZBSubString("where")), mgNoErr);
    ObjectHolder const obj = wave.Wave();
    for (Row const& r : rows) {
        SCOPED_TRACE(r.code);
        *wave.Field(kWaveError).Elt(kErrorStatus).Data() = r.status ? 0 : 1;
        char other[] = "other";
        EXPECT_EQ(Wave_SetError(obj.get(), r.code, other), ZB_S_OK);
        EXPECT_EQ(WaveErrorCode(wave.Ptr()), r.code);
        // The status was preset to the opposite of the expected value, so a call that did not
        // write it would fail here.
        EXPECT_EQ(*wave.Field(kWaveError).Elt(kErrorStatus).Data(), r.status);
        LStrHandle source = nullptr;
        // The field stores a handle; copying its bytes reads it without assuming how the field is
        // aligned.
        std::memcpy(&source, wave.Field(kWaveError).Elt(kErrorSource).Data(), sizeof source);
        ASSERT_NE(source, nullptr);
        // The length comes from the string's own count, since its bytes need not end in a zero.
        EXPECT_EQ(std::string(reinterpret_cast<char const*>((*source)->str), static_cast<size_t>(LHStrLen(source))),
                  "where");
    }
}

TEST_F(WaveformObjectsTest, ExternalCodeDrivesEverySlotFromC) {
    WaveDatum const wave(kDBL), waves(kDBL, true), one(kDBL);
    ObjectHolder const obj = wave.Wave();
    ObjectHolder const coll = waves.Waves();
    ObjectHolder const fake(one.Wave());
    // Takes the table from the selector and not from the global, so the C side runs on what
    // GetComVTable hands out.
    fake->vtbl = GetComVTable(3);
    EXPECT_EQ(WaveformCOMCheck(obj.get(), coll.get(), fake.get()), 0);
}

}  // namespace ZB_FILE_LOCAL
