/*
 * Drives TokenizeString over short texts and checks the token text, operator index and next offset
 * it gives back. Walk feeds the offset left by one call into the next until it turns -1, so a
 * whole split is compared as one list of Token records. The fixture's m_cache stays filled between
 * walks of one test, and walking again with other lists therefore also checks that stale orders
 * are not used. Calls made without Walk cover the cache contents and offsets at or outside the
 * ends of the text.
 */
#include "diagram/format/Tokenize.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagram/format/StringNodeTestSupport.h"

namespace ZB_FILE_LOCAL {

// The result of one call. The index is the matched operator's position in its list, -1 for
// ordinary text and -2 when no token was left; the offset is where the next call starts, or -1 at
// the end.
struct Token {
    std::string text;
    int32_t index;
    int32_t offset;
    bool operator==(Token const& o) const { return text == o.text && index == o.index && offset == o.offset; }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Token
// for failures to print readable fields.
void PrintTo(Token const& t, std::ostream* os) { *os << "{" << t.text << "," << t.index << "," << t.offset << "}"; }

class TokenizeTest : public StringNodeTest {
protected:
    // TokenizeString fills the cache handles itself and they are not passed to Own, so they are
    // disposed here, ahead of the base teardown.
    void TearDown() override {
        for (UHandle* h : {&m_cache.delimiterOrder, &m_cache.operatorOrder, &m_cache.lookup})
            DSDisposeHandle(*h);
        StringNodeTest::TearDown();
    }
    // Builds the array in place: room is asked for one element more than dimSize counts, and the
    // finished handle goes to Own so the tests need not dispose it.
    LStrArrayHandle List(std::vector<std::string> const& items) {
        auto h = reinterpret_cast<LStrArrayHandle>(DSNewHClr(uint32_t(LStrArraySize(int32_t(items.size()) + 1))));
        (*h)->dimSize = int32_t(items.size());
        for (size_t i = 0; i < items.size(); ++i)
            (*h)->elt[i] = Str(items[i]);
        return Own(h);
    }
    // Every token of the walk from offset 0 until the offset is -1.
    std::vector<Token> Walk(std::string const& text, LStrArrayHandle const* delimiters,
                            LStrArrayHandle const* operators, bool allowEmpty, bool cached = false) {
        std::vector<Token> tokens;
        int32_t offset = 0;
        // One handle serves the whole walk. It starts null, later calls receive the previous token
        // in it, and it is passed to Own once after the loop.
        LStrHandle token = nullptr;
        // The limit of 20 calls ends a walk whose offset does not reach -1; the token list then
        // fails the comparison instead of hanging the test.
        for (int i = 0; i < 20 && offset >= 0; ++i) {
            // No test expects 7, so a call that leaves the index unset shows up.
            int32_t index = 7;
            EXPECT_EQ(TokenizeString(Bytes(text), Len(text), delimiters, operators, &offset, allowEmpty, &token,
                                     &index, cached ? &m_cache : nullptr),
                      mgNoErr);
            tokens.push_back(Token{Text(token), index, offset});
        }
        Own(token);
        return tokens;
    }

