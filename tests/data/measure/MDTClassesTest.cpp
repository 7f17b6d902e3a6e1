// The measurement-data classes and their registry: lookups by flavor and by
// sample type, the waveform default value and default test over the own and
// over foreign carried clusters, and the waveform layout check.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "data/core/DefaultData.h"
#include "data/measure/MDTRegistry.h"
#include "data/mutation/MDTFlatClusters.h"
#include "data/mutation/StaticFlatTDs.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "manager/time/TimeManager.h"
#include "support/CapturedReports.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/measure/TDMeasureFlavor.h"
#include "typedesc/measure/TDWaveformHandles.h"
#include "typedesc/support/MeasureFlatForms.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Builds the class registry before each test, because the lookups report when they have to build
// it themselves and several tests here expect no report at all.
class MDTClassesTest : public ::testing::Test {
protected:
    MDTClassesTest() { EXPECT_EQ(InitMDTClasses(), mgNoErr); }
    DataServicesScope m_services;
};

// A zeroed datum of the descriptor's size, 8-aligned.
std::vector<double> DatumOf(TDR const& td) {
    // Rounds the byte size up to whole doubles: 20 bytes give 27 / 8 = 3 elements, or 24 bytes.
    // Using double as the element type provides the alignment.
    return std::vector<double>(static_cast<size_t>(td.DataSizeCore(0) + 7) / 8, 0.0);
}

// The offset is in bytes, not in elements, so offset 16 is the third double. Copying the bytes
// avoids reading a field through a pointer of the wrong type.
double DoubleAt(std::vector<double> const& d, int32_t offset) {
    double v = 0;
    std::memcpy(&v, reinterpret_cast<unsigned char const*>(d.data()) + offset, sizeof v);
    return v;
}

void PutDouble(std::vector<double>& d, int32_t offset, double v) {
    std::memcpy(reinterpret_cast<unsigned char*>(d.data()) + offset, &v, sizeof v);
}

// A null report in the table means that the lookup must stay silent. Flavor 4 is such a case: it
// is within the valid range but has no class, whereas 0, 21 and -3 are outside it and are
// reported.
TEST_F(MDTClassesTest, LookupsByFlavorAndSampleType) {
    auto const flavorOf = [](int32_t code) { return WaveformFlavorFromNumType(code); };
    // Turns the pointer test into 1 or 0, so that class lookups fit the same int32_t column as the
    // flavor lookups.
    auto const isNull = [](int32_t flavor) { return MDTClassFromFlavor(flavor) == nullptr ? 1 : 0; };
    struct Lookup {
        char const* what;
        std::function<int32_t()> run;
        int32_t expected;
        char const* report;
    } const lookups[] = {
        {"flavor 4 has no class", [&] { return isNull(4); }, 1, nullptr},
        {"flavor 0", [&] { return isNull(0); }, 1, "Bad flavor 0"},
        {"flavor 21", [&] { return isNull(21); }, 1, "Bad flavor 21"},
        {"flavor -3", [&] { return isNull(-3); }, 1, "Bad flavor -3"},
        {"Float32 with units", [&] { return flavorOf(0x19); }, 5, "Ignoring units in waveform"},
        {"Boolean", [&] { return flavorOf(0x21); }, 0, nullptr},
        {"Int8", [&] { return flavorOf(0x01); }, 14, nullptr},
        {"Int16", [&] { return flavorOf(0x02); }, 2, nullptr},
        {"UInt64", [&] { return flavorOf(0x08); }, 20, nullptr},
        {"Float64", [&] { return flavorOf(0x0A); }, 3, nullptr},
        {"ComplexExt", [&] { return flavorOf(0x0E); }, 18, nullptr},
        {"no numeric code", [&] { return flavorOf(0x30); }, 0, nullptr},
        {"old waveform has no sample code", [] { return WaveformEltTypeFromFlavor(1); }, 0, nullptr},
        {"Float64 samples", [] { return WaveformEltTypeFromFlavor(3); }, 0x0A, nullptr},
        {"Int64 samples", [] { return WaveformEltTypeFromFlavor(19); }, 0x04, nullptr},
        {"timestamp samples", [] { return WaveformEltTypeFromFlavor(6); }, 0, nullptr},
        {"class by sample type", [] { return MDTClassFromNumType(0x0C)->Flavor(); }, 16, nullptr},
    };
    // The capture is made anew for each case, so the count of zero speaks for that lookup alone.
    for (Lookup const& c : lookups) {
        SCOPED_TRACE(c.what);
        CapturedReports reports;
        EXPECT_EQ(c.run(), c.expected);
        if (c.report) {
            EXPECT_EQ(reports.last().text, c.report);
        } else {
            EXPECT_EQ(reports.count(), 0u);
        }
    }
    // Every sample code maps back to its flavor.
    for (int32_t code = 1; code <= 0x0E; ++code)
        EXPECT_EQ(WaveformEltTypeFromFlavor(WaveformFlavorFromNumType(code)), code);
}

