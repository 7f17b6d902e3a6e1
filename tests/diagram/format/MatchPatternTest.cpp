#include "diagram/format/MatchPattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagram/format/StringNodeTestSupport.h"

namespace ZB_FILE_LOCAL {

class MatchPatternTest : public StringNodeTest {
protected:
    LStrHandle Compile(std::string const& pattern) {
        LStrHandle code = nullptr;
        EXPECT_EQ(MakePattern(Len(pattern), Bytes(pattern), &code), mgNoErr);
        return Own(code);
    }
    static std::vector<int> Code(LStrHandle h) { return std::vector<int>((*h)->str, (*h)->str + (*h)->cnt); }
    struct Found {
        std::string before, match, after;
        int32_t offset;
    };
    Found Find(std::string const& pattern, std::string const& text, int32_t offset = 0) {
        LStrHandle const code = Compile(pattern);
        Found f{};
        LStrHandle parts[3] = {nullptr, nullptr, nullptr};
        EXPECT_EQ(MatchPattern(code, Len(text), Bytes(text), offset, reinterpret_cast<StripOutput>(&parts[0]),
                               reinterpret_cast<StripOutput>(&parts[1]), reinterpret_cast<StripOutput>(&parts[2]),
                               &f.offset),
                  mgNoErr);
        f.before = Text(Own(parts[0]));
        f.match = Text(Own(parts[1]));
        f.after = Text(Own(parts[2]));
        return f;
    }
};

TEST_F(MatchPatternTest, TheByteCodeOfEachForm) {
    struct {
        char const* pattern;
        std::vector<int> code;
    } const cases[] = {
        {"", {0}},
        {"a", {96, 'a', 0}},
        {"a*b+c?", {97, 'a', 98, 'b', 100, 'c', 0}},
        {".", {40, 0}},
        {".*.+.?", {41, 42, 44, 0}},
        {"[0-9]+", {50, 4, '0', '-', '9', 0}},
        {"[]", {48, 1, 0}},
        {"[\\t]*", {49, 2, 9, 0}},
        {"^ab$", {88, 96, 'a', 96, 'b', 32, 0}},
        {"a^$b", {96, 'a', 96, '^', 96, '$', 96, 'b', 0}},
        {"a**", {97, 'a', 96, '*', 0}},
        {"*a", {96, '*', 96, 'a', 0}},
        {"\\n\\41\\*", {96, 10, 96, 0x41, 96, '*', 0}},
        {"[ab", {48, 3, 'a', 'b', 0}},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Code(Compile(c.pattern)), c.code) << c.pattern;
}

TEST_F(MatchPatternTest, TheCodeBufferHoldsTwiceThePatternAndTen) {
    LStrHandle const code = Compile("abc");
    EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(code)), int32_t(sizeof(int32_t) + 16));
    EXPECT_EQ(MakePattern(1, Bytes("a"), nullptr), mgArgErr);
    EXPECT_TRUE(m_reports.contains("MakePat: no result ptr?"));
}

TEST_F(MatchPatternTest, FindsTheFirstMatch) {
    Found const f = Find("[0-9]+", "abc123def");
    EXPECT_EQ(f.before, "abc");
    EXPECT_EQ(f.match, "123");
    EXPECT_EQ(f.after, "def");
    EXPECT_EQ(f.offset, 6);
}

TEST_F(MatchPatternTest, AnchorsHoldAtTheStartPositionAndTheEnd) {
    Found const start = Find("^ab", "xxab", 2);
    EXPECT_EQ(start.match, "ab");
    EXPECT_EQ(start.offset, 4);
    EXPECT_EQ(Find("^ab", "xxab", 0).offset, -1);
    Found const end = Find("ab$", "abxab");
    EXPECT_EQ(end.before, "abx");
    EXPECT_EQ(end.offset, 5);
}

TEST_F(MatchPatternTest, NothingFoundGivesTheWholeTextBefore) {
    Found const f = Find("z", "abc");
    EXPECT_EQ(f.before, "abc");
    EXPECT_EQ(f.match, "");
    EXPECT_EQ(f.after, "");
    EXPECT_EQ(f.offset, -1);
    EXPECT_EQ(Find("x*", "").offset, -1);
    EXPECT_EQ(Find("x*", "ab", 2).offset, -1);
    Found const empty = Find("x*", "ab");
    EXPECT_EQ(empty.match, "");
    EXPECT_EQ(empty.offset, 0);
}

TEST_F(MatchPatternTest, ClassesNegateAndRange) {
    EXPECT_EQ(Find("[^a]", "\tb").match, "b");
    EXPECT_EQ(Find("[~a]", "\tb").match, "\t");
    EXPECT_EQ(Find("[a-Z]+", "bq-Za").match, "-Za");
    EXPECT_EQ(Find("[a-c]+", "xxbcad").match, "bca");
    EXPECT_EQ(Find("[-a]+", "x-a-").match, "-a-");
}

TEST_F(MatchPatternTest, QuantifiersAreGreedyAndBacktrack) {
    EXPECT_EQ(Find("a*ab", "aaab").match, "aaab");
    EXPECT_EQ(Find(".*b", "abcbd").match, "abcb");
    EXPECT_EQ(Find("ab?c", "xac").match, "ac");
    EXPECT_EQ(Find("a+", "baaa").match, "aaa");
    EXPECT_EQ(Find("a**", "aa*").match, "aa*");
}

TEST_F(MatchPatternTest, BacktrackingPatternsEndInBoundedTime) {
    Found const f = Find("a*a*a*a*a*b", std::string(10000, 'a'));
    EXPECT_EQ(f.offset, -1);
    EXPECT_EQ(Find("a*a*a*a*a*b", std::string(3000, 'a') + "b").match.size(), 3001u);
}

TEST_F(MatchPatternTest, ForeignCodeFailsWithoutReadingPastIt) {
    unsigned char const bytes[] = {48, 200};
    LStrHandle const code = Str(std::string(reinterpret_cast<char const*>(bytes), 2));
    std::string const text = "abc";
    int32_t offset = 0;
    EXPECT_EQ(MatchPattern(code, Len(text), Bytes(text), 0, 0, 0, 0, &offset), mgNoErr);
    EXPECT_EQ(offset, -1);
    EXPECT_EQ(MatchPattern(nullptr, Len(text), Bytes(text), 0, 0, 0, 0, &offset), mgNoErr);
    EXPECT_EQ(offset, -1);
}

TEST_F(MatchPatternTest, LexClassesOfBytes) {
    struct {
        int32_t c;
        int32_t lex;
    } const cases[] = {{0, 1}, {9, 2}, {13, 2}, {14, 1}, {' ', 2}, {'!', 6}, {'5', 3}, {'Q', 4},
                       {'q', 5}, {'~', 6}, {127, 1}, {128, 0}, {255, 0}};
    for (auto const& c : cases)
        EXPECT_EQ(LexClass(c.c), c.lex) << c.c;
}

}  // namespace ZB_FILE_LOCAL
