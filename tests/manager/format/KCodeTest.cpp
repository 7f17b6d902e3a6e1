#include "manager/format/KCode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "manager/ManagerInit.h"
#include "manager/format/NumText.h"
#include "manager/numeric/NumTypes.h"
#include "manager/text/StringLStr.h"
#include "support/FormatTestSupport.h"

namespace ZB_FILE_LOCAL {

class KCodeTest : public FormatTest {
protected:
    void SetUp() override {
        FormatTest::SetUp();
        m_saved36 = gMGConfigSettings[36];
        m_saved37 = gMGConfigSettings[37];
        gMGConfigSettings[36] = 0;
        gMGConfigSettings[37] = 0;
    }
    void TearDown() override {
        gMGConfigSettings[36] = m_saved36;
        gMGConfigSettings[37] = m_saved37;
        FormatTest::TearDown();
    }
    static std::string Base(int32_t code) {
        KCode const k = KCode(code);
        TextBuf out;
        EXPECT_EQ(ToBase(&k, &out), 0) << code;
        return Str(out);
    }
    static std::string TimeFormat(int32_t bits) {
        TextBuf out;
        EXPECT_EQ(KCodeToTimeFormat(bits, &out), 0) << bits;
        return Str(out);
    }

    int32_t m_saved36 = 0;
    int32_t m_saved37 = 0;
};

TEST_F(KCodeTest, FamiliesAndPrecisions) {
    struct {
        int32_t code;
        int32_t family;
        int32_t precision;
        bool reported;
    } const cases[] = {
        {64, 64, 0, false},    {65, 65, 0, false},      {68, 68, 0, false},    {0, 0, 0, false},
        {-63, 0, 63, false},   {-6, 0, 6, false},       {1, 1, 0, false},      {63, 1, 62, false},
        {-65, -100, 35, false}, {-100, -100, 0, false}, {-32768, -100, -32668, false},
        {100, 100, 0, false},  {130, 100, 30, false},   {131, 131, 0, false},  {162, 131, 31, false},
        {200, 200, 0, false},  {299, 200, 99, false},   {512, 512, 0, false},  {16895, 512, 15, false},
        {512 + 0x73, 512, 3, false}, {-64, 0, 0, true},  {69, 0, 0, true},      {99, 0, 0, true},
        {163, 0, 0, true},     {199, 0, 0, true},       {300, 0, 0, true},     {511, 0, 0, true},
        {16896, 0, 0, true},
    };
    for (auto const& c : cases) {
        m_reports.clear();
        KCode const k = KCode(c.code);
        EXPECT_EQ(KCodeClass(&k), c.family) << c.code;
        EXPECT_EQ(KCodePrecision(&k), c.precision) << c.code;
        EXPECT_EQ(m_reports.contains("Bad k_code: " + std::to_string(c.code)), c.reported) << c.code;
    }
    KCode const time = KCode(512 + 0x1234);
    EXPECT_EQ(KCodeTimeBits(&time), 0x1234);
}

TEST_F(KCodeTest, SetPrecisionWithinTheFamily) {
    struct {
        int32_t code;
        int32_t precision;
        int32_t result;
    } const cases[] = {
        {-2, 70, 0},      {-2, 5, -5},      {3, 70, 63},      {3, 0, 1},        {100, 40, 130},
        {100, 3, 103},    {200, 150, 299},  {131, 40, 162},   {-100, 35, -65},  {-100, 36, -65},
        {-100, 37, -100}, {-90, 0, -100},   {66, 5, 66},      {-2, -4, 0},      {100, -4, 100},
        {512 + 0x73, 5, 512 + 0x75},        {512 + 0x73, 16, 512 + 0x73},
        // Flags that need another are dropped without it.
        {512 + 0x1040, 2, 512 + 2},         {512 + 0x2200, 0, 512},
        {512 + 0x3FF0, 9, 512 + 0x3FF9},
    };
    for (auto const& c : cases) {
        KCode k = KCode(c.code);
        KCode const before = k;
        EXPECT_EQ(SetPrec(&k, c.precision), KCodeClass(&before)) << c.code;
        EXPECT_EQ(k, c.result) << c.code << " precision " << c.precision;
    }
}

TEST_F(KCodeTest, SetFormatKeepsThePrecision) {
    struct {
        int32_t code;
        int32_t family;
        int32_t result;
        int32_t old;
    } const cases[] = {
        {-3, 100, 103, 0},    {-3, 512, 515, 0},    {-3, 66, 66, 0},      {-3, 600, 600, 0},
        {203, 1, 4, 200},     {203, 0, -3, 200},    {64, 131, 131, 64},   {134, -100, -97, 131},
        {-70, 0, -30, -100},    {515, 200, 203, 512}, {-3, 400, 0, 0},      {-3, 512 + 0x3FFF, 16895, 0},
    };
    for (auto const& c : cases) {
        KCode k = KCode(c.code);
        EXPECT_EQ(SetFormat(&k, c.family), c.old) << c.code << " to " << c.family;
        EXPECT_EQ(k, c.result) << c.code << " to " << c.family;
    }
    EXPECT_TRUE(m_reports.contains("Wrong output k-code in SetFormat function:400"));
}

TEST_F(KCodeTest, SpecifierOfACode) {
    EXPECT_EQ(Base(203), "%<%H:%M:%S%3u>t");
    EXPECT_EQ(Base(-2), "%.2f");
    EXPECT_EQ(Base(65), "%.0u");
    EXPECT_EQ(Base(-6), "%.6f");
    EXPECT_EQ(Base(64), "%.0d");
    EXPECT_EQ(Base(66), "%.0x");
    EXPECT_EQ(Base(67), "%.0o");
    EXPECT_EQ(Base(68), "%.0b");
    EXPECT_EQ(Base(134), "%^.3e");
    EXPECT_EQ(Base(103), "%.3p");
    EXPECT_EQ(Base(5), "%.4e");
    EXPECT_EQ(Base(-98), "%.2f");
    EXPECT_EQ(Base(512 + 0x70), "%<%H:%M:%S>T");

    LStrHandle h = nullptr;
    ASSERT_EQ(LStrFromPtr(&h, 1, "x"), 0);
    KCode const k = -3;
    EXPECT_EQ(ToBase(&k, h), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>((*h)->str), size_t((*h)->cnt)), "%.3f");
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
    EXPECT_EQ(ToBase(&k, static_cast<LStrHandle>(nullptr)), mgArgErr);
    ZBSubString fixed("abc");
    EXPECT_NE(ToBase(&k, &fixed), 0);
    EXPECT_TRUE(m_reports.contains("Bad DisplayFormat from KCode"));
}

