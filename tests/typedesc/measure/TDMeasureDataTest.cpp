// The measurement-data base: the flavor and carried cluster in the flat and
// saved forms, hashing, identity, order and interning, the comparison of
// measurement data, the conversion through the sample array "Y", and the
// operations of a descriptor without a carried cluster.
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "data/measure/MDTBuiltIn.h"
#include "data/measure/MDTCopyConvert.h"
#include "data/measure/MDTRegistry.h"
#include "manager/memory/MemoryManager.h"
#include "manager/memory/OutputBuf.h"
#include "support/CapturedReports.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/measure/TDCarriedCluster.h"
#include "typedesc/measure/TDMeasureHandles.h"
#include "typedesc/measure/TDWaveformHandles.h"
#include "typedesc/support/MeasureTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

class TDMeasureDataTest : public LayersInstalled {};

TDImp const* Imp(TDR const& td) {
    return td.GetTDImpPtr().get();
}

// Gives null for a descriptor that is not measurement data; the tests that dereference the result
// pass only descriptors built with a flavor.
TDMeasureDataImp const* MDT(TDR const& td) {
    return dynamic_cast<TDMeasureDataImp const*>(Imp(td));
}

// The bytes of the descriptor's record for a fresh writer.
int32_t SavedRecordSize(TDR const& td) {
    // A preflight buffer is enough because only the size is asked for. The writer must be new for
    // each call: one that has already written the descriptor would count 0 for it.
    PreflightOutputBuf sizing;
    TDDataWriter writer(&sizing, kFlatTDCurrentVersion, kBigEndianizer);
    int32_t size = 0;
    EXPECT_EQ(td.GetFlatSizeForSaving(&size, &writer), mgNoErr);
    return size;
}

TEST_F(TDMeasureDataTest, FlatFormHoldsFlavorThenCarriedCluster) {
    Bytes const carried = Cluster({Num(0x0A), I32()});
    for (Bytes const& flat : {MeasureData(3, carried), MeasureData(6, carried), MeasureData(7, carried)}) {
        TDR const td = FromFlat(flat);
        ASSERT_FALSE(td.IsEmpty());
        // Four bytes of header, two of flavor, then the carried cluster's own flat form.
        EXPECT_EQ(td.GetFlatTDSize(0), 4 + 2 + carried.size());
        EXPECT_EQ(FlatOf(td), flat);
        Bytes const wrapped = Named(Typedef(flat, 3, "m.ctl"), "m");
        TDR const typed = FromFlat(wrapped);
        Bytes const written = FlatOf(typed);
        EXPECT_EQ(written, wrapped);
        // The written bytes begin with the typedef wrapper, so the fixed offsets below hold only
        // after it has been skipped: the type code at 3, the flavor at 4 and 5, the carried
        // cluster from 6. Comparing with flat[5] alone works because these flavors fit in the low
        // byte.
        TDIter const inner =
            SkipTypedefWrappers(TDIter(const_cast<uint8_t*>(written.data()), uint32_t(written.size())));
        ASSERT_TRUE(inner);
        EXPECT_EQ(inner.Ptr()[3], 0x54);
        EXPECT_EQ(GetMDTFlavor(inner), flat[5]);
        EXPECT_EQ(Bytes(inner.Ptr() + 6, inner.Ptr() + 6 + carried.size()), carried);
    }
    // A carried cluster that cannot be built gives no descriptor.
    CapturedReports reports;
    // The first cluster announces one element and holds none; the second carried part has the code
    // 0xEE. In both cases the failure of the carried part fails the whole descriptor.
    EXPECT_TRUE(FromFlat(MeasureData(6, Desc(0x50, U16(1)))).IsEmpty());
    EXPECT_TRUE(FromFlat(MeasureData(6, Desc(0xEE))).IsEmpty());
}

