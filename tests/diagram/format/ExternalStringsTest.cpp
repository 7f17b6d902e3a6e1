#include "diagram/format/ExternalStrings.h"

#include <gtest/gtest.h>

#include <string>

#include "diagram/format/StringNodeTestSupport.h"
#include "manager/text/StringLStr.h"

namespace ZB_FILE_LOCAL {

using ExternalStringsTest = StringNodeTest;

TEST_F(ExternalStringsTest, PascalStringsKeep255Bytes) {
    LStrHandle const s = Str(std::string(300, 'x'));
    UHandle out = nullptr;
    ASSERT_EQ(LStrToXStr(s, &out, kXStrPascal), mgNoErr);
    Own(out);
    EXPECT_EQ(DSGetHandleSize(out), 256);
    EXPECT_EQ((*out)[0], 255);
    LStrHandle inner = nullptr;
    ASSERT_EQ(LStrToInnerLStrXStr(s, &inner, kXStrPascal), mgNoErr);
    Own(inner);
    EXPECT_EQ((*inner)->cnt, 256);
    LStrHandle back = nullptr;
    ASSERT_EQ(InnerLStrXStrToLStr(inner, &back, kXStrPascal), mgNoErr);
    EXPECT_EQ(Text(Own(back)), std::string(255, 'x'));
}

TEST_F(ExternalStringsTest, AZeroByteEndsTheCString) {
    LStrHandle const s = Str(std::string("ab\0cd", 5));
    unsigned char buffer[8] = {};
    ASSERT_EQ(LStrToXStr(s, buffer, kXStrDirect), mgNoErr);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(buffer), 6), std::string("ab\0cd\0", 6));
    LStrHandle back = nullptr;
    ASSERT_EQ(XStrToLStr(buffer, &back, kXStrDirect), mgNoErr);
    EXPECT_EQ(Text(Own(back)), "ab");
    char const* text = "hello";
    LStrHandle viaVar = nullptr;
    ASSERT_EQ(XStrToLStr(&text, &viaVar, 0), mgNoErr);
    EXPECT_EQ(Text(Own(viaVar)), "hello");
}

TEST_F(ExternalStringsTest, NullStringsGiveEmptyForms) {
    UHandle out = nullptr;
    ASSERT_EQ(LStrToXStr(nullptr, &out, 0), mgNoErr);
    Own(out);
    EXPECT_EQ(DSGetHandleSize(out), 1);
    EXPECT_EQ((*out)[0], 0);
    LStrHandle inner = nullptr;
    ASSERT_EQ(LStrToInnerLStrXStr(nullptr, &inner, 0), mgNoErr);
    Own(inner);
    EXPECT_EQ(Text(inner), std::string(1, '\0'));
    LStrHandle text = Str("old");
    ASSERT_EQ(XStrToLStr(nullptr, &text, kXStrDirect), mgNoErr);
    EXPECT_EQ(LHStrLen(text), 0);
}

TEST_F(ExternalStringsTest, InnerCStringsRoundTrip) {
    LStrHandle inner = nullptr;
    ASSERT_EQ(LStrToInnerLStrXStr(Str("abc"), &inner, 0), mgNoErr);
    Own(inner);
    EXPECT_EQ(Text(inner), std::string("abc\0", 4));
    LStrHandle back = nullptr;
    ASSERT_EQ(InnerLStrXStrToLStr(inner, &back, 0), mgNoErr);
    EXPECT_EQ(Text(Own(back)), "abc");
}

// An inner string without its zero byte, or with a length byte beyond its
// count, is read no further than the count.
TEST_F(ExternalStringsTest, InnerStringsAreBoundedByTheirCount) {
    LStrHandle back = nullptr;
    ASSERT_EQ(InnerLStrXStrToLStr(Str("abc"), &back, 0), mgNoErr);
    EXPECT_EQ(Text(Own(back)), "abc");
    back = nullptr;
    ASSERT_EQ(InnerLStrXStrToLStr(Str("\xFFxy"), &back, kXStrPascal), mgNoErr);
    EXPECT_EQ(Text(Own(back)), "xy");
}

TEST_F(ExternalStringsTest, InnerRoutinesRefuseOtherFlags) {
    for (int32_t flags : {2, 3, -1}) {
        LStrHandle var = Str("keep");
        EXPECT_EQ(LStrToInnerLStrXStr(Str("abc"), &var, flags), bogusError);
        EXPECT_EQ(InnerLStrXStrToLStr(Str("abc"), &var, flags), bogusError);
        EXPECT_EQ(Text(var), "keep");
    }
    EXPECT_TRUE(m_reports.contains("Bad flags passed to LStrToInnerLStrXStr flags=00000002"));
}

}  // namespace ZB_FILE_LOCAL
