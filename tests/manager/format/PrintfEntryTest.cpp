/*
 * Checks the entry points that wrap the formatting engine, one kind of destination at a time: C
 * buffers, buffers led by a length byte, long-string handles and plain handles. Each case formats
 * into its destination, then compares the returned count or error with the bytes stored, since the
 * entries differ in how they count, cut and terminate. Handles made here are disposed at the end
 * of the case. The last case covers paths, whose expected length comes from FPathToText.
 */
#include "manager/format/PrintfEntry.h"

#include "manager/path/PathText.h"
#include "support/CapturedReports.h"
#include "support/PathTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace ZB_FILE_LOCAL {

auto const* U(char const* s) { return reinterpret_cast<unsigned char const*>(s); }

std::string Str(unsigned char const* s) { return reinterpret_cast<char const*>(s); }

using PrintfEntryTest = ZoneTest;

TEST_F(PrintfEntryTest, SPrintfStoresNulAndMeasures) {
    unsigned char out[32];
    std::memset(out, 'x', sizeof out);
    // A null buffer stores nothing and still yields 8, the length of "abc12345" without its NUL.
    EXPECT_EQ(SPrintf(nullptr, U("abc%d"), 12345), 8);
    EXPECT_EQ(SPrintf(out, U("abc%d"), 12345), 8);
    EXPECT_EQ(Str(out), "abc12345");
    // The first byte is the length of the format, 3, so the '!' after "%d" is not read.
    unsigned char fmt[] = {3, '%', 'd', '!'};
    EXPECT_EQ(SPrintfp(out, fmt, 42), 3);
    EXPECT_EQ(Str(out), "42!");
}

TEST_F(PrintfEntryTest, SNPrintfCutsAndTerminates) {
    unsigned char out[8];
    std::memset(out, 'x', sizeof out);
    // The count is 4 although just "abc" and a NUL fit: the terminator takes the fourth byte, and
    // out[4] must stay untouched.
    EXPECT_EQ(SNPrintf(out, 4, U("abcdef")), 4);
    EXPECT_EQ(Str(out), "abc");
    EXPECT_EQ(out[4], 'x');
    EXPECT_EQ(SNPrintf(out, 8, U("ab")), 2);
    EXPECT_EQ(Str(out), "ab");
    EXPECT_EQ(SNPrintf(nullptr, 0, U("abcdef")), 6);
}

TEST_F(PrintfEntryTest, PPrintfCutsAt255) {
    unsigned char text[256];
    std::string const long300(300, 'q');
    // The count lives in text[0], and one byte holds at most 255, so 300 characters are cut to
    // fill text[1] to text[255].
    EXPECT_EQ(PPrintf(text, U("%s"), long300.c_str()), 255);
    EXPECT_EQ(text[0], 255);
    EXPECT_EQ(text[255], 'q');
    unsigned char fmt[] = {4, 'n', '=', '%', 'd'};
    EXPECT_EQ(PPrintfp(text, fmt, 7), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "n=7");
}

TEST_F(PrintfEntryTest, LStrPrintfReplacesAndAppends) {
    // Six bytes are a four-byte count and room for two characters, so appending "12" has to grow
    // the handle.
    LStrHandle h = reinterpret_cast<LStrHandle>(DSNewHandle(6));
    ASSERT_NE(h, nullptr);
    (*h)->cnt = 2;
    (*h)->str[0] = 'a';
    (*h)->str[1] = 'b';
    EXPECT_EQ(LStrPrintfAppend(h, U("%d"), 12), mgNoErr);
    EXPECT_EQ((*h)->cnt, 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>((*h)->str), 4), "ab12");
    EXPECT_EQ(LStrPrintf(h, U("<%s>"), "xyz"), mgNoErr);
    EXPECT_EQ((*h)->cnt, 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>((*h)->str), 5), "<xyz>");
    // Four bytes of count and five characters; no NUL is stored.
    EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(h)), 9);
    EXPECT_EQ(LStrPrintf(nullptr, U("x")), mgArgErr);
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

TEST_F(PrintfEntryTest, LStrPrintfAppendTreatsANegativeCountAsEmpty) {
    LStrHandle h = reinterpret_cast<LStrHandle>(DSNewHandle(4));
    ASSERT_NE(h, nullptr);
    (*h)->cnt = -8;
    EXPECT_EQ(LStrPrintfAppend(h, U("%d"), 12), mgNoErr);
    EXPECT_EQ((*h)->cnt, 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>((*h)->str), 2), "12");
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

TEST_F(PrintfEntryTest, HPrintfMakesOrResizesAHandle) {
    UHandle h = HPrintf(nullptr, U("v%d"), 42);
    ASSERT_NE(h, nullptr);
    // Three characters and the NUL, unlike the long string above.
    EXPECT_EQ(DSGetHandleSize(h), 4);
    EXPECT_EQ(Str(*h), "v42");
    EXPECT_EQ(HPrintf(h, U("%s"), "longer text"), h);
    EXPECT_EQ(Str(*h), "longer text");
    DSDisposeHandle(h);
}

TEST_F(PrintfEntryTest, PathConversion) {
    OwnedPath p = Owned(0, {"c", "data", "f.bin"});
    // With a count of -1 the call stores no text here but sets cnt to the length needed.
    LStr sizing{-1, {0}};
    ASSERT_EQ(FPathToText(p.get(), &sizing), mgNoErr);
    unsigned char out[300];
    int32_t const n = SPrintf(out, U("[%z]"), p.get());
    EXPECT_EQ(n, sizing.cnt + 2);
    EXPECT_EQ(out[0], '[');
    EXPECT_EQ(out[n - 1], ']');
    std::string const n10(10, 'n');
    // The 26 names of ten letters come to 260 characters before separators, past the 252 checked
    // below; "%z" then writes nothing and the two brackets remain.
    OwnedPath longPath = Owned(0, {"c", n10, n10, n10, n10, n10, n10, n10, n10, n10, n10, n10, n10, n10,
                                   n10, n10, n10, n10, n10, n10, n10, n10, n10, n10, n10, n10, n10});
    LStr longSize{-1, {0}};
    ASSERT_EQ(FPathToText(longPath.get(), &longSize), mgNoErr);
    ASSERT_GT(longSize.cnt, 252);
    EXPECT_EQ(SPrintf(out, U("[%z]"), longPath.get()), 2);
}

}  // namespace ZB_FILE_LOCAL
