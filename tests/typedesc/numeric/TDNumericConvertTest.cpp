// Numeric data converted between numeric types and into enumerations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "support/CapturedReports.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/support/FlatTestSupport.h"
#include "typedesc/support/NumericTestSupport.h"

namespace ZB_FILE_LOCAL {

// Converts single values with CopyDataConvert and compares the destination bytes. The source
// descriptor is the one asked, and the destination descriptor is passed along to decide width,
// range and items. Integers wrap into narrower integers, floating point is rounded and held to the
// range, and enumerations are matched by number or by item text. The fixture at the end changes
// the shared services to add a mapping for event codes, and puts them back after each test.
double const kNaN = std::numeric_limits<double>::quiet_NaN();

// Holds one value of each type as raw bytes. The call gets bare pointers without sizes, so in must
// hold a full src value and out must be as long as a dst value.
struct ConvertCase {
    char const* what;
    TDR src;
    Bytes in;
    TDR dst;
    Bytes out;
};

TEST(TDNumericConvertTest, Values) {
    // The value is first brought to the destination's width, with its sign, and then clamped:
    // signed 65535 is -1 in 16 bits and gives 0, while 5 gives the last index, 2. Without items
    // UInt8 gets 255 and UInt16 gets 65535; UInt32 also gets 65535 here.
    TDRUInt16 const three(Items({"a", "b", "c"}), nullptr);
    // Paired with the next one to show the lookup by text: index 2 is blue, which stands at 0 in
    // the other list. Index 7 has no text in the source and gives 0.
    TDRUInt16 const rgb(Items({"red", "green", "blue"}), nullptr);
    TDRUInt16 const bg(Items({"blue", "green"}), nullptr);
    // Its first three texts are those of the three-item list, so this pair converts by number and
    // index 3 is clamped to 2. Where the texts disagree, an unmatched index past the destination
    // gives 0 instead.
    TDRUInt8 const five(Items({"a", "b", "c", "d", "e"}), nullptr);
    // Integers keep their low bits: 70000 - 65536 = 4464. Floating point rounds ties to even, so
    // 2.5 gives 2 and 3.5 gives 4, and is then held to the range: -129.6 gives -128. NaN gives the
    // destination's largest value. A complex source gives its real part, and a real source leaves
    // the imaginary part 0.
    ConvertCase const cases[] = {
        {"Int16 -1 to UInt8", TDRInt16(), Native<int16_t>({-1}), TDRUInt8(), {255}},
        {"UInt32 70000 to Int16", TDRUInt32(), Native<uint32_t>({70000}), TDRInt16(), Native<int16_t>({4464})},
        {"Int8 -1 to UInt64", TDRInt8(), Native<int8_t>({-1}), TDRUInt64(), Bytes(8, 0xFF)},
        {"2.5 to Int32", TDRFloat64(), Native<double>({2.5}), TDRInt32(), Native<int32_t>({2})},
        {"3.5 to Int32", TDRFloat64(), Native<double>({3.5}), TDRInt32(), Native<int32_t>({4})},
        {"-2.5 to Int32", TDRFloat64(), Native<double>({-2.5}), TDRInt32(), Native<int32_t>({-2})},
        {"1e10 to Int32", TDRFloat64(), Native<double>({1e10}), TDRInt32(), Native<int32_t>({2147483647})},
        {"-1e10 to UInt16", TDRFloat64(), Native<double>({-1e10}), TDRUInt16(), Native<uint16_t>({0})},
        {"NaN to Int8", TDRFloat64(), Native<double>({kNaN}), TDRInt8(), {127}},
        {"NaN to UInt32", TDRFloat64(), Native<double>({kNaN}), TDRUInt32(), Native<uint32_t>({4294967295u})},
        {"300 to UInt8", TDRFloat64(), Native<double>({300.0}), TDRUInt8(), {255}},
        {"-129.6 to Int8", TDRFloat64(), Native<double>({-129.6}), TDRInt8(), Native<int8_t>({-128})},
        {"Complex128 to Int32", TDRComplex128(), Native<double>({3, 4}), TDRInt32(), Native<int32_t>({3})},
        {"Int32 to Complex64", TDRInt32(), Native<int32_t>({7}), TDRComplex64(), Native<float>({7, 0})},
        {"FloatExt to Float32", TDRFloatExt(), Native<double>({0.5}), TDRFloat32(), Native<float>({0.5f})},
        {"units kept out of it", TDRFloat64(TDRUnits(), nullptr), Native<double>({1.25}), TDRFloat64(),
         Native<double>({1.25})},
        {"same type", TDRComplexExt(), Native<double>({1, -1}), TDRComplexExt(), Native<double>({1, -1})},
        // Into an enumeration: clamped to the last item.
        {"5 into 3 items", TDRInt32(), Native<int32_t>({5}), three, Native<uint16_t>({2})},
        {"-5 into 3 items", TDRInt32(), Native<int32_t>({-5}), three, Native<uint16_t>({0})},
        {"2.6 into 3 items", TDRFloat64(), Native<double>({2.6}), three, Native<uint16_t>({2})},
        {"signed 65535 wraps to -1", TDRInt32(), Native<int32_t>({65535}), three, Native<uint16_t>({0})},
        {"unsigned 65536 wraps to 0", TDRUInt32(), Native<uint32_t>({65536}), three, Native<uint16_t>({0})},
        {"no items, UInt8", TDRInt32(), Native<int32_t>({1}), TDRUInt8(Items({}), nullptr), {255}},
        {"no items, UInt16", TDRInt32(), Native<int32_t>({1}), TDRUInt16(Items({}), nullptr),
         Native<uint16_t>({65535})},
        {"no items, UInt32", TDRInt32(), Native<int32_t>({1}), TDRUInt32(Items({}), nullptr),
         Native<uint32_t>({65535})},
        {"the same enumeration", three, Native<uint16_t>({1}), three, Native<uint16_t>({1})},
        {"the same enumeration, beyond", three, Native<uint16_t>({9}), three, Native<uint16_t>({2})},
        {"common items agree", five, {3}, three, Native<uint16_t>({2})},
        // Between different enumerations: by item text.
        {"red", rgb, Native<uint16_t>({0}), bg, Native<uint16_t>({0})},
        {"blue", rgb, Native<uint16_t>({2}), bg, Native<uint16_t>({0})},
        {"green", rgb, Native<uint16_t>({1}), bg, Native<uint16_t>({1})},
        {"beyond the source's items", rgb, Native<uint16_t>({7}), bg, Native<uint16_t>({0})},
        {"into another width", rgb, Native<uint16_t>({2}), TDRUInt32(Items({"x", "blue"}), nullptr),
         Native<uint32_t>({1})},
    };
    for (ConvertCase const& c : cases) {
        Bytes out(c.out.size(), 0xAA);
        // Wrapping, clamping and a dropped imaginary part are no errors: the call succeeds for
        // each row.
        EXPECT_EQ(c.src.CopyDataConvert(c.dst, c.in.data(), out.data(), 0), mgNoErr) << c.what;
        EXPECT_EQ(out, c.out) << c.what;
    }
}

TEST(TDNumericConvertTest, ComplexInPlace) {
    // Two doubles, the larger of the two forms, because source and destination share this buffer.
    double d[2];
    // Both values are exact in float and in double, so the checks can ask for equality after each
    // conversion.
    float const f[2] = {1.5f, -2.25f};
    std::memcpy(d, f, sizeof f);
    // Widening in place is the delicate direction: the first double covers the bytes of both
    // floats, so the imaginary part has to be read before the real part is written.
    EXPECT_EQ(TDRComplex64().CopyDataConvert(TDRComplex128(), d, d, 0), mgNoErr);
    EXPECT_EQ(d[0], 1.5);
    EXPECT_EQ(d[1], -2.25);
    EXPECT_EQ(TDRComplex128().CopyDataConvert(TDRComplex64(), d, d, 0), mgNoErr);
    float back[2];
    std::memcpy(back, d, sizeof back);
    EXPECT_EQ(back[0], 1.5f);
    EXPECT_EQ(back[1], -2.25f);
}

TEST(TDNumericConvertTest, NotNumericIsRefusedAndReported) {
    // Set up before the conversion so that its report is caught.
    CapturedReports reports;
    double const v = 1.0;
    Bytes out(8, 0xAA);
    EXPECT_EQ(TDRFloat64().CopyDataConvert(FromFlat(flat::String()), &v, out.data(), 0), mgArgErr);
    // The refusal comes before any write, so the filling is still there.
    EXPECT_EQ(out, Bytes(8, 0xAA));
    ASSERT_EQ(reports.count(), 1u);
    // The destination's code comes first, the string's 0x30, then the source's, Float64's 0xa.
    EXPECT_EQ(reports.last().text, "CopyDataConvert tcDst=0x30, tcSrc=0xa");
    EXPECT_EQ(reports.last().file, "typedesc/TDNumeric");
    EXPECT_EQ(reports.last().level, kDWarn);
}

// The built-in event-type enumeration and the event mapping, as the layers
// above install them.
class EventTypeConvertTest : public ::testing::Test {
protected:
    // Copies the services before changing them, since GetTDServices gives a reference to the
    // shared object and a change would otherwise reach later tests.
    void SetUp() override {
        m_saved = GetTDServices();
        TDWEnum items;
        // Thirty items leave room for the largest mapped value in these tests, 21 + 5 = 26, so
        // clamping cannot disguise the mapping.
        for (int i = 0; i < 30; ++i)
            items.AppendString(("kind " + std::to_string(i)).c_str());
        s_eventType = TDRUInt16(TDREnum(items), U("Event Type"));
        // Answers entry 344 alone and gives an empty handle for others. The handle is static, so
        // the lambda needs no capture.
        GetTDServices().builtInTD = [](int32_t entry) { return entry == 344 ? TDR(s_eventType) : TDR(); };
        // The offset of 5 makes a mapped code differ from an index that was merely copied.
        GetTDServices().eventToEventTypeEnum = [](uint32_t event, uint32_t* value) { *value = event + 5; };
    }
    // Restores the services first, then empties the static handle, so no descriptor is held
    // between tests.
    void TearDown() override {
        GetTDServices() = m_saved;
        s_eventType = TDR();
    }

