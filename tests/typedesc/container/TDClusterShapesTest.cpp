// The recognisers of clusters of fixed shape, the comparison with other
// types, and clearing the ephemeral bit through a cluster.
#include <gtest/gtest.h>

#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/support/ContainerTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

TDR Str() {
    return FromFlat(String());
}

// An enumerated UInt32 of one item.
TDR EnumU32() {
    return FromFlat(Desc(0x17, Cat({U16(1), {1, 'a'}})));
}

TEST(TDClusterShapesTest, ErrorClusters) {
    struct Case {
        char const* what;
        TDRCluster cluster;
        bool plain;
        bool anyInteger;
    } const cases[] = {
        {"Boolean, Int32, string", ClusterOf({TDRBoolean(), TDRInt32(), Str()}), true, true},
        {"names do not matter", ClusterOf({TDRBoolean(U("s")), TDRInt32(U("c")), Str()}, "e"), true, true},
        {"Boolean, Int16, string", ClusterOf({TDRBoolean(), TDRInt16(), Str()}), false, true},
        {"Boolean, enumerated UInt32, string", ClusterOf({TDRBoolean(), EnumU32(), Str()}), false, true},
        {"Boolean, UInt64, string", ClusterOf({TDRBoolean(), TDRUInt64(), Str()}), false, true},
        {"Boolean, double, string", ClusterOf({TDRBoolean(), TDRFloat64(), Str()}), false, false},
        {"Int32, Int32, string", ClusterOf({TDRInt32(), TDRInt32(), Str()}), false, false},
        {"Boolean, Int32, Int32", ClusterOf({TDRBoolean(), TDRInt32(), TDRInt32()}), false, false},
        {"four elements", ClusterOf({TDRBoolean(), TDRInt32(), Str(), Str()}), false, false},
        {"two elements", ClusterOf({TDRBoolean(), TDRInt32()}), false, false},
    };
    for (Case const& c : cases) {
        ASSERT_FALSE(c.cluster.GetEltTD(c.cluster.GetNumElts() - 1).IsEmpty()) << c.what;
        EXPECT_EQ(c.cluster.IsErrorCluster(0), c.plain) << c.what;
        EXPECT_EQ(c.cluster.IsErrorCluster(1), c.anyInteger) << c.what;
    }
}

// The chart history: two clusters of three unnamed Int32 and an array
// around an Int32, two Int16 and a UInt32.
TDRCluster ChartHistory(TDR const& first, TDR const& int32) {
    return ClusterOf({first, int32, TDRInt16(), TDRInt16(), TDRUInt32(), first});
}

TEST(TDClusterShapesTest, ChartHistory) {
    TDR const array = FromFlat(Array({-1}, I32()));
    TDRCluster const part = ClusterOf({TDRInt32(), TDRInt32(), TDRInt32(), array});
    EXPECT_TRUE(ChartHistory(part, TDRInt32()).IsChartHistTD());
    EXPECT_FALSE(ChartHistory(part, TDRInt32(U("n"))).IsChartHistTD());
    EXPECT_FALSE(ChartHistory(ClusterOf({TDRInt32(), TDRInt32(U("n")), TDRInt32(), array}), TDRInt32()).IsChartHistTD());
    EXPECT_FALSE(ChartHistory(ClusterOf({TDRInt32(), TDRInt32(), TDRInt32(), TDRInt32()}), TDRInt32()).IsChartHistTD());
    EXPECT_FALSE(ClusterOf({part, TDRInt32()}).IsChartHistTD());
}

// The FPDCO operation data: "udf", a cluster of three named UInt32, then an
// element of type T and four named elements of T or T without its units.
TDRCluster FPDCO(TDR const& t, TDR const& dfd, char const* third = "txd") {
    TDRCluster const udf = ClusterOf({TDRUInt32(U("a")), TDRUInt32(U("b")), TDRUInt32(U("c"))}, "udf");
    TDWCluster w = PrivateCluster({udf, t, dfd});
    TDWFloat64 e3(U(third));
    TDWFloat64 e4(U("old"));
    TDWFloat64 e5(U("ext"));
    w << e3 << e4 << e5;
    return TDRCluster(w);
}

