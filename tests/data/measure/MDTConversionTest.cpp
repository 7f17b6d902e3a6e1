// Copies and conversions of measurement data: dynamic data to and from
// numbers and waveforms, the old waveform to and from the current one,
// digital tables into digital waveforms, the refused pairs, and data laid
// out by foreign carried clusters. Every case is leak-free.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "data/dataptr/ZBDataPtrIterator.h"
#include "data/measure/MDTCopyConvert.h"
#include "data/measure/MDTDynamicData.h"
#include "data/measure/MDTRegistry.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "manager/numeric/NumTypes.h"
#include "support/CapturedReports.h"
#include "typedesc/support/MeasureFlatForms.h"

namespace ZB_FILE_LOCAL {

using namespace flat;
using Fixed = tFixedPoint128<64, true>;

// Positions of the fields in a waveform cluster. The old waveform shares these four, and its field
// 4 is a further cluster that the current one lacks.
enum : int32_t { kT0 = 0, kDt = 1, kY = 2, kError = 3 };

void FixedClock(ATime128* now) {
    *now = ATime128(3000, uint64_t{1} << 62);
}

// Replaces the clock of dynamic data with a fixed one, so that the start time stamped on a
// converted number can be compared exactly. The destructor removes it again, as the setting
// outlives the test.
class MDTConversionTest : public ::testing::Test {
protected:
    MDTConversionTest() {
        EXPECT_EQ(InitMDTClasses(), mgNoErr);
        SetDynamicDataClock(FixedClock);
    }
    ~MDTConversionTest() override { SetDynamicDataClock(nullptr); }
    DataServicesScope m_services;
};

// A default datum of the descriptor, freed with its handles.
class Datum {
public:
    // Owns the datum from here to the destructor, including any handles that a conversion stores
    // in it later. Tests that count live handles therefore let their datums go out of scope first.
    explicit Datum(TDR const& td) : m_p(NewDefaultDatum(td)) {}
    explicit Datum(int32_t flavor) : Datum(MDTTDRFromFlavor(flavor)) {}
    ~Datum() { DisposeDefaultDatum(&m_p); }
    // Copying would leave two owners of the same memory, and both would free it.
    Datum(Datum const&) = delete;
    Datum& operator=(Datum const&) = delete;
    ZBDataPtr const& operator*() const { return m_p; }
    unsigned char* Data() const { return m_p.Data(); }
    // Field i of the measurement datum.
    ZBDataPtr Field(int32_t i) const { return ZBDataPtrIterator(m_p).Advance(i).Current(); }

private:
    ZBDataPtr m_p;
};

// Reads the elements as doubles whatever their numeric type, so Int16 or UInt32 samples can be
// compared with the same kind of list.
std::vector<double> Samples(ZBDataPtr const& y) {
    std::vector<double> v(static_cast<size_t>(y.GetNumElts()));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = y.Elt(static_cast<int32_t>(i)).GetDBL();
    return v;
}

void SetSamples(ZBDataPtr y, std::vector<double> const& v) {
    // A failed ASSERT leaves this helper only; the calling test is marked as failed but runs on.
    ASSERT_EQ(y.SetNumericArray(kNumDouble, v.data(), static_cast<int32_t>(v.size())), mgNoErr);
}

// The array of waveforms of a dynamic datum.
ZBDataPtr Waves(Datum const& dynamic) {
    return dynamic.Field(0);
}

// Dynamic data of one waveform per sample list, each with dt 0.5.
void FillDynamic(Datum const& dynamic, std::vector<std::vector<double>> const& waves) {
    ZBDataPtr array = Waves(dynamic);
    // Resizing comes first, as the elements must exist before they are filled. An empty list
    // leaves an array of no waveforms.
    ASSERT_EQ(array.SetArraySize(static_cast<int32_t>(waves.size())), mgNoErr);
    for (size_t i = 0; i < waves.size(); ++i) {
        ZBDataPtr const w = array.Elt(static_cast<int32_t>(i));
        // Differs from the default dt of 1.0, so a test can tell a copied dt from a default one.
        w.Elt(kDt).SetDBL(0.5);
        SetSamples(w.Elt(kY), waves[i]);
    }
}

// A number is the last sample of the first waveform, or 0 when there is none, and a Boolean is
// true from 0.5 upwards. So {0.2, 0.7} gives 0.7 and true, while {0.1}, {0.9} gives 0.1 and false.
TEST_F(MDTConversionTest, DynamicDataIntoNumbers) {
    LiveHandles live;
    struct Case {
        char const* what;
        std::vector<std::vector<double>> waves;
        bool boolean;
        double number;
    } const cases[] = {
        {"last sample of the first waveform", {{0.2, 0.7}}, true, 0.7},
        {"one half", {{0.5}}, true, 0.5},
        {"just under", {{0.49}}, false, 0.49},
        {"empty samples", {{}}, false, 0.0},
        {"no waveform", {}, false, 0.0},
        {"second waveform unread", {{0.1}, {0.9}}, false, 0.1},
    };
    TDR const dynamicTD = MDTTDRFromFlavor(9);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Datum const dynamic(9);
        FillDynamic(dynamic, c.waves);
        // None of these starting values is an expected result, so a conversion that returns
        // success without writing is noticed.
        uint8_t b = 0x55;
        double d = -1;
        int32_t i = -1;
        EXPECT_EQ(dynamicTD.CopyDataConvert(TD(Bool()), dynamic.Data(), &b, 0), mgNoErr);
        EXPECT_EQ(b, c.boolean ? 1 : 0);
        EXPECT_EQ(dynamicTD.CopyDataConvert(TD(Num(0x0A)), dynamic.Data(), &d, 0), mgNoErr);
        EXPECT_EQ(d, c.number);
        // Types are passed as one number: a positive one is a flavor, a negative one the negated
        // numeric type code. Here 9 is the source and Int32 the target.
        EXPECT_EQ(CopyConvertDynamicData(dynamic.Data(), &i, 9, -0x03, 0), mgNoErr);
        // Rounding goes to the nearest integer and ties to the even one: 0.7 gives 1, 0.5 gives 0
        // and 0.49 gives 0.
        EXPECT_EQ(i, static_cast<int32_t>(std::nearbyint(c.number)));  // ties to even
    }
    EXPECT_EQ(live.Live(), 0);
}

