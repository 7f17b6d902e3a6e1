#include "manager/text/ZBSubString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "manager/format/SubStringPrintf.h"
#include "manager/text/StringLStr.h"
#include "support/MemoryTestSupport.h"

namespace ZB_FILE_LOCAL {

std::string Str(ZBSubString const& s) {
    return std::string(reinterpret_cast<char const*>(s.Text()), size_t(s.Length()));
}

std::string TextOf(ConstPStr p) { return std::string(reinterpret_cast<char const*>(p + 1), p[0]); }

class ZBSubStringTest : public MemoryTest {
protected:
    void TearDown() override {
        for (LStrHandle h : m_strings)
            DSDisposeHandle(reinterpret_cast<UHandle>(h));
        for (CPStrHandle h : m_lists)
            DSDisposeHandle(reinterpret_cast<UHandle>(h));
        MemoryTest::TearDown();
    }

    LStrHandle& NewString(std::string const& text) {
        m_strings.push_back(nullptr);
        EXPECT_EQ(LStrFromPtr(&m_strings.back(), int32_t(text.size()), text.data()), mgNoErr);
        return m_strings.back();
    }

    CPStrHandle NewList(std::vector<std::string> const& members) {
        std::vector<unsigned char> data(4);
        int32_t const n = int32_t(members.size());
        std::memcpy(data.data(), &n, 4);
        for (auto const& m : members) {
            data.push_back(static_cast<unsigned char>(m.size()));
            data.insert(data.end(), m.begin(), m.end());
        }
        UHandle h = nullptr;
        EXPECT_EQ(DSNewHandleFromPtr(data.data(), &h, uint32_t(data.size())), mgNoErr);
        m_lists.push_back(reinterpret_cast<CPStrHandle>(h));
        return m_lists.back();
    }

    static std::vector<std::string> Members(CPStrHandle h) {
        std::vector<std::string> out;
        for (CPStrCursor c(*h, size_t(DSGetHandleSize(reinterpret_cast<UHandle>(h)))); !c.AtEnd(); c.Next())
            out.push_back(TextOf(c.Member()));
        return out;
    }

