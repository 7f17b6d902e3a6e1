#include <gtest/gtest.h>

#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/support/FlatTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

int32_t Cmp(Bytes const& a, Bytes const& b, int32_t options = 0) {
    TDR const x = FromFlat(a);
    TDR const y = FromFlat(b);
    EXPECT_FALSE(x.IsEmpty());
    EXPECT_FALSE(y.IsEmpty());
    return CmpTDs(x.GetTDImpPtr().get(), y.GetTDImpPtr().get(), options);
}

TEST(CmpTDsTest, CasesOfTheComparison) {
    struct Case {
        char const* what;
        Bytes a, b;
        int32_t options;
        int32_t result;
    } const cases[] = {
        {"names differ, not compared", Named(I32(), "a"), Named(I32(), "b"), 0, 0},
        {"names differ", Named(I32(), "a"), Named(I32(), "b"), kCmpNames, 0x8000},
        {"one name", Named(I32(), "a"), I32(), kCmpNames, 0x8000},
        {"the same names", Named(I32(), "a"), Named(I32(), "a"), kCmpNames, 0},
        {"names of parts, not compared", Cluster({Named(I32(), "a")}), Cluster({Named(I32(), "b")}), kCmpNames, 0},
        {"names of parts", Cluster({Named(I32(), "a")}), Cluster({Named(I32(), "b")}), kCmpPartNames, 0x8000},
        {"a typedef on one side", Typedef(I32(), 1, "t.ctl"), I32(), 0, 0x1},
        {"a typedef as a type", Typedef(I32(), 1, "t.ctl"), I32(), kCmpTypedefAsType, 0x100},
        {"a typedef ignored", Typedef(I32(), 1, "t.ctl"), I32(), kCmpIgnoreTypedefs, 0},
        {"typedefs of other names", Typedef(I32(), 1, "t.ctl"), Typedef(I32(), 1, "u.ctl"), 0, 0x1},
        {"typedef names ignore case", Typedef(I32(), 1, "t.ctl"), Typedef(I32(), 1, "T.CTL"), 0, 0},
        {"typedef values", Typedef(I32(), 1, "t.ctl"), Typedef(I32(), 2, "t.ctl"), 0, 0x1},
        {"typedef values ignored", Typedef(I32(), 1, "t.ctl"), Typedef(I32(), 2, "t.ctl"), kCmpTypedefNamesOnly, 0},
        {"typedef values ignored with the rest", Typedef(I32(), 1, "t.ctl"), Typedef(I32(), 2, "t.ctl"),
         kCmpIgnoreTypedefs, 0},
        {"other types", I32(), Bool(), 0, 0x100},
        {"array of I32 against I32", Array({-1}, I32()), I32(), 0, 0x100 | 0x400},
        {"I32 against array of I32", I32(), Array({-1}, I32()), 0, 0x100 | 0x400},
        // An I16 converts into an I32: the array's element matches.
        {"array of I16 against I32", Array({-1}, Num(0x02)), I32(), 0, 0x100 | 0x400},
        {"array of Booleans against I32", Array({-1}, Bool()), I32(), 0, 0x100},
        {"array of a typedef'd I32", Array({-1}, Typedef(I32(), 0, "t")), I32(), 0, 0x100 | 0x400},
        {"arrays of other dimensions", Array({-1}, I32()), Array({-1, -1}, I32()), 0, 0x200},
        {"clusters", Cluster({I32(), Bool()}), Cluster({I32(), Bool()}), 0, 0},
        {"clusters of other elements", Cluster({I32(), Bool()}), Cluster({I32(), I32()}), 0, 0x100},
        {"flags compared", Desc(0x03, {}, kFlatFlagEphemeral), I32(), kCmpFlags, 0x100},
        {"flags not compared", Desc(0x03, {}, kFlatFlagEphemeral), I32(), 0, 0},
        {"flag 8 compared", Desc(0x03, {}, kFlatFlagTop), I32(), kCmpFlags, 0x100},
        {"a name under the flags", Named(I32(), "x"), I32(), kCmpFlags, 0x100},
        {"signature flags", Function({I32()}, 1), Function({I32()}, 2), kCmpFlags, 0x100 | 0x2000},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Cmp(c.a, c.b, c.options), c.result) << c.what;
}

TEST(CmpTDsTest, Variants) {
    Bytes const variant = Desc(0x53);
    Bytes const ole = Desc(0x84, U16(1));
    EXPECT_EQ(Cmp(I32(), variant, kCmpStrictVariant | kCmpVariantAs10), 0x10);
    EXPECT_EQ(Cmp(I32(), variant, kCmpStrictVariant), 0x100);
    EXPECT_EQ(Cmp(variant, variant, kCmpStrictVariant), 0);
    EXPECT_EQ(Cmp(Named(variant, "v"), variant, kCmpStrictVariant), 0);
    EXPECT_EQ(Cmp(I32(), ole, 0), 0x100);
    EXPECT_EQ(Cmp(I32(), ole, kCmpVariantAs10), 0x10);
    EXPECT_EQ(Cmp(ole, ole, 0), 0);
    // The strict-variant preference stands for the option.
    TDServices const saved = GetTDServices();
    GetTDServices().strictVariants = true;
    EXPECT_EQ(Cmp(I32(), variant, kCmpVariantAs10), 0x10);
    GetTDServices() = saved;
}