// A number becomes one waveform with one sample, a dt of 1.0 and the clock's time as its start.
TEST_F(MDTConversionTest, NumbersIntoDynamicData) {
    LiveHandles live;
    float const f = 3.5f;
    uint8_t const yes = 1;
    double const withUnits = -2.25;
    // The value 2^64 - 1 has no exact double and rounds to 2^64, as does the expected literal.
    // Read as signed, it would come out as -1.
    uint64_t const huge = ~uint64_t{0};
    // This is -2^40, which needs more than 32 bits but is exact as a double.
    int64_t const negative = -(int64_t{1} << 40);
    struct Case {
        char const* what;
        int32_t kind;
        void const* value;
        double sample;
    } const cases[] = {
        {"Float32", -0x09, &f, 3.5},
        {"Boolean", -0x21, &yes, 1.0},
        {"Float64 with units", -0x1A, &withUnits, -2.25},
        {"UInt64 above 2^63", -0x08, &huge, 18446744073709551615.0},
        {"Int64", -0x04, &negative, -1099511627776.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Datum const dynamic(9);
        // Two waveforms with a dt of 0.5 are there beforehand, so finding one with a dt of 1.0
        // shows that the old contents were replaced and not added to.
        FillDynamic(dynamic, {{1}, {2}});
        ASSERT_EQ(CopyConvertDynamicData(c.value, dynamic.Data(), c.kind, 9, 0), mgNoErr);
        ZBDataPtr const waves = Waves(dynamic);
        ASSERT_EQ(waves.GetNumElts(), 1);
        ZBDataPtr const w = waves.Elt(0);
        Fixed t0;
        w.Elt(kT0).GetTimestamp(&t0);
        EXPECT_EQ(t0, Fixed(3000, uint64_t{1} << 62));
        EXPECT_EQ(w.Elt(kDt).GetDBL(), 1.0);
        EXPECT_EQ(Samples(w.Elt(kY)), std::vector<double>{c.sample});
    }
    {
        // Through the descriptors, as compiled code converts.
        Datum const dynamic(9);
        ASSERT_EQ(TD(Num(0x09)).CopyDataConvert(MDTTDRFromFlavor(9), &f, dynamic.Data(), 0), mgNoErr);
        EXPECT_EQ(Samples(Waves(dynamic).Elt(0).Elt(kY)), std::vector<double>{3.5});
        // Converts into the same datum again: the Boolean's sample must replace the 3.5, and the
        // earlier handles must be freed for the count below to reach 0.
        ASSERT_EQ(TD(Bool()).CopyDataConvert(MDTTDRFromFlavor(9), &yes, dynamic.Data(), 0), mgNoErr);
        EXPECT_EQ(Samples(Waves(dynamic).Elt(0).Elt(kY)), std::vector<double>{1.0});
    }
    EXPECT_EQ(live.Live(), 0);
}

TEST_F(MDTConversionTest, WaveformsAndDynamicData) {
    LiveHandles live;
    {
        // The datums live in an inner block so that their destructors run before the live handles
        // are counted.
        Datum const i16(2);
        i16.Field(kDt).SetDBL(0.125);
        int16_t const in[] = {1, -2, 7};
        ASSERT_EQ(i16.Field(kY).SetNumericArray(kNumInt16, in, 3), mgNoErr);
        Datum const dynamic(9);
        FillDynamic(dynamic, {{1}, {2}, {3}});
        // The Int16 samples are widened to the Float64 samples of dynamic data, and the three
        // waveforms that were there give way to one.
        ASSERT_EQ(CopyConvertMeasureData(i16.Data(), dynamic.Data(), 2, 9, 0), mgNoErr);
        ASSERT_EQ(Waves(dynamic).GetNumElts(), 1);
        ZBDataPtr const w = Waves(dynamic).Elt(0);
        EXPECT_EQ(w.Elt(kDt).GetDBL(), 0.125);
        EXPECT_EQ(Samples(w.Elt(kY)), (std::vector<double>{1, -2, 7}));

        // Dynamic data into a waveform: its first waveform, or the default.
        Datum const f64(3);
        // Only the first waveform fits into a single one, so the sample 6 is dropped without an
        // error.
        FillDynamic(dynamic, {{4, 5}, {6}});
        ASSERT_EQ(CopyConvertMeasureData(dynamic.Data(), f64.Data(), 9, 3, 0), mgNoErr);
        EXPECT_EQ(Samples(f64.Field(kY)), (std::vector<double>{4, 5}));
        EXPECT_EQ(f64.Field(kDt).GetDBL(), 0.5);
        // An empty source must reset the target. The samples 4 and 5 from the conversion before
        // have to go, the handle of Y becomes null and dt returns to 1.0.
        FillDynamic(dynamic, {});
        ASSERT_EQ(CopyConvertMeasureData(dynamic.Data(), f64.Data(), 9, 3, 0), mgNoErr);
        EXPECT_EQ(f64.Field(kY).GetHandle(), 0u);
        EXPECT_EQ(f64.Field(kDt).GetDBL(), 1.0);
        EXPECT_EQ(MDTClassFromFlavor(3)->IsDefaultMeasureData(f64.Data(), LayoutOf(MDTTDRFromFlavor(3))), 1);
    }
    EXPECT_EQ(live.Live(), 0);
}

TEST_F(MDTConversionTest, OldWaveformAndBack) {
    LiveHandles live;
    {
        Datum const old(1);
        // The start time is split into whole seconds and a fraction: 100.5 becomes 100 and 2^63,
        // which is half of 2^64.
        old.Field(kT0).SetDBL(100.5);
        old.Field(kDt).SetDBL(0.25);
        SetSamples(old.Field(kY), {1, 2});
        old.Field(kError).Elt(1).SetI32(7);
        ZBDataPtr const hiRes = old.Field(4);
        // The current waveform has no field to take this value, so it is lost on the way there and
        // must not turn up again after the way back.
        hiRes.Elt(0).SetDBL(3.0);

        Datum const f64(3);
        ASSERT_EQ(CopyConvertMeasureData(old.Data(), f64.Data(), 1, 3, 0), mgNoErr);
        Fixed t0;
        f64.Field(kT0).GetTimestamp(&t0);
        EXPECT_EQ(t0, Fixed(100, uint64_t{1} << 63));
        EXPECT_EQ(f64.Field(kDt).GetDBL(), 0.25);
        EXPECT_EQ(Samples(f64.Field(kY)), (std::vector<double>{1, 2}));
        // Equal samples in different handles mean a deep copy. A shared handle would be freed by
        // both datums.
        EXPECT_NE(f64.Field(kY).GetHandle(), old.Field(kY).GetHandle());
        EXPECT_EQ(f64.Field(kError).Elt(1).GetI32(), 7);

        Datum const back(1);
        // Marks a field that the way back has no source for; the conversion must leave it as it
        // was.
        back.Field(4).Elt(1).SetDBL(9.0);
        // A start time before the epoch must keep its sign when it becomes a Float64.
        f64.Field(kT0).SetTimestamp(Fixed(-20, 0));
        ASSERT_EQ(CopyConvertMeasureData(f64.Data(), back.Data(), 3, 1, 0), mgNoErr);
        EXPECT_EQ(back.Field(kT0).GetDBL(), -20.0);
        EXPECT_EQ(back.Field(4).Elt(1).GetDBL(), 9.0);
        EXPECT_EQ(back.Field(4).Elt(0).GetDBL(), 0.0);
        EXPECT_EQ(Samples(back.Field(kY)), (std::vector<double>{1, 2}));
    }
    EXPECT_EQ(live.Live(), 0);
}

TEST_F(MDTConversionTest, ClassCopiesAndDigitalData) {
    LiveHandles live;
    {
        Datum const a(3);
        SetSamples(a.Field(kY), {8, 9});
        a.Field(kDt).SetDBL(4.0);
        // The flags are tried as 0 and 1: with 0 the samples are copied, with 1 the array in the
        // target keeps its default while dt is still copied.
        for (int32_t flags : {0, 1}) {
            SCOPED_TRACE(flags);
            Datum const b(3);
            ASSERT_EQ(MDTClassFromFlavor(3)->CopyFromMDT(MDTClassFromFlavor(3), a.Data(), b.Data(), flags,
                                                         LayoutOf(MDTTDRFromFlavor(3)), LayoutOf(MDTTDRFromFlavor(3))),
                      mgNoErr);
            // Bit 0 becomes bit 1 of the converting copy, which leaves arrays alone.
            EXPECT_EQ(Samples(b.Field(kY)), (flags ? std::vector<double>{} : std::vector<double>{8, 9}));
            EXPECT_EQ(b.Field(kDt).GetDBL(), 4.0);
            EXPECT_NE(b.Field(kY).GetHandle(), a.Field(kY).GetHandle());
        }

        // A digital table is the Y field of a digital waveform, so converting means putting the
        // table into that field, or taking it out again.
        Datum const table(7);
        uint32_t const transitions[] = {5, 6};
        ASSERT_EQ(table.Field(0).SetNumericArray(kNumUInt32, transitions, 2), mgNoErr);
        Datum const waveform(8);
        // Set before the conversion to show that a table, which has neither dt nor error, leaves
        // these fields of the target alone.
        waveform.Field(kDt).SetDBL(2.0);
        waveform.Field(kError).Elt(1).SetI32(3);
        ASSERT_EQ(CopyConvertMeasureData(table.Data(), waveform.Data(), 7, 8, 0), mgNoErr);
        ZBDataPtr const y = waveform.Field(kY);
        // The iterator steps into Y, whose first field is the array of transitions, the same array
        // as field 0 of the table.
        EXPECT_EQ(Samples(ZBDataPtrIterator(y).Current()), (std::vector<double>{5, 6}));
        EXPECT_EQ(waveform.Field(kDt).GetDBL(), 2.0);
        EXPECT_EQ(waveform.Field(kError).Elt(1).GetI32(), 3);
        Datum const tableBack(7);
        ASSERT_EQ(CopyConvertMeasureData(waveform.Data(), tableBack.Data(), 8, 7, 0), mgNoErr);
        EXPECT_EQ(Samples(tableBack.Field(0)), (std::vector<double>{5, 6}));
    }
    EXPECT_EQ(live.Live(), 0);
}

// The two documented refusals: 53 for a pair with no conversion, 1 for a
// flavor without a class; the destination is not written.
TEST_F(MDTConversionTest, RefusedPairsWriteNothing) {
    LiveHandles live;
    Datum const dynamic(9);
    Datum const f64(3);
    // Two floats form one complex number. It has no conversion into dynamic data, although real
    // numbers do.
    float const complex[2] = {1, 2};
    struct Case {
        char const* what;
        std::function<MgErr()> run;
        MgErr expected;
        char const* report;
    } const cases[] = {
        {"complex into dynamic data", [&] { return CopyConvertDynamicData(complex, dynamic.Data(), -0x0C, 9, 0); },
         mgNotSupported, nullptr},
        {"time stamp into dynamic data", [&] { return CopyConvertMeasureData(f64.Data(), dynamic.Data(), 6, 9, 0); },
         mgNotSupported, nullptr},
        {"dynamic data into a digital table",
         [&] { return CopyConvertMeasureData(dynamic.Data(), f64.Data(), 9, 7, 0); }, mgNotSupported, nullptr},
        {"flavor 4", [&] { return CopyConvertMeasureData(dynamic.Data(), f64.Data(), 4, 3, 0); }, mgArgErr, nullptr},
        {"flavor 21", [&] { return CopyConvertMeasureData(dynamic.Data(), f64.Data(), 3, 21, 0); }, mgArgErr,
         "Bad flavor 21"},
    };
    // A dynamic datum is a single handle, so its bytes are those of one pointer.
    std::vector<unsigned char> const dynamicBefore(dynamic.Data(), dynamic.Data() + sizeof(void*));
    std::vector<unsigned char> const f64Before(f64.Data(), f64.Data() + MDTTDRFromFlavor(3).DataSizeCore(0));
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        CapturedReports reports;
        EXPECT_EQ(c.run(), c.expected);
        if (c.report) {
            EXPECT_TRUE(reports.contains(c.report));
        }
        // A pair without conversion must leave an internal warning. For a flavor without a class
        // the table decides: 21 is out of range and reported, while nothing is demanded for 4.
        if (c.expected == mgNotSupported) {
            EXPECT_EQ(reports.last().level, kDWarnInternal);
        }
        EXPECT_EQ(std::vector<unsigned char>(dynamic.Data(), dynamic.Data() + sizeof(void*)), dynamicBefore);
        EXPECT_EQ(std::vector<unsigned char>(f64.Data(), f64.Data() + f64Before.size()), f64Before);
    }
    // The two datums are still alive here, so zero also shows that default datums hold no handles.
    EXPECT_EQ(live.Live(), 0);
}