    TokenizeCache m_cache{};
};

TEST_F(TokenizeTest, EmptyFieldsOnlyWithTheFlag) {
    LStrArrayHandle const commas = List({","});
    // "a" ends at the first comma and the offset moves past it to 2. Without the flag the empty
    // field at 2 is skipped and "b" follows; with it, that field is a token of its own and the
    // offset becomes 3.
    EXPECT_EQ(Walk("a,,b", &commas, nullptr, false), (std::vector<Token>{{"a", -1, 2}, {"b", -1, -1}}));
    EXPECT_EQ(Walk("a,,b", &commas, nullptr, true),
              (std::vector<Token>{{"a", -1, 2}, {"", -1, 3}, {"b", -1, -1}}));
}

TEST_F(TokenizeTest, OperatorsAndValuePatterns) {
    // With "-" listed, the minus at offset 2 matches as operator 1 and %d takes just the 5.
    // Without it, %d takes the sign too and gives "-5" as operator 1.
    LStrArrayHandle const withMinus = List({"=", "-", "%d"});
    LStrArrayHandle const withoutMinus = List({"=", "%d"});
    for (bool cached : {false, true}) {
        EXPECT_EQ(Walk("x=-5", nullptr, &withMinus, false, cached),
                  (std::vector<Token>{{"x", -1, 1}, {"=", 0, 2}, {"-", 1, 3}, {"5", 2, -1}}))
            << cached;
        // The same cache with other lists is built again.
        EXPECT_EQ(Walk("x=-5", nullptr, &withoutMinus, false, cached),
                  (std::vector<Token>{{"x", -1, 1}, {"=", 0, 2}, {"-5", 1, -1}}))
            << cached;
    }
}

TEST_F(TokenizeTest, TheCacheHoldsSortedOrdersAndFirstBytes) {
    LStrArrayHandle const operators = List({"==", "%d", "=", "<"});
    LStrArrayHandle const delimiters = List({";", " "});
    int32_t offset = 0;
    // Token and index may both be null; this call is made for the cache it fills.
    ASSERT_EQ(TokenizeString(Bytes("a"), 1, &delimiters, &operators, &offset, 0, nullptr, nullptr, &m_cache), mgNoErr);
    auto const* ops = reinterpret_cast<int32_t const*>(*m_cache.operatorOrder);
    // The count comes first, then list indices in byte order of their texts: %d (1), < (3), = (2),
    // == (0).
    EXPECT_EQ(std::vector<int32_t>(ops, ops + 5), (std::vector<int32_t>{4, 1, 3, 2, 0}));
    auto const* delims = reinterpret_cast<int32_t const*>(*m_cache.delimiterOrder);
    EXPECT_EQ(std::vector<int32_t>(delims, delims + 3), (std::vector<int32_t>{2, 1, 0}));
    auto const* table = reinterpret_cast<int32_t const*>(*m_cache.lookup);
    // 2052 bytes are 513 values of four bytes: the count 512, then 256 entries for operators and
    // 256 for delimiters.
    EXPECT_GE(DSGetHandleSize(m_cache.lookup), 2052);
    EXPECT_EQ(table[0], 512);
    // Entries are one-based positions in the sorted order, and the first one wins for a shared
    // byte: "=" and "==" stand third and fourth, so '=' gives 3. Zero means no entry, which is
    // also what the pattern %d gets; it is counted in patternCount instead.
    EXPECT_EQ(table[1 + '<'], 2);
    EXPECT_EQ(table[1 + '='], 3);
    EXPECT_EQ(table[1 + '%'], 0);
    EXPECT_EQ(table[1 + 256 + ' '], 1);
    EXPECT_EQ(table[1 + 256 + ';'], 2);
    EXPECT_EQ(m_cache.patternCount, 1);
}

TEST_F(TokenizeTest, TheLongestOperatorWins) {
    // The shorter operator comes first both in the list and in sorted order, so taking the first
    // match would give "=" twice.
    LStrArrayHandle const operators = List({"=", "=="});
    for (bool cached : {false, true})
        EXPECT_EQ(Walk("a==b", nullptr, &operators, false, cached),
                  (std::vector<Token>{{"a", -1, 1}, {"==", 1, 3}, {"b", -1, -1}}));
}

TEST_F(TokenizeTest, WithoutListsWhiteSpaceSeparates) {
    EXPECT_EQ(Walk("one two", nullptr, nullptr, false), (std::vector<Token>{{"one", -1, 4}, {"two", -1, -1}}));
}

TEST_F(TokenizeTest, ATrailingDelimiterEndsTheWalkOnTheNextCall) {
    LStrArrayHandle const commas = List({","});
    // After "a" the offset is 2, the length of the text, and not yet -1. One more call finds
    // nothing and answers with an empty token and index -2.
    EXPECT_EQ(Walk("a,", &commas, nullptr, false), (std::vector<Token>{{"a", -1, 2}, {"", -2, -1}}));
}

TEST_F(TokenizeTest, OffsetsOutsideTheString) {
    int32_t offset = -3;
    int32_t index = 0;
    // Starts with old text to show that a call without a token empties the handle.
    LStrHandle token = Str("old");
    ASSERT_EQ(TokenizeString(Bytes("ab"), 2, nullptr, nullptr, &offset, 1, &token, &index, nullptr), mgNoErr);
    EXPECT_EQ(index, -2);
    EXPECT_EQ(offset, -1);
    EXPECT_EQ(Text(token), "");
    offset = 2;
    ASSERT_EQ(TokenizeString(Bytes("ab"), 2, nullptr, nullptr, &offset, 1, &token, &index, nullptr), mgNoErr);
    // Offset 2 is the end of "ab". With empty tokens allowed this counts as an empty field, index
    // -1, and not as the -2 of a negative offset.
    EXPECT_EQ(index, -1);
    EXPECT_EQ(offset, -1);
}

TEST_F(TokenizeTest, ValuePatternsOfEachKind) {
    struct {
        char const* op;
        char const* text;
        char const* token;
    } const cases[] = {
        {"%x", "ff!", "ff"}, {"%o", "17!", "17"},  {"%b", "101!", "101"}, {"%f", "1.5e3!", "1.5e3"},
        {"%s", "_a1 !", "_a1"}, {"%q", "%q!", "%q"}, {"%%", "%!", "%"},  {"a%", "a%!", "a%"},
    };
    // An unknown pattern such as %q matches its own characters, %% matches one percent sign, and a
    // percent sign at the end stands for itself. The index check matters: plain text cut off at
    // "!" could have the same text but would have index -1.
    for (auto const& c : cases) {
        LStrArrayHandle const operators = List({c.op, "!"});
        std::vector<Token> const tokens = Walk(c.text, nullptr, &operators, false);
        ASSERT_FALSE(tokens.empty());
        EXPECT_EQ(tokens[0].text, c.token) << c.op;
        EXPECT_EQ(tokens[0].index, 0) << c.op;
    }
}

}  // namespace ZB_FILE_LOCAL