TEST_F(TDMeasureDataTest, SavedFormHoldsTheFlavor) {
    TDRTimestamp const timestamp;
    // The record leaves the carried cluster out: a timestamp takes 28 bytes flat but 6 here, the
    // four-byte header and the flavor.
    EXPECT_EQ(SavedRecordSize(timestamp), 4 + 2);
    EXPECT_EQ(SavedRecordSize(FromFlat(I32())), 4);
    // A descriptor the writer has written adds nothing.
    PreflightOutputBuf sizing;
    TDDataWriter writer(&sizing, kFlatTDCurrentVersion, kBigEndianizer);
    int32_t size = 0;
    ASSERT_EQ(timestamp.GetFlatSizeForSaving(&size, &writer), mgNoErr);
    int32_t again = 0;
    // The index starts at -2 so that the 0 found afterwards shows the call has set it: the
    // timestamp was the first descriptor given to this writer.
    int32_t index = -2;
    EXPECT_EQ(Imp(timestamp)->GetFlatSizeForSaving(&again, &writer, &index), mgNoErr);
    EXPECT_EQ(again, 0);
    EXPECT_EQ(index, 0);
    std::vector<TDR> back;
    ASSERT_EQ(TypesOf(SavedOf({timestamp}), &back), mgNoErr);
    EXPECT_EQ(back.at(0), timestamp);
    // Every kind's record is the flavor; reading it builds the kind's cluster.
    for (TDR const& td : {TDR(TDRFloat64Waveform()), TDR(TDRDigitalWaveform()), TDR(TDRRapidelDynamic())}) {
        // The size stays at 6 however large the kind's cluster is, which works only because the
        // reader can rebuild that cluster from the flavor.
        EXPECT_EQ(SavedRecordSize(td), 4 + 2);
        back.clear();
        ASSERT_EQ(TypesOf(SavedOf({td}), &back), mgNoErr);
        EXPECT_EQ(back.at(0), td);
    }
}

// Records: an Int32, a cluster of it, measurement data of the flavor.
Bytes OldSavedList(int16_t flavor, bool clusterReference) {
    // With a reference the record grows from 6 to 8 bytes: header, flavor, and the index 1 of the
    // cluster record.
    Bytes const mdt = clusterReference ? Cat({{0, 8, 0, 0x54}, U16(uint16_t(flavor)), U16(1)})
                                       : Cat({{0, 6, 0, 0x54}, U16(uint16_t(flavor))});
    // Three records follow the count: index 0 is the Int32, index 1 a cluster of one element that
    // refers to 0, index 2 the measurement data. The closing pair lists one type, the one at index
    // 2.
    return Cat({U32(3), {0, 4, 0, 0x03}, {0, 8, 0, 0x50}, U16(1), U16(0), mdt, U16(1), U16(2)});
}

TEST_F(TDMeasureDataTest, OldSavedRecordsReferToTheCarriedCluster) {
    std::vector<TDR> back;
    // Up to version 0x08006127 the record names its cluster, so the timestamp takes the listed
    // cluster of one Int32 and its datum is 4 bytes, not the usual 16.
    ASSERT_EQ(TypesOf(OldSavedList(6, true), &back, nullptr, 0x08006127), mgNoErr);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_TRUE(back[0].IsTimestamp());
    EXPECT_EQ(back[0].DataSizeCore(0), 4);
    back.clear();
    // From 0x08006128 on the cluster record is still in the list but no longer referred to: the
    // flavor alone decides, and the built layout of 16 bytes comes back.
    ASSERT_EQ(TypesOf(OldSavedList(6, false), &back, nullptr, 0x08006128), mgNoErr);
    EXPECT_EQ(back.at(0).DataSizeCore(0), 16);
    EXPECT_EQ(back.at(0), TDRTimestamp());
    back.clear();
    ASSERT_EQ(TypesOf(OldSavedList(3, true), &back, nullptr, 0x08006127), mgNoErr);
    EXPECT_TRUE(back.at(0).IsFloat64Waveform());
    EXPECT_EQ(back.at(0).DataSizeCore(0), 4);
    back.clear();
    ASSERT_EQ(TypesOf(OldSavedList(3, false), &back, nullptr, 0x08006128), mgNoErr);
    EXPECT_EQ(back.at(0), TDRFloat64Waveform());
}

