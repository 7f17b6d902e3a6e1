// Replacing spans of long strings and searching and replacing in them.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "data/DataTDServices.h"
#include "data/arrays/StringReplace.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "manager/app/GenCallbackSlots.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

class StringReplaceTest : public ::testing::Test {
protected:
    DataServicesScope m_scope;
    LiveHandles m_live;
};

std::string Text(DSHandle h) {
    if (!h)
        return "<null>";
    return std::string(reinterpret_cast<char const*>(*h + 4), static_cast<size_t>(Word(h, 0)));
}

DSHandle NewOrNull(std::string const& s) {
    return s == "<null>" ? nullptr : NewText(s.c_str());
}

TEST_F(StringReplaceTest, ReplaceSubString) {
    struct Case {
        char const* what;
        char const* before;
        char const* bytes;
        int32_t off, len;
        char const* after;
        char const* replaced;
    } const cases[] = {
        {"a middle span", "hello", "EY", 1, 3, "hEYo", "ell"},
        {"at the end", "hello", "!", 5, 2, "hello!", "<null>"},
        {"past the end", "hello", "!", 6, 1, "hello", "<null>"},
        {"a negative offset", "hello", "!", -1, 1, "hello", "<null>"},
        {"a negative length inserts", "hello", "XY", 2, -4, "heXYllo", "<null>"},
        {"a span cut at the end", "hello", "", 3, 9, "hel", "lo"},
        {"into the null string", "<null>", "abc", 0, 0, "abc", "<null>"},
        {"the same length", "hello", "J", 0, 1, "Jello", "h"},
    };
    for (Case const& c : cases) {
        DSHandle s = NewOrNull(c.before);
        DSHandle replaced = NewText("stale");
        auto const n = static_cast<int32_t>(std::strlen(c.bytes));
        EXPECT_EQ(ReplaceSubString(&s, c.bytes, n, c.off, c.len, &replaced), mgNoErr) << c.what;
        EXPECT_EQ(Text(s), c.after) << c.what;
        EXPECT_EQ(Text(replaced), c.replaced) << c.what;
        if (s) {
            EXPECT_EQ(DSGetHandleSize(s), 4 + Word(s, 0)) << c.what;
        }
        DSDisposeHandle(s);
        if (replaced)
            DSDisposeHandle(replaced);
    }
    EXPECT_EQ(ReplaceSubString(nullptr, "x", 1, 0, 0, nullptr), mgArgErr);
    EXPECT_EQ(m_live.Live(), 0);
}

TEST_F(StringReplaceTest, SearchReplace) {
    struct Case {
        char const* what;
        char const* text;
        char const* find;
        char const* repl;
        int32_t off, all, nocase;
        char const* after;
        int32_t count, endOff;
    } const cases[] = {
        {"every pair", "aaaa", "aa", "b", 0, 1, 0, "bb", 2, 2},
        {"the first pair", "aaaa", "aa", "b", 0, 0, 0, "baa", 1, 1},
        {"growing, every one", "banana", "a", "xyz", 0, 1, 0, "bxyznxyznxyz", 3, 12},
        {"growing, the first", "banana", "a", "xyz", 0, 0, 0, "bxyznana", 1, 4},
        {"ignoring case", "bAnana", "a", "xyz", 0, 1, 1, "bxyznxyznxyz", 3, 12},
        {"case kept", "bAnana", "a", "x", 0, 1, 0, "bAnxnx", 2, 6},
        {"no match", "banana", "q", "x", 0, 1, 0, "banana", 0, -1},
        {"an offset past the end", "banana", "a", "x", 9, 1, 0, "banana", 0, -1},
        {"from an offset", "banana", "an", "AN", 2, 1, 0, "banANa", 1, 5},
        {"a negative offset", "abab", "ab", "", -3, 1, 0, "<null>", 2, 0},
        {"growing past a self-overlapping pattern", "aaa", "aa", "xyz", 0, 1, 0, "xyza", 1, 3},
        {"in the null string", "<null>", "a", "x", 0, 1, 0, "<null>", 0, -1},
        // An empty search string: every place from the offset on is counted.
        {"empty search, every place", "ab", "", "-", 0, 1, 0, "-a-b-", 3, 5},
        {"empty search, the first", "ab", "", "-", 1, 0, 0, "a-b", 1, 2},
        {"empty search into the null string", "<null>", "", "xy", 0, 1, 0, "xy", 1, 2},
        {"empty search and replacement", "ab", "", "", 0, 1, 0, "ab", 0, -1},
        {"empty search past the end", "ab", "", "x", 3, 1, 0, "ab", 0, -1},
    };
    for (Case const& c : cases) {
        CapturedReports reports;
        DSHandle s = NewOrNull(c.text);
        int32_t count = -9, endOff = -9;
        EXPECT_EQ(SearchReplaceString(&s, c.find, static_cast<int32_t>(std::strlen(c.find)), c.repl,
                                      static_cast<int32_t>(std::strlen(c.repl)), c.off, c.all, c.nocase, &count,
                                      &endOff),
                  mgNoErr)
            << c.what;
        EXPECT_EQ(Text(s), c.after) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
        EXPECT_EQ(endOff, c.endOff) << c.what;
        if (s) {
            EXPECT_EQ(DSGetHandleSize(s), 4 + Word(s, 0)) << c.what;
        }
        EXPECT_EQ(reports.count(), 0u) << c.what;
        if (s)
            DSDisposeHandle(s);
    }
    int32_t endOff = 5;
    EXPECT_EQ(SearchReplaceString(nullptr, "a", 1, "b", 1, 0, 1, 0, nullptr, &endOff), mgArgErr);
    EXPECT_EQ(endOff, 0);
    EXPECT_EQ(m_live.Live(), 0);
}

