/*
 * Drives the string helpers with short literal inputs and checks the text, indices and error codes
 * that come back. The strip calls return the rest of a string through one output word, which the
 * fixture builds from either a handle variable or a record, with the low bit telling the two
 * apart. Handles made by a call go through Own, which registers them for disposal and returns
 * their text in one step. The last two tests use the format fixture instead, since FormatStrip
 * works through a type map.
 */
#include "diagram/format/StringHelpers.h"

#include <gtest/gtest.h>

#include <string>

#include "diagram/format/FormatTestValues.h"
#include "diagram/format/StringNodeTestSupport.h"

namespace ZB_FILE_LOCAL {

class StringHelpersTest : public StringNodeTest {
protected:
    // The rest-of-string word of a handle variable.
    static StripOutput Var(LStrHandle* var) { return reinterpret_cast<StripOutput>(var); }
    // Bit 0 marks the word as the address of a record. The bit is free because a StripSubString
    // holds a pointer and so lies at an even address.
    static StripOutput Record(StripSubString* r) { return reinterpret_cast<StripOutput>(r) | 1; }
    // The base Own is named in full because this one hides it. A null handle is not registered and
    // reads as an empty string.
    std::string Own(LStrHandle h) { return Text(StringNodeTest::Own(h)); }
    static unsigned char const* U(char const* s) { return reinterpret_cast<unsigned char const*>(s); }
};

TEST_F(StringHelpersTest, IndexLineConcatAppendsOneLine) {
    std::string const text = "a\r\nb\nc";
    struct {
        int32_t index;
        // Indices 0 to 2 pick lines ended by "\r\n", by "\n" and by the end of the text. Index 5
        // is past the last line and -1 before the first, and both leave just the prefix.
        char const* result;
    } const cases[] = {{0, "p:a"}, {1, "p:b"}, {2, "p:c"}, {5, "p:"}, {-1, "p:"}};
    for (auto const& c : cases) {
        LStrHandle out = nullptr;
        ASSERT_EQ(IndexLineConcat(2, Bytes("p:"), c.index, Len(text), Bytes(text), &out), mgNoErr);
        EXPECT_EQ(Own(out), c.result) << c.index;
    }
}

TEST_F(StringHelpersTest, IndexStripTakesTheFirstMatchingElement) {
    // Both elements are prefixes of "abc". The lower index wins, so "ab" is stripped and "c" is
    // left.
    LStrHandle elements[2] = {Str("ab"), Str("a")};
    StripStringArray const array{reinterpret_cast<unsigned char*>(elements), 2, sizeof(LStrHandle)};
    std::string const text = "abc";
    // Starts at a value that is no valid result, so an index left unwritten would show.
    int32_t index = 9;
    LStrHandle rest = nullptr;
    ASSERT_EQ(IndexStrip(Len(text), Bytes(text), &array, &index, Var(&rest)), mgNoErr);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(Own(rest), "c");

    std::string const other = "xyz";
    StripSubString record{nullptr, 0, 0};
    // Without a match the index becomes -1 and the record spans the whole text, still pointing at
    // the caller's bytes.
    ASSERT_EQ(IndexStrip(Len(other), Bytes(other), &array, &index, Record(&record)), mgNoErr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(record.text, Bytes(other));
    EXPECT_EQ(record.length, 3);
    EXPECT_EQ(record.mode, 1);
}

TEST_F(StringHelpersTest, IndexStripWithARecordCopiesNothing) {
    LStrHandle elements[1] = {Str("ab")};
    StripStringArray const array{reinterpret_cast<unsigned char*>(elements), 1, sizeof(LStrHandle)};
    std::string const text = "abc";
    StripSubString record{nullptr, 0, 0};
    // The record points two bytes into text, so it is usable just as long as text is alive and
    // unchanged. The null argument shows that the index is optional.
    ASSERT_EQ(IndexStrip(Len(text), Bytes(text), &array, nullptr, Record(&record)), mgNoErr);
    EXPECT_EQ(record.text, Bytes(text) + 2);
    EXPECT_EQ(record.length, 1);
    // A zero output word means that the rest isn't wanted.
    EXPECT_EQ(IndexStrip(Len(text), Bytes(text), &array, nullptr, 0), mgNoErr);
}

TEST_F(StringHelpersTest, SelectStripTriesTheTrueStringFirst) {
    struct {
        char const* text;
        bool value;
        // "only" starts with "on" and gives 1, "offset" starts with "off" and gives 0. "x" matches
        // neither and also gives 0, so a caller has to look at the rest to tell a false match from
        // none.
        char const* rest;
    } const cases[] = {{"offset", false, "set"}, {"only", true, "ly"}, {"x", false, "x"}};
    for (auto const& c : cases) {
        std::string const text = c.text;
        uint8_t value = 7;
        LStrHandle rest = nullptr;
        ASSERT_EQ(SelectStrip(Len(text), Bytes(text), 2, Bytes("on"), 3, Bytes("off"), &value, Var(&rest)), mgNoErr);
        EXPECT_EQ(value, c.value ? 1 : 0) << c.text;
        EXPECT_EQ(Own(rest), c.rest) << c.text;
    }
}

TEST_F(StringHelpersTest, SubStrCmpOrdersBytesThenLengths) {
    StripSubString const abc{U("abc"), 3, 0};
    StripSubString const abd{U("abd"), 3, 0};
    StripSubString const ab{U("ab"), 2, 0};
    EXPECT_LT(SubStrCmp(&abc, &abd), 0);
    EXPECT_GT(SubStrCmp(&abd, &abc), 0);
    // The bytes agree over the shorter length, so the length decides. A null record sorts before
    // any string.
    EXPECT_EQ(SubStrCmp(&ab, &abc), -1);
    EXPECT_EQ(SubStrCmp(&abc, &abc), 0);
    EXPECT_EQ(SubStrCmp(nullptr, &abc), -1);
    EXPECT_EQ(SubStrCmp(&abc, nullptr), 1);
    StripSubString const high{U("\xF0"), 1, 0};
    StripSubString const low{U("\x10"), 1, 0};
    // Bytes compare as unsigned and the result is their difference, 240 - 16 = 224; signed bytes
    // would give a negative number here.
    EXPECT_EQ(SubStrCmp(&high, &low), 0xF0 - 0x10);
}

TEST_F(StringHelpersTest, LocaleSortPutsEmptyStringsFirst) {
    // With a single text in the array, no two texts have to be compared, so the sort succeeds. The
    // null and the zero-length handle both end up in front of it.
    LStrHandle elements[3] = {Str("b"), nullptr, Str("")};
    EXPECT_EQ(LocaleAwareStringArraySort(elements, 3, sizeof(LStrHandle)), mgNoErr);
    EXPECT_EQ(Text(elements[2]), "b");
    EXPECT_EQ(LocaleAwareStringArraySort(nullptr, 3, sizeof(LStrHandle)), mgNoErr);
    EXPECT_EQ(LocaleAwareStringArraySort(elements, 1, sizeof(LStrHandle)), mgNoErr);
}

// Two texts cannot be ordered by locale on this target: the sort reports it.
TEST_F(StringHelpersTest, LocaleSortOfTwoTextsReportsTheComparison) {
    LStrHandle elements[2] = {Str("b"), Str("a")};
    EXPECT_EQ(LocaleAwareStringArraySort(elements, 2, sizeof(LStrHandle)), mgNotSupported);
}

TEST_F(StringHelpersTest, GetNextCharacterSteps) {
    LStrHandle s = Str("ab");
    LStrHandle ch = nullptr;
    // The return value is the offset behind the character, ready to be passed to the next call.
    EXPECT_EQ(GetNextCharacter(s, 0, &ch), 1);
    EXPECT_EQ(Text(ch), "a");
    EXPECT_EQ(GetNextCharacter(s, 1, &ch), 2);
    EXPECT_EQ(Text(ch), "b");
    // The handle must be larger than its text needs: four bytes for the count, one for the
    // character and seven more.
    EXPECT_GE(DSGetHandleSize(reinterpret_cast<UHandle>(ch)), int32_t(sizeof(int32_t) + 1 + 7));
    // At the end the offset stays where it is and ch comes back null, which is how a loop over the
    // string can stop.
    EXPECT_EQ(GetNextCharacter(s, 2, &ch), 2);
    EXPECT_EQ(ch, nullptr);
    // A negative offset counts as 0, so this returns the first character again.
    EXPECT_EQ(GetNextCharacter(s, -3, &ch), 1);
    EXPECT_EQ(Own(ch), "a");
    // Own has just registered this handle for disposal, so the variable is cleared to keep the
    // next calls away from it.
    ch = nullptr;
    EXPECT_EQ(GetNextCharacter(nullptr, 0, &ch), 0);
    EXPECT_EQ(GetNextCharacter(Str(""), 0, &ch), 0);
    EXPECT_EQ(ch, nullptr);
}

TEST_F(StringHelpersTest, StrAppJoinsTwoStrings) {
    LStrHandle result = Str("old");
    EXPECT_EQ(StrApp(Str("ab"), nullptr, result), mgNoErr);
    EXPECT_EQ(Text(result), "ab");
    // The result is also both inputs, so StrApp must not lose its source while the handle grows:
    // "ab" has to become "abab".
    EXPECT_EQ(StrApp(result, result, result), mgNoErr);
    EXPECT_EQ(Text(result), "abab");
    EXPECT_EQ(StrApp(nullptr, nullptr, nullptr), mgArgErr);
    EXPECT_TRUE(m_reports.contains("StrApp: no result handle?"));
}

TEST_F(StringHelpersTest, StrApp2MakesTheHandleOnlyForText) {
    LStrHandle result = nullptr;
    // Two empty inputs leave the null variable as it is; the handle is made once there is text to
    // hold.
    EXPECT_EQ(StrApp2(0, nullptr, 0, nullptr, &result), mgNoErr);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(StrApp2(1, Bytes("x"), 2, Bytes("yz"), &result), mgNoErr);
    EXPECT_EQ(Own(result), "xyz");
    EXPECT_EQ(StrApp2(1, Bytes("x"), 0, nullptr, nullptr), mgArgErr);
    EXPECT_TRUE(m_reports.contains("StrApp2: no result ptr?"));
}

TEST_F(StringHelpersTest, CopySubstringClipsToTheSource) {
    LStrHandle s = Str("hello");
    struct {
        int32_t offset;
        int32_t length;
        // An offset of -2 becomes 0 without shortening the length, so two bytes give "he". A
        // length of 10 stops at the end, and an offset past the end or a negative length gives an
        // empty string.
        char const* result;
    } const cases[] = {{1, 3, "ell"}, {-2, 2, "he"}, {3, 10, "lo"}, {9, 2, ""}, {1, -1, ""}};
    for (auto const& c : cases) {
        LStrHandle out = nullptr;
        ASSERT_EQ(CopySubstringToString(s, c.offset, c.length, &out), mgNoErr);
        EXPECT_EQ(Own(out), c.result) << c.offset << " " << c.length;
    }
}

TEST_F(StringHelpersTest, SplitStringAtCharFindsTheDelimitersFirstByte) {
    LStrHandle s = Str("key=value=x");
    LStrHandle before = nullptr;
    LStrHandle after = nullptr;
    int32_t position = 0;
    // Just the '=' of "=!" is looked for. The search starts at 4, past the '=' at 3, and finds the
    // one at 9, which stays at the front of the second part.
    ASSERT_EQ(SplitStringAtChar(s, 4, Str("=!"), &before, &after, &position), mgNoErr);
    EXPECT_EQ(position, 9);
    EXPECT_EQ(Text(before), "key=value");
    EXPECT_EQ(Text(after), "=x");
    // An empty delimiter finds nothing, so all the text goes to the first part. The handles from
    // the first call are passed in again, and are therefore registered once, after this call.
    ASSERT_EQ(SplitStringAtChar(s, 0, Str(""), &before, &after, &position), mgNoErr);
    EXPECT_EQ(position, -1);
    EXPECT_EQ(Own(before), "key=value=x");
    EXPECT_EQ(Own(after), "");
}

using FormatStripTest = FormatNodeTest;

TEST_F(FormatStripTest, ScansOneValueAndLeavesTheRest) {
    int32_t value = 0;
    Add(kTDInt32, &value);
    std::string const text = "42 rest";
    LStrHandle rest = nullptr;
    // The scan of "%d" stops at the space, so the space belongs to the rest.
    ASSERT_EQ(FormatStrip(int32_t(text.size()), reinterpret_cast<unsigned char const*>(text.data()), Map(), 0,
                          nullptr, &value, 2, reinterpret_cast<unsigned char const*>("%d"),
                          reinterpret_cast<StripOutput>(&rest)),
              mgNoErr);
    m_handles.push_back(rest);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(Text(rest), " rest");
}

TEST_F(FormatStripTest, AFailedScanStripsNothing) {
    double value = 1;
    Add(kTDFloat64, &value);
    std::string const text = "abc";
    LStrHandle rest = nullptr;
    // The status is not checked: the test pins down that the whole text comes back when no number
    // can be read.
    FormatStrip(int32_t(text.size()), reinterpret_cast<unsigned char const*>(text.data()), Map(), 0, nullptr, &value,
                0, nullptr, reinterpret_cast<StripOutput>(&rest));
    m_handles.push_back(rest);
    EXPECT_EQ(Text(rest), "abc");
}

}  // namespace ZB_FILE_LOCAL