TEST(TDClusterShapesTest, FPDCOOperationData) {
    // A double with units as T; the plain double named "dfd" passes.
    TDR const withUnits = FromFlat(Desc(0x1A, Cat({U16(1), U16(1), U16(2)})));
    ASSERT_EQ(withUnits.GetTypeCode(), 0x1A);
    EXPECT_TRUE(FPDCO(withUnits, TDRFloat64(U("dfd"))).IsFPDCOOpData());
    EXPECT_TRUE(FPDCO(TDRFloat64(), TDRFloat64(U("dfd")), "exd").IsFPDCOOpData());
    EXPECT_FALSE(FPDCO(TDRFloat64(), TDRFloat64(U("dfe"))).IsFPDCOOpData());
    EXPECT_FALSE(FPDCO(TDRFloat64(), TDRFloat64()).IsFPDCOOpData());
    EXPECT_FALSE(FPDCO(TDRFloat64(), TDRFloat32(U("dfd"))).IsFPDCOOpData());
    EXPECT_FALSE(FPDCO(TDRFloat64(), TDRFloat64(U("dfd")), "old").IsFPDCOOpData());
    EXPECT_FALSE(ClusterOf({TDRFloat64()}).IsFPDCOOpData());
}

TEST(TDClusterShapesTest, ComparisonWithOtherTypes) {
    TDImp const* const two = ClusterOf({TDRInt32(), TDRInt32()}).GetTDImpPtr().get();
    TDR const array = FromFlat(Array({-1}, I32()));
    EXPECT_EQ(two->CmpTD(array.GetTDImpPtr().get(), 0), 0x100);
    EXPECT_EQ(two->CmpTD(ClusterOf({TDRInt32(), TDRInt32(), TDRInt32()}).GetTDImpPtr().get(), 0), 0x1000);
    EXPECT_EQ(two->CmpTD(two, 0), 0);
    EXPECT_EQ(two->CmpTD(ClusterOf({TDRInt32(), TDRInt16()}).GetTDImpPtr().get(), 0) & 0x100, 0);
    EXPECT_NE(two->CmpTD(ClusterOf({TDRInt32(), TDRInt16()}).GetTDImpPtr().get(), 0), 0);
    EXPECT_EQ(two->CmpTD(ClusterOf({TDRInt32(), TDRPStr()}).GetTDImpPtr().get(), 0), 0x100);
    // The names of elements count only when the names of parts are asked.
    TDImp const* const named = ClusterOf({TDRInt32(U("a")), TDRInt32()}).GetTDImpPtr().get();
    EXPECT_EQ(CmpTDs(two, named, kCmpNames), 0);
    EXPECT_EQ(CmpTDs(two, named, kCmpPartNames), 0x8000);
}

TEST(TDClusterShapesTest, ClearingTheEphemeralBitLeavesSharedElementsAlone) {
    TDWInt32 e(U("eph"));
    e.EphemeralizeTD();
    TDR const shared = e.CheckIn();
    ASSERT_TRUE(shared.IsEphemeral());
    TDWCluster w = PrivateCluster({shared, TDRInt8()});
    EXPECT_EQ(ClusterImp(w)->UnephemeralizeTD(1), 4);
    EXPECT_EQ(w.UnephemeralizeTD(), 4);
    EXPECT_TRUE(shared.IsEphemeral());
    EXPECT_EQ(ClusterImp(w)->GetEltTDImp(0u)->UnephemeralizeTD(1), 0);
    EXPECT_EQ(ClusterImp(w)->UnephemeralizeTD(1), 0);
    EXPECT_EQ(TDRCluster(w), ClusterOf({TDRInt32(U("eph")), TDRInt8()}));
}

}  // namespace ZB_FILE_LOCAL
