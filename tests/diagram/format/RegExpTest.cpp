/*
 * Checks regular expression matching, replacing, escaping and the mapping of compile errors to
 * codes. The fixture wraps the handle-based calls so that a test passes plain strings and gets
 * back the error together with the offsets or the edited text. Match results are pairs of start
 * and exclusive end, the whole match first and the groups after it. The tests also pin how a
 * failed match, an attempt that is never made and an error differ in the offsets they leave.
 */
#include "diagram/format/RegExp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagram/format/StringNodeTestSupport.h"

namespace ZB_FILE_LOCAL {

class RegExpTest : public StringNodeTest {
protected:
    RegExpOffsetsHandle Offsets() {
        // The zeroed block reads as an array of no elements, so a call that returns before storing
        // offsets shows up as an empty vector.
        auto h = reinterpret_cast<RegExpOffsetsHandle>(DSNewHClr(2 * sizeof(int32_t)));
        return Own(h);
    }
    static std::vector<int32_t> Values(RegExpOffsetsHandle h) {
        return std::vector<int32_t>((*h)->elt, (*h)->elt + (*h)->dimSize);
    }
    MgErr Match(std::string const& pattern, std::string const& subject, int32_t offset, std::vector<int32_t>* out,
                int32_t caseless = 0, int32_t multiline = 0, int32_t literal = 0) {
        RegExpOffsetsHandle const h = Offsets();
        // The offsets are copied out whatever the error is, which lets the error tests check that
        // none were stored.
        MgErr const err = MatchRegExp(Str(pattern), Str(subject), caseless, multiline, literal, offset, h);
        *out = Values(h);
        return err;
    }
    // The field past is an offset into the resulting text, just behind the last replacement, or -1
    // when nothing was replaced.
    struct Replaced {
        MgErr err;
        std::string text;
        int32_t count;
        int32_t past;
    };
    Replaced Replace(std::string const& pattern, std::string const& replacement, std::string const& input,
                     int32_t replaceAll, int32_t offset = 0) {
        LStrHandle in = Str(input);
        Replaced r{};
        // The input handle goes in by address and is edited in place, so the text is read back
        // from it, after an error too.
        r.err = RegExpReplace(Str(pattern), Str(replacement), &in, 0, 0, 0, offset, replaceAll, &r.count, &r.past);
        r.text = Text(in);
        return r;
    }
};

TEST_F(RegExpTest, MatchGivesTheOffsetsOfTheMatch) {
    std::vector<int32_t> at;
    ASSERT_EQ(Match("b+", "abbc", 0, &at), mgNoErr);
    EXPECT_EQ(at, (std::vector<int32_t>{1, 3}));
    // No match is not an error: the call succeeds and stores the pair -1, -1.
    ASSERT_EQ(Match("b+", "abbc", 3, &at), mgNoErr);
    EXPECT_EQ(at, (std::vector<int32_t>{-1, -1}));
    // The whole match is 1 to 2, the first group took no part and gives -1, -1, and the second
    // group gives 1 to 2.
    ASSERT_EQ(Match("(x)|(b)", "abc", 0, &at), mgNoErr);
    EXPECT_EQ(at, (std::vector<int32_t>{1, 2, -1, -1, 1, 2}));
}

TEST_F(RegExpTest, OptionsAreCaselessMultilineAndLiteral) {
    std::vector<int32_t> at;
    ASSERT_EQ(Match("B", "abc", 0, &at, 1), mgNoErr);
    EXPECT_EQ(at, (std::vector<int32_t>{1, 2}));
    ASSERT_EQ(Match("^c", "ab\nc", 0, &at, 0, 1), mgNoErr);
    EXPECT_EQ(at, (std::vector<int32_t>{3, 4}));
    ASSERT_EQ(Match("^c", "ab\nc", 0, &at), mgNoErr);
    EXPECT_EQ(at[0], -1);
    // Read as a pattern, "a.c" would already match "abc" at 0; taken literally it is first found
    // at 4.
    ASSERT_EQ(Match("a.c", "abc a.c", 0, &at, 0, 0, 1), mgNoErr);
    EXPECT_EQ(at, (std::vector<int32_t>{4, 7}));
}

TEST_F(RegExpTest, ASubjectEndsAtItsFirstNul) {
    std::vector<int32_t> at;
    ASSERT_EQ(Match("c", std::string("ab\0c", 4), 0, &at), mgNoErr);
    EXPECT_EQ(at[0], -1);
}

TEST_F(RegExpTest, EmptyInputsAttemptNothing) {
    std::vector<int32_t> at;
    // An empty pattern or subject leaves no offsets at all, unlike a failed match, which leaves
    // one pair of -1.
    EXPECT_EQ(Match("", "abc", 0, &at), mgNoErr);
    EXPECT_TRUE(at.empty());
    EXPECT_EQ(Match("a", "", 0, &at), mgNoErr);
    EXPECT_TRUE(at.empty());
}

TEST_F(RegExpTest, AnOffsetOutsideTheSubjectIsAnError) {
    std::vector<int32_t> at;
    EXPECT_EQ(Match("a", "abc", 4, &at), -24);
    EXPECT_TRUE(at.empty());
    EXPECT_EQ(Match("a", "abc", -1, &at), -24);
}

// Each compile message that a pattern can bring about, by the pattern.
TEST_F(RegExpTest, CompileErrorsMapToTheirRows) {
    // A leading (*UTF) turns on UTF mode from inside the pattern, which the invalid byte and the
    // \C rows need. The last pattern fails to compile without a code of its own and gets the
    // general error.
    struct {
        char const* pattern;
        MgErr code;
    } const cases[] = {
        {"a\\", -4601},          {"a\\c", -4602},        {"\\i", -4603},           {"a{3,2}", -4604},
        {"a{99999}", -4605},     {"[a", -4606},          {"[\\B]", -4607},         {"[z-a]", -4608},
        {"*", -4609},            {"(?z)", -4612},        {"[:alpha:]", -4613},     {"(", -4614},
        {"\\2", -4615},          {"(?#x", -4618},        {"(?:ab){30000}", -4620}, {"a)", -4622},
        {"a(?<", -4624},         {"(?<=a+)b", -4625},    {"(?(1x)a)", -4626},      {"(a)(?(1)a|b|c)", -4627},
        {"(?(?a)b)", -4628},     {"(?R", -4629},         {"[[:foo:]]", -4630},     {"[[.a.]]", -4631},
        {"\\x{110000}", -4634},  {"(*UTF)(?<=\\C)", -4636}, {"\\L", -4637},        {"(?C256)", -4638},
        {"(?C1", -4639},         {"(?Px", -4641},        {"(?P<a", -4642},         {"(?<a>x)(?<a>y)", -4643},
        {"(*UTF)\xFF", -4644},   {"(?(+0)a)", kRegExpGeneralErr},
    };
    for (auto const& c : cases) {
        // Starts non-empty, so the emptiness checked below has to come from the call.
        std::vector<int32_t> at{1};
        EXPECT_EQ(Match(c.pattern, "abc", 0, &at), c.code) << c.pattern;
        EXPECT_TRUE(at.empty()) << c.pattern;
    }
    // A lone "(" gives -4614 for the missing parenthesis, but 300 of them hit the nesting limit
    // first and give -4619.
    std::string deep(300, '(');
    std::vector<int32_t> at;
    EXPECT_EQ(Match(deep, "abc", 0, &at), -4619);
}

TEST_F(RegExpTest, TheTableKeepsTheMessagesOfRowsWithACode) {
    EXPECT_STREQ(RegExpCompileMessage(-4614), "missing )");
    EXPECT_STREQ(RegExpCompileMessage(-4644), "invalid UTF-8 string");
    // Codes without a message give null, so a caller has to test the pointer before using it.
    EXPECT_EQ(RegExpCompileMessage(-4610), nullptr);
    EXPECT_EQ(RegExpCompileMessage(-4633), nullptr);
    EXPECT_EQ(RegExpCompileMessage(-4645), nullptr);
    EXPECT_EQ(RegExpCompileCode(0), mgNoErr);
    EXPECT_EQ(RegExpCompileCode(199), kRegExpGeneralErr);
    EXPECT_EQ(RegExpCompileCode(-12345), kRegExpGeneralErr);
}

// Exponential backtracking ends at the match limit with an error.
TEST_F(RegExpTest, CatastrophicPatternsEndAtTheMatchLimit) {
    std::vector<int32_t> at;
    // The run of a's can be split between the two plus signs in exponentially many ways, and none
    // of them reaches a b. The b behind the "!" keeps the required letter present, so a matcher
    // that looks for it first cannot give up early.
    EXPECT_EQ(Match("(a+)+b", std::string(40, 'a') + "!b", 0, &at), -8);
    EXPECT_TRUE(at.empty());
}

TEST_F(RegExpTest, TheLimitsAreSettable) {
    RegExpLimits const saved = GetRegExpLimits();
    RegExpLimits tight;
    tight.match = 10;
    SetRegExpLimits(tight);
    std::vector<int32_t> at;
    MgErr const err = Match("(a|b)*c", "ababababababc", 0, &at);
    // The limits outlive this test, so the saved ones go back before the checks.
    SetRegExpLimits(saved);
    EXPECT_EQ(err, -8);
    EXPECT_EQ(GetRegExpLimits().match, saved.match);
    EXPECT_EQ(Match("(a|b)*c", "ababababababc", 0, &at), mgNoErr);
}

TEST_F(RegExpTest, ReplaceInsertsGroupsByNumber) {
    Replaced const r = Replace("(\\w+)-(\\w+)", "$2 and ${1}", "left-right", 0);
    EXPECT_EQ(r.err, mgNoErr);
    EXPECT_EQ(r.text, "right and left");
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.past, 14);
}