TEST_F(TDMeasureDataTest, FlavorEntersIdentityHashAndOrder) {
    Bytes const carried = TimestampCluster();
    TDR const six = FromFlat(MeasureData(6, carried));
    TDR const eight = FromFlat(MeasureData(8, carried));
    EXPECT_NE(six, eight);
    EXPECT_FALSE(Imp(six)->IsSameAs(*Imp(eight)));
    // Only the flavor differs, and it enters the hash by addition: 8 - 6 = 2. Sorting gives the
    // difference the other way round, 6 - 8 = -2.
    EXPECT_EQ(Imp(eight)->GetHashValue() - Imp(six)->GetHashValue(), 2u);
    EXPECT_EQ(six.CompareForSorting(eight), -2);
    // The hash leaves the carried cluster out; identity does not.
    TDR const other = FromFlat(MeasureData(6, Cluster({I32()})));
    EXPECT_EQ(Imp(other)->GetHashValue(), Imp(six)->GetHashValue());
    EXPECT_NE(other, six);
    // Interned descriptors share the interned carried cluster.
    TDR const cluster = FromFlat(carried);
    EXPECT_EQ(MDT(six)->GetClusterTDImp(), cluster.GetTDImpPtr());
    EXPECT_EQ(MDT(eight)->GetClusterTDImp(), cluster.GetTDImpPtr());
    // The clone is private down to its carried cluster, which is not checked in either, so a
    // change made through the writable handle cannot reach the interned cluster. Turning the
    // handle into a read-only one gives a descriptor equal to the original again.
    TDWMeasureData const w(CloneTD(Imp(six)), 1);
    EXPECT_EQ(w.GetFlavor(), 6);
    EXPECT_FALSE(w.GetClusterTD().GetTDImpPtr()->IsCheckedIn());
    EXPECT_EQ(TDRMeasureData(six.GetTDImpPtr(), 1).GetClusterTD(), cluster);
    EXPECT_EQ(TDR(w), six);
}

TEST_F(TDMeasureDataTest, Handles) {
    // A handle holding nothing answers each query with a neutral value instead of dereferencing:
    // flavor 0, null information, empty handles.
    TDRMeasureData const none;
    EXPECT_EQ(none.GetFlavor(), 0);
    EXPECT_EQ(none.GetFlavorInfo(), nullptr);
    EXPECT_TRUE(none.GetClusterTD().IsEmpty());
    EXPECT_TRUE(none.GetWaveformWave().IsEmpty());
    TDRMeasureData const timestamp(TDRTimestamp().GetTDImpPtr(), 1);
    ASSERT_NE(timestamp.GetFlavorInfo(), nullptr);
    EXPECT_STREQ(timestamp.GetFlavorInfo()->GetName(), "Timestamp");
    EXPECT_TRUE(timestamp.GetWaveformWave().IsEmpty());
    // The handle checks what it is given: an Int32 implementation leaves it empty.
    EXPECT_TRUE(TDRMeasureData(FromFlat(I32()).GetTDImpPtr(), 1).IsEmpty());
    CapturedReports reports;
    // Two flavors without a class, told apart by the report: 4 gives null silently, 21 gives null
    // and complains. The count must therefore be checked between the two calls.
    EXPECT_EQ(MDTClassFromFlavor(4), nullptr);
    EXPECT_EQ(reports.count(), 0u);
    EXPECT_EQ(MDTClassFromFlavor(21), nullptr);
    EXPECT_EQ(reports.last().text, "Bad flavor 21");
}