// Checks that a class, its descriptor, its array descriptor and the free lookup functions all
// agree for a flavor. A new flavor needs its tag, the privacy of its field 3 and its sample code
// added to the table.
TEST_F(MDTClassesTest, EveryFlavorHasItsClass) {
    struct Case {
        int32_t flavor;
        char const* tag;
        bool privateError;
        int32_t sampleCode;  // of GetYArrayType; 0: none
    } const cases[] = {
        {1, "OldWaveform", true, 0x0A},  {2, "I16Waveform", true, 0x02},     {3, "DBLWaveform", true, 0x0A},
        {5, "SGLWaveform", true, 0x09},  {6, "Timestamp", false, 0},         {7, "DigitalData", false, 0},
        {8, "DigitalWaveform", true, 0}, {9, "DynamicData", false, 0},       {10, "EXTWaveform", true, 0x0B},
        {11, "U8Waveform", true, 0x05},  {16, "CSGWaveform", true, 0x0C},    {20, "U64Waveform", true, 0x08},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.tag);
        MDTBuiltIn const* const cls = MDTClassFromFlavor(c.flavor);
        ASSERT_NE(cls, nullptr);
        EXPECT_EQ(cls->Flavor(), c.flavor);
        EXPECT_STREQ(cls->GetTag(), c.tag);
        // Field 3 is the error cluster in the waveform flavors, which is why it is private there
        // and not in time stamps, digital tables or dynamic data. Field 2, the samples, is private
        // in none of them.
        EXPECT_EQ(cls->IsPrivateField(3), c.privateError);
        EXPECT_FALSE(cls->IsPrivateField(2));
        EXPECT_EQ(TDRMeasureData(cls->GetTDR().GetTDImpPtr(), 1).GetFlavor(), c.flavor);
        // The descriptor wraps the very cluster that the class hands out, so code may start from
        // either one.
        EXPECT_EQ(TDRMeasureData(cls->GetTDR().GetTDImpPtr(), 1).GetClusterTD(), cls->GetMDTCluster());
        EXPECT_EQ(cls->GetTDRArray().GetEltTD(), cls->GetTDR());
        EXPECT_EQ(TDR(cls->GetTDRArray()), MDTArrayTDRFromFlavor(c.flavor));
        EXPECT_EQ(MDTTDRFromFlavor(c.flavor), cls->GetTDR());
        TDR const y = cls->GetYArrayType();
        // An empty descriptor stands for no numeric sample type. The digital waveform gets 0 this
        // way although it is a waveform, since its samples are not an array of numbers.
        EXPECT_EQ(y.IsEmpty() ? 0 : static_cast<int32_t>(y.GetTypeCode()), c.sampleCode);
    }
    EXPECT_TRUE(IsPrivateMDTField(MDTTDRFromFlavor(8), 3));
    EXPECT_FALSE(IsPrivateMDTField(MDTTDRFromFlavor(7), 3));
    // A descriptor that is not measurement data has no private fields, so callers need not test
    // the kind first.
    EXPECT_FALSE(IsPrivateMDTField(TD(I32()), 3));
    Bytes stamp = Timestamp();
    // The iterator is given a pointer into the flat bytes, so these sit in a named local that
    // lives through the lookup.
    EXPECT_EQ(MDTClassFromFlatTD(TDIter(stamp.data(), static_cast<uint32_t>(stamp.size()))), MDTClassFromFlavor(6));
    Bytes number = I32();
    // A flat descriptor of a plain number gives null rather than a class.
    EXPECT_EQ(MDTClassFromFlatTD(TDIter(number.data(), static_cast<uint32_t>(number.size()))), nullptr);
    EXPECT_EQ(MDTClassFromFlavor(6)->ContainsUnordered(), 0);
    EXPECT_EQ(MDTClassFromFlavor(2)->ContainsUnordered(), 1);
}

