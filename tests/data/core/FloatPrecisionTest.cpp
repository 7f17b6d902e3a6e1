// Numeric codes lowered to the largest floating-point precision of a target.
#include "data/core/FloatPrecision.h"

#include <gtest/gtest.h>

namespace ZB_FILE_LOCAL {

// Checks how numeric codes are lowered to a largest precision of 0, 1 or 2, how a code splits into
// class and precision and is put together again, and how the largest precision is taken from an
// installed routine. Clamping changes only the precision: 0x0E at 1 becomes 0x0D, and 0x1E at 0
// becomes 0x1C, still in the upper range. Codes such as 0x04 or 0x30 come back unchanged.
TEST(FloatPrecisionTest, CodesClampedToThePrecision) {
    struct Case {
        int32_t code;
        int32_t largest;
        int32_t clamped;
    } const cases[] = {
        {0x0E, 1, 0x0D},  // ComplexExt -> Complex128
        {0x0E, 0, 0x0C},  {0x0E, 2, 0x0E},  {0x0B, 1, 0x0A},  {0x0B, 0, 0x09},  {0x0A, 1, 0x0A},
        {0x0A, 0, 0x09},  {0x09, 0, 0x09},  {0x1B, 1, 0x1A},  {0x1E, 0, 0x1C},  {0x1D, 1, 0x1D},
        {0x04, 0, 0x04},  // Int64 unchanged
        {0x08, 0, 0x08},  {0x17, 0, 0x17},  {0x00, 0, 0x00},  {0x30, 0, 0x30},  {0x1F, 0, 0x1F},
    };
    for (Case const& c : cases)
        EXPECT_EQ(ClampFloatPrecision(c.code, c.largest), c.clamped) << std::hex << c.code << " at " << c.largest;
}

TEST(FloatPrecisionTest, ClassesAndPrecisionsOfCodes) {
    EXPECT_EQ(NumericClassOfCode(0x03), 0);
    EXPECT_EQ(NumericPrecisionOfCode(0x03), 2);
    EXPECT_EQ(NumericClassOfCode(0x16), 1);
    EXPECT_EQ(NumericPrecisionOfCode(0x16), 1);
    EXPECT_EQ(NumericClassOfCode(0x1C), 5);
    EXPECT_EQ(NumericClassOfCode(0x40), 0);
    // All 18 pairs of class and precision must survive the way to a code and back.
    for (int32_t cls = 0; cls <= 5; ++cls)
        for (int32_t p = 0; p <= 2; ++p) {
            int32_t const code = NumericCodeOf(cls, p);
            EXPECT_EQ(NumericClassOfCode(code), cls) << code;
            EXPECT_EQ(NumericPrecisionOfCode(code), p) << code;
        }
    EXPECT_EQ(NumericCodeOf(2, 3), 0x0B) << "the fourth repeats the third";
    // Class 6 and precision 4 are out of range and give code 0.
    EXPECT_EQ(NumericCodeOf(6, 0), 0);
    EXPECT_EQ(NumericCodeOf(0, 4), 0);
}

TEST(FloatPrecisionTest, ThePrecisionOfAContext) {
    EXPECT_EQ(ClampFloatPrecisionForContext(0x0E, nullptr), 0x0E) << "extended without the context layer";
    // The routine stays installed beyond this call, so it is reset to null below; otherwise later
    // tests would clamp to 1 instead of the default 2.
    SetContextFloatPrecision([](ZBContext*) { return 1; });
    EXPECT_EQ(ClampFloatPrecisionForContext(0x0E, nullptr), 0x0D);
    EXPECT_EQ(ClampFloatPrecisionForContext(0x04, nullptr), 0x04);
    SetContextFloatPrecision(nullptr);
    EXPECT_EQ(ContextFloatPrecision(nullptr), 2);
}

}  // namespace ZB_FILE_LOCAL
