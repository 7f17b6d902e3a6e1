/*
 * Checks the rotate, string hash and offset alignment helpers against fixed values, so a change to
 * their results shows up here. The tests share no state and need no set-up.
 */
#include <gtest/gtest.h>

#include "typedesc/TDUtility.h"

namespace {

TEST(TDUtilityTest, RotateLeftTakesTheCountModulo32) {
    EXPECT_EQ(TDUtilityRotateLeft(0x80000001u, 1), 0x00000003u);
    EXPECT_EQ(TDUtilityRotateLeft(0x12345678u, 32), 0x12345678u);
    EXPECT_EQ(TDUtilityRotateLeft(0x12345678u, 36), TDUtilityRotateLeft(0x12345678u, 4));
}

TEST(TDUtilityTest, StringHashes) {
    EXPECT_EQ(HashCString("A"), 130u);
    EXPECT_EQ(HashCString("AB"), 784u);
    EXPECT_EQ(HashCString(""), 0u);
    EXPECT_EQ(HashCString(nullptr), 0u);
    unsigned char const ab[] = {2, 'A', 'B'};
    EXPECT_EQ(HashPString(ab), 784u);
    // The Pascal form stops at a zero byte.
    unsigned char const withZero[] = {3, 'A', 0, 'B'};
    EXPECT_EQ(HashPString(withZero), 130u);
    unsigned char const leadingZero[] = {2, 0, 'A'};
    EXPECT_EQ(HashPString(leadingZero), 0u);
    EXPECT_EQ(HashPString(nullptr), 0u);
}

// The last case shows the limit at work: alignment 8 held to 4 moves 9 to 12, where 8 itself would
// give 16. Alignments 0 and 1 leave 13 as it is.
TEST(TDUtilityTest, AlignOffset) {
    struct Case {
        int32_t a, offset, max, expected;
    } const cases[] = {
        {16, 13, 8, 16}, {0, 13, 8, 13}, {1, 13, 8, 13}, {4, 13, 8, 16}, {4, 16, 8, 16}, {2, 0, 8, 0}, {8, 9, 4, 12},
    };
    for (Case const& c : cases)
        EXPECT_EQ(AlignOffset(c.a, c.offset, c.max), c.expected) << c.a << " " << c.offset << " " << c.max;
}

}  // namespace
