#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "diagram/format/FormatEngine.h"
#include "diagram/format/FormatNodes.h"
#include "diagram/format/FormatTestValues.h"
#include "diagram/format/ScanEngine.h"
#include "diagram/format/ScanNodes.h"
#include "manager/time/TimeManager.h"
#include "support/ScopedTimeZone.h"

namespace ZB_FILE_LOCAL {

constexpr int32_t kTDTimeStamp = 378;

// Time conversions of the format and scan engines, in UTC.
class FormatTimeTest : public FormatNodeTest {
public:
    void SetUp() override {
        FormatNodeTest::SetUp();
        m_zone.emplace("UTC");
    }
    void TearDown() override {
        m_zone.reset();
        FormatNodeTest::TearDown();
    }

    // One value through the format node; the text, or "<error>".
    std::string Format(char const* format, int32_t td, void* data) {
        m_pairs.clear();
        m_map.reset();
        Add(td, data);
        LStrHandle text = nullptr;
        MgErr const err = DoStrPrintfNode(0, Str(format), nullptr, &text, 1, List(), Map());
        m_handles.push_back(text);
        return err ? "<error>" : Text(text);
    }
    // One value through the scan node; the node's result.
    int32_t Scan(char const* format, char const* input, int32_t td, void* data) {
        m_pairs.clear();
        m_map.reset();
        Add(td, data);
        return DoStrScanfNode(0, Str(format), Str(input), nullptr, 0, nullptr, 1, nullptr, List(), Map());
    }

