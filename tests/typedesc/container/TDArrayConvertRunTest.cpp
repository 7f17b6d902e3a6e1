// Converting copies of whole arrays give, element for element, the bytes and
// the result of converting each element on its own: every pair of a table of
// element types (every numeric type, enumerations, units, a typedef, clusters
// of numbers), empty, short and long arrays, over edge values and random bits;
// measurement data of one flavor carrying clusters of other sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "manager/numeric/NumConvert.h"
#include "manager/numeric/NumTypes.h"
#include "typedesc/support/ArrayTestSupport.h"
#include "typedesc/support/FlatTestSupport.h"
#include "typedesc/support/MeasureTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

struct EltType {
    char const* name;
    Bytes flat;
};

std::vector<EltType> EltTypes() {
    Bytes const items = Cat({U16(3), {1, 'a', 1, 'b', 1, 'c'}});
    Bytes const otherItems = Cat({U16(2), {1, 'c', 1, 'a', 0}});
    Bytes const units = Cat({U16(1), U16(0), U16(2)});
    std::vector<EltType> types = {
        {"Int8", Num(0x01)},      {"Int16", Num(0x02)},        {"Int32", Num(0x03)},
        {"Int64", Num(0x04)},     {"UInt8", Num(0x05)},        {"UInt16", Num(0x06)},
        {"UInt32", Num(0x07)},    {"UInt64", Num(0x08)},       {"Float32", Num(0x09)},
        {"Float64", Num(0x0A)},   {"FloatExt", Num(0x0B)},     {"Complex64", Num(0x0C)},
        {"Complex128", Num(0x0D)}, {"ComplexExt", Num(0x0E)},  {"UInt8 enum", Desc(0x15, items)},
        {"UInt16 enum", Desc(0x16, items)}, {"UInt16 other enum", Desc(0x16, otherItems)},
        {"Float64 units", Desc(0x1A, units)}, {"Float64 typedef", Typedef(Num(0x0A), 0, "t.ctl")},
        {"cluster Int32 Float32", Cluster({I32(), Num(0x09)})},
        {"cluster Float64 Int64", Cluster({Num(0x0A), Num(0x04)})},
    };
    return types;
}

double const kEdges[] = {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 127.5, -129.0, 255.5, 65535.5, 2147483647.5,
                         -2147483649.0, 4294967295.0, 9223372036854775808.0, 1e300, -1e300,
                         std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                         1.0, 2.0, 3.0};

// n elements of the type: edge values for numbers, then random bits.
Bytes ElementsOf(TDR const& elt, int32_t n, std::mt19937& random) {
    auto const size = static_cast<size_t>(elt.DataSizeCore(0));
    Bytes out(size * static_cast<size_t>(n));
    for (unsigned char& b : out)
        b = static_cast<unsigned char>(random());
    int32_t const code = elt.GetTypeCode();
    bool const numeric = (code & 0xFF) >= 1 && (code & 0xFF) <= 0x1E;
    for (size_t i = 0; numeric && i < std::size(kEdges) && i < static_cast<size_t>(n); ++i)
        ConvertNum(kNumDouble, &kEdges[i], code, out.data() + i * size);
    return out;
}

// A variable one-dimensional array handle of the elements.
DSHandle ArrayHandle(TDRArray const& type, TDR const& elt, Bytes const& elts, int32_t n) {
    DSHandle h = nullptr;
    EXPECT_EQ(type.SetArraySize(&h, n), mgNoErr);
    if (!h)
        return nullptr;
    std::memcpy(*h, &n, sizeof n);
    if (!elts.empty())
        std::memcpy(*h + elt.AlignDatumCore(4, 0), elts.data(), elts.size());
    return h;
}

struct Result {
    MgErr err;
    Bytes elts;
    bool operator==(Result const&) const = default;
};