TEST_F(RegExpTest, ReplacementEscapesAndUnknownGroups) {
    // A backslash makes the next "$" or backslash literal. The pattern has two groups, so $9 and
    // ${12} name none and stay as written. The match covers just the "a", which is why "-b" ends
    // each result.
    struct {
        char const* replacement;
        char const* result;
    } const cases[] = {
        {"\\$1", "$1-b"},  {"$9", "$9-b"},     {"\\\\", "\\-b"}, {"[$1]", "[a]-b"},
        {"${12}", "${12}-b"}, {"$1$1", "aa-b"}, {"\\\\$1", "\\a-b"},
    };
    for (auto const& c : cases) {
        Replaced const r = Replace("(a)(x)?", c.replacement, "a-b", 0);
        EXPECT_EQ(r.err, mgNoErr) << c.replacement;
        EXPECT_EQ(r.text, c.result) << c.replacement;
    }
}

TEST_F(RegExpTest, GroupTextsComeOutAsCaptured) {
    // The captured text itself holds "$1" and a backslash; it must go in as it is and not be
    // expanded a second time.
    Replaced const r = Replace("(.+)", "<$1>", "a$1\\b", 0);
    EXPECT_EQ(r.text, "<a$1\\b>");
}

TEST_F(RegExpTest, ReplaceAllOrFirst) {
    Replaced const all = Replace("o", "0", "foo", 1);
    EXPECT_EQ(all.text, "f00");
    EXPECT_EQ(all.count, 2);
    EXPECT_EQ(all.past, 3);
    Replaced const first = Replace("o", "0", "foo", 0);
    EXPECT_EQ(first.text, "f0o");
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(first.past, 2);
    Replaced const none = Replace("z", "0", "foo", 1);
    EXPECT_EQ(none.text, "foo");
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.past, -1);
}

