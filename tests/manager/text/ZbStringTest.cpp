/*
 * Checks the character-class, C-string and Pascal-string helpers by calling them on small literals
 * and comparing the results with values worked out by hand. Pascal strings live in zeroed 256-byte
 * buffers, a length byte followed by up to 255 characters; one helper builds them from a
 * std::string and another turns them back, so one comparison covers length and content. The tests
 * share no state and can run in any order. Table-driven tests print the case's input on failure,
 * since one loop runs all the cases.
 */
#include "manager/text/ZbString.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace ZB_FILE_LOCAL {

using Buffer = std::array<unsigned char, 256>;

// The text must be at most 255 characters: the length is cast to one byte, and the copy would run
// past the 256-byte array with more.
Buffer MakeP(std::string const& s) {
    Buffer b{};
    b[0] = static_cast<unsigned char>(s.size());
    std::memcpy(b.data() + 1, s.data(), s.size());
    return b;
}

// Takes the length from the first byte, so NULs inside the text are kept and bytes left over after
// it are ignored.
std::string TextOf(ConstPStr p) { return std::string(reinterpret_cast<char const*>(p + 1), p[0]); }

TEST(CharClassTest, FollowsTheCLocaleAndIgnoresCodesOutsideBytes) {
    EXPECT_NE(IsDigit('7'), 0);
    EXPECT_EQ(IsDigit('a'), 0);
    EXPECT_NE(IsAlpha('Q'), 0);
    EXPECT_NE(IsPunct('!'), 0);
    EXPECT_NE(IsLower('q'), 0);
    EXPECT_NE(IsUpper('Q'), 0);
    EXPECT_EQ(ToLower('Q'), 'q');
    EXPECT_EQ(ToUpper('q'), 'Q');
    // In the C locale 0xC8 is no letter, so it comes back as it went in, not as 0xE8 as a Latin-1
    // mapping would give.
    EXPECT_EQ(ToLower(0xC8), 0xC8);
    EXPECT_EQ(IsAlpha(0xC8), 0);
    // -56 is what the byte 0xC8 becomes in a signed char. 0x141 has the low byte 0x41, 'A', so a
    // check that cut its argument to a byte would wrongly call it a letter.
    for (int32_t c : {-56, -1, 256, 0x141, INT32_MIN}) {
        EXPECT_EQ(IsAlpha(c), 0) << c;
        EXPECT_EQ(IsDigit(c), 0) << c;
        EXPECT_EQ(ToLower(c), c) << c;
        EXPECT_EQ(ToUpper(c), c) << c;
    }
}

TEST(CStringTest, CopiesAndAppends) {
    char buf[16];
    EXPECT_EQ(StrCpy(buf, "hello"), buf);
    EXPECT_STREQ(buf, "hello");
    EXPECT_EQ(StrLen(buf), 5);
    // The result is the new total length, 5 + 4 = 9.
    EXPECT_EQ(StrCat(buf, " you"), 9);
    EXPECT_STREQ(buf, "hello you");
}

TEST(CStringTest, StrNCpyFillsOrLeavesUnterminated) {
    char buf[8];
    // The 'x' fill shows which bytes are written. A count of 2 stores "ab" and no NUL; a count of
    // 6 stores "abc" and three NULs, leaving the last two bytes alone.
    std::memset(buf, 'x', sizeof buf);
    StrNCpy(buf, "abc", 2);
    EXPECT_EQ(std::string(buf, 8), "abxxxxxx");
    std::memset(buf, 'x', sizeof buf);
    StrNCpy(buf, "abc", 6);
    // The explicit length 8 is needed, as the string would otherwise end at the first NUL of the
    // literal.
    EXPECT_EQ(std::string(buf, 8), std::string("abc\0\0\0xx", 8));
    std::memset(buf, 'x', sizeof buf);
    StrNCpy(buf, "abc", 0);
    EXPECT_EQ(std::string(buf, 8), "xxxxxxxx");
}

TEST(CStringTest, EqualityForms) {
    EXPECT_EQ(StrEqual("abc", "abc"), 1);
    EXPECT_EQ(StrEqual("abc", "abd"), 0);
    EXPECT_EQ(StrNEqual("abc", "abd", 2), 1);
    EXPECT_EQ(StrNCaseEqual("ABx", "aby", 2), 1);
    EXPECT_EQ(StrNCaseEqual("ABx", "aby", 3), 0);
}