Result WholeArray(TDR const& src, TDR const& dst, Bytes const& elts, int32_t n) {
    TDRArray const from = ArrayOf({-1}, src);
    TDRArray const to = ArrayOf({-1}, dst);
    DSHandle in = ArrayHandle(from, src, elts, n);
    DSHandle out = nullptr;
    Result r{from.CopyDataConvert(to, &in, &out, 0), {}};
    if (out && n > 0) {
        uint8_t const* first = *out + dst.AlignDatumCore(4, 0);
        r.elts.assign(first, first + static_cast<size_t>(n) * static_cast<size_t>(dst.DataSizeCore(0)));
    }
    from.DeflateData(&in, 1);
    to.DeflateData(&out, 1);
    return r;
}

Result EltByElt(TDR const& src, TDR const& dst, Bytes const& elts, int32_t n) {
    auto const srcSize = static_cast<size_t>(src.DataSizeCore(0));
    auto const dstSize = static_cast<size_t>(dst.DataSizeCore(0));
    Result r{mgNoErr, Bytes(dstSize * static_cast<size_t>(n), 0)};
    for (size_t i = 0; i < static_cast<size_t>(n) && !r.err; ++i)
        r.err = src.CopyDataConvert(dst, elts.data() + i * srcSize, r.elts.data() + i * dstSize, 0);
    if (n == 0)
        r.elts.clear();
    return r;
}

TEST(TDArrayConvertRunTest, WholeArraysMatchElementByElement) {
    std::mt19937 random(129);
    std::vector<EltType> const types = EltTypes();
    for (EltType const& s : types) {
        TDR const src = FromFlat(s.flat);
        ASSERT_FALSE(src.IsEmpty()) << s.name;
        for (EltType const& d : types) {
            TDR const dst = FromFlat(d.flat);
            bool const clusters = src.IsClust() || dst.IsClust();
            // Clusters convert only into clusters of as many fields.
            if (clusters && !(src.IsClust() && dst.IsClust()))
                continue;
            for (int32_t n : {0, 1, 65, 1000}) {
                Bytes const elts = ElementsOf(src, n, random);
                // An array into its own type is copied as it lies, enumeration
                // values past the last item too.
                Result const slow = &s == &d ? Result{mgNoErr, elts} : EltByElt(src, dst, elts, n);
                Result const whole = WholeArray(src, dst, elts, n);
                if (slow.err)
                    EXPECT_EQ(whole.err, slow.err) << s.name << " into " << d.name << ", " << n;
                else
                    EXPECT_EQ(whole, slow) << s.name << " into " << d.name << ", " << n;
            }
        }
    }
}

class TDArrayConvertRunMeasureTest : public LayersInstalled {};

// Measurement data of one flavor compare the same whatever cluster they
// carry: their elements take other sizes, so they are not copied as bytes.
TEST_F(TDArrayConvertRunMeasureTest, SameFlavorOfOtherSizesMatchesElementByElement) {
    std::mt19937 random(6);
    TDR const wide = FromFlat(MeasureData(6, Cluster({I32(), I32(), I32(), I32()})));
    TDR const narrow = FromFlat(MeasureData(6, Cluster({I32(), I32()})));
    ASSERT_FALSE(wide.IsEmpty());
    ASSERT_FALSE(narrow.IsEmpty());
    ASSERT_NE(wide.DataSizeCore(0), narrow.DataSizeCore(0));
    for (auto const& [src, dst] : {std::pair{wide, narrow}, std::pair{narrow, wide}}) {
        for (int32_t n : {1, 2, 65}) {
            Bytes const elts = ElementsOf(src, n, random);
            Result const slow = EltByElt(src, dst, elts, n);
            Result const whole = WholeArray(src, dst, elts, n);
            EXPECT_EQ(whole, slow) << src.DataSizeCore(0) << " into " << dst.DataSizeCore(0) << ", " << n;
        }
    }
}

}  // namespace ZB_FILE_LOCAL