    std::vector<LStrHandle> m_strings;
    std::vector<CPStrHandle> m_lists;
};

TEST_F(ZBSubStringTest, ConstructorsSetKindTextAndStep) {
    char const* text = "hello";
    LStrHandle& h = NewString("long");
    LStrHandle none = nullptr;
    char buffer[16] = "buf";
    struct Case {
        ZBSubString view;
        int32_t kind;
        std::string text;
    } const cases[] = {
        {ZBSubString(text, 3), kSubStrFixed, "hel"},
        {ZBSubString(text), kSubStrFixed, "hello"},
        {ZBSubString(h), kSubStrFixed, "long"},
        {ZBSubString(none), kSubStrFixed, ""},
        {ZBSubString(static_cast<LStrHandle const*>(&h)), kSubStrFixed, "long"},
        {ZBSubString(static_cast<LStr const*>(*h)), kSubStrLStrPtr, "long"},
        {ZBSubString(static_cast<LStr const*>(nullptr)), kSubStrLStrPtr, ""},
        {ZBSubString(16, buffer, 2), kSubStrCBuffer, "bu"},
        {ZBSubString(16, buffer), kSubStrCBuffer, "buf"},
        {ZBSubString(&h), kSubStrLStrVar, "long"},
        {ZBSubString(&none), kSubStrLStrVar, ""},
        {ZBSubString(NewList({"a", "bc"}), 1), kSubStrCPStrMember, "bc"},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(c.view.Class(), c.kind) << c.text;
        EXPECT_EQ(Str(c.view), c.text);
        EXPECT_EQ(c.view.Step(), 1);
    }
    EXPECT_EQ(ZBSubString(&none).Text(), nullptr);
}

TEST_F(ZBSubStringTest, ReadOnlyKindsCannotResize) {
    LStrHandle& h = NewString("abc");
    ZBSubString fixed("abc");
    ZBSubString byPointer(static_cast<LStr const*>(*h));
    EXPECT_EQ(fixed.Resize(1), mgArgErr);
    EXPECT_EQ(byPointer.Resize(1), mgArgErr);
    EXPECT_EQ(byPointer.Insert("x", 0), mgArgErr);
    EXPECT_EQ(Str(byPointer), "abc");
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_F(ZBSubStringTest, PascalBufferHoldsUpTo254) {
    unsigned char p[256] = {2, 'h', 'i'};
    ZBSubString s = ZBSubString::OverPStr(p);
    EXPECT_EQ(s.Class(), kSubStrPStr);
    EXPECT_EQ(Str(s), "hi");
    EXPECT_EQ(s.Resize(254), mgNoErr);
    EXPECT_EQ(p[0], 254);
    EXPECT_EQ(p[255], 0);
    EXPECT_EQ(s.Resize(255), mgArgErr);
    EXPECT_EQ(s.Length(), 254);
    ASSERT_EQ(s.Assign("text"), mgNoErr);
    EXPECT_EQ(TextOf(p), "text");
    EXPECT_EQ(p[5], 0);
}

TEST_F(ZBSubStringTest, CallerBufferKeepsRoomForTheNul) {
    char buffer[8] = "ab";
    ZBSubString s(8, buffer);
    EXPECT_EQ(s.Append("cdefg"), mgNoErr);
    EXPECT_STREQ(buffer, "abcdefg");
    EXPECT_EQ(s.Append("h"), mgArgErr);
    EXPECT_STREQ(buffer, "abcdefg");
    EXPECT_EQ(s.Replace("", 1, 5), mgNoErr);
    EXPECT_STREQ(buffer, "ag");
}

TEST_F(ZBSubStringTest, HandleVariableIsCreatedResizedAndDisposed) {
    LStrHandle h = nullptr;
    ZBSubString s(&h);
    ASSERT_EQ(s.Assign("made"), mgNoErr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(LHStrLen(h), 4);
    EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(h)), 8);
    ASSERT_EQ(s.Append(std::string(1000, 'z').c_str()), mgNoErr);
    EXPECT_EQ(s.Length(), 1004);
    EXPECT_EQ(s.Text(), LStrBuf(*h));
    ASSERT_EQ(s.Resize(0), mgNoErr);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(s.Text(), nullptr);
    EXPECT_EQ(s.Length(), 0);
}

TEST_F(ZBSubStringTest, ListMemberGrowsTo255AndKeepsItsNeighbours) {
    CPStrHandle list = NewList({"first", "mid", "last"});
    ZBSubString s(list, 1);
    ASSERT_EQ(s.Resize(255), mgNoErr);
    EXPECT_EQ(s.Resize(256), mgArgErr);
    std::memset(s.Text(), 'm', 255);
    EXPECT_EQ(Members(list), (std::vector<std::string>{"first", std::string(255, 'm'), "last"}));
    ASSERT_EQ(s.Assign("M"), mgNoErr);
    EXPECT_EQ(Members(list), (std::vector<std::string>{"first", "M", "last"}));
    EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(list)), 4 + 6 + 2 + 5);
    ASSERT_EQ(s.Append("id"), mgNoErr);
    EXPECT_EQ(Members(list), (std::vector<std::string>{"first", "Mid", "last"}));
}

TEST_F(ZBSubStringTest, MemberOfAnEmptyListCannotGrow) {
    ZBSubString s(NewList({}), 0);
    EXPECT_EQ(s.Length(), 0);
    EXPECT_EQ(s.Resize(3), mgArgErr);
}

