// Sizes and alignment of data, size classes and the comparison of flat descriptors.
#include <gtest/gtest.h>

#include "data/core/DataSize.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

class DataSizeTest : public ::testing::Test {
protected:
    DataServicesScope m_scope;
};

constexpr int32_t kPtr = static_cast<int32_t>(sizeof(void*));
constexpr int32_t kFixed = INT32_MIN;

TEST_F(DataSizeTest, SizesOfClusters) {
    struct Case {
        char const* what;
        Bytes flat;
        int32_t size;
    } cases[] = {
        {"{Int8, Float64}", Cluster({Num(0x01), Num(0x0A)}), 16},
        {"{Int8, Int16}", Cluster({Num(0x01), Num(0x02)}), 4},
        {"{Float64, Int8}", Cluster({Num(0x0A), Num(0x01)}), 16},
        {"{Int8, String}", Cluster({Num(0x01), String()}), 2 * kPtr},
        {"{Int8, array}", Cluster({Num(0x01), Array({-1}, I32())}), 2 * kPtr},
        {"FloatExt", Num(0x0B), 8},
        {"refnum", Refnum(2), 4},
        {"path", Desc(0x32, U32(0xFFFFFFFF)), kPtr},
        {"picture", Desc(0x33, U32(0xFFFFFFFF)), kPtr},
        {"tag", Desc(0x37, Cat({U32(0xFFFFFFFF), U16(0)})), kPtr},
        {"variant", Desc(0x53), kPtr},
        {"C string pointer", Desc(0x34), kPtr},
        {"Pascal string pointer", Desc(0x35), kPtr},
        {"pointer", Desc(0x80), kPtr},
        {"pointer to Int32", Desc(0x83, I32()), kPtr},
        {"sub-string", Desc(0x3F, U32(0xFFFFFFFF)), kPtr + 8},
        {"sub-array of two dimensions", Desc(0x4F, Cat({U16(2), U32(0xFFFFFFFF), U32(0xFFFFFFFF), I32()})), kPtr + 16},
    };
    for (Case& c : cases) {
        EXPECT_EQ(DataSize(c.flat.data()), c.size) << c.what;
        EXPECT_EQ(DataSizeTDR(TD(c.flat)), c.size) << c.what;
    }
    EXPECT_EQ(DataSize(nullptr), 0);
}

TEST_F(DataSizeTest, Alignment) {
    Bytes const c128 = Num(0x0D);
    Bytes const i8 = Num(0x01);
    Bytes aligned = Desc(0x63, Cat({U32(16), U16(16)}));
    EXPECT_EQ(AlignDatum(c128.data(), 5), 8);
    EXPECT_EQ(AlignDatum(i8.data(), 5), 5);
    EXPECT_EQ(AlignDatum(aligned.data(), 17), 24);
    EXPECT_EQ(AlignDatum(nullptr, 17), 17);
    TDIter const it = It(aligned);
    EXPECT_EQ(AlignDatumIter(&it, 17), 24);
}

TEST_F(DataSizeTest, ComparisonOfFlatDescriptors) {
    Bytes nested = Cluster({Cluster({I32()})});
    Bytes wrapped = Typedef(Cluster({Typedef(I32(), 0, "t.ctl")}), 0, "c.ctl");
    Bytes i32 = I32();
    Bytes f64 = Num(0x0A);
    uint8_t* a = nested.data();
    uint8_t* b = i32.data();
    uint8_t* w = wrapped.data();
    uint8_t* d = f64.data();
    uint8_t* none = nullptr;
    EXPECT_EQ(CompareTDForCopy(&a, &b), 0);
    EXPECT_EQ(CompareTDForCopy(&w, &b), 0);
    EXPECT_NE(CompareTD(&a, &b), 0);
    EXPECT_NE(CompareTDForCopy(&d, &b), 0);
    EXPECT_EQ(CompareTD(&b, &none), 0x100);
    EXPECT_EQ(CompareTD(&none, &none), 0);
}

