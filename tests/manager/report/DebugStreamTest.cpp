/*
 * Exercises the debug stream from the operand to the place where a report ends up. Text is
 * appended to a buffer that keeps at most 255 characters, and a finished stream hands its file,
 * line, tag, level and text to the installed handler, or to a default sink on stderr when there is
 * none. The handler is shared by the whole process, so the tests either record through
 * CapturedReports or set it to null and put the old one back. The last tests call the output and
 * abort functions directly.
 */
#include "manager/report/DebugStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/CapturedReports.h"
#include "support/TestThreads.h"

namespace ZB_FILE_LOCAL {

using Append = std::function<void(DebugStream&)>;

// A long string of the given bytes, in storage that outlives the test case.
struct TestLStr {
    // The zero-filled storage is made of int32_t so that the count is aligned. The size is summed
    // in bytes but counts elements, so there is more than enough room: 3 bytes of text ask for 8
    // elements, which is 32 bytes. The text is therefore also followed by zeros.
    explicit TestLStr(std::string const& bytes) : storage(sizeof(int32_t) + bytes.size() + 1) {
        lstr()->cnt = static_cast<int32_t>(bytes.size());
        std::memcpy(lstr()->str, bytes.data(), bytes.size());
    }
    LStr* lstr() { return reinterpret_cast<LStr*>(storage.data()); }
    std::vector<int32_t> storage;
};

std::string TextOf(DebugStream const& s) {
    return std::string(s.Text(), static_cast<std::size_t>(s.Length()));
}

// Every test runs with a recording handler so that nothing reaches stderr.
class DebugStreamTest : public testing::Test {
protected:
    // Streams made here report into m_reports, which as a fixture member outlives the locals of
    // the test body.
    DebugStream Stream(_DebugOutputLevel level = kDPrintf) { return DebugStream("t/file", 7, "tag", level); }
    CapturedReports m_reports;
};

TEST_F(DebugStreamTest, ConstructorStoresFieldsAndEmptyText) {
    DebugStream s("manager/timemgr", 42, "rev", kDWarn);
    EXPECT_STREQ(s.File(), "manager/timemgr");
    EXPECT_EQ(s.Line(), 42);
    EXPECT_STREQ(s.Tag(), "rev");
    EXPECT_EQ(s.Level(), kDWarn);
    EXPECT_STREQ(s.Text(), "");
    EXPECT_EQ(s.Length(), 0);
}

TEST_F(DebugStreamTest, AppendsOperandsAsTheirText) {
    // The operands are static because the lambdas capture nothing. The z after the three counted
    // letters of pstr must not appear, and the zero inside the long string must, so both have to
    // be read by count. The lowest int is written as a subtraction, which binds tighter than the
    // shift operator.
    static TestLStr withNul(std::string("a\0b", 3));
    static TestLStr plain("long");
    static LStr* handleTarget = plain.lstr();
    static unsigned char const pstr[] = {3, 'a', 'b', 'c', 'z'};
    static char const range[] = "range";
    struct Case {
        char const* name;
        Append append;
        std::string expected;
    };
    std::vector<Case> const cases = {
        {"C string", [](DebugStream& s) { s << "hello"; }, "hello"},
        {"char", [](DebugStream& s) { s << 'x'; }, "x"},
        {"short", [](DebugStream& s) { s << static_cast<short>(-5); }, "-5"},
        {"int", [](DebugStream& s) { s << -2147483647 - 1; }, "-2147483648"},
        {"unsigned char", [](DebugStream& s) { s << static_cast<unsigned char>(200); }, "200"},
        {"unsigned short", [](DebugStream& s) { s << static_cast<unsigned short>(65535); }, "65535"},
        {"unsigned int", [](DebugStream& s) { s << 4294967295u; }, "4294967295"},
        {"int64", [](DebugStream& s) { s << static_cast<int64_t>(-9000000000LL); }, "-9000000000"},
        {"size", [](DebugStream& s) { s << sizeof(uint64_t); }, "8"},
        {"float", [](DebugStream& s) { s << 1.5f; }, "1.500000"},
        {"double", [](DebugStream& s) { s << -2.25; }, "-2.250000"},
        {"Complex64", [](DebugStream& s) { s << Complex64{1.5f, -2.0f}; }, "(1.500000, -2.000000)"},
        {"Complex128", [](DebugStream& s) { s << Complex128{0.25, 3.0}; }, "(0.250000, 3.000000)"},
        {"long string with NUL", [](DebugStream& s) { s << static_cast<LStr const*>(withNul.lstr()); },
         std::string("a\0b", 3)},
        {"long-string handle", [](DebugStream& s) { s << &handleTarget; }, "long"},
        {"Pascal string", [](DebugStream& s) { s << DbgFmtPStr(pstr); }, "abc"},
        {"C-string formatter", [](DebugStream& s) { s << DbgFmtCStr("fmt"); }, "fmt"},
        {"range", [](DebugStream& s) { s.AppendRange(range + 1, range + 4); }, "ang"},
        {"chain", [](DebugStream& s) { s << "n=" << 3 << ' ' << 2.5; }, "n=3 2.500000"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        DebugStream s = Stream();
        c.append(s);
        EXPECT_EQ(TextOf(s), c.expected);
        EXPECT_EQ(s.Text()[s.Length()], '\0');
    }
}

TEST_F(DebugStreamTest, PointerUsesTheCLibraryForm) {
    int object = 0;
    char expected[64];
    // The C standard leaves the form of %p to the library, so the expected text comes from that
    // library too.
    std::snprintf(expected, sizeof expected, "%p", static_cast<void const*>(&object));
    DebugStream s = Stream();
    s << static_cast<void const*>(&object);
    EXPECT_STREQ(s.Text(), expected);
}

TEST_F(DebugStreamTest, NullAndEmptyOperandsAppendNothing) {
    static TestLStr empty("");
    static TestLStr negative("xyz");
    // The three letters stay in place behind a count of -3, so an append that ignored the sign
    // would show them or read far too much.
    negative.lstr()->cnt = -3;
    static LStr* nullTarget = nullptr;
    static unsigned char const emptyPStr[] = {0, 'q'};
    static char const range[] = "abc";
    struct Case {
        char const* name;
        Append append;
    };
    std::vector<Case> const cases = {
        {"null C string", [](DebugStream& s) { s << static_cast<char const*>(nullptr); }},
        {"null long string", [](DebugStream& s) { s << static_cast<LStr const*>(nullptr); }},
        {"null handle", [](DebugStream& s) { s << static_cast<LStr* const*>(nullptr); }},
        {"handle of null", [](DebugStream& s) { s << &nullTarget; }},
        {"count 0", [](DebugStream& s) { s << static_cast<LStr const*>(empty.lstr()); }},
        {"negative count", [](DebugStream& s) { s << static_cast<LStr const*>(negative.lstr()); }},
        {"null Pascal string", [](DebugStream& s) { s << DbgFmtPStr(nullptr); }},
        {"empty Pascal string", [](DebugStream& s) { s << DbgFmtPStr(emptyPStr); }},
        {"null C-string formatter", [](DebugStream& s) { s << DbgFmtCStr(nullptr); }},
        {"null range begin", [](DebugStream& s) { s.AppendRange(nullptr, range + 2); }},
        {"null range end", [](DebugStream& s) { s.AppendRange(range, nullptr); }},
        {"empty range", [](DebugStream& s) { s.AppendRange(range + 1, range + 1); }},
        {"reversed range", [](DebugStream& s) { s.AppendRange(range + 2, range); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        DebugStream s = Stream();
        s << "ab";
        c.append(s);
        EXPECT_EQ(TextOf(s), "ab");
        EXPECT_STREQ(s.Text(), "ab");
    }
}

TEST_F(DebugStreamTest, FullStreamKeeps255CharactersAndIgnoresFurtherAppends) {
    std::string input;
    // A repeating alphabet, unlike one repeated letter, shows text that was shifted or
    // overwritten. Of the 300 letters 255 stay, and index 255 holds the zero.
    for (int i = 0; i < 300; ++i)
        input += static_cast<char>('a' + i % 26);
    static TestLStr lstr("more");
    static unsigned char const pstr[] = {2, 'p', 'q'};
    static char const range[] = "range";
    std::vector<Append> const appends = {
        [](DebugStream& s) { s << "x"; },
        [](DebugStream& s) { s << 'x'; },
        [](DebugStream& s) { s << 12; },
        [](DebugStream& s) { s << 1.0; },
        [](DebugStream& s) { s << Complex128{1, 2}; },
        [](DebugStream& s) { s << static_cast<LStr const*>(lstr.lstr()); },
        [](DebugStream& s) { s << DbgFmtPStr(pstr); },
        [](DebugStream& s) { s << DbgFmtPtr(nullptr); },
        [](DebugStream& s) { s << DbgFmtQuadChar(0x54455854); },
        [](DebugStream& s) { s << DbgFmtType<int>(1, "%d"); },
        [](DebugStream& s) { s.AppendRange(range, range + 5); },
    };
    for (std::size_t i = 0; i < appends.size(); ++i) {
        SCOPED_TRACE(i);
        DebugStream s = Stream();
        s << input.c_str();
        ASSERT_EQ(s.Length(), 255);
        EXPECT_EQ(TextOf(s), input.substr(0, 255));
        EXPECT_EQ(s.Text()[255], '\0');
        appends[i](s);
        EXPECT_EQ(s.Length(), 255);
        EXPECT_EQ(TextOf(s), input.substr(0, 255));
        EXPECT_EQ(s.Text()[255], '\0');
    }
}

TEST_F(DebugStreamTest, AppendsStopAtTheLimitPartWay) {
    DebugStream s = Stream();
    // After 250 dashes there is room for five characters, so the number is cut to 12345 and the
    // tail is dropped.
    s << std::string(250, '-').c_str() << 1234567890 << "tail";
    EXPECT_EQ(TextOf(s), std::string(250, '-') + "12345");
}

TEST_F(DebugStreamTest, NumberTextIsCutAt255Characters) {
    DebugStream s = Stream();
    s << 1e300;  // "%f" gives 308 characters
    EXPECT_EQ(s.Length(), 255);
    EXPECT_EQ(std::string(s.Text(), 4), "1000");
}

TEST_F(DebugStreamTest, PointerFormatterWritesEveryDigit) {
    // Both digits of every pointer byte are written: with 8-byte pointers 0x1234 has 16 digits, so
    // 12 zeros come before the four shown.
    std::string const pad(2 * sizeof(void*) - 4, '0');
    struct Case {
        uintptr_t value;
        std::string expected;
    };
    std::vector<Case> const cases = {
        {0x1234, "0x" + pad + "1234"},
        {0, "0x" + pad + "0000"},
        {0xBEEF, "0x" + pad + "beef"},
        {UINTPTR_MAX, "0x" + std::string(2 * sizeof(void*), 'f')},
    };
    for (Case const& c : cases) {
        DebugStream s = Stream();
        s << DbgFmtPtr(reinterpret_cast<void const*>(c.value));
        EXPECT_EQ(TextOf(s), c.expected);
    }
}

TEST_F(DebugStreamTest, QuadCharWritesControlBytesAsSpaces) {
    struct Case {
        unsigned int code;
        std::string expected;
    };
    // The highest byte comes first. The bytes below 0x20 and 0x7F become spaces, so 0x00410A42
    // gives " A B", while 0x80 and 0xFF pass unchanged.
    std::vector<Case> const cases = {
        {0x54455854, "TEXT"},
        {0x0041'0A42, " A B"},
        {0x7F1F2021, "   !"},
        {0x80FF7E30, "\x80\xFF~0"},
    };
    for (Case const& c : cases) {
        DebugStream s = Stream();
        s << DbgFmtQuadChar(c.code);
        EXPECT_EQ(TextOf(s), c.expected);
    }
}

TEST_F(DebugStreamTest, TypedFormatter) {
    struct Case {
        char const* format;
        int value;
        std::string expected;
    };
    // A format must hold exactly one conversion, since exactly one value is passed. With two, as
    // in "%d of %d", formatted printing would read an argument that was never given, so a fixed
    // text takes the place of the result.
    std::vector<Case> const cases = {
        {"%d items", 5, "5 items"},
        {"%d%%", 50, "50%"},
        {"[%04x]", 0xab, "[00ab]"},
        {"%040d", 7, std::string(31, '0')},  // cut at 31 characters
        {"%d of %d", 5, kDbgFmtBadFormat},
        {"100%%", 5, kDbgFmtBadFormat},
        {"", 5, kDbgFmtBadFormat},
        {nullptr, 5, kDbgFmtBadFormat},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.format ? c.format : "(null)");
        DebugStream typed = Stream();
        typed << DbgFmtType<int>(c.value, c.format);
        EXPECT_EQ(TextOf(typed), c.expected);
        DebugStream num = Stream();
        num << DbgFmtNum(c.value, c.format);
        EXPECT_EQ(TextOf(num), c.expected);
    }
    // At 36 characters this text is longer than the 31 that formatted values are cut to, yet the
    // rows above expect it whole.
    EXPECT_EQ(std::strlen(kDbgFmtBadFormat), 36u);
}

TEST_F(DebugStreamTest, NumberFormatterKeepsTextFromConstruction) {
    DbgFmtNum num(2.5, "%.2f");
    DebugStream s = Stream();
    s << num << ' ' << DbgFmtType<void const*>(nullptr, "%p");
    char expected[64];
    std::snprintf(expected, sizeof expected, "2.50 %p", static_cast<void const*>(nullptr));
    EXPECT_STREQ(s.Text(), expected);
}

TEST(DbgFmtIsValidFormatTest, CountsExactlyOneConversion) {
    struct Case {
        char const* format;
        bool valid;
    };
    // A doubled percent sign is literal text and counts for nothing, so "%%%d" has one conversion.
    // A single percent at the very end counts as one, which makes "%" valid and "%5.2f%" invalid
    // with two.
    Case const cases[] = {
        {"%d items", true}, {"%d of %d", false}, {"100%%", false}, {"%d%%", true}, {nullptr, false},
        {"", false},        {"plain", false},    {"%", true},      {"%%%d", true},  {"%%%%", false},
        {"x%s", true},      {"%5.2f%", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.format ? c.format : "(null)");
        EXPECT_EQ(DbgFmtIsValidFormat(c.format), c.valid);
    }
}

TEST(DebugOutputLevelNameTest, NamesEachLevel) {
    struct Case {
        int level;
        char const* name;
    };
    // Level 1 has no name although it lies between named ones, and values outside 0 to 4 give the
    // same answer.
    Case const cases[] = {{0, "DPrintf"}, {1, "Unknown"}, {2, "DWarnInternal"}, {3, "DWarn"},
                          {4, "DAbort"},  {5, "Unknown"}, {-1, "Unknown"}};
    for (Case const& c : cases)
        EXPECT_STREQ(DebugOutputLevelName(static_cast<_DebugOutputLevel>(c.level)), c.name) << c.level;
}

TEST(DebugStreamHandlerTest, EveryReportReachesTheHandlerWithItsFiveValues) {
    static char const tag[] = "";
    CapturedReports reports;
    EXPECT_NE(GetDebugStreamHandler(), nullptr);
    // All five levels go through, kDAbort included: with this handler installed a fatal report is
    // only handed over and the process goes on, unlike in the default sink below.
    for (int level = 0; level <= 4; ++level) {
        DebugStream("a/b", 100 + level, tag, static_cast<_DebugOutputLevel>(level)) << "level " << level;
        CapturedReport const r = reports.last();
        EXPECT_EQ(r.file, "a/b");
        EXPECT_EQ(r.line, 100 + level);
        EXPECT_EQ(r.tag, "");
        EXPECT_EQ(r.level, level);
        EXPECT_EQ(r.text, "level " + std::to_string(level));
    }
    EXPECT_EQ(reports.count(), 5u);
    EXPECT_EQ(reports.count(kDAbort), 1u);
}

TEST(DebugStreamHandlerTest, FormatterMayStartATemporaryStream) {
    CapturedReports reports;
    // A non-const lvalue reference cannot bind to a temporary, so this line also checks, just by
    // compiling, that the formatter's operator accepts one.
    DebugStream("a/b", 1, "", kDWarn) << DbgFmtQuadChar(0x54455854) << " done";
    EXPECT_EQ(reports.last().text, "TEXT done");
}

TEST(DebugStreamHandlerTest, CaptureRestoresThePreviousHandler) {
    DebugStreamHandler const before = GetDebugStreamHandler();
    {
        // Captures nest like a stack: the inner one takes the reports while it lives, and its end
        // brings back the outer handler, not the default.
        CapturedReports outer;
        DebugStreamHandler const installed = GetDebugStreamHandler();
        {
            CapturedReports inner;
            DebugStream("x", 1, "", kDPrintf) << "inner";
            EXPECT_TRUE(inner.contains("inner"));
        }
        EXPECT_EQ(GetDebugStreamHandler(), installed);
        DebugStream("x", 2, "", kDPrintf) << "outer";
        EXPECT_TRUE(outer.contains("outer"));
        EXPECT_FALSE(outer.contains("inner"));
    }
    EXPECT_EQ(GetDebugStreamHandler(), before);
}

TEST(DebugStreamHandlerTest, ReportsFromManyThreadsAllArrive) {
    CapturedReports reports;
    constexpr int kThreads = 4;
    constexpr int kReports = 200;
    // kReports needs no capture because it is a constant expression. Four threads with 200 reports
    // each must leave 800, so none may be lost when threads report at the same time.
    RunOnThreads(kThreads, [](int t) {
        for (int i = 0; i < kReports; ++i)
            DebugStream("a/b", i, "", kDPrintf) << "thread " << t;
    });
    EXPECT_EQ(reports.count(), static_cast<std::size_t>(kThreads * kReports));
}

// Runs with no handler installed so that the default sink serves the reports.
class DefaultSinkTest : public testing::Test {
protected:
    void SetUp() override {
        // The handler is kept for TearDown, as later tests in the process would otherwise lose the
        // one they started with.
        m_saved = GetDebugStreamHandler();
        SetDebugStreamHandler(nullptr);
    }
    void TearDown() override { SetDebugStreamHandler(m_saved); }

    static std::string Report(char const* file, int line, int level, char const* text) {
        // The capture starts before the stream exists and is read after its statement has ended,
        // so whatever the sink writes falls in between.
        testing::internal::CaptureStderr();
        DebugStream(file, line, "", static_cast<_DebugOutputLevel>(level)) << text;
        return testing::internal::GetCapturedStderr();
    }

private:
    DebugStreamHandler m_saved = nullptr;
};

TEST_F(DefaultSinkTest, WritesWarningsOnlyWithoutNewline) {
    struct Case {
        int level;
        std::string expected;
    };
    Case const cases[] = {{0, ""}, {1, ""}, {2, ""}, {3, "a/b(12): oops"}};
    for (Case const& c : cases)
        EXPECT_EQ(Report("a/b", 12, c.level, "oops"), c.expected) << c.level;
}

TEST_F(DefaultSinkTest, CutsTheLineAt1023Characters) {
    // The limit covers the whole line: the file name alone uses up the 1023 characters, so the
    // line number and the text are lost.
    std::string const file(2000, 'f');
    std::string const out = Report(file.c_str(), 1, kDWarn, "oops");
    EXPECT_EQ(out, file.substr(0, 1023));
}

TEST_F(DefaultSinkTest, NullFileIsWrittenEmpty) {
    EXPECT_EQ(Report(nullptr, 3, kDWarn, "x"), "(3): x");
}

TEST_F(DefaultSinkTest, FatalReportWritesAndAborts) {
    // The pattern is a regular expression, hence the escaped parentheses. A death test runs the
    // statement in a child process, so the abort does not end the test run.
    EXPECT_DEATH(DebugStream("a/b", 12, "", kDAbort) << "oops", "a/b\\(12\\): oops");
}

TEST(DebugStreamPutStdErrTest, WritesTheTextAsItIs) {
    testing::internal::CaptureStderr();
    // Used as a format, the "% d" in this text would be a conversion without an argument; it must
    // come out unchanged. Null writes nothing.
    DebugStreamPutStdErr("50% done\n");
    DebugStreamPutStdErr(nullptr);
    DebugStreamPutStdErr("x");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "50% done\nx");
}

TEST(DebugStreamAbortTest, EndsTheProcess) {
    // An empty pattern matches any output, so just the death itself is checked.
    EXPECT_DEATH(DebugStreamAbort(), "");
}

}  // namespace ZB_FILE_LOCAL