TEST_F(ZBSubStringTest, TextBufferMovesToAHandleAndBack) {
    TextBuf buf;
    EXPECT_EQ(buf.Class(), kSubStrTextBuf);
    EXPECT_EQ(buf.Length(), 0);
    unsigned char const* inlineText = buf.Text();
    std::string text(255, '\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = char('a' + i % 26);
    ASSERT_EQ(buf.Assign(text.c_str()), mgNoErr);
    EXPECT_EQ(buf.InHandle(), 0);
    EXPECT_EQ(buf.Text(), inlineText);

    ASSERT_EQ(buf.Resize(300), mgNoErr);
    EXPECT_EQ(buf.InHandle(), 1);
    EXPECT_NE(buf.Text(), inlineText);
    EXPECT_EQ(buf.Length(), 300);
    EXPECT_EQ(Str(buf).substr(0, 255), text);
    ASSERT_EQ(buf.Append("tail"), mgNoErr);
    EXPECT_EQ(buf.Length(), 304);

    ASSERT_EQ(buf.Resize(10), mgNoErr);
    EXPECT_EQ(buf.InHandle(), 0);
    EXPECT_EQ(buf.Text(), inlineText);
    EXPECT_EQ(Str(buf), text.substr(0, 10));
}

TEST_F(ZBSubStringTest, TextBufferKeepsItsTextWhenTheHandleCannotBeMade) {
    TextBuf buf;
    ASSERT_EQ(buf.Assign("short"), mgNoErr);
    MemInjectAllocFailures(1);
    EXPECT_EQ(buf.Resize(1000), mFullErr);
    MemInjectAllocFailures(0);
    EXPECT_EQ(buf.InHandle(), 0);
    EXPECT_EQ(Str(buf), "short");
}

TEST_F(ZBSubStringTest, ReplaceOutsideTheTextAppends) {
    LStrHandle h = nullptr;
    ZBSubString s(&h);
    ASSERT_EQ(s.Assign("abc"), mgNoErr);
    ASSERT_EQ(s.Replace("X", -1, 0), mgNoErr);
    EXPECT_EQ(Str(s), "abcX");
    ASSERT_EQ(s.Replace("Y", 99, 0), mgNoErr);
    EXPECT_EQ(Str(s), "abcXY");
    ASSERT_EQ(s.Replace("--", 1, 1), mgNoErr);
    EXPECT_EQ(Str(s), "a--cXY");
    ASSERT_EQ(s.Replace("", 0, 3), mgNoErr);
    EXPECT_EQ(Str(s), "cXY");
    ASSERT_EQ(s.Insert("<", 0), mgNoErr);
    EXPECT_EQ(Str(s), "<cXY");
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

TEST_F(ZBSubStringTest, ReplaceRejectsBadRanges) {
    TextBuf buf;
    ASSERT_EQ(buf.Assign("abc"), mgNoErr);
    m_reports.clear();
    EXPECT_EQ(buf.Replace("x", 1, 3), mgArgErr);
    EXPECT_EQ(buf.Replace("x", 0, -1), mgArgErr);
    EXPECT_TRUE(m_reports.contains("BadParams"));
    EXPECT_TRUE(m_reports.contains("Bad Params:at:1\tdstLen:3\tSize:3 \n"));
    EXPECT_EQ(Str(buf), "abc");
}

TEST_F(ZBSubStringTest, InsertIntoAFixedViewIsReported) {
    ZBSubString s("fixed");
    EXPECT_EQ(s.Insert("x", 0), mgArgErr);
    EXPECT_EQ(m_reports.last().level, kDWarn);
    EXPECT_EQ(m_reports.last().text, "Can't Change Fixed Strings!");
}

TEST_F(ZBSubStringTest, SourcesInsideTheOwnTextAreCopiedFirst) {
    TextBuf buf;
    ASSERT_EQ(buf.Assign("abcdef"), mgNoErr);
    ASSERT_EQ(buf.Insert(buf.Text() + 1, 3, 0), mgNoErr);
    EXPECT_EQ(Str(buf), "bcdabcdef");
    LStrHandle h = nullptr;
    ZBSubString s(&h);
    ASSERT_EQ(s.Assign(std::string(300, 'q').c_str()), mgNoErr);
    ASSERT_EQ(s.Assign(s.Text() + 290, 10), mgNoErr);
    EXPECT_EQ(Str(s), std::string(10, 'q'));
    ASSERT_EQ(s.Replace(s, 0, 0), mgNoErr);
    EXPECT_EQ(Str(s), std::string(20, 'q'));
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

TEST_F(ZBSubStringTest, CompareOrdersByBytesThenLength) {
    struct Case {
        char const* a;
        char const* b;
        int32_t expected;
        int32_t noCase;
    } const cases[] = {
        {"", "", 0, 0},       {"", "x", -1, -1},      {"x", "", 1, 1},       {"ab", "abc", -1, -1},
        {"abc", "ab", 1, 1},  {"abd", "abc", 1, 1},   {"ABC", "abc", 'A' - 'a', 0},
        {"a", "b", -1, -1},   {"\xff", "a", 0xff - 'a', 0xff - 'a'},
    };
    for (auto const& c : cases) {
        ZBSubString const a(c.a);
        EXPECT_EQ(a.Compare(c.b), c.expected) << c.a << " " << c.b;
        EXPECT_EQ(a.Compare(ZBSubString(c.b)), c.expected);
        EXPECT_EQ(a.CompareNoCase(c.b), c.noCase) << c.a << " " << c.b;
    }
    EXPECT_EQ(ZBSubString("abc").Compare("abz", 2), 1);
}

TEST_F(ZBSubStringTest, TrimNarrowsOnlyTheView) {
    char const text[] = " \t\r\nword here \n";
    ZBSubString s(text);
    s.Trim();
    EXPECT_EQ(Str(s), "word here");
    ZBSubString blank("  \t ");
    blank.Trim();
    EXPECT_EQ(blank.Length(), 0);
}

TEST_F(ZBSubStringTest, ReplaceAllCountsAndMovesOn) {
    struct Case {
        char const* text;
        char const* find;
        char const* with;
        char const* result;
        int32_t count;
    } const cases[] = {
        {"aXa", "a", "bb", "bbXbb", 2},
        {"abab", "ab", "", "", 2},
        {"xyz", "q", "r", "xyz", 0},
        {"aaaa", "aa", "b", "bb", 2},
        {"", "a", "b", "", 0},
        {"abc", "", "-", "-a-b-c", 3},
    };
    for (auto const& c : cases) {
        TextBuf buf;
        ASSERT_EQ(buf.Assign(c.text), mgNoErr);
        int32_t count = -1;
        EXPECT_EQ(buf.ReplaceAll(ZBSubString(c.find), ZBSubString(c.with), &count), mgNoErr);
        EXPECT_EQ(Str(buf), c.result) << c.text << " / " << c.find;
        EXPECT_EQ(count, c.count) << c.text << " / " << c.find;
    }
    TextBuf buf;
    ASSERT_EQ(buf.Assign("aXa"), mgNoErr);
    EXPECT_EQ(buf.ReplaceAll(ZBSubString(buf.Text(), 1), ZBSubString("bb"), nullptr), mgNoErr);
    EXPECT_EQ(Str(buf), "bbXbb");
}

TEST_F(ZBSubStringTest, FindVariants) {
    ZBSubString const s("Hello hello");
    EXPECT_EQ(s.Find("hello", 0), 6);
    EXPECT_EQ(s.Find("Hello", 1), -1);
    EXPECT_EQ(s.FindNoCase("HELLO", 1), 6);
    EXPECT_EQ(s.FindNoCase("HELLO", 0), 0);
    EXPECT_EQ(s.Find("", 2), 2);
    EXPECT_EQ(s.Find("", 11), -1);
    EXPECT_EQ(s.Find("lo", -4), 3);
    EXPECT_EQ(s.Find("hello!", 6), -1);
    EXPECT_EQ(ZBSubString("abcde").Find("", 2), 2);
    EXPECT_EQ(s.FindAnyOf("ol", 0), 2);
    EXPECT_EQ(s.FindAnyOf(" ", 0), 5);
    EXPECT_EQ(s.FindAnyOf("xyz", 0), -1);
    EXPECT_EQ(s.FindAnyOf("H", 1), -1);
}

TEST_F(ZBSubStringTest, ToPStrAndToCStrCut) {
    std::string const text(300, 'p');
    ZBSubString const s(text.data(), 300);
    unsigned char p[256];
    s.ToPStr(p);
    EXPECT_EQ(p[0], 255);
    char c[10];
    ASSERT_EQ(s.ToCStr(c, 10), mgNoErr);
    EXPECT_EQ(std::string(c), std::string(9, 'p'));
    EXPECT_EQ(s.ToCStr(c, 0), mgArgErr);
    EXPECT_TRUE(m_reports.contains("Bad Arg"));
}

TEST_F(ZBSubStringTest, LongStringHandleHelpers) {
    LStrHandle h = nullptr;
    ASSERT_EQ(LStrHandleSetSize(&h, 5), mgNoErr);
    EXPECT_EQ(LHStrLen(h), 5);
    EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(h)), 9);
    ASSERT_EQ(LStrHandleSetFromBuf(&h, "wxyz", 4), mgNoErr);
    char c[8];
    ASSERT_EQ(LToCStrN(&h, c, sizeof c), mgNoErr);
    EXPECT_STREQ(c, "wxyz");
    unsigned char p[256];
    LHToPStr(&h, p);
    EXPECT_EQ(TextOf(p), "wxyz");
    ASSERT_EQ(LStrHandleSetFromBuf(&h, LStrBuf(*h) + 1, 2), mgNoErr);
    LHToPStr(&h, p);
    EXPECT_EQ(TextOf(p), "xy");
    EXPECT_EQ(LStrHandleSetSize(&h, -1), mgArgErr);
    EXPECT_EQ(LStrHandleSetSize(nullptr, 1), mgArgErr);
    MemInjectAllocFailures(1);
    LStrHandle fresh = nullptr;
    EXPECT_EQ(LStrHandleSetSize(&fresh, 3), mFullErr);
    MemInjectAllocFailures(0);
    ASSERT_EQ(LStrHandleSetSize(&h, 0), mgNoErr);
    EXPECT_EQ(h, nullptr);
}

TEST_F(ZBSubStringTest, MatchKeywordNoCase) {
    std::vector<LStrHandle> keywords = {NewString("mon"), NewString("tuesday"), nullptr};
    int32_t offset = 2;
    ZBSubString const text("xxTUESDAY rest");
    EXPECT_EQ(MatchKeywordNoCase(keywords.data(), 2, text, &offset), 1);
    EXPECT_EQ(offset, 9);
    offset = 0;
    EXPECT_EQ(MatchKeywordNoCase(keywords.data(), 2, ZBSubString("Monday"), &offset), 0);
    EXPECT_EQ(offset, 3);
    // "tuesday" is longer than what is left, so it cannot match "tue".
    EXPECT_EQ(MatchKeywordNoCase(keywords.data(), 2, ZBSubString("tue"), nullptr), -1);
    // An empty keyword matches anywhere without advancing.
    offset = 1;
    EXPECT_EQ(MatchKeywordNoCase(keywords.data(), 3, ZBSubString("zzz"), &offset), 2);
    EXPECT_EQ(offset, 1);
    EXPECT_EQ(MatchKeywordNoCase(keywords.data(), 0, text, nullptr), -1);
}

TEST_F(ZBSubStringTest, CopyFormatLiteral) {
    ZBSubString const source("ab%%c%Hd");
    int32_t offset = 0;
    int32_t count = -1;
    TextBuf dest;
    ASSERT_EQ(CopyFormatLiteral(source, &offset, &count, &dest, 0), mgNoErr);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(Str(dest), "ab%c");
    EXPECT_EQ(offset, 5);

    offset = 6;
    ASSERT_EQ(CopyFormatLiteral(source, &offset, &count, &dest, 1), mgNoErr);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Str(dest), "ab%cHd");
    EXPECT_EQ(offset, 8);

    ZBSubString const tail("x%>y%");
    ASSERT_EQ(CopyFormatLiteral(tail, nullptr, &count, nullptr, 0), mgNoErr);
    EXPECT_EQ(count, 4);
    ZBSubString fixed("ro");
    offset = 0;
    EXPECT_EQ(CopyFormatLiteral(tail, &offset, &count, &fixed, 0), mgArgErr);
    EXPECT_EQ(offset, 5);
}

