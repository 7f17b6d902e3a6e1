#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "manager/text/StringSupport.h"

namespace ZB_FILE_LOCAL {

int32_t Match(std::string const& pattern, std::string const& text, int32_t stop = 0, int32_t escape = 0,
              WildcardCompareProc compare = nullptr) {
    return WildcardMatch(pattern.data(), text.data(), int32_t(pattern.size()), int32_t(text.size()), compare, escape,
                         stop);
}

TEST(WildcardMatchTest, PatternTable) {
    struct Case {
        char const* pattern;
        char const* text;
        int32_t stop;
        int32_t expected;
    } const cases[] = {
        {"a*c", "abc", 0, 1},
        {"a*c", "ac", 0, 1},
        {"a*c", "ab", 0, 0},
        {"a?c", "ac", 0, 0},
        {"a?c", "abc", 0, 1},
        {"a*c", "a/c", '/', 0},
        {"a**c", "a/c", '/', 1},
        {"a*c", "a/c", 0, 1},
        {"ABC", "abc", 0, 1},
        {"abc", "abcd", 0, 0},
        {"abcd", "abc", 0, 0},
        {"", "", 0, 1},
        {"", "x", 0, 0},
        {"*", "", 0, 1},
        {"*", "anything at all", 0, 1},
        {"*", "has/stop", '/', 0},
        {"**", "has/stop", '/', 1},
        {"*/*", "dir/file", '/', 1},
        {"*/*", "dir/sub/file", '/', 0},
        {"**/file", "dir/sub/file", '/', 1},
        {"*.vi", "Main.VI", 0, 1},
        {"?", "/", '/', 0},
        {"a*", "a/b", '/', 0},
        {"a*/b", "a/b", '/', 1},
        {"**a*", "a/ab", '/', 1},
        {"*a*b*c*", "xxaxxbxxcxx", 0, 1},
        {"*a*b*c*", "xxaxxcxxbxx", 0, 0},
        {"a***", "a", 0, 1},
        {"?*?", "ab", 0, 1},
        {"?*?", "a", 0, 0},
        {"\\*", "*", 0, 1},
        {"\\*", "x", 0, 0},
        {"a\\?c", "a?c", 0, 1},
        {"a\\?c", "abc", 0, 0},
        {"\\A", "a", 0, 0},
        {"x\\", "x\\", 0, 1},
        {"a\\b", "ab", 0, 1},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Match(c.pattern, c.text, c.stop), c.expected)
            << "'" << c.pattern << "' against '" << c.text << "' stop " << c.stop;
}

TEST(WildcardMatchTest, EscapeAndComparisonCanBeChosen) {
    EXPECT_EQ(Match("a#*", "a*", 0, '#'), 1);
    EXPECT_EQ(Match("a#*", "ab", 0, '#'), 0);
    EXPECT_EQ(Match("a\\b", "a\\b", 0, '#'), 1);
    EXPECT_EQ(Match("ABC", "abc", 0, 0, StrNCmp), 0);
    EXPECT_EQ(Match("A*C", "AxC", 0, 0, StrNCmp), 1);
}

TEST(WildcardMatchTest, BadLengthsDoNotMatch) {
    EXPECT_EQ(WildcardMatch("a", "a", -1, 1, nullptr, 0, 0), 0);
    EXPECT_EQ(WildcardMatch("a", "a", 1, -1, nullptr, 0, 0), 0);
    EXPECT_EQ(WildcardMatch(nullptr, "a", 1, 1, nullptr, 0, 0), 0);
    EXPECT_EQ(WildcardMatch(nullptr, nullptr, 0, 0, nullptr, 0, 0), 1);
}

// A backtracking matcher takes exponential time here; this one does not.
TEST(WildcardMatchTest, ManyStarsAgainstALongTextFinish) {
    std::string const stars(30, '*');
    std::string const text(10000, 'a');
    EXPECT_EQ(Match(stars + "b", text), 0);
    EXPECT_EQ(Match(stars, text), 1);
    std::string alternating;
    for (int i = 0; i < 30; ++i)
        alternating += "*a";
    EXPECT_EQ(Match(alternating + "b", text), 0);
    EXPECT_EQ(Match(alternating + "*", text, 'a'), 0);
    EXPECT_EQ(Match(stars + "b", text + "b", '/'), 1);
}

TEST(WildcardMatchTest, FindNextWildcard) {
    char const pattern[] = "ab*cd?e\\f";
    int32_t const n = int32_t(std::strlen(pattern));
    int32_t pos = 0;
    EXPECT_EQ(FindNextWildcard(pattern, &pos, n, 0), 1);
    EXPECT_EQ(pos, 2);
    pos = 3;
    EXPECT_EQ(FindNextWildcard(pattern, &pos, n, 0), 1);
    EXPECT_EQ(pos, 5);
    pos = 6;
    EXPECT_EQ(FindNextWildcard(pattern, &pos, n, 0), 1);
    EXPECT_EQ(pos, 7);
    pos = 6;
    EXPECT_EQ(FindNextWildcard(pattern, &pos, n, '#'), 0);
    EXPECT_EQ(pos, n);
}

}  // namespace ZB_FILE_LOCAL