// The carried cluster is a cluster of the cluster class, whose handles and
// layout the measurement handles give; a carried part of another kind gives
// null cluster handles.
TEST_F(TDMeasureDataTest, CarriedClusterThroughTheClusterClass) {
    // Three elements of different types, so the offset of the last depends on the layout of those
    // before it. The cluster class and CarriedEltOffset must agree on it.
    TDR const td = FromFlat(MeasureData(6, Cluster({Num(0x01), Num(0x0A), I32()})));
    TDRCluster const cluster = TDRMeasureData(td.GetTDImpPtr(), 1).GetClusterTD();
    ASSERT_FALSE(cluster.IsEmpty());
    EXPECT_TRUE(cluster.GetTDImpPtr()->IsCheckedIn());
    EXPECT_EQ(cluster.GetTotalEltCount(), 3);
    EXPECT_EQ(cluster.GetEltOffset(2, 0), measure::CarriedEltOffset(MDT(td)->GetClusterTDImp().get(), 2));
    // Index 3 is one past the last element; -1 marks an index that is out of range, since 0 is a
    // real offset.
    EXPECT_EQ(measure::CarriedEltOffset(MDT(td)->GetClusterTDImp().get(), 3), -1);
    // The clone's cluster comes back as a writable, private handle, yet equals the interned one
    // once it is converted.
    TDWCluster const copy = TDWMeasureData(CloneTD(Imp(td)), 1).GetClusterTD();
    ASSERT_FALSE(copy.IsEmpty());
    EXPECT_FALSE(copy.GetTDImpPtr()->IsCheckedIn());
    EXPECT_EQ(TDR(copy), cluster);
    // The timestamp builds its own: four Int32 at 0, 4, 8 and 12.
    TDWTimestamp const timestamp;
    TDWCluster const built = TDWMeasureData(timestamp.GetTDImpPtr(), 1).GetClusterTD();
    ASSERT_NE(dynamic_cast<TDClusterImp const*>(built.GetTDImpPtr().get()), nullptr);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(built.GetEltOffset(i, 0), int32_t(4 * i));
    // A carried part need not be a cluster for the descriptor to be built. Callers must therefore
    // check the cluster handle for emptiness even when the measurement data itself is not empty.
    TDR const foreign = FromFlat(MeasureData(6, I32()));
    ASSERT_FALSE(foreign.IsEmpty());
    EXPECT_TRUE(TDRMeasureData(foreign.GetTDImpPtr(), 1).GetClusterTD().IsEmpty());
    EXPECT_TRUE(TDWMeasureData(CloneTD(Imp(foreign)), 1).GetClusterTD().IsEmpty());
    EXPECT_TRUE(TDWMeasureData().GetClusterTD().IsEmpty());
}

// Clearing the ephemeral bit of private measurement data leaves a shared
// carried cluster alone: a private copy takes its place.
TEST_F(TDMeasureDataTest, ClearingTheEphemeralBitLeavesASharedCarriedClusterAlone) {
    Bytes const four = Cluster({I32(), I32(), I32(), I32()});
    // The ephemeral cluster is made through a writable handle and then converted to a read-only
    // one, which gives the shared descriptor that must survive unchanged.
    TDW ephemeral(FromFlat(four));
    ephemeral.EphemeralizeTD();
    TDR const shared(ephemeral);
    ASSERT_TRUE(shared.IsEphemeral());
    TDW td(FromFlat(MeasureData(6, four)));
    auto* const mdt = dynamic_cast<TDMeasureDataImp*>(td.GetTDImpPtr().get());
    ASSERT_NE(mdt, nullptr);
    // Puts the shared cluster straight into the private descriptor. The bit is then visible
    // through the measurement data, though it was set only on the carried part.
    mdt->SetClusterTD(shared.GetTDImpPtr());
    EXPECT_TRUE(td.IsEphemeral());
    EXPECT_EQ(td.UnephemeralizeTD(), 4);
    EXPECT_TRUE(shared.IsEphemeral());
    EXPECT_FALSE(td.IsEphemeral());
    // The pointer has to change: clearing the bit in place would have changed the shared
    // descriptor too, for everyone who holds it.
    EXPECT_NE(mdt->GetClusterTDImp().get(), shared.GetTDImpPtr().get());
    EXPECT_EQ(TDR(td), FromFlat(MeasureData(6, four)));
}

