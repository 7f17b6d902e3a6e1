/*
 * Checks the exact text that format strings give for numbers, Booleans, strings, tags, substrings,
 * enums, complex values, paths, refnums and numbers with units. A value goes in alone, as a type
 * and a data pointer, through FormatAppend or a FormatInput, or as part of a list bound with Add,
 * through DoStrPrintfNode or FormatConcat. Most calls write to a string handle that starts null
 * and is given to m_handles afterwards, while FormatToStream fills a fixed buffer and reports a
 * status. The unit tests have a fixture of their own, because the unit tables must be set up
 * before a unit is looked up.
 */
#include "diagram/format/FormatEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "diagram/format/FormatNodes.h"
#include "diagram/format/UnitString.h"
#include "diagram/format/UnitTable.h"
#include "execsupp/values/RefObjList.h"
#include "manager/text/StringLStr.h"
#include "typedesc/refnum/TDUserDefinedRefnumKinds.h"
#include "typedesc/numeric/TDNumericHandles.h"
#include "diagram/format/FormatTestValues.h"
#include "manager/text/StringSupport.h"
#include "manager/text/SubStringRec.h"
#include "manager/path/PathText.h"

namespace ZB_FILE_LOCAL {

using FormatEngineTest = FormatNodeTest;

// One value in single-value mode through FormatAppend.
struct Case {
    char const* format;
    int32_t td;
    double number;  // Float64, Int32 or Boolean (nonzero) by td
    char const* expected;
};

// Converts the number to all three forms and lets td pick the one to point at. Any td other than
// Float64 and Int32 is read as a Boolean, so a row of another type needs a branch of its own here.
std::string FormatOne(FormatEngineTest& t, Case const& c) {
    double f = c.number;
    int32_t i = static_cast<int32_t>(c.number);
    unsigned char b = c.number != 0;
    void const* data = c.td == kTDFloat64 ? static_cast<void const*>(&f)
                       : c.td == kTDInt32 ? static_cast<void const*>(&i)
                                          : static_cast<void const*>(&b);
    LStrHandle out = nullptr;
    std::string const format = c.format;
    EXPECT_EQ(FormatAppend(0, nullptr, GetBuiltInTD(c.td), data, static_cast<int32_t>(format.size()),
                           reinterpret_cast<unsigned char const*>(format.data()), &out),
              mgNoErr);
    std::string const text = FormatEngineTest::Text(out);
    t.m_handles.push_back(out);
    return text;
}

// A lone value is spent by the first conversion, and later ones are copied as text: "%d %d" of 3
// gives "3 %d". A separator directive is no conversion, so "%,;%.1f" still formats the value and
// gives "1,5". After the value is spent the directive is still swallowed, which is why
// "%.1f%,;%.1f" gives "1.5%.1f".
TEST_F(FormatEngineTest, ConversionsOfOneValue) {
    // Widths count the sign, so "%+05d" of 5 is "+0005". "%_3f" keeps three significant digits,
    // which turns 123456 into "123000" and 0.00123456 into "0.00123". "%#f" drops the trailing
    // zeros, "\\41" is a hexadecimal escape for "A", and an unfinished conversion such as "%5" is
    // copied as it stands.
    Case const cases[] = {
        {"%5.2f", kTDFloat64, M_PI, " 3.14"},
        {"%-5d|", kTDInt32, 7, "7    |"},
        {"%05d", kTDInt32, -42, "-0042"},
        {"%+d", kTDInt32, 5, "+5"},
        {"%+05d", kTDInt32, 5, "+0005"},
        {"%+5d", kTDInt32, 5, "   +5"},
        {"%-+4d|", kTDInt32, 5, "+5  |"},
        {"%+6s|", kTDBoolean, 1, "  TRUE|"},
        {"%s", kTDBoolean, 1, "TRUE"},
        {"%s", kTDBoolean, 0, "FALSE"},
        {"%.1s", kTDBoolean, 1, "T"},
        {"%d", kTDBoolean, 1, "1"},
        {"%g", kTDFloat64, 1234567.0, "1234567.000000"},
        {"%g", kTDFloat64, 0.00001, "1.000000E-5"},
        {"%.2e", kTDFloat64, 1500, "1.50E+3"},
        {"%x", kTDInt32, 255, "FF"},
        {"%o", kTDInt32, 8, "10"},
        {"%b", kTDInt32, 5, "101"},
        {"abc%", kTDInt32, 1, "abc%"},
        {"100%%", kTDInt32, 1, "100%"},
        {"a\\tb\\41", kTDInt32, 1, "a\tbA"},
        {"%d %d", kTDInt32, 3, "3 %d"},
        {"%.1f%,;%.1f", kTDFloat64, 1.5, "1.5%.1f"},
        {"%,;%.1f", kTDFloat64, 1.5, "1,5"},
        {"%#f", kTDFloat64, 1.5, "1.5"},
        {"%_3f", kTDFloat64, 123456, "123000"},
        {"%_3f", kTDFloat64, 0.00123456, "0.00123"},
        {"%_3d", kTDInt32, 123456, "123000"},
        {"%5", kTDInt32, 1, "%5"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(FormatOne(*this, c), c.expected) << c.format;
}

TEST_F(FormatEngineTest, DecimalSeparatorAppliesToLaterConversionsOnly) {
    double a = 1.5;
    double b = 2.5;
    Add(kTDFloat64, &a);
    Add(kTDFloat64, &b);
    LStrHandle out = nullptr;
    // The directive itself writes nothing; the blank in the result is the one before it in the
    // format.
    EXPECT_EQ(DoStrPrintfNode(0, Str("%.1f %,;%.1f"), nullptr, &out, Count(), List(), Map()), mgNoErr);
    m_handles.push_back(out);
    EXPECT_EQ(Text(out), "1.5 2,5");
}

TEST_F(FormatEngineTest, ListModeTexts) {
    int32_t n = 2;
    LStrHandle s = Str("ab\ncd");
    Add(kTDInt32, &n);
    Add(kTDString, &s);
    LStrHandle out = nullptr;
    // Positions count from 1. The "%s" without a position goes on after the last one used, so
    // after "%1$03d" it takes value 2 again. The initial text ">" comes before everything.
    EXPECT_EQ(DoStrPrintfNode(0, Str("%2$s|%1$03d|%s"), Str(">"), &out, Count(), List(), Map()), mgNoErr);
    m_handles.push_back(out);
    EXPECT_EQ(Text(out), ">ab\ncd|002|ab\ncd");
}

// Tags are long strings; substrings are views with a stride. Both write
// their bytes under any letter, cut to the precision, and take "%s " by
// default.
TEST_F(FormatEngineTest, TagsAndSubstringsWriteTheirBytes) {
    TDR const tag = TagTD();
    TDR const sub = SubStringTD();
    ASSERT_FALSE(tag.IsEmpty());
    ASSERT_FALSE(sub.IsEmpty());
    LStrHandle name = Str("dev1/ai0");
    unsigned char const bytes[] = "a1b2c3";
    // Three bytes, two apart: the view reads "a", "b" and "c" and skips the digits.
    SubStringRec view{bytes, 3, 2};
    // A view of length 0 may have a null pointer; it writes nothing.
    SubStringRec empty{nullptr, 0, 1};
    AddType(tag, &name);
    AddType(sub, &view);
    AddType(sub, &empty);
    LStrHandle out = nullptr;
    EXPECT_EQ(DoStrPrintfNode(0, Str("%s|%.2s|%s|"), nullptr, &out, Count(), List(), Map()), mgNoErr);
    m_handles.push_back(out);
    EXPECT_EQ(Text(out), "dev1/ai0|ab||");
    // The count of 2 leaves the second view out although it is bound. The result handle is used
    // again, and its old text is replaced, not added to.
    EXPECT_EQ(DoStrPrintfNode(0, Str("%-10s|%4s"), nullptr, &out, 2, List(), Map()), mgNoErr);
    EXPECT_EQ(Text(out), "dev1/ai0  | abc");
    // The third value is empty but still gets the blank of its default conversion, so the text
    // ends in two blanks.
    EXPECT_EQ(DoStrPrintfNode(0, nullptr, nullptr, &out, Count(), List(), Map()), mgNoErr);
    EXPECT_EQ(Text(out), "dev1/ai0 abc  ");
}

TEST_F(FormatEngineTest, EnumWritesItemNameClampedToRange) {
    uint16_t v = 1;
    // Past the last item, so it takes the last item's name, which the precision of 5 then cuts to
    // "write".
    uint16_t past = 40;
    Add(kTDOpenModeEnum, &v);
    Add(kTDOpenModeEnum, &past);
    LStrHandle out = nullptr;
    // Three conversions for two values are refused. The same call without the spare one succeeds
    // below.
    EXPECT_EQ(DoStrPrintfNode(0, Str("%s/%.5s/%d"), nullptr, &out, 2, List(), Map()), -84);
    EXPECT_EQ(DoStrPrintfNode(0, Str("%s/%.5s"), nullptr, &out, 2, List(), Map()), mgNoErr);
    m_handles.push_back(out);
    EXPECT_EQ(Text(out), "read-only/write");
}

TEST_F(FormatEngineTest, ComplexValueHasBothParts) {
    // The real part comes first, then the imaginary one. A single conversion formats both.
    double z[2] = {1.5, 2.0};
    LStrHandle out = nullptr;
    EXPECT_EQ(FormatAppend(0, nullptr, GetBuiltInTD(kTDComplex128), z, 4, reinterpret_cast<unsigned char const*>("%.1f"),
                           &out),
              mgNoErr);
    m_handles.push_back(out);
    EXPECT_EQ(Text(out), "1.5 +2.0 i");
    // The sign of the imaginary part joins the two numbers: "+2.0" before, "-2.0" now. "%_2f"
    // keeps two significant digits, so 1.5 stays "1.5" and 2 becomes "2.0".
    z[1] = -2;
    EXPECT_EQ(FormatAppend(0, nullptr, GetBuiltInTD(kTDComplex128), z, 4, reinterpret_cast<unsigned char const*>("%_2f"),
                           &out),
              mgNoErr);
    EXPECT_EQ(Text(out), "1.5 -2.0 i");
}

TEST_F(FormatEngineTest, FileModeWritesPlatformLineEnds) {
    LStrHandle const saved = gEOLChar;
    LStrHandle eol = Str("\r\n");
    gEOLChar = eol;
    LStrHandle s = Str("a\nb");
    unsigned char buffer[32];
    StringByteStream stream(buffer, sizeof buffer);
    FormatInput in;
    // Setting td and data, and no pairs, makes this a single value and not a list.
    in.td = &GetBuiltInTD(kTDString);
    in.data = &s;
    // Starts as an error so that the call has to store mgNoErr itself.
    MgErr status = 1;
    std::string const format = "%s\\n";
    // The last argument of 1 asks for file line ends. The line feed inside the string and the one
    // from the escape both become "\r\n", which makes six bytes.
    int32_t const n = FormatToStream(in, reinterpret_cast<unsigned char const*>(format.data()),
                                     static_cast<int32_t>(format.size()), stream, &status, 1);
    gEOLChar = saved;
    EXPECT_EQ(status, mgNoErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(n)), "a\r\nb\r\n");
}

TEST_F(FormatEngineTest, ShortStreamStopsWithEndOfBuffer) {
    int32_t v = 123456;
    unsigned char buffer[8] = {};
    // The stream is told of four of the eight bytes. The ten places of "%10d" cannot fit, and the
    // zero checked at buffer[4] shows that nothing is written past the limit.
    StringByteStream stream(buffer, 4);
    FormatInput in;
    in.td = &GetBuiltInTD(kTDInt32);
    in.data = &v;
    MgErr status = 0;
    EXPECT_EQ(FormatToStream(in, reinterpret_cast<unsigned char const*>("%10d"), 4, stream, &status, 0), -1);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(buffer[4], 0);
}

TEST_F(FormatEngineTest, FormatConcatUsesTheTypeDefault) {
    double f = 2.5;
    Add(kTDFloat64, &f);
    LStrHandle out = nullptr;
    unsigned char const prefix[] = "x=";
    // No type is passed. It is found through the map by the index 0, and an empty format then
    // means the default of that type, six decimals for a Float64.
    EXPECT_EQ(FormatConcat(2, prefix, Map(), 0, &f, 0, nullptr, &out), mgNoErr);
    m_handles.push_back(out);
    EXPECT_EQ(Text(out), "x=2.500000");
    // One value is bound, so index 5 has no entry in the map.
    EXPECT_EQ(FormatConcat(2, prefix, Map(), 5, &f, 0, nullptr, &out), mgArgErr);
}

TEST_F(FormatEngineTest, FormatConcatValueMayBeTheResult) {
    struct {
        char const* format;
        char const* text;
    } const cases[] = {{"%s", "abxyz"}, {"%.2s", "abxy"}, {"<%s>", "ab<xyz>"}, {"%5s", "ab  xyz"},
                         {"%+5s", "ab  xyz"}};
    for (auto const& c : cases) {
        // Each pass binds a new handle, so the pairs and the map of the pass before have to go
        // first.
        m_pairs.clear();
        m_map.reset();
        // The same handle is value and result, so its text has to be read before the result is
        // overwritten. For "%5s" that gives "ab", two blanks and "xyz"; the "+" in the last row
        // changes nothing for a string.
        LStrHandle out = Str("xyz");
        Add(kTDString, &out);
        unsigned char const prefix[] = "ab";
        EXPECT_EQ(FormatConcat(2, prefix, Map(), 0, &out, static_cast<int32_t>(std::strlen(c.format)),
                               reinterpret_cast<unsigned char const*>(c.format), &out),
                  mgNoErr);
        EXPECT_EQ(Text(out), c.text) << c.format;
    }
}

TEST_F(FormatEngineTest, FormatConcatPrefixMayBeTheResultsOwnText) {
    std::string const tail(4000, 'v');
    LStrHandle value = Str(tail);
    Add(kTDString, &value);
    // The precision equals the length of the value, so both formats must give the same text, one
    // of them with a cut to work out.
    for (char const* format : {"%s", "%.4000s"}) {
        LStrHandle out = Str("ab");
        // A block after it, so that the result moves as it grows, while its
        // own text is the prefix.
        Str("after");
        // The prefix points into the result's own block. Growing from 2 to 4002 bytes may move
        // that block, and a prefix read through the old pointer after the move would be garbage.
        EXPECT_EQ(FormatConcat(2, (*out)->str, Map(), 0, &value, static_cast<int32_t>(std::strlen(format)),
                               reinterpret_cast<unsigned char const*>(format), &out),
                  mgNoErr);
        EXPECT_EQ(Text(out), "ab" + tail) << format;
    }
}

class FormatUnitsTest : public FormatNodeTest {
protected:
    void SetUp() override {
        FormatNodeTest::SetUp();
        InitUnits();
    }
    void TearDown() override {
        UninitUnits();
        FormatNodeTest::TearDown();
    }
    // The value is given in the unit of the type itself. A unit in braces in the format converts
    // it for the text.
    std::string Format(std::string const& f, double value) {
        LStrHandle out = nullptr;
        EXPECT_EQ(FormatAppend(0, nullptr, GetBuiltInTD(kTDSpeedUnits), &value, static_cast<int32_t>(f.size()),
                               reinterpret_cast<unsigned char const*>(f.data()), &out),
                  mgNoErr);
        m_handles.push_back(out);
        return Text(out);
    }
    // An entry of the built-in types. Format passes the address of a double, so the entry has to
    // be a numeric type of that width, with units.
    static constexpr int32_t kTDSpeedUnits = 56;
};

TEST_F(FormatUnitsTest, UnitTexts) {
    char unit[64];
    // The unit text is read from the type, so the test does not depend on how the tables spell it.
    int32_t const n = UnitStringOf(TDRNumeric(GetBuiltInTD(kTDSpeedUnits).GetTDImpPtr(), 1).GetUnits(), unit, 64);
    std::string const own(unit, static_cast<size_t>(n));
    EXPECT_EQ(Format("%.1f", 2.5), "2.5 " + own);
    // A unit that cannot be resolved is written after a "?", and the number is left unconverted.
    EXPECT_EQ(Format("%.1{no such unit}f", 2.5), "2.5 ?no such unit");
    // The letter "d" writes the number without its unit.
    EXPECT_EQ(Format("%d", 2), "2");
    EXPECT_EQ(Format("%.1{" + own + "}f", 2.5).substr(0, 4), "2.5 ");
}

// Under SI and engineering notation a unit text's prefix moves with the
// power the number is written with; other notations keep the text.
TEST_F(FormatUnitsTest, UnitPrefixFollowsThePower) {
    // Values are in m/s. 1500 is 1500000 mm/s, yet "%.1{mm/s}p" writes "1.5 km/s", because the
    // prefix in the format is only a start. Under plain "e" the text is kept: 2500 in km/s is
    // "2.5E+0 km/s". Without a unit in the format the prefix goes to the number, as in "1.5k s^-1
    // m". 1e24 still finds the prefix "Y", but 1e27 and 1e-27 find none and are written with an
    // exponent and a unit without prefix.
    struct {
        char const* format;
        double value;
        char const* expected;
    } const cases[] = {
        {"%.1{m/s}p", 1500, "1.5 km/s"},
        {"%.1{km/s}p", 1500, "1.5 km/s"},
        {"%.1{mm/s}p", 1500, "1.5 km/s"},
        {"%.1{mm/s}p", 1.5, "1.5 m/s"},
        {"%.1{km/s}p", 0.002, "2.0 mm/s"},
        {"%^.1{mm/s}e", 0.0025, "2.5 mm/s"},
        {"%.1{mm/s}f", 0.0025, "2.5 mm/s"},
        {"%.1{km/s}e", 2500, "2.5E+0 km/s"},
        {"%#{m/s}p", 1500, "1.5 km/s"},
        {"%.1p", 1500, "1.5k s^-1 m"},
        {"%.1{km/s}p", 1e27, "1.0E+27 m/s"},
        {"%.1{m/s}p", 1e27, "1.0E+27 m/s"},
        {"%.1{mm/s}p", 1e-27, "1.0E-27 m/s"},
        {"%.1{km/s}p", 1e24, "1.0 Ym/s"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Format(c.format, c.value), c.expected) << c.format << " " << c.value;
}

// A refnum prints the name of its object, padded without the sign rules
// and not cut by the precision; without an object it prints nothing.
TEST_F(FormatEngineTest, RefnumPrintsItsObjectName) {
    TDR const type = TDRUserDefinedTagRefnum();
    LStrHandle name = nullptr;
    LStrHAppendCStr(&name, "dev/fmt");
    m_handles.push_back(name);
    uint32_t refnum = 0;
    ASSERT_EQ(RefObjFindByName(name, &refnum, type, nullptr), mgNoErr);
    // Zero stands for no object in the cases below, so the refnum under test must differ from it.
    ASSERT_NE(refnum, 0u);
    uint32_t const none = 0;
    // "dev/fmt" has seven letters, so "%+10.2s" puts three blanks before it and ignores both the
    // "+" and the precision. The letter does not matter either: "d" writes the name as "s" does.
    struct {
        char const* format;
        uint32_t const* refnum;
        char const* expected;
    } const cases[] = {
        {"%s", &refnum, "dev/fmt"},     {"%+10.2s|", &refnum, "   dev/fmt|"}, {"%-9d|", &refnum, "dev/fmt  |"},
        {"[%s]", &none, "[]"},
    };
    for (auto const& c : cases) {
        LStrHandle out = nullptr;
        std::string const format = c.format;
        EXPECT_EQ(FormatAppend(0, nullptr, type, c.refnum, static_cast<int32_t>(format.size()),
                               reinterpret_cast<unsigned char const*>(format.data()), &out),
                  mgNoErr);
        m_handles.push_back(out);
        EXPECT_EQ(Text(out), c.expected) << c.format;
    }
    LStrHandle out = nullptr;
    // The default for a lone refnum is the bare name, without the blank that list values get.
    EXPECT_EQ(FormatAppend(0, nullptr, type, &refnum, 0, nullptr, &out), mgNoErr);
    m_handles.push_back(out);
    EXPECT_EQ(Text(out), "dev/fmt");
}

// Texts pad with blanks whatever the flags: strings, tags, substrings,
// enum names, Boolean words, paths and refnum names. Numbers, times and
// Booleans under numeric letters pad with "0". Left-justified fields pad
// with blanks on the right. "+" signs numbers only.
TEST_F(FormatEngineTest, TextsPadWithBlanksAndNumbersWithZeros) {
    LStrHandle text = Str("ab");
    unsigned char const bytes[] = "a1b2";
    SubStringRec view{bytes, 2, 2};
    unsigned char yes = 1;
    uint16_t mode = 1;
    int32_t seven = 7;
    double half = 1.5;
    int32_t seconds = 61;
    // The entry number of a path type is searched for by its type code, and the first match among
    // the 800 entries is used.
    int32_t pathEntry = -1;
    for (int32_t i = 0; i < 800 && pathEntry < 0; ++i)
        if (GetBuiltInTD(i).GetTypeCode() == 0x32)
            pathEntry = i;
    ASSERT_GE(pathEntry, 0);
    Path_t** path = nullptr;
    ASSERT_EQ(FTextToPath("/a", 2, &path), mgNoErr);
    TDR const refnumType = TDRUserDefinedTagRefnum();
    LStrHandle name = Str("dev/p");
    uint32_t refnum = 0;
    ASSERT_EQ(RefObjFindByName(name, &refnum, refnumType, nullptr), mgNoErr);
    struct Case {
        char const* what;
        char const* conversion;  // after the flags and width
        TDR type;
        void const* data;
        char const* text;  // unpadded; null: as "%" + conversion writes it
        // Whether the flag "0" fills with zeros. The same rows are the ones that get a sign under
        // "+".
        bool zeros;
    } const cases[] = {
        {"string", "s", GetBuiltInTD(kTDString), &text, "ab", false},
        {"string under d", "d", GetBuiltInTD(kTDString), &text, "ab", false},
        {"tag", "s", TagTD(), &text, "ab", false},
        {"substring", "s", SubStringTD(), &view, "ab", false},
        {"character set", "[a-z]", GetBuiltInTD(kTDString), &text, "ab", false},
        {"Boolean word", "s", GetBuiltInTD(kTDBoolean), &yes, "TRUE", false},
        {"enum name", "s", GetBuiltInTD(kTDOpenModeEnum), &mode, "read-only", false},
        {"path", "s", GetBuiltInTD(pathEntry), &path, nullptr, false},
        {"refnum name", "s", refnumType, &refnum, "dev/p", false},
        {"Boolean number", "d", GetBuiltInTD(kTDBoolean), &yes, "1", true},
        {"enum number", "d", GetBuiltInTD(kTDOpenModeEnum), &mode, "1", true},
        {"decimal", "d", GetBuiltInTD(kTDInt32), &seven, "7", true},
        {"unsigned", "u", GetBuiltInTD(kTDInt32), &seven, "7", true},
        {"hexadecimal", "x", GetBuiltInTD(kTDInt32), &seven, "7", true},
        {"octal", "o", GetBuiltInTD(kTDInt32), &seven, "7", true},
        {"binary", "b", GetBuiltInTD(kTDInt32), &seven, "111", true},
        {"fixed", ".1f", GetBuiltInTD(kTDFloat64), &half, "1.5", true},
        {"scientific", ".1e", GetBuiltInTD(kTDFloat64), &half, "1.5E+0", true},
        {"general", ".1g", GetBuiltInTD(kTDFloat64), &half, nullptr, true},
        {"SI", ".1p", GetBuiltInTD(kTDFloat64), &half, nullptr, true},
        {"number under s", ".1s", GetBuiltInTD(kTDFloat64), &half, "1.5", true},
        {"relative time", "<%M:%S>t", GetBuiltInTD(kTDInt32), &seconds, "01:01", true},
    };
    // Puts the flags and width between "%" and the rest of the conversion: "012" and ".1f" give
    // "%012.1f".
    auto format = [&](Case const& c, std::string const& flags) {
        std::string const f = "%" + flags + c.conversion;
        LStrHandle out = nullptr;
        EXPECT_EQ(FormatAppend(0, nullptr, c.type, c.data, static_cast<int32_t>(f.size()),
                               reinterpret_cast<unsigned char const*>(f.data()), &out),
                  mgNoErr);
        m_handles.push_back(out);
        return Text(out);
    };
    // Has to agree with the 12 in the flag strings below and be greater than the length of each
    // unpadded text.
    constexpr size_t kWidth = 12;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string const plain = format(c, "");
        if (c.text) {
            EXPECT_EQ(plain, c.text);
        }
        // A longer text would make the unsigned subtraction below wrap round to a huge fill.
        ASSERT_LT(plain.size(), kWidth);
        std::string const fill(kWidth - plain.size(), ' ');
        std::string const zeros(kWidth - plain.size(), '0');
        // For the decimal 7 this is eleven zeros and "7"; for the string "ab" it is ten blanks and
        // "ab".
        EXPECT_EQ(format(c, "012"), (c.zeros ? zeros : fill) + plain);
        EXPECT_EQ(format(c, "12"), fill + plain);
        // Left justification wins over the zero flag in either order, since zeros on the right
        // would change a number.
        EXPECT_EQ(format(c, "-012"), plain + fill);
        EXPECT_EQ(format(c, "0-12"), plain + fill);
        // The sign takes one of the twelve places, so a signed number has one blank less: ten
        // blanks, "+" and "7". The values in the table are positive, so no row brings a minus of
        // its own.
        EXPECT_EQ(format(c, "+12"), c.zeros ? fill.substr(1) + "+" + plain : fill + plain);
    }
    FDestroyPath(&path);
}

}  // namespace ZB_FILE_LOCAL