unsigned char const* Fmt(char const* s) { return reinterpret_cast<unsigned char const*>(s); }

MgErr PrintfIntoNull(char const* format, ...) {
    va_list args;
    va_start(args, format);
    MgErr const err = ZBSubStringPrintf(nullptr, Fmt(format), args, 0);
    va_end(args);
    return err;
}

TEST_F(ZBSubStringTest, PrintfReplacesOrAppendsInEveryGrowableStorage) {
    struct Case {
        char const* start;
        bool append;
        char const* want;
    };
    Case const cases[] = {
        {"old", false, "n=42 s=ab x=FF"},
        {"old", true, "oldn=42 s=ab x=FF"},
        {"", true, "n=42 s=ab x=FF"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.start) + (c.append ? " append" : " replace"));
        auto run = [&](ZBSubString& s) {
            ASSERT_EQ(s.Assign(c.start), mgNoErr);
            MgErr const err = c.append ? s.PrintfAppend(Fmt("n=%d s=%s x=%x"), 42, "ab", 255)
                                       : s.Printf(Fmt("n=%d s=%s x=%x"), 42, "ab", 255);
            EXPECT_EQ(err, mgNoErr);
            EXPECT_EQ(Str(s), c.want);
        };
        TextBuf buf;
        run(buf);
        char cbuf[40] = {};
        ZBSubString cview(int32_t(sizeof cbuf), cbuf);
        run(cview);
        EXPECT_STREQ(cbuf, c.want);
        LStrHandle& h = NewString("");
        ZBSubString hview(&h);
        run(hview);
    }
}

