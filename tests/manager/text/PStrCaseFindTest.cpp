// The case-insensitive Pascal-string search, with one-byte and two-byte characters.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "manager/text/PStrCaseFind.h"

namespace ZB_FILE_LOCAL {

std::vector<unsigned char> P(std::string const& s) {
    std::vector<unsigned char> p(s.size() + 1);
    p[0] = static_cast<unsigned char>(s.size());
    std::memcpy(p.data() + 1, s.data(), s.size());
    return p;
}

TEST(PStrCaseFindTest, OneByteCharacters) {
    struct Case {
        char const* text;
        int32_t start;
        char const* pattern;
        int32_t expected;
    } const cases[] = {
        {"xabcx", 0, "ABC", 4},
        {"ABC", 0, "abc", 3},
        {"xab", 2, "ab", -1},
        {"abc", 0, "", -1},
        {"ab", 0, "abc", -1},
        {"abc", 3, "c", -1},
        {"abc", 2, "c", 3},
        {"aab", 0, "ab", 3},
        {"abab", 1, "AB", 4},
        {"abc", -3, "a", 1},
    };
    for (Case const& c : cases) {
        auto text = P(c.text);
        auto pattern = P(c.pattern);
        EXPECT_EQ(PStrCaseFind(text.data(), c.start, pattern.data()), c.expected)
            << c.pattern << " in " << c.text << " from " << c.start;
    }
}

// Two-byte characters at even offsets.
int32_t TwoByteAtEven(unsigned char const*, int32_t offset) {
    return offset % 2 == 0 ? offset + 2 : offset + 1;
}

// Two-byte characters begin with a byte of 0x80 or more.
int32_t LeadByte(unsigned char const* text, int32_t offset) {
    return text[1 + offset] >= 0x80 ? offset + 2 : offset + 1;
}

TEST(PStrCaseFindTest, MultiByteCharactersAreSteppedWhole) {
    // A one-byte pattern character never matches a two-byte text character.
    auto text = P("\x81" "A");
    auto one = P("\x81");
    EXPECT_EQ(PStrCaseFindStepped(text.data(), 0, one.data(), LeadByte), -1);
    auto two = P("\x81" "A");
    EXPECT_EQ(PStrCaseFindStepped(text.data(), 0, two.data(), LeadByte), 2);
    // Two-byte characters compare byte for byte: no case folding inside them.
    auto folded = P("\x81" "a");
    EXPECT_EQ(PStrCaseFindStepped(text.data(), 0, folded.data(), LeadByte), -1);
    // A match cannot begin inside a character: the start moves to the next boundary.
    auto pairs = P("abcd");
    auto cd = P("cd");
    auto bc = P("bc");
    EXPECT_EQ(PStrCaseFindStepped(pairs.data(), 1, cd.data(), TwoByteAtEven), 4);
    EXPECT_EQ(PStrCaseFindStepped(pairs.data(), 0, bc.data(), TwoByteAtEven), -1);
    EXPECT_EQ(PStrCaseFindStepped(pairs.data(), 0, bc.data(), PStrNextChar), 3);
}

}  // namespace ZB_FILE_LOCAL