// Digital table (7), digital waveform (8), dynamic data (9) and waveforms.
TEST_F(TDMeasureDataTest, ComparisonOfMeasurementData) {
    Bytes const carried = Cluster({I32()});
    TDR const table = FromFlat(MeasureData(7, carried));
    TDR const digital = FromFlat(MeasureData(8, carried));
    TDR const dynamic = FromFlat(MeasureData(9, carried));
    TDR const i16 = FromFlat(Waveform(2, Num(0x02)));
    TDR const dbl = FromFlat(Waveform(3, Num(0x0A)));
    TDR const boolean = FromFlat(Bool());
    TDR const variant = FromFlat(Desc(0x53));
    TDR const i16Array = FromFlat(Array({-1}, Num(0x02)));
    TDR const i32Array = FromFlat(Array({-1}, I32()));
    TDR const clusters[] = {FromFlat(Cluster({I32()})), FromFlat(Cluster({Bool()}))};
    // Reading the results: 0 is a match, and 0x110 carries both 0x10 and 0x100. Two tables match
    // whatever they carry. The order of the operands counts: with 0x10000, digital against table
    // gives 0x100 but table against digital 0x10; with 0x2000, an Int16 against its waveform gives
    // 0x10 and the reverse 0x100. Option 0x20000 makes table and dynamic match, but not two
    // waveforms of different sample types.
    struct Case {
        TDR a;
        TDR b;
        int32_t options;
        int32_t result;
    } const cases[] = {
        {table, FromFlat(MeasureData(7, Cluster({Bool()}))), 0, 0},
        {digital, table, 0, 0x10},
        {digital, table, 0x10000, 0x100},
        {table, digital, 0, 0x10},
        {table, digital, 0x10000, 0x10},
        {table, digital, 0x2000, 0x10},
        {boolean, dynamic, 0, 0x10},
        {boolean, dynamic, 1, 0x100},
        {boolean, dynamic, 0x200000 | 0x2000, 0x100},
        {FromFlat(Num(0x0C)), dynamic, 0, 0x10},
        {FromFlat(Num(0x0C)), dynamic, 0x2000, 0x100},
        {dbl, dynamic, 0, 0x10},
        {i16, dbl, 0, 0x10},
        {dynamic, dbl, 0, 0x10},
        {dynamic, i16, 0, 0x10},
        {i16Array, i16, 0, 0x10},
        {i32Array, i16, 0x2000, 0x10},
        {FromFlat(Num(0x02)), i16, 0, 0x10},
        {FromFlat(Num(0x02)), i16, 0x2000, 0x10},
        {i16, FromFlat(Num(0x02)), 0x2000, 0x100},
        {variant, i16, 0x2000, 0x10},
        {variant, i16, 0, 0x110},
        {table, dynamic, 0x20000, 0},
        {i16, dbl, 0x20000, 0x10},
    };
    for (Case const& c : cases)
        EXPECT_EQ(MeasureDataCmpTD(Imp(c.a), Imp(c.b), c.options), c.result)
            << c.a.GetTypeCode() << "/" << c.a.GetTDImpPtr()->GetFlavor() << " against "
            << c.b.GetTDImpPtr()->GetFlavor() << " options 0x" << std::hex << c.options;
    // The capture opens only after the table has run, so the last report belongs to the call
    // below, which compares two plain clusters.
    CapturedReports reports;
    EXPECT_EQ(MeasureDataCmpTD(Imp(clusters[0]), Imp(clusters[1]), 0), 0x100);
    EXPECT_EQ(reports.last().text, "At least one of the types must be MeasurementData!");
    EXPECT_EQ(reports.last().level, kDWarnInternal);
    // CmpTDs reaches it from either side.
    EXPECT_EQ(CmpTDs(Imp(boolean), Imp(dynamic), 0), 0x10);
    EXPECT_EQ(CmpTDs(Imp(digital), Imp(table), 0), 0x10);
}

