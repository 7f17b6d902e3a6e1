#include "diagram/format/FormatNodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "diagram/format/FormatEngine.h"
#include "diagram/format/FormatTestValues.h"
#include "manager/app/GenCallbackSlots.h"
#include "manager/time/TimeManager.h"

namespace ZB_FILE_LOCAL {

using FormatNodesTest = FormatNodeTest;

TEST_F(FormatNodesTest, EmptyFormatUsesDefaultSpecifiers) {
    int32_t a = 3;
    int32_t b = 4;
    Add(kTDInt32, &a);
    Add(kTDInt32, &b);
    LStrHandle out = nullptr;
    EXPECT_EQ(DoStrPrintfNode(0, nullptr, nullptr, &out, Count(), List(), Map()), mgNoErr);
    m_handles.push_back(out);
    EXPECT_EQ(Text(out), "3 4 ");
}

TEST_F(FormatNodesTest, CheckCodesAreNegatedAndEmptyTheResult) {
    int32_t n = 1;
    LStrHandle s = Str("x");
    Add(kTDInt32, &n);
    Add(kTDString, &s);
    struct {
        char const* format;
        MgErr result;
        int32_t word0;
    } const cases[] = {
        {"%d %s %d", -84, 0},
        {"%d", -83, 0},
        {"%s %d", -81, 1},
        {"%d %q", -82, 2},
        {"%{m}d %s", -81, 1},
        {"%2$s %1$d", 0, 0},
    };
    for (auto const& c : cases) {
        LStrHandle out = Str("old");
        FormatValueList* list = List();
        EXPECT_EQ(DoStrPrintfNode(0, Str(c.format), nullptr, &out, Count(), list, Map()), c.result) << c.format;
        EXPECT_EQ(list->result, c.word0) << c.format;
        if (c.result) {
            EXPECT_EQ(Text(out), "") << c.format;
        }
    }
}

// A format that passed for some types is checked again for others, and a
// format that differs in one byte is checked as itself.
TEST_F(FormatNodesTest, PassedChecksAreKeptOnlyForTheSameFormatAndTypes) {
    struct {
        int32_t td;
        char const* format;
        int32_t result;
    } const cases[] = {
        {kTDInt32, "%d", 0}, {kTDString, "%d", -81}, {kTDInt32, "%d", 0}, {kTDInt32, "%q", -82},
        {kTDInt32, "%d", 0}, {kTDInt32, "%d%d", -84}, {kTDString, "%s", 0}, {kTDBoolean, "%s", 0},
        {kTDComplex128, "%t", -81},
    };
    int32_t i = 3;
    double z[2] = {1, 2};
    unsigned char b = 1;
    LStrHandle s = Str("x");
    for (auto const& c : cases) {
        m_pairs.clear();
        m_map.reset();
        void* const data = c.td == kTDInt32 ? static_cast<void*>(&i)
                           : c.td == kTDString ? static_cast<void*>(&s)
                           : c.td == kTDBoolean ? static_cast<void*>(&b)
                                                : static_cast<void*>(z);
        Add(c.td, data);
        LStrHandle out = nullptr;
        EXPECT_EQ(DoStrPrintfNode(0, Str(c.format), nullptr, &out, 1, List(), Map()), c.result)
            << c.td << " " << c.format;
        m_handles.push_back(out);
    }
}

TEST_F(FormatNodesTest, NullResultPointerIsRefused) {
    int32_t n = 1;
    Add(kTDInt32, &n);
    EXPECT_EQ(DoStrPrintfNode(0, Str("%d"), nullptr, nullptr, Count(), List(), Map()), mgArgErr);
}

TEST_F(FormatNodesTest, InitialStringComesFirstAndMayBeTheResult) {
    int32_t n = 42;
    Add(kTDInt32, &n);
    LStrHandle out = Str("n=");
    EXPECT_EQ(DoStrPrintfNode(0, Str("%d"), out, &out, Count(), List(), Map()), mgNoErr);
    EXPECT_EQ(Text(out), "n=42");
    LStrHandle fmt = Str("[%d]");
    EXPECT_EQ(DoStrPrintfNode(0, fmt, nullptr, &fmt, Count(), List(), Map()), mgNoErr);
    EXPECT_EQ(Text(fmt), "[42]");
}

// Texts longer than the node's local buffer go through the size pass and
// the reserved write, with the format or the initial text in the result.
TEST_F(FormatNodesTest, LongTextsAreSizedAndWritten) {
    int32_t n = 7;
    Add(kTDInt32, &n);
    LStrHandle fmt = Str("[%2000d]");
    LStrHandle out = Str(std::string(700, 'i'));
    EXPECT_EQ(DoStrPrintfNode(0, fmt, out, &out, Count(), List(), Map()), mgNoErr);
    EXPECT_EQ(Text(out), std::string(700, 'i') + "[" + std::string(1999, ' ') + "7]");
    EXPECT_EQ(DoStrPrintfNode(0, fmt, nullptr, &fmt, Count(), List(), Map()), mgNoErr);
    EXPECT_EQ(Text(fmt), "[" + std::string(1999, ' ') + "7]");
}

// Random specifiers over values of every kind: the size pass bounds the write
// pass, and a write into exactly the bound fits.
TEST_F(FormatNodesTest, SizeBoundCoversWhatIsWritten) {
    std::mt19937 rng(107);
    char const* const letters[] = {"d", "u", "x", "o", "b", "e", "f", "g", "p", "s", "[a-z]", "t", "T", "q"};
    char const* const flags[] = {"", "-", "+", "0", "^", "#", "+0", "-+#", "_"};
    int32_t i32 = -12345;
    double f64 = 6.02e23;
    double z[2] = {-1.5e-7, 3.25};
    unsigned char boolean = 1;
    uint16_t item = 2;
    LStrHandle s = Str("some text\nwith a line");
    ATime128 stamp{3786912000 + 45296, 0x4000000000000000u};
    int32_t const tds[] = {kTDInt32, kTDFloat64, kTDComplex128, kTDBoolean, kTDOpenModeEnum, kTDString, 378};
    void* const data[] = {&i32, &f64, z, &boolean, &item, &s, &stamp};
    for (int32_t round = 0; round < 2000; ++round) {
        int32_t const k = static_cast<int32_t>(rng() % 7);
        std::string format = "<";
        format += "%";
        format += flags[rng() % 9];
        if (rng() % 2)
            format += std::to_string(rng() % 40);
        if (rng() % 2)
            format += "." + std::to_string(rng() % 70);
        format += letters[rng() % 14];
        format += ">";
        if (k == 1 && rng() % 2)
            f64 = std::ldexp(static_cast<double>(rng()), static_cast<int>(rng() % 200) - 100);
        FormatInput in;
        in.td = &GetBuiltInTD(tds[k]);
        in.data = data[k];
        auto const* f = reinterpret_cast<unsigned char const*>(format.data());
        int32_t const length = static_cast<int32_t>(format.size());
        int32_t const bound = FormatSizeBound(in, f, length);
        if (bound < 0)
            continue;
        std::string buffer(static_cast<size_t>(bound) + 16, '\x7f');
        StringByteStream stream(reinterpret_cast<unsigned char*>(buffer.data()), bound);
        MgErr status = 0;
        int32_t const written = FormatToStream(in, f, length, stream, &status, 0);
        EXPECT_EQ(status, mgNoErr) << format;
        EXPECT_LE(written, bound) << format;
        EXPECT_EQ(buffer.substr(static_cast<size_t>(bound)), std::string(16, '\x7f')) << format;
    }
}

TEST_F(FormatNodesTest, ShortBufferIsNeverOverrun) {
    int32_t n = 123456789;
    unsigned char buffer[16] = {};
    unsigned char* const end = FormatValueToBuffer(GetBuiltInTD(kTDInt32), &n,
                                                   reinterpret_cast<unsigned char const*>("%d"), 2, buffer, 4);
    EXPECT_EQ(end, buffer);
    EXPECT_EQ(buffer[4], 0);
}

TEST_F(FormatNodesTest, SlotsAreInstalled) {
    ASSERT_EQ(InstallFormatNodeGenCallbacks(), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