    // A source enumeration of n items.
    static TDR Source(int n) {
        TDWEnum items;
        // These texts match none of the event type's "kind" texts, so a lookup by text finds
        // nothing and only the mapping can move an index.
        for (int i = 0; i < n; ++i)
            items.AppendString(("event " + std::to_string(i)).c_str());
        return TDRUInt16(TDREnum(items), nullptr);
    }
    // Both descriptors must be 16 bits wide, as the value and the result are passed as uint16_t.
    static uint16_t Convert(TDR const& src, uint16_t v, TDR const& dst) {
        uint16_t out = 0xAAAA;
        EXPECT_EQ(src.CopyDataConvert(dst, &v, &out, 0), mgNoErr);
        return out;
    }

    static TDR s_eventType;
    TDServices m_saved;
};

TDR EventTypeConvertTest::s_eventType;

TEST_F(EventTypeConvertTest, EventCodesMapIntoTheEventType) {
    // Twelve and 22 items are the two ends of the range that is mapped: 3 + 5 = 8 and 21 + 5 = 26.
    EXPECT_EQ(Convert(Source(12), 3, s_eventType), 8);
    EXPECT_EQ(Convert(Source(22), 21, s_eventType), 26);
    // Outside 12 to 22 items the texts decide: none is found, the index stays.
    EXPECT_EQ(Convert(Source(11), 3, s_eventType), 3);
    EXPECT_EQ(Convert(Source(23), 3, s_eventType), 3);
    // Another destination is no event type.
    TDRUInt16 const other(Items({"x", "y", "z", "w"}), nullptr);
    EXPECT_EQ(Convert(Source(12), 3, other), 3);
    // No text matches in either conversion. Index 3 fits the four items and stays; 5 does not, and
    // becomes 0 rather than the last index.
    EXPECT_EQ(Convert(Source(12), 5, other), 0);
}

}  // namespace ZB_FILE_LOCAL
