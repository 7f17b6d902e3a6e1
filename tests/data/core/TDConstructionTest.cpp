// Arrays built of an element, size limits taken off, Boolean styles.
#include "data/core/TDConstruction.h"

#include <gtest/gtest.h>

#include "data/core/TDParts.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "support/CapturedReports.h"
#include "typedesc/core/flat/FlatTD.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Builds arrays around an element type, strips size limits from types and switches Booleans
// between two styles, comparing the flat form of each result with one built by hand. The cases
// also fix what happens when there is nothing to do: the routine returns false, and
// RemoveSizeLimits leaves its output empty. kFixed is a fixed size of 4, marked by the high bit.
constexpr int32_t kFixed = static_cast<int32_t>(0x80000004u);

class TDConstructionTest : public testing::Test {
protected:
    DataServicesScope m_services;
};

TEST_F(TDConstructionTest, ArraysOfAnElement) {
    struct Case {
        char const* what;
        int32_t dims;
        Bytes elt;
        Bytes array;
    } const cases[] = {
        {"1-D of Int32", 1, I32(), Array({-1}, I32())},
        {"3-D of a named string", 3, Named(String(), "s"), Array({-1, -1, -1}, Named(String(), "s"))},
        {"an array element is wrapped in a cluster", 2, Array({-1}, I32()), Array({-1, -1}, Cluster({Array({-1}, I32())}))},
        {"a fixed array element keeps its dimension", 1, Array({kFixed}, Bool()), Array({-1}, Cluster({Array({kFixed}, Bool())}))},
        {"a sub-string becomes a string", 1, Desc(0x3F, U32(0xFFFFFFFF)), Array({-1}, String())},
    };
    for (Case const& c : cases) {
        TDR out;
        // Each new dimension is variable, written as -1. An element that is itself an array first
        // goes into a cluster, so its own dimensions are not merged with the new ones.
        MakeNArrayTDROf(&out, c.dims, TD(c.elt));
        EXPECT_EQ(FlatOf(out), c.array) << c.what;
    }
}

TEST_F(TDConstructionTest, AnEphemeralElementMakesAnEphemeralArray) {
    TDW elt(TD(I32()));
    // The mark passes to the new array, while the element read back from it no longer carries it.
    elt.EphemeralizeTD();
    TDR out;
    MakeNArrayTDROf(&out, 1, TDR(elt));
    EXPECT_TRUE(out.IsEphemeral());
    EXPECT_FALSE(EltOf(out).IsEphemeral());
}

TEST_F(TDConstructionTest, DimensionsBelowOneAreReported) {
    CapturedReports reports;
    for (int32_t n : {0, -2}) {
        // The output starts as an Int32, so finding it empty shows that the failed call cleared
        // it.
        TDR out = TD(I32());
        MakeNArrayTDROf(&out, n, TD(I32()));
        EXPECT_TRUE(out.IsEmpty()) << n;
        EXPECT_EQ(reports.last().text, "Dimension value for MakeNArrayTDROf must be positive.");
        EXPECT_EQ(reports.last().level, kDAbort);
    }
}

TEST_F(TDConstructionTest, SizeLimitsFoundAndRemoved) {
    struct Case {
        char const* what;
        Bytes in;
        bool limited;
        Bytes unlimited;
    } const cases[] = {
        {"cluster {bounded string of 10, variable array}", Cluster({String(10), Array({-1}, I32())}), true,
         Cluster({String(), Array({-1}, I32())})},
        {"variable string", String(), false, {}},
        {"fixed string", String(kFixed), true, String()},
        {"tag of a bounded size", Desc(0x37, Cat({U32(12), U16(0)})), true, Desc(0x37, Cat({U32(0xFFFFFFFF), U16(0)}))},
        {"2-D array, one dimension bounded", Array({-1, 3}, I32()), true, Array({-1, -1}, I32())},
        {"variable array of bounded strings", Array({-1}, String(5)), true, Array({-1}, String())},
        {"nested cluster keeps its names", Named(Cluster({Named(String(4), "s"), I32()}), "c"), true,
         Named(Cluster({Named(String(), "s"), I32()}), "c")},
        {"numbers only", Cluster({I32(), Bool()}), false, {}},
    };
    for (Case const& c : cases) {
        TDR const in = TD(c.in);
        TDR out;
        // Without modify the call only answers whether a limit exists. The same output is then
        // passed again with modify set, so it must still be empty at that point.
        EXPECT_EQ(RemoveSizeLimits(in, &out, false), c.limited) << c.what;
        EXPECT_TRUE(out.IsEmpty()) << c.what << ": without modify nothing is written";
        EXPECT_EQ(RemoveSizeLimits(in, &out, true), c.limited) << c.what;
        // Types without limits give no output even with modify set, which is why their expected
        // bytes are empty.
        EXPECT_EQ(out.IsEmpty() ? Bytes{} : FlatOf(out), c.unlimited) << c.what;
        // The new type must be built apart from the input, whose limits have to stay.
        EXPECT_EQ(FlatOf(in), c.in) << c.what << ": the input is unchanged";
    }
}

TEST_F(TDConstructionTest, BooleanStyles) {
    TDR td = TD(Cluster({Named(Bool(), "b"), Array({-1}, Bool())}));
    // Style 1 turns both the named cluster element and the array's element into code 0x20, and the
    // name is kept.
    EXPECT_TRUE(ConvertBooleanStyle(&td, 1));
    EXPECT_EQ(FlatOf(td), Cluster({Named(Desc(0x20), "b"), Array({-1}, Desc(0x20))}));
    // The result says whether anything changed, so a second conversion to the same style gives
    // false.
    EXPECT_FALSE(ConvertBooleanStyle(&td, 1)) << "already 16-bit";
    EXPECT_TRUE(ConvertBooleanStyle(&td, 0));
    EXPECT_EQ(FlatOf(td), Cluster({Named(Bool(), "b"), Array({-1}, Bool())}));
    TDR numbers = TD(I32());
    // A type without Booleans and a null pointer both count as no change.
    EXPECT_FALSE(ConvertBooleanStyle(&numbers, 0));
    EXPECT_FALSE(ConvertBooleanStyle(nullptr, 0));
}

}  // namespace ZB_FILE_LOCAL
