/*
 * Checks the text written for integers and for reals in plain, exponent and engineering form, plus
 * the digit helpers beneath them. The RT calls write through one string handle that the fixture
 * owns: it starts null, goes to the calls by address, and is read back by its stored length. The
 * flag cases write into a stack buffer instead and use the returned count as the text's length.
 */
#include "diagram/format/NumberText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "manager/memory/MemoryManager.h"
#include "support/FormatTestSupport.h"

namespace ZB_FILE_LOCAL {

class NumberTextTest : public FormatTest {
protected:
    void TearDown() override {
        // Tests that never fill the handle arrive here with it still null.
        DSDisposeHandle(reinterpret_cast<UHandle>(m_str));
        FormatTest::TearDown();
    }
    // Dereferences the handle, so a successful write must come first; that is why the callers
    // assert on the result before reading.
    std::string Text() const { return std::string(reinterpret_cast<char const*>((*m_str)->str), (*m_str)->cnt); }

    LStrHandle m_str = nullptr;
};

TEST_F(NumberTextTest, IntegerTexts) {
    // Width is a minimum: 255 in base 2 at width 3 keeps its eight digits. Base 16 pads with zeros
    // ("0000FF"), base 10 with blanks ("  -5").
    struct {
        int32_t width, type;
        int64_t value;
        int32_t base, signedFlag;
        char const* expected;
    } const cases[] = {
        {6, 1, -1, 16, 1, "0000FF"},  {4, 3, -5, 10, 1, "  -5"},  {0, 2, -1, 8, 1, "177777"},
        {3, 3, 255, 2, 0, "11111111"}, {1, 4, -12345678901LL, 10, 1, "-12345678901"}, {5, 7, 10, 16, 0, "0000A"},
    };
    for (auto const& c : cases) {
        unsigned char value[8];
        int8_t const i8 = static_cast<int8_t>(c.value);
        int16_t const i16 = static_cast<int16_t>(c.value);
        int32_t const i32 = static_cast<int32_t>(c.value);
        // The source must have the size its type code implies: one byte for 1, two for 2, eight
        // for 4, and four for 3 and 7.
        size_t const size = c.type == 1 ? 1 : c.type == 2 ? 2 : c.type == 4 ? 8 : 4;
        void const* src = c.type == 1 ? static_cast<void const*>(&i8)
                          : c.type == 2 ? static_cast<void const*>(&i16)
                          : c.type == 4 ? static_cast<void const*>(&c.value)
                                        : static_cast<void const*>(&i32);
        std::memcpy(value, src, size);
        ASSERT_EQ(RTMakeIntStr(c.width, c.type, value, &m_str, c.base, c.signedFlag), mgNoErr);
        EXPECT_EQ(Text(), c.expected) << c.value << " base " << c.base;
    }
}

TEST_F(NumberTextTest, RealTexts) {
    double const v = 1234.5678;
    ASSERT_EQ(RTMakeFraStr(10, 2, 0, &m_str, 10, &v), mgNoErr);
    EXPECT_EQ(Text(), "   1234.57");
    // A negative precision drops the fraction but does not round left of the point, so 1234.5678
    // gives 1235 and not 1000.
    ASSERT_EQ(RTMakeFraStr(0, -3, 0, &m_str, 10, &v), mgNoErr);
    EXPECT_EQ(Text(), "1235");
    ASSERT_EQ(RTMakeExpStr(0, 2, 0, &m_str, 10, &v), mgNoErr);
    EXPECT_EQ(Text(), "1.23E+3");
    ASSERT_EQ(RTMakeExpStr(2, 100, 0, &m_str, 10, &v), mgNoErr);
    EXPECT_EQ(Text().substr(0, 6), "1.2345");
    EXPECT_GT(Text().size(), 62u);
    ASSERT_EQ(RTMakeEngStr(0, 1, 0, &m_str, 10, &v), mgNoErr);
    EXPECT_EQ(Text(), "1.2E+3");
}

TEST_F(NumberTextTest, SignificantDigitsAndTrailingZeros) {
    struct {
        double value;
        int32_t type, display, precision;
        bool sig, trim;
        char const* expected;
    } const cases[] = {
        {123456, 10, -6, 3, true, false, "123000"},   {0.00123456, 10, -6, 3, true, false, "0.00123"},
        {123456, 3, 64, 3, true, false, "123000"},    {1.5, 10, -6, 6, false, true, "1.5"},
        {2.0, 10, -6, 6, false, true, "2"},           {255, 3, 66, 2, true, true, "FF"},
        {-0.000987654, 10, 4, 2, true, false, "-9.9E-4"},
    };
    for (auto const& c : cases) {
        unsigned char value[8];
        int32_t const i = static_cast<int32_t>(c.value);
        std::memcpy(value, c.type == 3 ? static_cast<void const*>(&i) : static_cast<void const*>(&c.value),
                    c.type == 3 ? 4 : 8);
        char buffer[64];
        int32_t const n = NumToTextWithFlags(value, c.type, c.display, c.precision, buffer, sizeof buffer, '.', nullptr,
                                             c.sig, c.trim);
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), c.expected) << c.value;
    }
}

TEST_F(NumberTextTest, DigitHelpers) {
    // Halves round away from zero: 1250 at two digits is 12.5 hundreds and becomes 1300, where
    // half-to-even would give 1200.
    EXPECT_DOUBLE_EQ(RoundAtDigit(1250, 2), 1300);
    EXPECT_DOUBLE_EQ(RoundAtDigit(-1250, 2), -1300);
    EXPECT_EQ(SigFigCount(-1, 'f'), 6);
    EXPECT_EQ(SigFigCount(-1, 'd'), 0);
    EXPECT_EQ(SigFigCount(99, 'e'), 63);
    // Leading zeros do not count as digits, and the count starts afresh at the second number.
    char text[] = "0.0123456 +98765 i";
    ZeroInsignificantDigits(2, text, static_cast<int32_t>(std::strlen(text)));
    EXPECT_STREQ(text, "0.0120000 +98000 i");
}

}  // namespace ZB_FILE_LOCAL