// A datum of Waveform(2, Int16): t0 (16 bytes), dt at 16, "Y" at 24.
struct Int16Waveform {
    // Zeroed, so t0 and dt are 0 whatever the samples. The 32 bytes are the 24 before "Y" plus one
    // handle, and the alignment suits that handle and dt.
    alignas(8) uint8_t bytes[32] = {};
    UHandle y = nullptr;

    // The block behind the handle is a 32-bit count followed by the samples: {1, 2, 3} takes 4 + 2
    // * 3 = 10 bytes. Without an array the handle stays null, which is a different case from an
    // array of count 0.
    explicit Int16Waveform(std::vector<int16_t> const& samples, bool withArray = true) {
        if (withArray) {
            y = DSNewHandle(static_cast<uint32_t>(4 + 2 * samples.size()));
            auto const n = static_cast<int32_t>(samples.size());
            std::memcpy(*y, &n, sizeof n);
            // An empty vector may give a null data pointer, which memcpy must not receive even for
            // a length of 0.
            if (!samples.empty())
                std::memcpy(*y + 4, samples.data(), 2 * samples.size());
        }
        // The datum holds a copy of the handle, not of the samples, so a later write through y is
        // seen by the conversion as well.
        std::memcpy(bytes + 24, &y, sizeof y);
    }
    // The object owns the block; the bytes in the datum only refer to it, so the datum is usable
    // only while the object lives.
    ~Int16Waveform() { DSDisposeHandle(y); }
};

TEST_F(TDMeasureDataTest, ConvertsThroughTheSampleArray) {
    TDR const waveform = FromFlat(Waveform(2, Num(0x02)));
    // Ties the hand-made struct above to the real layout: if the waveform's size changed, the
    // handle at offset 24 would be in doubt.
    ASSERT_EQ(waveform.DataSizeCore(0), 32);
    TDR const dbl = FromFlat(Num(0x0A));
    // A waveform converts to a number by its last sample: {1, 2, 3} gives 3.0 and {-7} gives -7.0.
    // With no samples, or no array at all, the result is 0.0 and still a success. Starting from
    // 99.0 shows that the zero was really stored.
    struct Case {
        std::vector<int16_t> samples;
        bool withArray;
        double result;
    } const cases[] = {{{1, 2, 3}, true, 3.0}, {{}, true, 0.0}, {{}, false, 0.0}, {{-7}, true, -7.0}};
    for (Case const& c : cases) {
        Int16Waveform datum(c.samples, c.withArray);
        double out = 99.0;
        EXPECT_EQ(waveform.CopyDataConvert(dbl, datum.bytes, &out, 0), mgNoErr);
        EXPECT_EQ(out, c.result);
    }
    // Sizes that claim more samples than the block holds are refused.
    Int16Waveform lying({1, 2});
    // A count of 1000 would need 4 + 2 * 1000 = 2004 bytes, while the block was allocated with 8.
    // The count is overwritten in place and the allocation stays as it was.
    int32_t const claimed = 1000;
    std::memcpy(*lying.y, &claimed, sizeof claimed);
    double out = 99.0;
    CapturedReports reports;
    EXPECT_EQ(waveform.CopyDataConvert(dbl, lying.bytes, &out, 0), mgArgErr);
    EXPECT_EQ(out, 99.0);
}