// Measurement data as the second descriptor is its kind's comparison, as
// the first its CmpTD: the same flavor matches, two analog waveforms
// convert, and a number against a waveform without samples does not match.
TEST(CmpTDsTest, MeasureDataComparesThroughItsKind) {
    Bytes const carried = Cluster({I32()});
    EXPECT_EQ(Cmp(MeasureData(3, carried), MeasureData(3, carried)), 0);
    EXPECT_EQ(Cmp(MeasureData(3, carried), MeasureData(5, carried)), 0x10);
    EXPECT_EQ(Cmp(I32(), MeasureData(3, carried)), 0x110);
    EXPECT_EQ(Cmp(MeasureData(3, carried), I32()), 0x110);
}

TEST(CmpTDsTest, Handles) {
    TDR const a = FromFlat(I32());
    EXPECT_EQ(a.CmpTD(a, kCmpNames), 0);
    EXPECT_EQ(a.CmpTD(TDR(), 0), 0x100);
    EXPECT_EQ(TDR().CmpTD(TDR(), 0), 0);
    EXPECT_EQ(CmpTDs(nullptr, nullptr, 0), 0);
    EXPECT_EQ(CmpTDs(a.GetTDImpPtr().get(), nullptr, 0), 0x100);
}

TEST(CmpTDsTest, UnwrappingClusters) {
    TDR const wrapped = FromFlat(Cluster({Cluster({I32()})}));
    TDR const plain = FromFlat(I32());
    EXPECT_EQ(wrapped.CmpTDUnwrappingClusters(plain), 0);
    EXPECT_EQ(plain.CmpTDUnwrappingClusters(wrapped), 0);
    EXPECT_EQ(wrapped.CmpTD(plain, 0), 0x100);
    EXPECT_EQ(FromFlat(Cluster({I32(), I32()})).CmpTDUnwrappingClusters(plain), 0x100);
    EXPECT_EQ(TDR().CmpTDUnwrappingClusters(plain), 0x100);
}

TEST(CompareTDAttributesTest, TheSortOrder) {
    struct Case {
        char const* what;
        Bytes a, b;
        int sign;
    } const cases[] = {
        {"type codes", Num(0x02), I32(), -1},
        {"a name sorts after none", Named(I32(), "a"), I32(), 1},
        {"names", Named(I32(), "a"), Named(I32(), "b"), -1},
        {"a typedef sorts after none", Typedef(I32(), 0, "t"), I32(), 1},
        {"typedef values", Typedef(I32(), 2, "t"), Typedef(I32(), 1, "t"), 1},
        {"kinds' own order", Cluster({I32()}), Cluster({I32(), I32()}), -1},
        {"equal", Cluster({I32()}), Cluster({I32()}), 0},
        // Fields whose difference does not fit 32 bits keep their order.
        {"typedef values far apart", Typedef(I32(), 0x80000000u, "t"), Typedef(I32(), 0, "t"), 1},
        {"dimensions far apart", Array({0x7FFFFFFF}, I32()), Array({-1}, I32()), 1},
    };
    for (Case const& c : cases) {
        TDR const a = FromFlat(c.a);
        TDR const b = FromFlat(c.b);
        int32_t const d = a.CompareForSorting(b);
        EXPECT_EQ((d > 0) - (d < 0), c.sign) << c.what;
        int32_t const back = b.CompareForSorting(a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.what;
    }
    EXPECT_EQ(TDR().CompareForSorting(FromFlat(I32())), 0);
}

TEST(CompareTDAttributesTest, FieldsCompareByTheirDifferenceOrItsSign) {
    EXPECT_EQ(SortingDifference<int32_t>(5, 7), -2);
    EXPECT_EQ(SortingDifference<uint32_t>(7, 5), 2);
    EXPECT_EQ(SortingDifference<int32_t>(INT32_MAX, -1), 1);
    EXPECT_EQ(SortingDifference<int32_t>(-1, INT32_MAX), INT32_MIN);
    EXPECT_EQ(SortingDifference<int32_t>(INT32_MIN, 1), -1);
    EXPECT_EQ(SortingDifference<uint32_t>(0xFFFFFFFFu, 0), 1);
    EXPECT_EQ(SortingDifference<uint32_t>(0, 0xFFFFFFFFu), -1);
    EXPECT_EQ(SortingDifference<uint32_t>(9, 9), 0);
}

}  // namespace ZB_FILE_LOCAL