TEST(CStringTest, StrChrSearchesOnlyBeforeTheNul) {
    char const* s = "banana";
    EXPECT_EQ(StrChr(s, 'n'), s + 2);
    EXPECT_EQ(StrRChr(s, 'n'), s + 4);
    EXPECT_EQ(StrChr(s, 'z'), nullptr);
    // Differs from the standard strchr, which would return a pointer to the terminator here.
    EXPECT_EQ(StrChr(s, 0), nullptr);
    EXPECT_EQ(StrRChr(s, 0), nullptr);
    char const high[] = "a\xC8z";
    // Where char is signed the stored byte reads as -56 while the argument is 200, so the match
    // depends on both being compared as bytes.
    EXPECT_EQ(StrChr(high, 0xC8), high + 1);
}

TEST(CStringTest, CaseFindSkipsBlanksOfTheText) {
    struct Case {
        char const* text;
        char const* pattern;
        int32_t expected;
    };
    // Blanks are skipped in the text only: "Hello World" is searched as "HelloWorld", but the
    // blank in "a c" matches nothing. An empty text gives 0 even for an empty pattern. "aab" with
    // "ab" needs a fresh start at the second 'a' after the first try fails.
    for (Case const& c : std::vector<Case>{{"Hello World", "loworld", 1},
                                           {"a\tb c", "ABC", 1},
                                           {"abc", "a c", 0},
                                           {"", "", 0},
                                           {"", "a", 0},
                                           {"x", "", 1},
                                           {"abcab", "cab", 1},
                                           {"aab", "ab", 1},
                                           {"ab", "abc", 0}})
        EXPECT_EQ(StrCaseFindSkipBlanks(c.text, c.pattern), c.expected) << c.text << " / " << c.pattern;
}

TEST(PStringTest, CopiesWithinTheRoomGiven) {
    Buffer src = MakeP("hello");
    Buffer dst{};
    EXPECT_EQ(PStrCpy(dst.data(), src.data()), dst.data());
    EXPECT_EQ(TextOf(dst.data()), "hello");
    Buffer small{};
    // The room of 4 counts the length byte, so three characters fill bytes 1 to 3 and this marker
    // just behind them must survive.
    small[4] = 0x77;
    PStrNCpy(small.data(), src.data(), 4);
    EXPECT_EQ(TextOf(small.data()), "hel");
    EXPECT_EQ(small[4], 0x77);
    PStrNCpy(small.data(), src.data(), 100);
    EXPECT_EQ(TextOf(small.data()), "hello");
    // With no room at all not even the length byte may be written.
    Buffer untouched = MakeP("keep");
    PStrNCpy(untouched.data(), src.data(), 0);
    EXPECT_EQ(TextOf(untouched.data()), "keep");
}

TEST(PStringTest, CatStopsAt255) {
    Buffer a = MakeP(std::string(200, 'a'));
    std::string second(100, 'b');
    // The capital marks the start of the second string. 200 + 100 would be 300, so just its first
    // 55 characters fit.
    second[0] = 'B';
    Buffer b = MakeP(second);
    EXPECT_EQ(PStrCat(a.data(), b.data()), 255);
    EXPECT_EQ(TextOf(a.data()), std::string(200, 'a') + second.substr(0, 55));
    Buffer self = MakeP("ab");
    // Source and destination are the same buffer, so the old length 2 must be used for the copy
    // even though the length byte ends as 4.
    EXPECT_EQ(PStrCat(self.data(), self.data()), 4);
    EXPECT_EQ(TextOf(self.data()), "abab");
}

TEST(PStringTest, ConvertsToAndFromCStrings) {
    char c[300];
    Buffer p = MakeP("text");
    EXPECT_EQ(PToCStr(p.data(), c), 4);
    EXPECT_STREQ(c, "text");
    std::string longText(300, 'z');
    Buffer q{};
    EXPECT_EQ(CToPStr(longText.c_str(), q.data()), 255);
    EXPECT_EQ(TextOf(q.data()), std::string(255, 'z'));
    EXPECT_EQ(CToPStr("", q.data()), 0);
    EXPECT_EQ(q[0], 0);
}