// No "Y" array: fewer than three elements (a digital table), or another
// kind of element 2.
TEST_F(TDMeasureDataTest, ConversionWithoutASampleArrayIsRefused) {
    TDR const dbl = FromFlat(Num(0x0A));
    for (Bytes const& flat : {MeasureData(7, Cluster({Num(0x0A), Num(0x0A)})), MeasureData(3, Cluster({Num(0x0A)})),
                              MeasureData(2, Cluster({Num(0x0A), Num(0x0A), Num(0x0A)}))}) {
        TDR const td = FromFlat(flat);
        // The datum is zeroed and sized by the carried cluster, as the three layouts differ in
        // size.
        std::vector<uint8_t> datum(static_cast<size_t>(td.DataSizeCore(0)), 0);
        double out = 99.0;
        CapturedReports reports;
        EXPECT_EQ(td.CopyDataConvert(dbl, datum.data(), &out, 0), mgArgErr);
        // The report gives the destination code first, 0xa for the double, then 0x54 for the
        // measurement data.
        EXPECT_EQ(reports.last().text, "CopyDataConvert tcDst=0xa, tcSrc=0x54");
        EXPECT_EQ(reports.last().file, "typedesc/TDMeasureData");
        EXPECT_EQ(out, 99.0);
    }
}

