// The order of two data of one type: the same signs on every build.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "data/core/CompareData.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "manager/time/TimeManager.h"
#include "support/CapturedReports.h"
#include "typedesc/measure/TDMeasureFlavor.h"
#include "typedesc/support/ContainerTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Checks which of two data of one type CompareData puts first, by the sign of its answer alone. A
// datum is built as raw bytes or as a slot holding a handle, paired with a descriptor made from
// flat bytes, and compared in both directions. A table covers the types, a sweep moves one
// differing byte through flat clusters, and further tests take a cluster without a layout, time
// stamps, reports and CompareNumeric, which treats NaN differently.
int32_t Sign(int32_t v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// The destructor's body runs before the members are destroyed, so handles are disposed while the
// services scope is still up.
class CompareDataTest : public ::testing::Test {
protected:
    ~CompareDataTest() override {
        for (DSHandle h : m_handles)
            DSDisposeHandle(h);
    }
    // A handle datum: the handle's address in a slot.
    Datum Held(DSHandle h) {
        // Null is a valid datum, standing for an empty string or array, and leaves nothing to
        // dispose.
        if (h)
            m_handles.push_back(h);
        return Scalar(h);
    }
    template <class T>
    Datum ArrayOf(std::vector<int32_t> const& dims, std::vector<T> const& elts) {
        // Rounds the dimension words up to the alignment of T, where the first element starts. One
        // dimension of 8-aligned doubles gives (4 + 7) / 8 * 8 = 8; two dimensions of Int32 give 8
        // with no padding.
        auto const header = static_cast<int32_t>(
            ((4 * dims.size() + alignof(T) - 1) / alignof(T)) * alignof(T));
        return Held(NewArray<T>(dims, elts, header));
    }

    DataServicesScope m_scope;
    std::vector<DSHandle> m_handles;
};

TEST_F(CompareDataTest, Table) {
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    Bytes const i32 = I32();
    Bytes const f64 = Num(0x0A);
    Bytes const str = String();
    DSHandle empty = DSNewHClr(4);
    DSHandle text = NewText("ab");
    DSHandle longer = NewText("abc");
    DSHandle strings = NewArray<DSHandle>({2}, {text, nullptr}, static_cast<int32_t>(sizeof(void*)));
    DSHandle otherStrings = NewArray<DSHandle>({2}, {longer, nullptr}, static_cast<int32_t>(sizeof(void*)));
    // The string's offset in {Int32, String}: the handle is aligned to its own size, so it starts
    // at 8 with 8-byte pointers and at 4 with 4-byte ones. Twice that is the whole cluster.
    size_t const strAt = sizeof(void*);
    // Numbers inside arrays and flat clusters are expected to sort as big-endian unsigned bytes,
    // unlike single ones. [256] is 00 00 01 00 and sorts above [1], 00 00 00 01; [-1] is FF FF FF
    // FF and also sorts above [1], while a lone Int32 -1 sorts below 1. For the same reason -0.0
    // in an array exceeds +0.0 by its sign bit, though the two are equal as lone doubles.
    struct Case {
        char const* what;
        Bytes td;
        Datum a, b;
        int32_t sign;
        bool reverses = true;  // false: two true Booleans are unequal either way
    } cases[] = {
        {"empty arrays of other shapes", Array({-1, -1}, i32), ArrayOf<int32_t>({0, 3}, {}), ArrayOf<int32_t>({3, 0}, {}), 0},
        {"2 x 3 against 3 x 2", Array({-1, -1}, i32), ArrayOf<int32_t>({2, 3}, {1, 1, 1, 1, 1, 1}),
         ArrayOf<int32_t>({3, 2}, {1, 1, 1, 1, 1, 1}), -1},
        {"null array against one element", Array({-1}, i32), Held(nullptr), ArrayOf<int32_t>({1}, {0}), -1},
        {"[256] against [1]", Array({-1}, i32), ArrayOf<int32_t>({1}, {256}), ArrayOf<int32_t>({1}, {1}), 1},
        {"[-1] against [1]", Array({-1}, i32), ArrayOf<int32_t>({1}, {-1}), ArrayOf<int32_t>({1}, {1}), 1},
        {"[1, 2] against [1, 3]", Array({-1}, i32), ArrayOf<int32_t>({2}, {1, 2}), ArrayOf<int32_t>({2}, {1, 3}), -1},
        {"[-0.0] against [+0.0]", Array({-1}, f64), ArrayOf<double>({1}, {-0.0}), ArrayOf<double>({1}, {0.0}), 1},
        {"bytes", Array({-1}, Num(0x01)), ArrayOf<int8_t>({2}, {1, -1}), ArrayOf<int8_t>({2}, {1, 1}), 1},
        {"strings element by element", Array({-1}, str), Held(strings), Held(otherStrings), -1},
        {"NaN against NaN", f64, Scalar(nan), Scalar(nan), 0},
        {"NaN against +inf", f64, Scalar(nan), Scalar(inf), 1},
        {"+inf against NaN", f64, Scalar(inf), Scalar(nan), -1},
        {"-0.0 against +0.0", f64, Scalar(-0.0), Scalar(0.0), 0},
        {"FloatExt", Num(0x0B), Scalar(1.0), Scalar(2.0), -1},
        {"Float32", Num(0x09), Scalar(2.0f), Scalar(1.0f), 1},
        {"null string against empty", str, Held(nullptr), Held(empty), 0},
        {"ab against abc", str, Held(text), Held(longer), -1},
        {"Boolean 2 against 1", Bool(), Scalar<uint8_t>(2), Scalar<uint8_t>(1), 1, false},
        {"false against true", Bool(), Scalar<uint8_t>(0), Scalar<uint8_t>(1), -1},
        {"UInt32 max against 0", Num(0x07), Scalar<uint32_t>(0xFFFFFFFF), Scalar<uint32_t>(0), 1},
        {"Int32 -1 against 1", i32, Scalar<int32_t>(-1), Scalar<int32_t>(1), -1},
        {"Int64 -1 against 1", Num(0x04), Scalar<int64_t>(-1), Scalar<int64_t>(1), -1},
        {"UInt64", Num(0x08), Scalar<uint64_t>(~uint64_t{0}), Scalar<uint64_t>(1), 1},
        {"UInt16 enum", Desc(0x16, Cat({U16(1), {0x01, 'a', 0x00}})), Scalar<uint16_t>(0xFFFD), Scalar<uint16_t>(2), 1},
        {"Float64 with units", Desc(0x1A, Cat({U16(1), U32(1)})), Scalar(-3.0), Scalar(2.0), -1},
        {"refnums as the target's bytes", Refnum(2), Scalar<uint32_t>(0x100), Scalar<uint32_t>(0x1), 1},
        {"Complex64 by real part first", Num(0x0C), Datum(8).At(0, 1.0f).At(4, 0.0f), Datum(8).At(0, 1.0f).At(4, 2.0f), -1},
        {"{Int32, String}: the Int32 decides", Cluster({i32, str}), Datum(2 * strAt).At(0, 1).At(strAt, text),
         Datum(2 * strAt).At(0, 2).At(strAt, text), -1},
        {"{Int32, String}: then the string", Cluster({i32, str}), Datum(2 * strAt).At(0, 1).At(strAt, longer),
         Datum(2 * strAt).At(0, 1).At(strAt, text), 1},
        {"{UInt8, Int32} with other pad bytes", Cluster({Num(0x05), i32}), Datum(8).At<uint8_t>(0, 7).Pad(1, 0xAA).At(4, 9),
         Datum(8).At<uint8_t>(0, 7).Pad(3, 0x55).At(4, 9), 0},
        {"{UInt8, Int32}: -1 after 1", Cluster({Num(0x05), i32}), Datum(8).At(4, -1), Datum(8).At(4, 1), 1},
        {"void", Num(0x00), Datum(1), Datum(1).Pad(0, 1), 0},
    };
    for (Case const& c : cases) {
        TDR const td = TD(c.td);
        // A private copy of a cluster answers before its layout is cached, as
        // the shared one does after.
        if (td.IsClust()) {
            TDW const fresh(td);
            EXPECT_EQ(Sign(CompareData(fresh, c.a.Data(), c.b.Data())), c.sign) << c.what << ", private";
        }
        EXPECT_EQ(Sign(CompareData(td, c.a.Data(), c.b.Data())), c.sign) << c.what;
        // Swapping the operands must negate the sign, and 0 stays 0. Boolean 2 against 1 gives 1
        // in both directions, so that row opts out.
        if (c.reverses) {
            EXPECT_EQ(Sign(CompareData(td, c.b.Data(), c.a.Data())), -c.sign) << c.what << ", reversed";
        }
    }
    for (DSHandle h : {empty, text, longer, strings, otherStrings})
        m_handles.push_back(h);
}

// Flat clusters of n UInt8 fields, n around the word size and the sizes
// compared inline, with one differing byte at every place: that byte decides.
TEST_F(CompareDataTest, FlatClustersOfEverySizeAndDifference) {
    for (size_t n : {size_t(1), size_t(7), size_t(8), size_t(9), size_t(16), size_t(63), size_t(64), size_t(65),
                     size_t(80)}) {
        // UInt8 fields need no padding, so n fields make exactly n bytes and byte k is field k.
        TDR const td = TD(Cluster(std::vector<Bytes>(n, Num(0x05))));
        ASSERT_EQ(td.DataSizeCore(0), static_cast<int32_t>(n));
        std::vector<uint8_t> a(n);
        // 37 is odd, so the values stay distinct modulo 256 for these sizes: 1, 38, 75 and so on,
        // with i = 7 wrapping from 260 to 4.
        for (size_t i = 0; i < n; ++i)
            a[i] = static_cast<uint8_t>(i * 37 + 1);
        EXPECT_EQ(CompareData(td, a.data(), std::vector<uint8_t>(a).data()), 0) << n;
        for (size_t k = 0; k < n; ++k) {
            std::vector<uint8_t> b = a;
            // Flipping the top bit shows up a signed byte comparison: 0x01 becomes 0x81, which is
            // greater unsigned but negative when signed.
            b[k] = static_cast<uint8_t>(a[k] ^ 0x80);
            int32_t const want = a[k] < b[k] ? -1 : 1;
            EXPECT_EQ(Sign(CompareData(td, a.data(), b.data())), want) << n << " fields, byte " << k;
            EXPECT_EQ(Sign(CompareData(td, b.data(), a.data())), -want) << n << " fields, byte " << k;
        }
    }
}

TEST_F(CompareDataTest, AClusterWithoutALayoutComparesNothing) {
    // An element too big leaves the cluster without a layout; no datum of it
    // can exist, and nothing beyond the given bytes is read.
    TDRCluster const c = ClusterOf({TDRInt8(), BlockOfSize(0xAF930F00), TDRInt32()});
    ASSERT_EQ(c.DataSizeCore(0), -1);
    // The buffers differ in all 16 bytes, so comparing even one of them would give a non-zero
    // answer.
    std::vector<uint8_t> a(16, 1), b(16, 2);
    EXPECT_EQ(CompareData(c, a.data(), b.data()), 0);
}

TEST_F(CompareDataTest, TimeStampsCompareAsTheirFourWords) {
    TDR const stamp = TD(MeasureData(kTimestampFlavor, Cluster({I32(), I32(), I32(), I32()})));
    ASSERT_TRUE(IsBuiltLayoutTimestamp(stamp));
    // Whole seconds of -1 plus a fraction of 2^63 / 2^64 make -0.5. As a number it is below zero,
    // yet it is expected to sort above it.
    ATime128 const minusHalf(-1, uint64_t{1} << 63);
    ATime128 const zero(0, 0);
    // Differs from zero in the lowest bit of the fraction, so the last of the four words has to
    // decide.
    ATime128 const later(0, 1);
    // The seconds' high word 0xFFFFFFFF sorts after 0, as the target's bytes do.
    EXPECT_GT(CompareData(stamp, &minusHalf, &zero), 0);
    EXPECT_LT(CompareData(stamp, &zero, &later), 0);
    EXPECT_EQ(CompareData(stamp, &later, &later), 0);
    // The same flavor over two doubles is not the built layout, so its fields are compared as
    // doubles: 1.0 ties and 2.0 against 3.0 decides.
    TDR const other = TD(MeasureData(kTimestampFlavor, Cluster({Num(0x0A), Num(0x0A)})));
    EXPECT_FALSE(IsBuiltLayoutTimestamp(other));
    Datum const a = Datum(16).At(0, 1.0).At(8, 2.0);
    Datum const b = Datum(16).At(0, 1.0).At(8, 3.0);
    EXPECT_LT(CompareData(other, a.Data(), b.Data()), 0);
}

TEST_F(CompareDataTest, ReportsAndNumericComparison) {
    CapturedReports reports;
    Datum const fn(8);
    EXPECT_EQ(CompareData(TD(Function({})), fn.Data(), fn.Data()), 0);
    EXPECT_EQ(reports.last().text, "CompareData: tc=0xf0?");
    EXPECT_EQ(reports.last().file, "data/datasupp");
    TDR const f64 = TD(Num(0x0A));
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const one = 1.0;
    // NaN on either side gives 1 here, even against itself, so this answer can't serve as a sort
    // order. CompareData calls two NaNs equal.
    EXPECT_EQ(CompareNumeric(f64, &nan, &nan), 1);
    EXPECT_EQ(CompareNumeric(f64, &one, &nan), 1);
    EXPECT_EQ(CompareNumeric(TD(Num(0x04)), Scalar<int64_t>(-5).Data(), Scalar<int64_t>(3).Data()), -1);
    // Read as signed, the largest UInt64 would be -1 and sort below 3.
    EXPECT_EQ(CompareNumeric(TD(Num(0x08)), Scalar<uint64_t>(~uint64_t{0}).Data(), Scalar<uint64_t>(3).Data()), 1);
    // A refused call returns 0, the same as for equal numbers; the report is what tells them
    // apart.
    EXPECT_EQ(CompareNumeric(f64, nullptr, &one), 0);
    EXPECT_EQ(reports.last().text, "Null passed to CompareNumericForRing");
    EXPECT_EQ(CompareNumeric(TD(String()), &one, &one), 0);
    EXPECT_EQ(reports.last().text, "CompareNumeric: tc=0x30?");
}

}  // namespace ZB_FILE_LOCAL