    std::optional<ScopedTimeZone> m_zone;
};

struct Value {
    int32_t td;
    double number;  // Float64 or Int32 by td
};

TEST_F(FormatTimeTest, NumbersAndTimeStampsAsTime) {
    struct {
        char const* format;
        Value value;
        char const* expected;
    } const cases[] = {
        {"%<%Y-%m-%d %H:%M:%S>T", {kTDFloat64, 0}, "1904-01-01 00:00:00"},
        {"%<%Y-%m-%d %H:%M:%S>T", {kTDInt32, 86400 + 3661}, "1904-01-02 01:01:01"},
        {"%<%H:%M:%S%3u>T", {kTDFloat64, 1.25}, "00:00:01.250"},
        {"%<%H:%M:%S>t", {kTDFloat64, 3723}, "01:02:03"},
        {"%<%S%3u>t", {kTDFloat64, 3.5}, "03.500"},
        {"%<%M:%S>t", {kTDInt32, 61}, "01:01"},
        {"[%8<%M:%S>t]", {kTDInt32, 61}, "[   01:01]"},
        {"[%-8<%M:%S>t]", {kTDInt32, 61}, "[01:01   ]"},
        {"%<%H%>%M>t", {kTDInt32, 3720}, "01>02"},
    };
    for (auto const& c : cases) {
        double f = c.value.number;
        int32_t i = static_cast<int32_t>(c.value.number);
        void* data = c.value.td == kTDFloat64 ? static_cast<void*>(&f) : static_cast<void*>(&i);
        EXPECT_EQ(Format(c.format, c.value.td, data), c.expected) << c.format;
    }
    ATime128 stamp{86400 + 3661, 0x8000000000000000u};
    EXPECT_EQ(Format("%<%Y-%m-%d %H:%M:%S%2u>T", kTDTimeStamp, &stamp), "1904-01-02 01:01:01.50");
}

// An empty format gives a time stamp "%T " and scans it back the same way.
TEST_F(FormatTimeTest, DefaultFormatOfATimeStamp) {
    ATime128 stamp{86400 + 3661, 0x8000000000000000u};
    int32_t n = 5;
    Add(kTDTimeStamp, &stamp);
    Add(kTDInt32, &n);
    LStrHandle out = nullptr;
    ASSERT_EQ(DoStrPrintfNode(0, nullptr, nullptr, &out, Count(), List(), Map()), mgNoErr);
    m_handles.push_back(out);
    std::string const text = Text(out);
    EXPECT_NE(text.find("01:01:01.500"), std::string::npos) << text;
    EXPECT_NE(text.find("1904"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 3), " 5 ") << text;
    stamp = ATime128();
    n = 0;
    EXPECT_EQ(DoStrScanfNode(0, nullptr, out, nullptr, 0, nullptr, Count(), nullptr, List(), Map()), 0) << text;
    EXPECT_EQ(stamp, (ATime128{86400 + 3661, 0x8000000000000000u}));
    EXPECT_EQ(n, 5);
}

TEST_F(FormatTimeTest, DefaultTimeFormatsCarryThePrecision) {
    double f = 3723.25;
    std::string const rel = Format("%.2t", kTDFloat64, &f);
    EXPECT_NE(rel.find("01"), std::string::npos) << rel;
    EXPECT_NE(rel.find("03.25"), std::string::npos) << rel;
    std::string const abs = Format("%.1T", kTDFloat64, &f);
    EXPECT_NE(abs.find("03.2"), std::string::npos) << abs;
    EXPECT_NE(abs.find("1904"), std::string::npos) << abs;
}

TEST_F(FormatTimeTest, SizeBoundCoversTimeText) {
    double f = 123456789.5;
    ATime128 stamp{3786912000 + 45296, 0x4000000000000000u};
    for (char const* format : {"%T", "%.6T", "%t", "%.9t", "%20<%A %B %d %Y>T", "%<%W:%D:%H:%M:%S%9u>t"}) {
        for (auto [td, data] : {std::pair<int32_t, void*>{kTDFloat64, &f}, {kTDTimeStamp, &stamp}}) {
            if (format[std::string(format).size() - 1] == 't' && td == kTDTimeStamp)
                continue;
            FormatInput in;
            in.td = &GetBuiltInTD(td);
            in.data = data;
            int32_t const length = static_cast<int32_t>(std::string(format).size());
            auto const* fmt = reinterpret_cast<unsigned char const*>(format);
            int32_t const bound = FormatSizeBound(in, fmt, length);
            ASSERT_GT(bound, 0) << format;
            std::string buffer(static_cast<size_t>(bound), '\0');
            StringByteStream stream(reinterpret_cast<unsigned char*>(buffer.data()), bound);
            MgErr status = mgNoErr;
            int32_t const written = FormatToStream(in, fmt, length, stream, &status, 0);
            EXPECT_EQ(status, mgNoErr) << format;
            EXPECT_LE(written, bound) << format;
        }
    }
}

TEST_F(FormatTimeTest, TimeTextScansBack) {
    struct {
        char const* format;
        char const* input;
        Value expected;
    } const cases[] = {
        {"%<%Y-%m-%d %H:%M:%S>T", "1904-01-02 00:00:01", {kTDFloat64, 86401}},
        {"%<%Y-%m-%d %H:%M:%S>T", "1904-01-02 00:00:01", {kTDInt32, 86401}},
        {"%<%H:%M:%S>t", "01:02:03", {kTDFloat64, 3723}},
        {"%<%M:%S>t", "01:01", {kTDInt32, 61}},
        {"x%<%S%3u>t y", "x03.500 y", {kTDFloat64, 3.5}},
    };
    for (auto const& c : cases) {
        double f = -1;
        int32_t i = -1;
        void* data = c.expected.td == kTDFloat64 ? static_cast<void*>(&f) : static_cast<void*>(&i);
        EXPECT_EQ(Scan(c.format, c.input, c.expected.td, data), 0) << c.format << " " << c.input;
        double const back = c.expected.td == kTDFloat64 ? f : i;
        EXPECT_EQ(back, c.expected.number) << c.format << " " << c.input;
    }
}

TEST_F(FormatTimeTest, BadTimeTextFailsTheScan) {
    double f = 7;
    EXPECT_NE(Scan("%<%Y-%m-%d>T", "zzz", kTDFloat64, &f), 0);
    EXPECT_NE(Scan("%<%H:%M:%S>t", "", kTDFloat64, &f), 0);
}

// Format then scan with the same time specifier gives the value back.
TEST_F(FormatTimeTest, RoundTrip) {
    double const seconds = 86400.0 * 365 * 100 + 12345.5;
    struct {
        char const* format;
        double back;  // whole seconds when the text has no fraction
    } const cases[] = {
        {"%T", seconds}, {"%.3T", seconds}, {"%<%d.%m.%Y %H:%M:%S>T", seconds - 0.5}, {"%t", seconds}, {"%.3t", seconds},
    };
    for (auto const& c : cases) {
        double f = seconds;
        std::string const text = Format(c.format, kTDFloat64, &f);
        ASSERT_NE(text, "<error>") << c.format;
        double back = 0;
        EXPECT_EQ(Scan(c.format, text.c_str(), kTDFloat64, &back), 0) << c.format << " " << text;
        EXPECT_NEAR(back, c.back, 1e-6) << c.format << " " << text;
    }
    ATime128 stamp{86400 + 3661, 0x8000000000000000u};
    std::string const text = Format("%.3T", kTDTimeStamp, &stamp);
    ATime128 back;
    EXPECT_EQ(Scan("%.3T", text.c_str(), kTDTimeStamp, &back), 0) << text;
    EXPECT_EQ(back, stamp) << text;
}

}  // namespace ZB_FILE_LOCAL