TEST_F(DataSizeTest, ArrayCounts) {
    TDR const big = TD(Array({kFixed | 0x8000, kFixed | 0x8000}, I32()));
    EXPECT_EQ(FixedArrayEltCount(TDRArrayBase(big.GetTDImpPtr(), 1)), -1);
    EXPECT_EQ(ArrayMaxEltCount(big), kFixed);
    EXPECT_EQ(ArraySizeClass(big), 0);
    struct Case {
        int32_t dim;
        int32_t max, sizeClass;
        bool limited;
    } const cases[] = {
        {kFixed | 5, kFixed | 5, 1, true},
        {5, 5, 2, true},
        {-1, -1, 3, false},
        {kFixed, 0, 1, true},
    };
    for (Case const& c : cases) {
        TDR const a = TD(Array({c.dim}, I32()));
        EXPECT_EQ(ArrayMaxEltCount(a), c.max) << c.dim;
        EXPECT_EQ(ArraySizeClass(a), c.sizeClass) << c.dim;
        EXPECT_EQ(HasSizeLimit(a), c.limited) << c.dim;
        Bytes flat = Array({c.dim}, I32());
        TDIter const it = It(flat);
        EXPECT_EQ(FlatArrayMaxEltCount(&it), c.max) << c.dim;
    }
    EXPECT_EQ(MaxEltCountTD(TD(String(20))), 20);
    EXPECT_EQ(MaxEltCountTD(TD(String())), 0);
    CapturedReports reports;
    EXPECT_EQ(FixedArrayEltCount(TDRArrayBase()), 0);
    EXPECT_EQ(reports.last().text, "This is not an array type!");
}

TEST_F(DataSizeTest, BitsAndClasses) {
    struct Case {
        char const* what;
        Bytes flat;
        int32_t bits;
        bool fixed;
    } cases[] = {
        {"{Boolean, UInt8, Int16}", Cluster({Bool(), Num(0x05), Num(0x02)}), 25, true},
        {"fixed array of 10 Booleans", Array({kFixed | 10}, Bool()), 10, true},
        {"path", Desc(0x32, U32(0xFFFFFFFF)), 32, false},
        {"refnum", Refnum(2), 32, true},
        {"variant", Desc(0x53), 4, false},
        {"sub-string", Desc(0x3F, U32(0xFFFFFFFF)), 96, false},
        {"fixed string", String(kFixed | 4), 0, true},
        {"variable array", Array({-1}, I32()), 0, false},
        // Every element of a fixed shape, in all its dimensions.
        {"fixed 2 x 3 Booleans", Array({kFixed | 2, kFixed | 3}, Bool()), 6, true},
        {"fixed 2 x 4 x 3 Int16", Array({kFixed | 2, kFixed | 4, kFixed | 3}, Num(0x02)), 384, true},
        {"fixed then variable", Array({kFixed | 2, -1}, I32()), 0, false},
        // Counts past 31 bits are refused, not wrapped.
        {"2^28 Int64", Array({kFixed | 0x10000000}, Num(0x04)), -1, true},
        {"2^15 x 2^15 Int32", Array({kFixed | 0x8000, kFixed | 0x8000}, I32()), -1, true},
        {"two halves of 2^31 bits", Cluster({Array({kFixed | 0x1000000}, Num(0x04)), Array({kFixed | 0x1000000}, Num(0x04))}),
         -1, true},
    };
    for (Case& c : cases) {
        TDR const td = TD(c.flat);
        EXPECT_EQ(BitAccurateDataSize(td), c.bits) << c.what;
        EXPECT_EQ(IsFixedSizeTD(td), c.fixed) << c.what;
    }
    EXPECT_FALSE(IsRealNumericTypeCode(0x0C));
    EXPECT_TRUE(IsRealNumericTypeCode(0x1A));
    EXPECT_TRUE(IsHandleTDR(TD(Array({-1}, I32()))));
    EXPECT_FALSE(IsHandleTDR(TD(Desc(0x53))));
}

}  // namespace ZB_FILE_LOCAL