TEST(PStringTest, TerminateAndForceTerminate) {
    Buffer p = MakeP("abc");
    p[4] = 'x';
    PStrTerminate(p.data());
    EXPECT_EQ(p[4], 0);
    Buffer full = MakeP(std::string(255, 'f'));
    // The NUL would belong at index 256, outside the buffer, so a full string is left as it is.
    // The forced form gives up the last character instead and keeps the length byte at 255.
    PStrTerminate(full.data());
    EXPECT_EQ(full[255], 'f');
    PStrForceTerminate(full.data());
    EXPECT_EQ(full[255], 0);
    EXPECT_EQ(full[0], 255);
    EXPECT_STREQ(reinterpret_cast<char const*>(full.data() + 1), std::string(254, 'f').c_str());
}

TEST(PStringTest, SplitAtDelimResolvesEscapes) {
    struct Case {
        std::string text, before, after;
        int32_t found;
    };
    // A backslash before the delimiter makes it plain text: in a\,b,c the first comma stays in the
    // first part and the second one splits. Without a split the first part still has its escapes
    // resolved.
    for (Case const& c : std::vector<Case>{{"a\\,b,c", "a,b", "c", 1},
                                           {"abc", "abc", "", 0},
                                           {",x", "", "x", 1},
                                           {"x,", "x", "", 1},
                                           {"\\,,y", ",", "y", 1},
                                           {"a\\,b", "a,b", "", 0},
                                           {"", "", "", 0}}) {
        Buffer src = MakeP(c.text);
        Buffer before{};
        // Filled beforehand so that a second part not emptied would show up.
        Buffer after = MakeP("junk");
        EXPECT_EQ(PStrSplitAtDelim(src.data(), ',', before.data(), after.data()), c.found) << c.text;
        EXPECT_EQ(TextOf(before.data()), c.before) << c.text;
        EXPECT_EQ(TextOf(after.data()), c.after) << c.text;
    }
}

TEST(PStringTest, SplitAtDelimIntoItsOwnBuffer) {
    Buffer p = MakeP("key=value");
    Buffer after{};
    // The length byte changes from 9 to 3 in the buffer being read, so the source length has to be
    // taken before the first part is stored.
    EXPECT_EQ(PStrSplitAtDelim(p.data(), '=', p.data(), after.data()), 1);
    EXPECT_EQ(TextOf(p.data()), "key");
    EXPECT_EQ(TextOf(after.data()), "value");
}

TEST(PStringTest, CaseFindGivesThePositionAfterTheMatch) {
    Buffer text = MakeP("Hello hello");
    struct Case {
        int32_t start;
        std::string pattern;
        int32_t expected;
    };
    // Positions count from 0. "LL" is found at 2 and 3, giving 4; from 3 on it is next found at 8
    // and 9, giving 10. A negative start counts as 0, a start past the end finds nothing, and an
    // empty pattern gives -1.
    for (Case const& c : std::vector<Case>{{0, "LL", 4},
                                           {3, "LL", 10},
                                           {0, "", -1},
                                           {0, "xyz", -1},
                                           {0, "hello hello", 11},
                                           {9, "lo", 11},
                                           {10, "lo", -1},
                                           {-4, "h", 1},
                                           {40, "h", -1}}) {
        Buffer pattern = MakeP(c.pattern);
        EXPECT_EQ(PStrCaseFind(text.data(), c.start, pattern.data()), c.expected) << c.pattern << "@" << c.start;
    }
}

TEST(PStringTest, HasSuffixNoCase) {
    Buffer p = MakeP("Report.TXT");
    EXPECT_EQ(PStrHasSuffixNoCase(p.data(), ".txt"), 1);
    EXPECT_EQ(PStrHasSuffixNoCase(p.data(), ""), 1);
    EXPECT_EQ(PStrHasSuffixNoCase(p.data(), ".TXT"), 0);  // the suffix is taken as lower case
    EXPECT_EQ(PStrHasSuffixNoCase(p.data(), "a longer suffix"), 0);
}

}  // namespace ZB_FILE_LOCAL