TEST_F(ZBSubStringTest, PrintfIntoStorageThatCannotHoldItWritesNothing) {
    ZBSubString fixed("fixed");
    EXPECT_EQ(fixed.Printf(Fmt("%d"), 7), mgArgErr);
    EXPECT_EQ(Str(fixed), "fixed");
    char cbuf[6] = "abcd";
    ZBSubString cview(int32_t(sizeof cbuf), cbuf);
    EXPECT_EQ(cview.PrintfAppend(Fmt("%d"), 123), mgArgErr);
    EXPECT_STREQ(cbuf, "abcd");
    EXPECT_EQ(cview.PrintfAppend(Fmt("%d"), 1), mgNoErr);
    EXPECT_STREQ(cbuf, "abcd1");
    EXPECT_EQ(PrintfIntoNull("x"), mgArgErr);
    EXPECT_EQ(m_reports.last().text, "Bad string ptr");
}

TEST_F(ZBSubStringTest, PrintfPastTheInlineBufferGrowsIntoAHandle) {
    TextBuf buf;
    ASSERT_EQ(buf.Printf(Fmt("%s"), std::string(250, 'a').c_str()), mgNoErr);
    EXPECT_EQ(buf.InHandle(), 0);
    ASSERT_EQ(buf.PrintfAppend(Fmt("%05d|%s"), 12, std::string(40, 'b').c_str()), mgNoErr);
    EXPECT_EQ(buf.InHandle(), 1);
    EXPECT_EQ(Str(buf), std::string(250, 'a') + "00012|" + std::string(40, 'b'));
    ASSERT_EQ(buf.Printf(Fmt("short %c"), 'z'), mgNoErr);
    EXPECT_EQ(buf.InHandle(), 0);
    EXPECT_EQ(Str(buf), "short z");
}

TEST_F(ZBSubStringTest, LStrHVarPrintfCreatesResizesAndDisposesTheHandle) {
    LStrHandle h = nullptr;
    ASSERT_EQ(LStrHVarPrintf(&h, Fmt("%s-%d"), "id", 3), mgNoErr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Str(ZBSubString(h)), "id-3");
    std::string const tail(300, 'c');
    ASSERT_EQ(LStrHVarPrintfAppend(&h, Fmt("%s"), tail.c_str()), mgNoErr);
    EXPECT_EQ(LStrLen(*h), 304);
    EXPECT_EQ(Str(ZBSubString(h)), "id-3" + tail);
    ASSERT_EQ(LStrHVarPrintf(&h, Fmt("")), mgNoErr);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(LStrHVarPrintf(nullptr, Fmt("x")), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL
