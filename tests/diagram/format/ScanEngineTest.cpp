/*
 * Checks scanning of text into typed outputs by a format string: integers, reals, complex numbers,
 * strings, Booleans, enums and paths. A test registers its output variables with the fixture,
 * which builds the value list and type map that the scan node takes, and then compares the
 * returned code, the stored values and the unread remainder. Tables of cases clear the registered
 * pairs and the map in each round, so that a list describes just that round's outputs. Two tests
 * call the stream scanner directly for single-value mode, and one checks the measuring of complex
 * number text. Several tests pass one handle or variable in two roles to pin what happens when
 * they overlap.
 */
#include "diagram/format/ScanEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "diagram/format/FormatEngine.h"
#include "diagram/format/FormatTestValues.h"
#include "diagram/format/FormatNodes.h"
#include "diagram/format/ScanComplex.h"
#include "diagram/format/ScanNodes.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/text/SubStringRec.h"

namespace ZB_FILE_LOCAL {

using ScanEngineTest = FormatNodeTest;

TEST_F(ScanEngineTest, IntegersInListMode) {
    // The word0 column is the 1-based number of the output that failed, or 0 on success. In
    // "12,34" the first output reads 12, the comma stops the second, and so word0 is 2, the second
    // output takes its default 99 and ",34" remains.
    struct {
        char const* input;
        MgErr result;
        int32_t word0;
        int32_t a, b;
        char const* rest;
    } const cases[] = {
        {"12 34", 0, 0, 12, 34, ""},
        {"12", -85, 2, 12, 99, ""},
        {"abc", -85, 1, 77, 99, "abc"},
        {"12,34", -85, 2, 12, 99, ",34"},
        {"-7 0x", 0, 0, -7, 0, "x"},
    };
    for (auto const& c : cases) {
        int32_t a = 0;
        int32_t b = 0;
        int32_t da = 77;
        int32_t db = 99;
        // Without this the outputs of the previous round would still be in the list and the count
        // passed below would be wrong.
        m_pairs.clear();
        m_map.reset();
        Add(kTDInt32, &a);
        Add(kTDInt32, &b);
        void* const defaults[] = {&da, &db};
        FormatValueList* list = List();
        LStrHandle rest = nullptr;
        // Starts at a value that no case expects, so the check below proves that the call stored
        // an offset.
        int32_t offset = -5;
        EXPECT_EQ(DoStrScanfNode(0, Str("%d %d"), Str(c.input), &rest, 0, &offset, 2, defaults, list, Map()), c.result)
            << c.input;
        // The call creates this string from a null handle, so it is passed on to the fixture's
        // list of handles.
        m_handles.push_back(rest);
        EXPECT_EQ(list->result, c.word0) << c.input;
        EXPECT_EQ(a, c.a) << c.input;
        EXPECT_EQ(b, c.b) << c.input;
        EXPECT_EQ(Text(rest), c.rest) << c.input;
        // The offset and the remaining string must agree: what was consumed is the input's length
        // less that of the rest.
        EXPECT_EQ(offset, static_cast<int32_t>(std::string(c.input).size() - Text(rest).size())) << c.input;
    }
}

TEST_F(ScanEngineTest, OffsetsBeforeAndPastTheInput) {
    int32_t a = 5;
    Add(kTDInt32, &a);
    LStrHandle rest = nullptr;
    int32_t offset = 0;
    // An offset before the input is refused, yet the outputs are still set: with no defaults
    // given, a goes from 5 to 0, and the rest is the whole input.
    EXPECT_EQ(DoStrScanfNode(0, Str("%d"), Str("1 2"), &rest, -1, &offset, 1, nullptr, List(), Map()), -1);
    m_handles.push_back(rest);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(Text(rest), "1 2");
    // An offset past the end is pulled back to the end, 3, where there is no number left to read.
    EXPECT_EQ(DoStrScanfNode(0, Str("%d"), Str("1 2"), &rest, 50, &offset, 1, nullptr, List(), Map()), -85);
    EXPECT_EQ(offset, 3);
    EXPECT_EQ(DoStrScanfNode(0, Str("%d"), Str("1 2"), &rest, 1, &offset, 1, nullptr, List(), Map()), 0);
    EXPECT_EQ(a, 2);
    // One output is registered but a count of 0 is passed, which is refused.
    EXPECT_EQ(DoStrScanfNode(0, Str("%d"), Str("1"), &rest, 0, &offset, 0, nullptr, List(), Map()), -1);
}

TEST_F(ScanEngineTest, TextSetsBooleansAndEnums) {
    // Booleans take words and single letters in either case, and a nonzero number is true. Enum
    // items match as a prefix of the input, so "write-onlyX" gives item 2, while the out-of-range
    // number 9 comes out as 3.
    struct {
        char const* format;
        int32_t td;
        char const* input;
        MgErr result;
        char const* text;   // string outputs
        int32_t value;      // Boolean and enum outputs
    } const cases[] = {
        {"%s", kTDString, "one two", 0, "one", 0},
        {"%[a-c]", kTDString, "abcd", 0, "abc", 0},
        {"%[^,]", kTDString, "x,y", 0, "x", 0},
        {"%2s", kTDString, "abc", 0, "ab", 0},
        {"%s", kTDBoolean, "Yes", 0, "", 1},
        {"%s", kTDBoolean, "off", 0, "", 0},
        {"%s", kTDBoolean, "t", 0, "", 1},
        {"%s", kTDBoolean, "F", 0, "", 0},
        {"%s", kTDBoolean, "maybe", -85, "", 0},
        {"%d", kTDBoolean, "7", 0, "", 1},
        {"%s", kTDOpenModeEnum, "write-only (truncate)", 0, "", 3},
        {"%s", kTDOpenModeEnum, "write-onlyX", 0, "", 2},
        {"%s", kTDOpenModeEnum, "bogus", -85, "", 0},
        {"%d", kTDOpenModeEnum, "9", 0, "", 3},
    };
    for (auto const& c : cases) {
        m_pairs.clear();
        m_map.reset();
        LStrHandle s = nullptr;
        uint16_t item = 0;
        unsigned char flag = 0;
        // The output pointer has to fit the type entry, since the scan writes through it: a handle
        // for strings, one byte for Booleans, 16 bits for the enum.
        void* data = c.td == kTDString ? static_cast<void*>(&s) : c.td == kTDBoolean ? static_cast<void*>(&flag)
                                                                                     : static_cast<void*>(&item);
        Add(c.td, data);
        EXPECT_EQ(DoStrScanfNode(0, Str(c.format), Str(c.input), nullptr, 0, nullptr, 1, nullptr, List(), Map()),
                  c.result)
            << c.format << " " << c.input;
        if (c.td == kTDString) {
            EXPECT_EQ(Text(s), c.text) << c.format << " " << c.input;
            m_handles.push_back(s);
        } else {
            EXPECT_EQ(c.td == kTDBoolean ? flag : item, c.value) << c.format << " " << c.input;
        }
    }
}

TEST_F(ScanEngineTest, EnumTakesTheLongestItem) {
    // "write-only" and "write-only (truncate)" both start the input.
    uint16_t item = 0;
    Add(kTDOpenModeEnum, &item);
    // The shorter item 2 also fits here; picking it would leave " (truncate)!" unread and give the
    // wrong mode.
    EXPECT_EQ(DoStrScanfNode(0, Str("%s"), Str("write-only (truncate)!"), nullptr, 0, nullptr, 1, nullptr, List(),
                             Map()),
              0);
    EXPECT_EQ(item, 3);
}

TEST_F(ScanEngineTest, StringTakesTheRestInSingleValueMode) {
    LStrHandle s = nullptr;
    ScanInput in;
    in.td = &GetBuiltInTD(kTDString);
    in.output = &s;
    unsigned char text[] = "one two";
    StringByteStream stream(text, 7);
    MgErr status = 0;
    // In list mode "%s" would stop at the blank and give "one"; here it runs to the end of the
    // stream.
    EXPECT_EQ(ScanFromStream(in, reinterpret_cast<unsigned char const*>("%s"), 2, stream, &status, 0), 0);
    m_handles.push_back(s);
    EXPECT_EQ(status, mgNoErr);
    EXPECT_EQ(Text(s), "one two");
}

TEST_F(ScanEngineTest, TokensAndSetsLongerThanTheInputLookedAtAtOnce) {
    std::string const a63(63, 'a');
    std::string const a64(64, 'a');
    std::string const a200(200, 'a');
    std::string const x130(130, 'x');
    // Lengths of 63, 64 and 65 lie around 64 bytes, and 130 and 200 go well beyond, so a token
    // must come out whole wherever it crosses such a boundary. A width still cuts it: "%70s" on
    // 200 bytes leaves 130. Blanks skipped ahead of a token do not count towards it.
    struct {
        char const* format;
        std::string input;
        std::string token;
        std::string rest;
    } const cases[] = {
        {"%s", a63 + " b", a63, " b"},
        {"%s", a64 + " b", a64, " b"},
        {"%s", a64 + "a\tb", a64 + "a", "\tb"},
        {"%s", a200, a200, ""},              {"%70s", a200, std::string(70, 'a'), std::string(130, 'a')},
        {"%64s", a200, a64, std::string(136, 'a')}, {"%[a]", a200 + ",x", a200, ",x"},
        {"%[^,]", x130 + ",y", x130, ",y"},  {"%[^,]", x130, x130, ""},           {"%s", "  " + a64 + " ", a64, " "},
    };
    for (auto const& c : cases) {
        LStrHandle out = nullptr;
        m_pairs.clear();
        m_map.reset();
        Add(kTDString, &out);
        LStrHandle rest = nullptr;
        EXPECT_EQ(DoStrScanfNode(0, Str(c.format), Str(c.input), &rest, 0, nullptr, 1, nullptr, List(), Map()), 0)
            << c.format << " on " << c.input.size() << " bytes";
        m_handles.push_back(out);
        m_handles.push_back(rest);
        EXPECT_EQ(Text(out), c.token) << c.format << " on " << c.input.size() << " bytes";
        EXPECT_EQ(Text(rest), c.rest) << c.format << " on " << c.input.size() << " bytes";
    }
}

// Format then scan with the same specifier gives the value back.
TEST_F(ScanEngineTest, RoundTrip) {
    // The values are picked to survive their format's digits, as -2.5 does with three decimals, so
    // the comparison can be exact. "%,;" makes the comma the decimal separator in both directions.
    struct {
        char const* format;
        int32_t td;
        double value;
    } const cases[] = {
        {"%d", kTDInt32, -123456}, {"%x", kTDInt32, 48879},   {"%o", kTDInt32, 511},     {"%b", kTDInt32, 10},
        {"%.3f", kTDFloat64, -2.5}, {"%e", kTDFloat64, 6.25e-9}, {"%g", kTDFloat64, 1e10}, {"%s", kTDBoolean, 1},
        {"%s", kTDBoolean, 0},      {"%,;%.2f", kTDFloat64, 3.75}, {"%d", kTDOpenModeEnum, 2}, {"%s", kTDOpenModeEnum, 1},
    };
    for (auto const& c : cases) {
        double f = c.value;
        int32_t i = static_cast<int32_t>(c.value);
        unsigned char b = c.value != 0;
        uint16_t e = static_cast<uint16_t>(c.value);
        void* data = c.td == kTDFloat64 ? static_cast<void*>(&f)
                     : c.td == kTDInt32 ? static_cast<void*>(&i)
                     : c.td == kTDBoolean ? static_cast<void*>(&b) : static_cast<void*>(&e);
        m_pairs.clear();
        m_map.reset();
        Add(c.td, data);
        LStrHandle text = nullptr;
        ASSERT_EQ(DoStrPrintfNode(0, Str(c.format), nullptr, &text, 1, List(), Map()), mgNoErr) << c.format;
        m_handles.push_back(text);
        // Overwrites the values with ones that their cases do not expect, so a scan that stores
        // nothing cannot pass.
        f = 0;
        i = 0;
        b = 2;
        e = 9;
        EXPECT_EQ(DoStrScanfNode(0, Str(c.format), text, nullptr, 0, nullptr, 1, nullptr, List(), Map()), 0)
            << c.format << " " << Text(text);
        double const back = c.td == kTDFloat64 ? f : c.td == kTDInt32 ? i : c.td == kTDBoolean ? b : e;
        EXPECT_EQ(back, c.value) << c.format << " " << Text(text);
    }
}

TEST_F(ScanEngineTest, MeasureComplexTextCountsOneComplexNumber) {
    // The result counts bytes, leading blanks included. A sign with no number behind it is not
    // counted, so "1.5 +" gives 3, and a limit of 5 cuts "1.5 +2.0 i" down to the same case. An
    // exponent letter without digits is left out too: "2e" gives 1.
    struct {
        char const* text;
        int32_t limit;
        int32_t expected;
    } const cases[] = {
        {"1.5 +2.0 i", 100, 10}, {"3i", 100, 2},        {"  -2 x", 100, 4},   {"x1", 100, 0},
        {"1e5+1e-3i", 100, 9},   {"1.5 +", 100, 3},     {"1.5 +2.0 i", 5, 3}, {"- 4 - 2 i,", 100, 9},
        {"2e", 100, 1},          {".5-.5i", 100, 6},    {"", 100, 0},
    };
    for (auto const& c : cases) {
        std::string text = c.text;
        StringByteStream stream(reinterpret_cast<unsigned char*>(text.data()), static_cast<int32_t>(text.size()));
        // Starts nonzero, so the check for no error proves that the call sets it.
        MgErr status = 7;
        EXPECT_EQ(MeasureComplexText(stream, c.limit, '.', &status), c.expected) << c.text;
        EXPECT_EQ(status, mgNoErr);
        // Measuring only looks ahead; the stream must still hold its full text for the read that
        // follows.
        EXPECT_EQ(stream.Remaining(), static_cast<int32_t>(text.size())) << c.text;
    }
}

TEST_F(ScanEngineTest, ComplexOutputs) {
    // The result column holds the size of the error code without its sign. A lone "3i" has a real
    // part of 0, a lone "-2" an imaginary part of 0, and the width in "%3f" ends the read before
    // the imaginary part.
    struct {
        char const* format;
        char const* input;
        int32_t result;
        double re, im;
    } const cases[] = {
        {"%f", "1.5 +2.0 i", 0, 1.5, 2.0}, {"%f", "3i", 0, 0, 3},           {"%f", "-2", 0, -2, 0},
        {"%f;", "1 -1e1 i;", 0, 1, -10},   {"%,;%f", "0,5 +1,5 i", 0, 0.5, 1.5}, {"%f", "abc", 85, 0, 0},
        {"%3f", "1.5 +2.0 i", 0, 1.5, 0},
    };
    for (auto const& c : cases) {
        double z[2] = {-1, -1};
        m_pairs.clear();
        m_map.reset();
        Add(kTDComplex128, z);
        FormatValueList* list = List();
        int32_t const result = DoStrScanfNode(0, Str(c.format), Str(c.input), nullptr, 0, nullptr, 1, nullptr, list, Map());
        EXPECT_EQ(result == 0 ? 0 : std::abs(result), c.result) << c.format << " " << c.input;
        if (c.result == 0) {
            EXPECT_EQ(z[0], c.re) << c.format << " " << c.input;
            EXPECT_EQ(z[1], c.im) << c.format << " " << c.input;
        }
    }
}

// Real numbers read exactly, with the current separator, within the width,
// and with SI prefixes only under "p".
TEST_F(ScanEngineTest, RealNumbers) {
    // Overflow is not an error: -1e400 reads as negative infinity. A prefix letter counts under
    // "%p" and "%P" when it directly follows the digits, so "1.5k" gives 1500 but "2.5 m" stays
    // 2.5 with " m" left over. A lone "." is no number and yields the default -1.
    struct {
        char const* format;
        char const* input;
        MgErr result;
        double value;
        char const* rest;
    } const cases[] = {
        {"%f", "0.1", 0, 0.1, ""},
        {"%f", "+2.5e-3x", 0, 2.5e-3, "x"},
        {"%f", "-1e400", 0, -HUGE_VAL, ""},
        {"%f", "4.9e-324", 0, 4.9e-324, ""},
        {"%f", "1.7976931348623157e308", 0, 1.7976931348623157e308, ""},
        {"%f", "inf", 0, HUGE_VAL, ""},
        {"%3f", "12345", 0, 123, "45"},
        {"%,;%f", "2,75", 0, 2.75, ""},
        {"%f", "1.5k", 0, 1.5, "k"},
        {"%p", "1.5k", 0, 1500, ""},
        {"%p", "2.5 m", 0, 2.5, " m"},
        {"%P", "3u", 0, 3e-6, ""},
        {"%f", ".", -85, -1, "."},
    };
    for (auto const& c : cases) {
        double v = 0;
        double d = -1;
        m_pairs.clear();
        m_map.reset();
        Add(kTDFloat64, &v);
        void* const defaults[] = {&d};
        LStrHandle rest = nullptr;
        EXPECT_EQ(DoStrScanfNode(0, Str(c.format), Str(c.input), &rest, 0, nullptr, 1, defaults, List(), Map()),
                  c.result)
            << c.format << " " << c.input;
        m_handles.push_back(rest);
        // Compared without tolerance, so the reader has to give the nearest double, also at the
        // smallest and largest values.
        EXPECT_EQ(v, c.value) << c.format << " " << c.input;
        EXPECT_EQ(Text(rest), c.rest) << c.format << " " << c.input;
    }
}

// An output that is its own default keeps its value when its text does not
// parse.
TEST_F(ScanEngineTest, FailedParseLeavesAnOutputThatIsItsOwnDefault) {
    double z[2] = {7, 8};
    Add(kTDComplex128, z);
    void* const defaults[] = {z};
    // The real part is read and the "+" has no number behind it, so this succeeds with an
    // imaginary part of 0 over the old 8.
    EXPECT_EQ(DoStrScanfNode(0, Str("%f"), Str("1 +x"), nullptr, 0, nullptr, 1, defaults, List(), Map()), 0);
    EXPECT_EQ(z[0], 1);
    EXPECT_EQ(z[1], 0);
    // There is no digit before the "i", so the read fails and both parts keep what the first scan
    // stored.
    EXPECT_EQ(DoStrScanfNode(0, Str("%f"), Str("i"), nullptr, 0, nullptr, 1, defaults, List(), Map()), -85);
    EXPECT_EQ(z[0], 1);
    EXPECT_EQ(z[1], 0);
    m_pairs.clear();
    m_map.reset();
    double seconds = 42;
    Add(kTDFloat64, &seconds);
    void* const own[] = {&seconds};
    // Checks just that it fails, not with which code; the point is that the time output keeps its
    // 42.
    EXPECT_NE(DoStrScanfNode(0, Str("%<%H:%M>t"), Str("xx:yy"), nullptr, 0, nullptr, 1, own, List(), Map()), 0);
    EXPECT_EQ(seconds, 42);
}

// Substrings and tags cannot hold scanned text: in list mode nothing is
// taken, in single-value mode "%s" passes over the rest.
TEST_F(ScanEngineTest, SubstringAndTagOutputsTakeNothingInListMode) {
    TDR const sub = SubStringTD();
    TDR const tag = TagTD();
    ASSERT_FALSE(sub.IsEmpty());
    ASSERT_FALSE(tag.IsEmpty());
    SubStringRec view{nullptr, 0, 1};
    LStrHandle name = nullptr;
    int32_t n = 0;
    AddType(sub, &view);
    AddType(tag, &name);
    Add(kTDInt32, &n);
    LStrHandle rest = nullptr;
    // Had either "%s" consumed the 5, the "%d" would have found "tail" and failed.
    EXPECT_EQ(DoStrScanfNode(0, Str("%s%s%d"), Str("5 tail"), &rest, 0, nullptr, 3, nullptr, List(), Map()), 0);
    m_handles.push_back(rest);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(Text(rest), " tail");
    ScanInput in;
    in.td = &sub;
    in.output = &view;
    unsigned char text[] = "one two";
    StringByteStream stream(text, 7);
    MgErr status = 0;
    EXPECT_EQ(ScanFromStream(in, reinterpret_cast<unsigned char const*>("%s"), 2, stream, &status, 0), 0);
    EXPECT_EQ(status, mgNoErr);
}

// The remaining string may be the input handle itself.
TEST_F(ScanEngineTest, RemainingStringMayBeTheInput) {
    int32_t n = 0;
    Add(kTDInt32, &n);
    LStrHandle text = Str("12 and the rest of a line");
    // The same handle is read as input and written as output, so the rest must not overwrite text
    // that is still to be scanned. It begins with the blank after 12.
    EXPECT_EQ(DoStrScanfNode(0, Str("%d"), text, &text, 0, nullptr, 1, nullptr, List(), Map()), 0);
    EXPECT_EQ(n, 12);
    EXPECT_EQ(Text(text), " and the rest of a line");
}

TEST_F(ScanEngineTest, PathOutputTakesOneToken) {
    int32_t entry = -1;
    // Looks for the path type by its type code among the first 800 built-in entries, so the test
    // does not depend on the entry's index.
    for (int32_t i = 0; i < 800 && entry < 0; ++i)
        if (GetBuiltInTD(i).GetTypeCode() == 0x32)
            entry = i;
    ASSERT_GE(entry, 0);
    Path_t** path = nullptr;
    Add(entry, &path);
    EXPECT_EQ(DoStrScanfNode(0, Str("%s"), Str("/tmp/a 5"), nullptr, 0, nullptr, 1, nullptr, List(), Map()), 0);
    EXPECT_EQ(PathTextString(path), "/tmp/a");
    // The second scan writes into the path that the first one created. The set stops only at the
    // comma, so a path with a blank in it is taken whole.
    EXPECT_EQ(DoStrScanfNode(0, Str("%[^,],"), Str("/x/y z,"), nullptr, 0, nullptr, 1, nullptr, List(), Map()), 0);
    EXPECT_EQ(PathTextString(path), "/x/y z");
    FDestroyPath(&path);
}

// A string output or the remaining string may be the input handle itself:
// the scan still reads the input as it was.
TEST_F(ScanEngineTest, OutputHandleIsTheInput) {
    std::string const word(300, 'w');
    // The 300-byte word covers a long token written back over its own source. With "%s%d" the
    // blank between the two is skipped by the number.
    struct {
        char const* format;
        bool tokenIsInput, restIsInput;
        std::string token;
        int32_t number;
        std::string rest;
    } const cases[] = {
        {"%s %d", true, false, "ab", 42, " tail"},
        {"%s %d", true, true, "ab", 42, " tail"},
        {"%s%d", true, false, word, 7, ""},
        {"%s %d", false, true, "ab", 42, " tail"},
    };
    for (auto const& c : cases) {
        std::string const text = c.token + " " + std::to_string(c.number) + c.rest;
        LStrHandle input = Str(text);
        LStrHandle other = nullptr;
        int32_t n = 0;
        m_pairs.clear();
        m_map.reset();
        // Registers the address of the input handle itself, so storing the token changes the very
        // string being scanned.
        Add(kTDString, c.tokenIsInput ? &input : &other);
        Add(kTDInt32, &n);
        LStrHandle otherRest = nullptr;
        LStrHandle* rest = c.restIsInput ? &input : &otherRest;
        EXPECT_EQ(DoStrScanfNode(0, Str(c.format), input, rest, 0, nullptr, 2, nullptr, List(), Map()), 0) << text;
        m_handles.push_back(other);
        m_handles.push_back(otherRest);
        EXPECT_EQ(n, c.number) << text;
        // When both roles share the handle, the remaining string is stored last and replaces the
        // token, so the token can be checked only when the rest goes elsewhere.
        if (!c.restIsInput) {
            EXPECT_EQ(Text(c.tokenIsInput ? input : other), c.token) << text;
        }
        EXPECT_EQ(Text(*rest), c.rest) << text;
    }
}

}  // namespace ZB_FILE_LOCAL