TEST_F(TDMeasureDataTest, WithoutACarriedClusterNothingIsTouched) {
    // The smart pointer keeps the implementation alive after the temporary handle is gone. It must
    // come from a writable handle, because the next step modifies it and an interned descriptor is
    // shared.
    TDImpPtr const td = TDWFloat64Waveform().GetTDImpPtr();
    ASSERT_TRUE(td);
    static_cast<TDMeasureDataImp&>(*td).SetClusterTD(TDImpPtr());
    CapturedReports reports;
    // Distinct non-zero bytes, so that any write by the operations below shows in the final
    // comparison.
    uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(td->DataSizeCore(0), 0);
    EXPECT_EQ(td->GetAlignment(0), 0);
    EXPECT_EQ(td->DeflateData(data, data + 8, 0), 0);
    EXPECT_EQ(td->ShrinkData(data, data + 8, 0), 0);
    EXPECT_EQ(td->DataShape(0), 1);
    EXPECT_EQ(td->InflateDefData(data, 0), mgNoErr);
    EXPECT_EQ(td->ResetToDefaultData(data), mgNoErr);
    // The implementation takes its last two arguments in the other order from the handle's
    // CopyData, which the other tests call.
    EXPECT_EQ(td->CopyData(data, data, 0, nullptr), mgNoErr);
    double out = 0;
    EXPECT_EQ(td->CopyDataConvertCore(Imp(FromFlat(Num(0x0A))), data, &out, 0), mgArgErr);
    EXPECT_EQ(ReadData(TDR(td, 1), Bytes(8, 0), kFlatTDCurrentVersion, 1, data).consumed, 0);
    // Header and flavor are all that is left: 4 + 2 = 6.
    EXPECT_EQ(td->GetFlatTDSize(0), 6u);
    EXPECT_EQ(td->DoesWaveformHaveTimestamp(), 0);
    // Twelve calls leave eight reports, so some of them return their neutral result without a
    // word. A change in which operations complain shows up in this count.
    EXPECT_EQ(reports.count(), 8u);
    for (CapturedReport const& r : reports.all())
        EXPECT_EQ(r.text, "MDT element is missing.");
    EXPECT_EQ(Bytes(data, data + 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

// The conversion hook is a free function that receives no test object, so what it was called with
// is kept at file scope.
int32_t s_dynamicSrc = 0;
int32_t s_dynamicDst = 0;

// Records the two kinds and reports success without touching the data.
MgErr CaptureDynamic(void const*, void*, int32_t srcKind, int32_t dstKind, int32_t, TDR const&, TDR const&) {
    s_dynamicSrc = srcKind;
    s_dynamicDst = dstKind;
    return mgNoErr;
}

// Dynamic data converts through the dynamic-data conversion, a plain
// destination named by its negated code; measurement data into measurement
// data through the classes, each datum laid out by its carried cluster: a
// cluster that lacks the fields a conversion needs refuses it (1).
TEST_F(TDMeasureDataTest, ConversionsThroughTheLayerAbove) {
    TDR const dynamic = FromFlat(MeasureData(9, Cluster({I32()})));
    uint8_t src[8] = {1, 2, 3, 4};
    double out = 0;
    // This check must precede the installation of the hook: until then the conversion fails with
    // mgArgErr.
    EXPECT_EQ(dynamic.CopyDataConvert(FromFlat(Num(0x0A)), src, &out, 0), mgArgErr);
    GetTDServices().convertDynamicData = CaptureDynamic;
    EXPECT_EQ(dynamic.CopyDataConvert(FromFlat(Num(0x0A)), src, &out, 0), mgNoErr);
    EXPECT_EQ(s_dynamicSrc, 9);
    // A flavor is passed as it is, 9 for the source, and a plain type code negated, so double
    // (0x0A) arrives as -10 and cannot be taken for a flavor.
    EXPECT_EQ(s_dynamicDst, -0x0A);
    uint8_t dst[8] = {};
    TDR const table = FromFlat(MeasureData(7, Cluster({I32()})));
    EXPECT_EQ(table.CopyData(src, dst, nullptr, 0), mgNoErr);
    EXPECT_EQ(Bytes(dst, dst + 4), (Bytes{1, 2, 3, 4}));
    // The flavors differ, so this goes through the classes; the clusters of one Int32 lack the
    // needed fields, and the bytes copied before must still be there afterwards.
    EXPECT_EQ(table.CopyDataConvert(FromFlat(MeasureData(8, Cluster({I32()}))), src, dst, 0), mgArgErr);
    EXPECT_EQ(Bytes(dst, dst + 4), (Bytes{1, 2, 3, 4}));
    // An array datum is one handle, so a null one must copy as null rather than be followed.
    uint8_t empty[sizeof(void*)] = {};
    uint8_t copied[sizeof(void*)] = {};
    EXPECT_EQ(FromFlat(MeasureData(7, Cluster({Array({-1}, I32())}))).CopyData(empty, copied, nullptr, 0), mgNoErr);
    EXPECT_EQ(Bytes(copied, copied + sizeof copied), Bytes(sizeof copied, 0));
    CapturedReports reports;
    // A source kind of -1 is refused at once, before the empty descriptors are of any use.
    EXPECT_EQ(CopyConvertMeasureData(src, dst, -1, 7, 0, TDR(), TDR()), mgArgErr);
    EXPECT_TRUE(reports.contains("Outdated CopyConvertMeasureData call"));
}

// Runs without the fixture: these functions work on bare flat bytes and need no installed layers.
TEST(TDMeasureFlavorTest, FlavorFields) {
    // The bytes are not const because SetMDTFlavor writes through the iterator. The typedef
    // wrapper makes both functions look past it, and -3 shows that the 16-bit field is read as
    // signed.
    Bytes flat = Typedef(MeasureData(-3, Cluster({})), 0, "f");
    TDIter const it(flat.data(), uint32_t(flat.size()));
    EXPECT_EQ(GetMDTFlavor(it), -3);
    SetMDTFlavor(it, 12);
    EXPECT_EQ(GetMDTFlavor(it), 12);
    Bytes number = I32();
    CapturedReports reports;
    // On an Int32 the setter reports and leaves the bytes alone, while the getter answers 0, which
    // is not a valid flavor.
    SetMDTFlavor(TDIter(number.data(), uint32_t(number.size())), 6);
    EXPECT_EQ(reports.last().text, "Can't SetMDTFlavor of non-MDT");
    EXPECT_EQ(number, I32());
    EXPECT_EQ(GetMDTFlavor(TDIter(number.data(), uint32_t(number.size()))), 0);
    for (int32_t flavor : {0, 4, 21, -1})
        EXPECT_FALSE(IsValidMDTFlavor(flavor)) << flavor;
}

}  // namespace ZB_FILE_LOCAL
