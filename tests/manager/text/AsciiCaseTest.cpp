// ASCII case folding and hexadecimal digits, the same in every locale.
#include <gtest/gtest.h>

#include "manager/text/AsciiCase.h"

namespace ZB_FILE_LOCAL {

TEST(AsciiCase, FoldsOnlyAsciiLetters) {
    EXPECT_EQ(zb::AsciiLower('Q'), 'q');
    EXPECT_EQ(zb::AsciiLower('q'), 'q');
    EXPECT_EQ(zb::AsciiLower('@'), '@');
    EXPECT_EQ(zb::AsciiLower(static_cast<char>(0xC4)), static_cast<char>(0xC4));
    EXPECT_TRUE(zb::AsciiCaseEqual("Port=81", "pORT=81"));
    EXPECT_FALSE(zb::AsciiCaseEqual("port", "ports"));
}

TEST(AsciiCase, HexDigitsOfEitherCase) {
    struct Case {
        char c;
        int value;
    } const cases[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'F', 15}, {'f', 15}, {'g', -1}, {'G', -1},
                       {'/', -1}, {':', -1}, {'@', -1}, {'`', -1}, {' ', -1}, {static_cast<char>(0xC1), -1}};
    for (Case const& c : cases)
        EXPECT_EQ(zb::HexDigitValue(c.c), c.value) << c.c;
}

}  // namespace ZB_FILE_LOCAL