// Follows an Int16 waveform by byte offset: the time stamp fills 0 to 15, dt is at 16 and the
// handle of Y at 24.
TEST_F(MDTClassesTest, DefaultWaveformAndItsTest) {
    LiveHandles live;
    TDR const td(TDRInt16Waveform{});
    std::vector<double> datum = DatumOf(td);
    // A value that is neither zero nor the default shows that inflating really writes dt.
    PutDouble(datum, 16, 7.0);
    ASSERT_EQ(InflateDefDataTDR(td, datum.data()), mgNoErr);
    EXPECT_EQ(DoubleAt(datum, 0), 0.0);
    EXPECT_EQ(DoubleAt(datum, 8), 0.0);
    EXPECT_EQ(DoubleAt(datum, 16), 1.0);
    EXPECT_EQ(IsDefaultDefaultValue(td, datum.data()), 1);
    PutDouble(datum, 16, 2.0);
    EXPECT_EQ(IsDefaultDefaultValue(td, datum.data()), 0);
    // Puts dt back to its default, so that the next check can fail on Y alone.
    PutDouble(datum, 16, 1.0);
    // An allocated Y, even empty, is not default.
    DSHandle y = NewArray<int16_t>({0}, {}, 4);
    unsigned char* const bytes = reinterpret_cast<unsigned char*>(datum.data());
    // Stores the handle itself in the datum. From here on the datum owns it, and deflating the
    // datum is what frees it.
    std::memcpy(bytes + 24, &y, sizeof y);
    EXPECT_EQ(IsDefaultDefaultValue(td, datum.data()), 0);
    DeflateDataTDR(td, datum.data());
    EXPECT_EQ(live.Live(), 0);
}

// The old Float64 waveform: t0 a Float64 at 0, dt at 8.
TEST_F(MDTClassesTest, OldWaveformIsTestedAtItsOwnOffsets) {
    // The old start time takes 8 bytes instead of 16, so dt moves from offset 16 to offset 8 and
    // the test of the default value must follow.
    TDR const td(TDROldFloat64Waveform{});
    std::vector<double> datum = DatumOf(td);
    ASSERT_EQ(InflateDefDataTDR(td, datum.data()), mgNoErr);
    EXPECT_EQ(DoubleAt(datum, 0), 0.0);
    EXPECT_EQ(DoubleAt(datum, 8), 1.0);
    EXPECT_EQ(IsDefaultDefaultValue(td, datum.data()), 1);
    struct Case {
        char const* what;
        int32_t offset;
        double value;
    } const cases[] = {{"t0", 0, 3.0}, {"dt", 8, 1.5}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The change is made on a copy, so the other field keeps its default and each case tests a
        // single field.
        std::vector<double> changed = datum;
        PutDouble(changed, c.offset, c.value);
        EXPECT_EQ(IsDefaultDefaultValue(td, changed.data()), 0);
    }
}