// The plain forward search and replace.
std::string Reference(std::string s, std::string const& find, std::string const& repl, size_t off, bool all,
                      int32_t& count) {
    count = 0;
    if (find.empty())
        return s;
    std::string out = s.substr(0, off);
    size_t p = off;
    while (p < s.size()) {
        size_t const q = s.find(find, p);
        if (q == std::string::npos || (!all && count == 1))
            break;
        out += s.substr(p, q - p) + repl;
        p = q + find.size();
        ++count;
    }
    return out + s.substr(p < s.size() ? p : s.size());
}

TEST_F(StringReplaceTest, RandomAgainstReference) {
    std::mt19937 rng(602);
    auto const word = [&rng](size_t maxLen) {
        std::string w(rng() % (maxLen + 1), 'a');
        for (char& ch : w)
            ch = static_cast<char>('a' + rng() % 3);
        return w;
    };
    for (int round = 0; round < 2000; ++round) {
        std::string const text = word(30);
        std::string find = word(3);
        if (find.empty())
            find = "b";
        std::string const repl = word(5);
        auto const off = static_cast<int32_t>(rng() % (text.size() + 1));
        bool const all = rng() % 2;
        int32_t wantCount = 0;
        std::string const want = Reference(text, find, repl, static_cast<size_t>(off), all, wantCount);
        CapturedReports reports;
        DSHandle s = text.empty() ? nullptr : NewText(text.c_str());
        int32_t count = 0, endOff = 0;
        ASSERT_EQ(SearchReplaceString(&s, find.data(), static_cast<int32_t>(find.size()), repl.data(),
                                      static_cast<int32_t>(repl.size()), off, all, 0, &count, &endOff),
                  mgNoErr);
        std::string const got = s ? Text(s) : std::string();
        ASSERT_EQ(got, want) << text << " " << find << "->" << repl << " at " << off << (all ? " all" : "");
        ASSERT_EQ(count, wantCount) << text;
        ASSERT_EQ(reports.count(), 0u);
        if (s)
            DSDisposeHandle(s);
    }
    EXPECT_EQ(m_live.Live(), 0);
}

// Single-byte searches over texts of several hundred bytes, from offsets on
// either side of the 64-byte blocks the matches are counted in.
TEST_F(StringReplaceTest, LongTextsSingleByteAgainstReference) {
    std::mt19937 rng(6021);
    for (int round = 0; round < 300; ++round) {
        std::string text(rng() % 400, 'x');
        for (char& ch : text)
            ch = static_cast<char>('a' + rng() % (1 + round % 8));
        std::string const find(1, 'a');
        std::string const repl(rng() % 5, 'Q');
        auto const off = static_cast<int32_t>(rng() % (text.size() + 1));
        bool const all = round % 4 != 0;
        int32_t wantCount = 0;
        std::string const want = Reference(text, find, repl, static_cast<size_t>(off), all, wantCount);
        CapturedReports reports;
        DSHandle s = text.empty() ? nullptr : NewText(text.c_str());
        int32_t count = 0, endOff = 0;
        ASSERT_EQ(SearchReplaceString(&s, "a", 1, repl.data(), static_cast<int32_t>(repl.size()), off, all, 0, &count,
                                      &endOff),
                  mgNoErr);
        std::string const got = s ? Text(s) : std::string();
        ASSERT_EQ(got, want) << text << " a->" << repl << " at " << off << (all ? " all" : "");
        ASSERT_EQ(count, wantCount) << text;
        // The bytes after the last match follow the last replacement.
        size_t const lastMatch = all ? text.rfind('a') : text.find('a', static_cast<size_t>(off));
        auto const wantEnd = wantCount == 0 ? -1 : static_cast<int32_t>(want.size() - (text.size() - lastMatch - 1));
        ASSERT_EQ(endOff, wantEnd) << text;
        ASSERT_EQ(reports.count(), 0u);
        if (s)
            DSDisposeHandle(s);
    }
    EXPECT_EQ(m_live.Live(), 0);
}

TEST_F(StringReplaceTest, AFailedGrowthChangesNothing) {
    DSHandle s = NewText("banana");
    int32_t count = -9, endOff = -9;
    MemInjectAllocFailures(1);
    EXPECT_EQ(SearchReplaceString(&s, "a", 1, "xyz", 3, 0, 1, 0, &count, &endOff), mFullErr);
    EXPECT_EQ(Text(s), "banana");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(endOff, -1);
    DSHandle replaced = nullptr;
    MemInjectAllocFailures(1);
    EXPECT_EQ(ReplaceSubString(&s, "0123456789", 10, 2, 1, &replaced), mFullErr);
    EXPECT_EQ(Text(s), "banana");
    MemInjectAllocFailures(0);
    DSDisposeHandle(s);
    if (replaced)
        DSDisposeHandle(replaced);
    EXPECT_EQ(m_live.Live(), 0);
}

TEST_F(StringReplaceTest, SlotsAreInstalled) {
    ASSERT_EQ(InstallDataGenCallbacks(), mgNoErr);
    EXPECT_EQ(GenCallbackSlotRoutine(601), reinterpret_cast<uintptr_t>(&ReplaceSubString));
    EXPECT_EQ(GenCallbackSlotRoutine(602), reinterpret_cast<uintptr_t>(&SearchReplaceString));
}

}  // namespace ZB_FILE_LOCAL