// Data laid out by a carried cluster other than the flavor's own: every
// operation stays inside the datum and either works on the shared fields or
// refuses with 1 without writing.
TEST_F(MDTConversionTest, ForeignCarriedClusters) {
    LiveHandles live;
    struct Case {
        char const* what;
        int16_t flavor;
        Bytes cluster;
    } const cases[] = {
        {"Float64 waveform over the old cluster", 3, OldWaveformCluster(Array({-1}, Num(0x0A)))},
        {"time stamp over two Float64", 6, Cluster({Num(0x0A), Num(0x0A)})},
        {"Int16 waveform over one Int8", 2, Cluster({Num(0x01)})},
        {"dynamic data over an Int32", 9, Cluster({I32()})},
        {"Float64 waveform whose t0 is a time stamp over one Int8", 3,
         Cluster({Named(MeasureData(6, Cluster({Num(0x01)})), "t0"), Named(Num(0x0A), "dt"),
                  Named(Array({-1}, Num(0x0A)), "Y"), ErrorCluster(), Attributes()})},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        CapturedReports reports;
        // The descriptor joins a flavor with a cluster that is not its own, so field offsets and
        // the datum's size must come from the cluster and not from the flavor's class.
        TDR const td = TD(MeasureData(c.flavor, c.cluster));
        int32_t const flavor = c.flavor;
        {
            Datum const datum(td);
            ASSERT_NE(datum.Data(), nullptr);
            // The layout is passed along because the class alone would test at the offsets of its
            // own cluster.
            EXPECT_EQ(MDTClassFromFlavor(flavor)->IsDefaultMeasureData(datum.Data(), LayoutOf(td)), 1);
            Datum const copy(td);
            // Copying within one descriptor must succeed for every cluster in the table; only
            // conversions may be refused.
            EXPECT_EQ(td.CopyData(datum.Data(), copy.Data(), nullptr, 0), mgNoErr);
            Datum const f64(3);
            // A snapshot of the whole target, so that a refused conversion can be shown to have
            // written nothing, not even a first field.
            std::vector<unsigned char> const before(f64.Data(), f64.Data() + MDTTDRFromFlavor(3).DataSizeCore(0));
            MgErr const err = td.CopyDataConvert(MDTTDRFromFlavor(3), datum.Data(), f64.Data(), 0);
            if (err != mgNoErr) {
                EXPECT_EQ(err, mgArgErr);
                EXPECT_EQ(std::vector<unsigned char>(f64.Data(), f64.Data() + before.size()), before);
            }
            // And back: the own layouts into the foreign one.
            MgErr const back = MDTTDRFromFlavor(3).CopyDataConvert(td, f64.Data(), datum.Data(), 0);
            // Which of the three results comes out depends on how much the clusters share, so any
            // of them passes. What counts is that the call stays within the datum and leaks
            // nothing.
            EXPECT_TRUE(back == mgNoErr || back == mgArgErr || back == mgNotSupported) << back;
            Datum const dynamic(9);
            MgErr const fromDynamic = MDTTDRFromFlavor(9).CopyDataConvert(td, dynamic.Data(), datum.Data(), 0);
            EXPECT_TRUE(fromDynamic == mgNoErr || fromDynamic == mgArgErr || fromDynamic == mgNotSupported)
                << fromDynamic;
            MgErr const intoDynamic = td.CopyDataConvert(MDTTDRFromFlavor(9), datum.Data(), dynamic.Data(), 0);
            if (intoDynamic != mgNoErr) {
                // So far this dynamic datum has served only as a source, so its array is still
                // null and a refused conversion must keep it that way.
                EXPECT_EQ(dynamic.Field(0).GetHandle(), 0u);
            }
            double number = 7;
            // Neither the result nor the number is checked, as they vary with the cluster. The
            // call is made so that a read outside the datum or a leaked handle can show up.
            td.CopyDataConvert(TD(Num(0x0A)), datum.Data(), &number, 0);
        }
    }
    // Counted once after all cases, when their datums are gone, so a leak in any of them fails the
    // test.
    EXPECT_EQ(live.Live(), 0);
}

}  // namespace ZB_FILE_LOCAL
