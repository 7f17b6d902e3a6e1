/*
 * Checks both directions of unit handling: text parsed into an offset, a factor and a vector of
 * base-unit exponents, and such vectors written back as text. The fixture builds the unit table's
 * conversions before each test, since defined units cannot be parsed without them. Parse covers
 * the user syntax, while definition mode, which also accepts numbers and operators, is called
 * directly. Later tests cover explicit text ends, dimension checks, short buffers and failing
 * streams, and the last one sends the whole table through both directions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "data/measure/DefinedUnits.h"
#include "diagram/format/UnitParser.h"
#include "diagram/format/UnitString.h"
#include "diagram/format/UnitTable.h"
#include "manager/files/ByteStream.h"
#include "manager/text/StringLStr.h"
#include "support/MemoryTestSupport.h"

namespace ZB_FILE_LOCAL {

// Slots of the base units in a UnitVector. Negative slots are placeholders, so -3 is written $3,
// and slot 9 lies past the nine bases.
constexpr int32_t kRad = 0, kSr = 1, kS = 2, kM = 3, kKg = 4, kA = 5, kK = 6, kCd = 8;

class UnitsTest : public MemoryTest {
protected:
    void SetUp() override {
        MemoryTest::SetUp();
        InitUnits();
        ASSERT_TRUE(UnitsAreBuilt());
    }

    struct Parsed {
        int16_t err;
        UnitConversion cvt;
        int16_t prefix;
    };
    // Parses in user mode, up to the terminating NUL. The cursor is local, so tests that care
    // where parsing stopped call ParseUnitString themselves.
    static Parsed Parse(char const* text) {
        Parsed p{};
        char const* cursor = text;
        p.err = ParseUnitString(&cursor, text + std::strlen(text), &p.cvt, false, &p.prefix);
        return p;
    }
    static UnitVector Vec(std::initializer_list<std::pair<int32_t, int32_t>> slots) {
        UnitVector v;
        for (auto const& [slot, e] : slots)
            v.Add(slot, e);
        return v;
    }
    // Also checks that the returned length matches the text written, which holds as long as the
    // text fits the 256 bytes.
    static std::string Text(UnitVector const& v) {
        char buffer[256];
        int32_t const n = UnitStringOf(v, buffer, sizeof buffer);
        EXPECT_EQ(n, static_cast<int32_t>(std::strlen(buffer)));
        return buffer;
    }
};

TEST_F(UnitsTest, TheTableCountsItsUnitsAndBases) {
    EXPECT_EQ(gTotalUnits, 104);
    EXPECT_EQ(gTotalUnitBases, 9);
    // The table ends at the entry with a null symbol. Base units have no definition and so no
    // conversion, before or after the build.
    EXPECT_EQ(UnitBaseCount(), 9);
    // Every defined unit has a conversion once built, none after.
    for (int32_t i = 0; gUtable[i].symbol; ++i)
        EXPECT_EQ(gUtable[i].conversion != nullptr, gUtable[i].definition != nullptr) << gUtable[i].symbol;
    // Dropping the conversions makes "min" unknown while "km" still parses; building again brings
    // "min" back.
    UninitUnits();
    EXPECT_FALSE(UnitsAreBuilt());
    EXPECT_EQ(gUtable[9].conversion, nullptr);
    EXPECT_EQ(Parse("km").err, kUnitOK);  // base units need no conversion
    EXPECT_EQ(Parse("min").err, kUnitUnknown);
    InitUnits();
    EXPECT_EQ(Parse("min").err, kUnitOK);
}

// A value converts to base units as (value + offset) * factor, so 32 degF gives (32 + 459.67) * 5
// / 9 = 273.15 K. The prefix is the power of ten on the first unit: 3 for "km/h", -3 for "mA h", 0
// for a unit without one. It is 100 when the first unit is divided or has an exponent, or when
// there is no unit. A whole symbol wins over a prefix reading: "min" is 60 s. In "m^3/pint" the
// dimensions cancel and a factor of about 2113.4 remains.
TEST_F(UnitsTest, UserTextsParseIntoTheirConversions) {
    struct Case {
        char const* text;
        double offset, factor;
        UnitVector units;
        int16_t prefix;
    } const cases[] = {
        {"km/h", 0, 1000.0 / 3600, Vec({{kM, 1}, {kS, -1}}), 3},
        {"degF", 459.67, 5.0 / 9, Vec({{kK, 1}}), 0},
        {"dam", 0, 10, Vec({{kM, 1}}), 1},
        {"Pa", 0, 1, Vec({{kKg, 1}, {kM, -1}, {kS, -2}}), 0},
        {"mm", 0, 1e-3, Vec({{kM, 1}}), -3},
        {"min", 0, 60, Vec({{kS, 1}}), 0},
        {"  N m ", 0, 1, Vec({{kKg, 1}, {kM, 2}, {kS, -2}}), 0},
        {"m^2", 0, 1, Vec({{kM, 2}}), 100},
        {"/s", 0, 1, Vec({{kS, -1}}), 100},
        {"k-m", 0, 1000, Vec({{kM, 1}}), 3},
        {"kg\tm", 0, 1, Vec({{kKg, 1}, {kM, 1}}), 0},
        {"deg", 0, M_PI / 180, Vec({{kRad, 1}}), 0},
        {"\"", 0, M_PI / 180 / 3600, Vec({{kRad, 1}}), 0},
        {"lm", 0, 1, Vec({{kSr, 1}, {kCd, 1}}), 0},
        {"m^3/pint", 0, 8 / 3.7854118e-3, UnitVector{}, 100},
        {"$3 s^-2", 0, 1, Vec({{-3, 1}, {kS, -2}}), 0},
        {" - ", 0, 1, UnitVector{}, 100},
        {"", 0, 1, UnitVector{}, 100},
        {"mA h", 0, 3.6, Vec({{kA, 1}, {kS, 1}}), -3},
        {"dpt", 0, 1, Vec({{kM, -1}}), 0},
    };
    for (auto const& c : cases) {
        Parsed const p = Parse(c.text);
        ASSERT_EQ(p.err, kUnitOK) << c.text;
        // The fixed 1e-12 gives the zero offsets a tolerance, which the relative part alone would
        // not.
        EXPECT_NEAR(p.cvt.offset, c.offset, 1e-9 * std::fabs(c.offset) + 1e-12) << c.text;
        EXPECT_NEAR(p.cvt.factor, c.factor, 1e-12 * c.factor) << c.text;
        EXPECT_TRUE(p.cvt.units == c.units) << c.text;
        EXPECT_EQ(p.prefix, c.prefix) << c.text;
    }
}

// Near misses of valid texts. "kg" already carries its prefix, so "kkg" is unknown. A unit with an
// offset can be neither raised nor divided by. Spaces matter: in "m * 2" the star stands alone and
// is refused as an operator, while "m*2" is looked up as one word. Placeholders run from $1 to $9,
// and pi is refused outside definition mode.
TEST_F(UnitsTest, BadTextsGiveTheirErrorCodes) {
    struct Case {
        char const* text;
        int16_t err;
    } const cases[] = {
        {"kkg", kUnitUnknown},       {"degC^2", kUnitOffsetPower}, {"/degC", kUnitOffsetPower},
        {"m//s", kUnitUnknown},      {"m * 2", kUnitNotAllowed},   {"m*2", kUnitUnknown},
        {"m/2", kUnitNotAllowed},    {"+ 3 m", kUnitNotAllowed},   {"m -", kUnitNotAllowed},
        {"m/", kUnitUnexpectedEnd},  {"m^", kUnitNoExponent},      {"m^x", kUnitNoExponent},
        {"m^99999", kUnitNoExponent}, {"$0", kUnitBadPlaceholder}, {"$10", kUnitBadPlaceholder},
        {"$", kUnitBadPlaceholder},  {"furlongs", kUnitUnknown},   {"m^2s", kUnitUnknown},
        {"^2", kUnitUnknown},        {"pint/pi", kUnitNotAllowed},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Parse(c.text).err, c.err) << c.text;
}

// Numbers and pi build up the offset and factor ahead of the unit: "/4 / pi m" gives 1 / 4 / pi,
// about 0.0796, and "- 1.5e1 K" gives an offset of -15. An operator with no number after it is an
// error.
TEST_F(UnitsTest, DefinitionModeTakesOperatorsAndNumbers) {
    struct Case {
        char const* text;
        int16_t err;
        double offset = 0;
        double factor = 1;
    } const cases[] = {
        {"* 2 m", kUnitOK, 0, 2},
        {"/4 / pi m", kUnitOK, 0, 0.25 / M_PI},
        {"+ 10 * 2 K", kUnitOK, 10, 2},
        {"- 1.5e1 K", kUnitOK, -15, 1},
        {"* pi m", kUnitOK, 0, M_PI},
        {"*", kUnitBadNumber},
        {"* x", kUnitBadNumber},
        {"/ * 2 m", kUnitNotAllowed},
    };
    for (auto const& c : cases) {
        UnitConversion cvt;
        char const* cursor = c.text;
        int16_t prefix = 0;
        EXPECT_EQ(ParseUnitString(&cursor, c.text + std::strlen(c.text), &cvt, true, &prefix), c.err) << c.text;
        // Definition mode reports no prefix, on failure too; starting from 0 shows that the value
        // is really written.
        EXPECT_EQ(prefix, kNoPrefix) << c.text;
        if (c.err == kUnitOK) {
            EXPECT_NEAR(cvt.offset, c.offset, 1e-12) << c.text;
            EXPECT_NEAR(cvt.factor, c.factor, 1e-12) << c.text;
        }
    }
}

TEST_F(UnitsTest, ParsingStopsAtTheEndItIsGiven) {
    char const text[] = "km/hxyz";
    char const* cursor = text;
    UnitConversion cvt;
    // The end pointer limits the parse to "km/h", although the array goes on, and the cursor stops
    // there. The prefix pointer may be null.
    EXPECT_EQ(ParseUnitString(&cursor, text + 4, &cvt, false, nullptr), kUnitOK);
    EXPECT_NEAR(cvt.factor, 1000.0 / 3600, 1e-12);
    EXPECT_EQ(cursor, text + 4);
    // NUL bytes inside the text are bytes of a word, not its end.
    char const nul[] = {'s', '\0', '\0', '\0'};
    cursor = nul;
    EXPECT_EQ(ParseUnitString(&cursor, nul + sizeof nul, &cvt, false, nullptr), kUnitUnknown);
    // The length is part of the match: two bytes, 's' and NUL, find nothing, while one byte finds
    // "s" at table index 2.
    EXPECT_EQ(FindUnitSymbol(nul, 2), -1);
    EXPECT_EQ(FindUnitSymbol(nul, 1), 2);
}

TEST_F(UnitsTest, UnitTextToConversionChecksTheDimension) {
    TDWUnits kelvin;
    kelvin << TDUnitPair{kK, 1};
    double offset = 1, factor = 1;
    int16_t prefix = 0;
    ASSERT_EQ(UnitTextToConversion("degF", 4, &offset, &factor, TDRUnits(kelvin), &prefix), 1);
    // 300 K shown in degF.
    EXPECT_NEAR(300 / factor - offset, 80.33, 0.001);
    // Metres do not fit a kelvin dimension. The call returns 0 and clears both offset and factor,
    // so a caller must not use them without testing the result.
    EXPECT_EQ(UnitTextToConversion("m", 1, &offset, &factor, TDRUnits(kelvin), &prefix), 0);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(factor, 0);
    EXPECT_EQ(UnitTextToConversion("kkg", 3, &offset, &factor, TDRUnits(kelvin), &prefix), 0);
    EXPECT_EQ(UnitConversionFromQanto(nullptr, &offset, &factor), 53);
}

TEST_F(UnitsTest, UnitStringsPreferADefinedUnitThenSlotOrder) {
    struct Case {
        UnitVector units;
        char const* text;
    } const cases[] = {
        {Vec({{kKg, 1}, {kM, 1}, {kS, -2}}), "N"},
        {Vec({{kS, -1}}), "Hz"},
        {Vec({{kM, 1}, {kS, -1}}), "s^-1 m"},
        {Vec({{kM, 2}}), "m^2"},
        {Vec({{-2, 1}, {kM, 3}, {9, -1}}), "$2 m^3 ??^-1"},
        {UnitVector{}, ""},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Text(c.units), c.text);
    // Measuring, and a buffer too short for the text.
    UnitVector const v = Vec({{kM, 1}, {kS, -1}});
    // A null buffer of size 0 just measures. The result is the full length without the NUL, even
    // when the text is cut: four bytes hold "s^-" and its NUL, and the answer is still 6.
    EXPECT_EQ(UnitStringOf(v, nullptr, 0), 6);
    char small[4];
    EXPECT_EQ(UnitStringOf(v, small, sizeof small), 6);
    EXPECT_STREQ(small, "s^-");
    TDWUnits w;
    w << TDUnitPair{kS, -1};
    char buffer[16];
    EXPECT_EQ(UnitStringOf(TDRUnits(w), buffer, sizeof buffer), 2);
    EXPECT_STREQ(buffer, "Hz");
}

// The same six bytes go to a stream with room and to one of three bytes. When the stream fails the
// length returned is 0 and the status is not, so the two can be told apart from a text that was
// written.
TEST_F(UnitsTest, WriteUnitStringReportsAStreamThatFails) {
    unsigned char bytes[16] = {};
    StringByteStream stream(bytes, sizeof bytes);
    // Starts at -1 so that the 0 of a successful write is seen to be stored.
    int16_t status = -1;
    EXPECT_EQ(WriteUnitString(Vec({{kM, 1}, {kS, -1}}), &stream, &status), 6);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 6), "s^-1 m");
    StringByteStream tiny(bytes, 3);
    EXPECT_EQ(WriteUnitString(Vec({{kM, 1}, {kS, -1}}), &tiny, &status), 0);
    EXPECT_EQ(status, 6);
}

// Each unit parses to its own conversion, and a unit string reads back to
// the vector it was made of.
TEST_F(UnitsTest, EverySymbolParsesAndUnitStringsReadBack) {
    for (int32_t i = 0; gUtable[i].symbol; ++i) {
        Parsed const p = Parse(gUtable[i].symbol);
        ASSERT_EQ(p.err, kUnitOK) << gUtable[i].symbol;
        // Base units have no conversion to compare with; for them a successful parse and the way
        // back are the check.
        if (gUtable[i].conversion) {
            EXPECT_TRUE(p.cvt.units == gUtable[i].conversion->units) << gUtable[i].symbol;
        }
        std::string const text = Text(p.cvt.units);
        Parsed const back = Parse(text.c_str());
        ASSERT_EQ(back.err, kUnitOK) << text;
        // The vectors alone are compared, because unit text made from a vector carries no scale:
        // "min" and "s" share the vector s^1.
        EXPECT_TRUE(back.cvt.units == p.cvt.units) << gUtable[i].symbol << " -> " << text;
    }
}

}  // namespace ZB_FILE_LOCAL