// Carried clusters other than the flavor's own stay inside the datum: the
// shared fields get the class's steps, the others plain data's.
TEST_F(MDTClassesTest, ForeignCarriedClusters) {
    // The six-field cluster of the old waveform, carried here under flavor 3, whose own cluster
    // starts with a time stamp instead of a Float64.
    Bytes const sixFields = OldWaveformCluster(Array({-1}, Num(0x0A)));
    struct Case {
        char const* what;
        Bytes flat;
        int32_t dtOffset;  // -1: no shared dt
    } const cases[] = {
        {"Float64 waveform over the old cluster", MeasureData(3, sixFields), 8},
        {"timestamp over two Float64", MeasureData(6, Cluster({Num(0x0A), Num(0x0A)})), -1},
        {"Int16 waveform over a short cluster", MeasureData(2, Cluster({Named(Timestamp(), "t0")})), -1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        LiveHandles live;
        TDR const td = TD(c.flat);
        std::vector<double> datum = DatumOf(td);
        // Inflating must go by the carried cluster. With the flavor's own offsets, dt would be
        // written at 16, which is past the end of a cluster that holds two Float64 or a lone time
        // stamp.
        ASSERT_EQ(InflateDefDataTDR(td, datum.data()), mgNoErr);
        // A dt of 1.0 is expected only where the carried cluster has that field; the other two
        // layouts have none to set.
        if (c.dtOffset >= 0) {
            EXPECT_EQ(DoubleAt(datum, c.dtOffset), 1.0);
        }
        // Inflating and testing must agree on the layout: whatever the first wrote has to count as
        // default for the second.
        EXPECT_EQ(IsDefaultDefaultValue(td, datum.data()), 1);
        std::vector<double> changed = datum;
        // Offset 0 lies in the first field of all three layouts, so this change must be noticed in
        // each of them.
        PutDouble(changed, 0, 4.0);
        EXPECT_EQ(IsDefaultDefaultValue(td, changed.data()), 0);
        DeflateDataTDR(td, datum.data());
        EXPECT_EQ(live.Live(), 0);
    }
}

// Compares the static byte tables with descriptors built from parts, first byte by byte and then
// as parsed types against the registry's own.
TEST_F(MDTClassesTest, StaticFlatWaveformDescriptors) {
    Bytes const current(gFloat64WaveClustTD.begin(), gFloat64WaveClustTD.end());
    Bytes const old(gArrayOldFloat64WaveClustTD.begin(), gArrayOldFloat64WaveClustTD.end());
    EXPECT_EQ(current, FullWaveform(3, Num(0x0A)));
    EXPECT_EQ(old, Array({-1}, MeasureData(1, OldWaveformCluster(Array({-1}, Num(0x0A))))));
    TDR const wave = TD(current);
    EXPECT_EQ(TDRMeasureData(wave.GetTDImpPtr(), 1).GetFlavor(), 3);
    // Bit 0 of the comparison result is masked out, so results 0 and 1 both pass and any other bit
    // fails.
    EXPECT_EQ(CmpTDs(wave.GetTDImpPtr().get(), MDTTDRFromFlavor(3).GetTDImpPtr().get(), 0) & ~1, 0);
    TDRArray const array(TD(old).GetTDImpPtr(), 1);
    // Stops here if the bytes did not parse as an array, since the element is read next.
    ASSERT_FALSE(array.IsEmpty());
    TDR const elt = array.GetEltTD();
    EXPECT_EQ(TDRMeasureData(elt.GetTDImpPtr(), 1).GetFlavor(), 1);
    EXPECT_EQ(TDRMeasureData(elt.GetTDImpPtr(), 1).GetClusterTD().GetNumElts(), 6);
    EXPECT_EQ(CmpTDs(elt.GetTDImpPtr().get(), MDTTDRFromFlavor(1).GetTDImpPtr().get(), 0) & ~1, 0);
    // The 7.1 pointers: the current waveform, and the old one inside its array.
    EXPECT_EQ(gAnalogWaveformTD71, gFloat64WaveClustTD.data());
    Bytes const oldElt = MeasureData(1, OldWaveformCluster(Array({-1}, Num(0x0A))));
    // The element descriptor is the tail of the array descriptor, so pointer plus size must land
    // exactly on the end of the table. This is an ASSERT because the next check reads that many
    // bytes from the pointer.
    ASSERT_EQ(gOldAnalogWaveformTD71 + oldElt.size(), gArrayOldFloat64WaveClustTD.data() + old.size());
    EXPECT_EQ(Bytes(gOldAnalogWaveformTD71, gOldAnalogWaveformTD71 + oldElt.size()), oldElt);
}

// The registered waveforms must pass without a report, and a cluster that is wrong on purpose must
// be found.
TEST_F(MDTClassesTest, LayoutCheck) {
    CapturedReports reports;
    EXPECT_EQ(CheckMeasureDataAlignment(), 0);
    EXPECT_EQ(reports.count(), 0u);
    // A Float64 start time moves every later field.
    TDR const shifted = TD(Cluster({Named(Num(0x0A), "t0"), Named(Num(0x0A), "dt"), Named(Array({-1}, Num(0x02)), "Y"),
                                     ErrorCluster(), Attributes()}));
    // The failure is printed to standard output as well as reported, so both channels are
    // captured.
    testing::internal::CaptureStdout();
    EXPECT_GT(CheckWaveformClusterAlignment({shifted}), 0);
    std::string const out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("#MeasureData Alignment check failed."), std::string::npos);
    EXPECT_TRUE(reports.contains("CheckMeasureDataAlignment : waveform cluster wrong size"));
    // Field 1 is dt. It belongs at 0x10, after a 16-byte time stamp, but the 8-byte Float64 start
    // time puts it at 0x8.
    EXPECT_TRUE(reports.contains("CheckMeasureDataAlignment : waveform cluster alignment failure i=1, dso=0x8, ofst=0x10"));
}

// Threads racing the first lookup after a dispose build one registry.
TEST_F(MDTClassesTest, RacingLookupsBuildOneRegistry) {
    // Takes down the registry built by the fixture, so that the second call below finds none and
    // has to report that.
    DisposeMDTClasses();
    {
        // This capture ends with its block, before the one that counts the builds starts.
        CapturedReports reports;
        DisposeMDTClasses();
        EXPECT_EQ(reports.last().text, "gMDTClasses is already destructed or not inited");
    }
    CapturedReports reports;
    // Sized before the threads start and never resized. Each thread writes its own slot, and the
    // slots are read only after all joins, so no lock is needed.
    std::vector<MDTBuiltIn*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = MDTClassFromFlavor(3); });
    for (std::thread& t : threads)
        t.join();
    for (MDTBuiltIn* cls : seen)
        EXPECT_EQ(cls, seen[0]);
    // Eight null pointers would also be equal to one another, so the comparison above proves
    // nothing without this check.
    ASSERT_NE(seen[0], nullptr);
    // A lookup that finds no registry reports this text and builds one, so counting the text
    // counts the builds. Two threads both building would give 2.
    size_t builds = 0;
    for (CapturedReport const& r : reports.all())
        builds += r.text == "Need to call InitMDTClasses first";
    EXPECT_EQ(builds, 1u);
    // Initializing again must keep the registry that is there: the class pointer handed out
    // earlier is still the one found.
    EXPECT_EQ(InitMDTClasses(), mgNoErr);
    EXPECT_EQ(MDTClassFromFlavor(3), seen[0]);
}

}  // namespace ZB_FILE_LOCAL