// The input is matched as a C string: a NUL ends it, also one that a
// replacement puts in.
TEST_F(RegExpTest, ReplaceStopsAtTheFirstNul) {
    // The bytes from the NUL on are kept but not searched, so the second b survives.
    Replaced const input = Replace("b", "x", std::string("ab\0b", 4), 1);
    EXPECT_EQ(input.text, std::string("ax\0b", 4));
    EXPECT_EQ(input.count, 1);
    // The first replacement puts a NUL at 0, which ends the search there and leaves the other two
    // a's alone.
    Replaced const inserted = Replace("a", std::string("\0", 1), "aaa", 1);
    EXPECT_EQ(inserted.err, mgNoErr);
    EXPECT_EQ(inserted.text, std::string("\0aa", 3));
    EXPECT_EQ(inserted.count, 1);
    EXPECT_EQ(inserted.past, 1);
}

TEST_F(RegExpTest, EmptyMatchesEndTheReplace) {
    // The pattern matches empty text at 0, which stops even a replace-all before anything is
    // inserted.
    Replaced const r = Replace("x*", "-", "ab", 1);
    EXPECT_EQ(r.text, "ab");
    EXPECT_EQ(r.count, 0);
}

TEST_F(RegExpTest, AnEmptyPatternInsertsTheReplacement) {
    // An empty pattern inserts before each character and at the end, or just at the front without
    // replace-all. Count and past still report that nothing was replaced.
    Replaced const all = Replace("", "-", "ab", 1);
    EXPECT_EQ(all.text, "-a-b-");
    EXPECT_EQ(all.count, 0);
    EXPECT_EQ(all.past, -1);
    EXPECT_EQ(Replace("", "-", "ab", 0).text, "-ab");
    EXPECT_EQ(Replace("", "", "ab", 1).text, "ab");
    EXPECT_EQ(Replace("a", "-", "", 1).text, "");
}