TEST_F(KCodeTest, TimeFormatOfTimeBits) {
    struct {
        int32_t bits;
        char const* format;
    } const cases[] = {
        {0x70, "%<%H:%M:%S>T"},
        {0x12, "%<%I:%M%2u %p>T"},
        {0x0E80, "%<%Y/%m/%d>T"},
        {0x0680, "%<%y/%m/%d>T"},
        {0x0A80, "%<%m/%d/%Y>T"},
        {0x0280, "%<%m/%d/%y>T"},
        {0x0180, "%<%d/%m>T"},
        {0x3000, "%<>T"},
        {0x1013, "%<%X%3u>T"},
        {0x2080, "%<%x>T"},
        {0x3093, "%<%X%3u\n%x>T"},
        {0x90, "%<%I:%M %p\n%m/%d>T"},
        {0x40, "%<>T"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(TimeFormat(c.bits), c.format) << std::hex << c.bits;
}

TEST_F(KCodeTest, TimeFormatSeparatorsComeFromTheSettings) {
    gMGConfigSettings[36] = '.';
    gMGConfigSettings[37] = 0x100 | '-';
    EXPECT_EQ(TimeFormat(0x0AF0), "%<%H.%M.%S\n%m-%d-%Y>T");
    gMGConfigSettings[36] = '%';
    EXPECT_EQ(TimeFormat(0x30), "%<%H%%%M>T") << "a % separator stays literal";
}

TEST_F(KCodeTest, CodeOfAFormat) {
    struct {
        char const* format;
        int32_t code;
        int32_t info[3];
        bool countReported;
    } const cases[] = {
        {"%.2f", -2, {0, 0, 0}, false},
        {"%5.3e", 4, {0, 0, 5}, false},
        {"%-07.1f", -1, {1, 1, 7}, false},
        {"%^.3e", 134, {0, 0, 0}, false},
        {"%^.3g", 134, {0, 0, 0}, false},
        {"%.2p", 102, {0, 0, 0}, false},
        {"%x", 66, {0, 0, 0}, false},
        {"%h", 66, {0, 0, 0}, false},
        {"%b", 68, {0, 0, 0}, false},
        {"%o", 67, {0, 0, 0}, false},
        {"%u", 65, {0, 0, 0}, false},
        {"%d", 64, {0, 0, 0}, false},
        {"%t", 203, {0, 0, 0}, false},
        {"%.150t", 299, {0, 0, 0}, false},
        {"%.100f", -63, {0, 0, 0}, false},
        {"%.99e", 63, {0, 0, 0}, false},
        {"%T", 0x3203, {0, 0, 0}, false},
        {"%.5T", 0x3205, {0, 0, 0}, false},
        {"%<%H:%M:%S%3u>T", 512 + 0x70 + 3, {0, 0, 0}, false},
        {"%<%I:%M %p>T", 512 + 0x10, {0, 0, 0}, false},
        {"%<%Y-%m-%d>T", 512 + 0x0A80, {0, 0, 0}, false},
        {"%<%2X %x>T", 512 + 0x3090 + 2, {0, 0, 0}, false},
        {"%<%4c>T", 512 + 0x3004, {0, 0, 0}, false},
        {"%10<%H>T", 512 + 0x30, {0, 0, 0}, false},
        {"%;", 77, {0, 0, 0}, false},
        {"Value: %d", 64, {0, 0, 0}, true},
        {"%d%f", 64, {0, 0, 0}, true},
        {"%.2147483647e", 63, {0, 0, 0}, false},
    };
    for (auto const& c : cases) {
        m_reports.clear();
        KCode k = 77;
        int32_t info[3] = {9, 9, 9};
        ZBSubString const format(c.format);
        EXPECT_GE(FormatInfo(&k, &format, info), 0) << c.format;
        EXPECT_EQ(k, c.code) << c.format;
        EXPECT_EQ(info[0], c.info[0]) << c.format;
        EXPECT_EQ(info[1], c.info[1]) << c.format;
        EXPECT_EQ(info[2], c.info[2]) << c.format;
        EXPECT_EQ(m_reports.contains("FormatInfo called with bad KCode: "), c.countReported) << c.format;
    }
    KCode k = 5;
    ZBSubString const unknown("%q");
    int32_t info[3];
    FormatInfo(&k, &unknown, info);
    EXPECT_EQ(k, 5);
    EXPECT_TRUE(m_reports.contains("unknown percentChar: [q]"));
    m_reports.clear();
    ZBSubString const directive("%,;");
    FormatInfo(&k, &directive, info);
    EXPECT_EQ(k, 5);
    EXPECT_EQ(m_reports.count(), 0u) << "a directive asks for no precision";
}

TEST_F(KCodeTest, CodeFromFormatStartsFromMinusTwo) {
    KCode k = 99;
    ZBSubString const none("abc");
    KCodeFromFormat(&k, &none);
    EXPECT_EQ(k, -2);
    ZBSubString const bad("%--d");
    EXPECT_LT(KCodeFromFormat(&k, &bad), 0);
    EXPECT_EQ(k, -2);
    ZBSubString const fine("%.4e");
    KCodeFromFormat(&k, &fine);
    EXPECT_EQ(k, 5);
}

TEST_F(KCodeTest, CodeFromAStoredDisplayFormat) {
    struct {
        char const* format;
        int32_t code;
    } const cases[] = {
        {"%#.5f", -2}, {"%.3g", -3}, {"%_4f", -4}, {"%<%H>T", 512 + 0x30}, {"%.2t", 202},
        {"x %.1e", 2}, {"abc", -2},  {"%--f", -2},
    };
    for (auto const& c : cases) {
        KCode k = 0;
        ZBSubString const format(c.format);
        KCodeFromDisplayFormat(&format, &k);
        EXPECT_EQ(k, c.code) << c.format;
    }
    ZBSubString const format("%d");
    EXPECT_EQ(KCodeFromDisplayFormat(&format, nullptr), 1);
    EXPECT_TRUE(m_reports.contains("Null kc"));
}

TEST_F(KCodeTest, MutatingGeneralSpecifiers) {
    struct {
        char const* format;
        char const* mutated;
    } const cases[] = {
        {"%.3g", "%^.3e"},
        {"x %.2g y %d", "x %^.2e y %d"},
        {"100%% %g", "100%% %^e"},
        {"%^g", "%^e"},
        {"%.2f", "%.2f"},
        {"abc", "%.2f"},
        {"%X", "%.2f"},
    };
    for (auto const& c : cases) {
        TextBuf format;
        format.Assign(c.format);
        EXPECT_EQ(MutateFormatString(&format), 0) << c.format;
        EXPECT_EQ(Str(format), c.mutated) << c.format;
    }
    EXPECT_TRUE(m_reports.contains("Mutating bad format string: abc to %.2f"));
}

TEST_F(KCodeTest, IntegerTextInTheBaseOfTheCode) {
    struct {
        int32_t code;
        char const* text;
        int32_t type;
        int32_t result;
        int64_t stored;
    } const cases[] = {
        {66, "ff  ", kNumInt32, 1, 255},
        {66, "fg", kNumInt32, 0, 15},
        {67, "17", kNumUInt16, 1, 15},
        {64, "-5", kNumInt32, 1, -5},
        {65, "-5", kNumUInt32, 0, 12345},
        {-2, "300", kNumUInt8, 1, 255},
        {-2, "-1", kNumUInt8, 0, 12345},
        {64, "-1", kNumUInt8, 1, 0},
        {66, "FFFFFFFFFFFFFFFF", kNumInt64, 1, -1},
        {64, "x", kNumInt32, 0, 12345},
        {64, "", kNumInt32, 0, 12345},
    };
    for (auto const& c : cases) {
        KCode const k = KCode(c.code);
        // The buffer holds the stored value at its start, in the type's size.
        alignas(8) unsigned char buffer[8];
        int64_t const untouched = 12345;
        std::memcpy(buffer, &untouched, sizeof buffer);
        EXPECT_EQ(TextToNumByKCode(&k, c.text, int32_t(std::strlen(c.text)), c.type, buffer), c.result) << c.text;
        if (c.stored == 12345) {
            int64_t same;
            std::memcpy(&same, buffer, sizeof same);
            EXPECT_EQ(same, 12345) << c.text << ": not written";
            continue;
        }
        int64_t v;
        switch (c.type) {
            case kNumInt32: { int32_t x; std::memcpy(&x, buffer, 4); v = x; break; }
            case kNumUInt32: { uint32_t x; std::memcpy(&x, buffer, 4); v = x; break; }
            case kNumUInt16: { uint16_t x; std::memcpy(&x, buffer, 2); v = x; break; }
            case kNumUInt8: v = buffer[0]; break;
            default: std::memcpy(&v, buffer, 8); break;
        }
        EXPECT_EQ(v, c.stored) << c.text;
    }
    KCode const bin = 68;
    double d = 0;
    EXPECT_EQ(TextToNumByKCode(&bin, "101", 3, kNumDouble, &d), 1);
    EXPECT_EQ(d, 5.0);
    KCode const unsignedCode = 65;
    EXPECT_EQ(TextToNumByKCode(&unsignedCode, "4294967295", 10, kNumDouble, &d), 1);
    EXPECT_EQ(d, 4294967295.0);
    EXPECT_EQ(TextToNumByKCode(&bin, "101", 3, 20, &d), 0);
    EXPECT_TRUE(m_reports.contains("Cannot convert string to type 20."));
}

TEST_F(KCodeTest, OlderTimeLayout) {
    KCode k = KCode(512 + 0x1C + 3);
    EXPECT_EQ(ConvertTimeKCodeLayout(&k, 1), 512 + 0x70 + 3);
    EXPECT_EQ(ConvertTimeKCodeLayout(&k, 0), 512 + 0x1C + 3);
    k = KCode(512 + 0x75);
    EXPECT_EQ(ConvertTimeKCodeLayout(&k, 0), 512 + 0x1C + 3) << "digits above 3 are cut";
    k = -2;
    EXPECT_EQ(ConvertTimeKCodeLayout(&k, 1), -2);
    k = KCode(16895);
    EXPECT_LE(ConvertTimeKCodeLayout(&k, 1), 16895);
}

TEST_F(KCodeTest, TimeOfDayCodes) {
    ZBSubString const text("%Y %M %H");
    EXPECT_EQ(FindTimeOfDayCode(&text), text.Text() + 6);
    ZBSubString const date("%m/%d");
    EXPECT_EQ(FindTimeOfDayCode(&date), nullptr);
    ZBSubString const seconds("%S %I");
    EXPECT_EQ(FindTimeOfDayCode(&seconds), seconds.Text() + 3);
    ZBSubString const locale("%x %c");
    EXPECT_EQ(FindTimeOfDayCode(&locale), locale.Text() + 3);
    EXPECT_EQ(FindTimeOfDayCode(nullptr), nullptr);
}

}  // namespace ZB_FILE_LOCAL