// The length of an empty-pattern replace-all is counted in 64 bits.
TEST_F(RegExpTest, AnEmptyPatternReplaceThatCannotFitFails) {
    // 70001 insertions of 40000 bytes plus the 70000 of input make 2800110000 bytes, above the
    // 32-bit signed maximum of 2147483647. The call must fail and leave the input as it was.
    std::string const input(70000, 'x');
    std::string const replacement(40000, '-');
    Replaced const r = Replace("", replacement, input, 1);
    EXPECT_EQ(r.err, mFullErr);
    EXPECT_EQ(r.text, input);
}

TEST_F(RegExpTest, ReplaceReportsCompileErrors) {
    Replaced const r = Replace("(", "x", "abc", 1);
    EXPECT_EQ(r.err, -4614);
    EXPECT_EQ(r.text, "abc");
}

TEST_F(RegExpTest, EscapeAndUnEscape) {
    LStrHandle s = Str("1+1=2?");
    ASSERT_EQ(EscapeRegExp(s), mgNoErr);
    EXPECT_EQ(Text(s), "1\\+1=2\\?");
    LStrHandle all = Str(".?\\[]-~^+*$(){}|");
    ASSERT_EQ(EscapeRegExp(all), mgNoErr);
    EXPECT_EQ(Text(all), "\\.\\?\\\\\\[\\]\\-\\~\\^\\+\\*\\$\\(\\)\\{\\}\\|");
    ASSERT_EQ(UnEscapeRegExp(all), mgNoErr);
    EXPECT_EQ(Text(all), ".?\\[]-~^+*$(){}|");
    // A backslash at the very end has nothing to escape and stays.
    LStrHandle tail = Str("a\\");
    ASSERT_EQ(UnEscapeRegExp(tail), mgNoErr);
    EXPECT_EQ(Text(tail), "a\\");
}

}  // namespace ZB_FILE_LOCAL
