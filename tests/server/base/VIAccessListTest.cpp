// The VI access list: entry syntax, time limits, name and path matching with
// and without wildcards, the query order and invalid entries.
#include <gtest/gtest.h>

#include <cstring>

#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "server/base/AccessListTestSupport.h"
#include "server/base/VIAccessList.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using VIList = Compiled<VIAccessList, ZBSSpecifyVIAccess>;

// The fixture owns a single path, m_path, which the cases take turns using and TearDown disposes
// of after the last one.
class VIAccessListTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(EnsureProcessZone(), mgNoErr); }
    void TearDown() override { FDestroyPath(&m_path); }
    // Disposes of the previous path before building the next, so a returned handle is good until
    // the next call or TearDown and the caller must not dispose of it.
    Path_t** PathOf(char const* text) {
        FDestroyPath(&m_path);
        EXPECT_EQ(FTextToPath(text, static_cast<int32_t>(std::strlen(text)), &m_path), mgNoErr);
        return m_path;
    }
    Path_t** m_path = nullptr;
    CapturedReports m_reports;
};

// The low bits of the flags give the kind of entry: 1 invalid, 2 a lone star, 3 an exact name, 4
// an exact path, 5 a name with wildcards, 6 a path with wildcards. A plus sign adds 0x20000. An
// escaped star is no wildcard, so "+a\\*.vi" is of kind 3. Without leading digits the limit is
// 300, and digits count even in an invalid entry: "12" yields 12.
TEST_F(VIAccessListTest, EntriesClassify) {
    struct Case {
        char const* entry;
        bool valid;
        uint32_t flags;
        uint32_t timeLimit;
    };
    Case const cases[] = {
        {"60+Main.vi", true, 0x20003, 60},  {"+*", true, 0x20002, kDefaultControlTimeLimit},
        {"-*", true, 0x2, 300},             {"+/c/app/x.vi", true, 0x20004, 300},
        {"+a?.vi", true, 0x20005, 300},     {"+/c/app/*.vi", true, 0x20006, 300},
        {"+a\\*.vi", true, 0x20003, 300},   {"0-x", true, 0x3, 0},
        {"+", false, 1, 300},               {"12", false, 1, 12},
        {"Main.vi", false, 1, 300},         {"", false, 1, 300},
    };
    for (Case const& c : cases) {
        std::string text = c.entry;
        // Both start at 0, so the 1 and 300 expected for the empty entry show that a rejected
        // entry still fills in its outputs.
        unsigned flags = 0, limit = 0;
        EXPECT_EQ(ZBSValidateVIAccessEntry(P(text), &flags, &limit), c.valid) << c.entry;
        EXPECT_EQ(flags, c.flags) << c.entry;
        EXPECT_EQ(limit, c.timeLimit) << c.entry;
    }
}

// The limit tells two refusals apart: a name that no entry matches gets 0, while one refused by a
// matching entry gets that entry's limit, as "secret1.vi" gets 300 from "-secret*". A single star
// stays within one path level, a double star crosses levels, and an entry with a path needs a path
// to match.
TEST_F(VIAccessListTest, NamesAndPathsMatch) {
    struct Case {
        std::vector<std::string> entries;
        char const* name;
        char const* path;
        bool allowed;
        uint32_t limit;
    };
    Case const cases[] = {
        {{"60+Main.vi"}, "main.VI", nullptr, true, 60},
        {{"60+Main.vi"}, "Main.vi2", nullptr, false, 0},
        {{"+*"}, "any.vi", nullptr, true, 300},
        {{"+/c/app/*.vi"}, "x.vi", "/c/app/x.vi", true, 300},
        {{"+/c/app/*.vi"}, "x.vi", "/c/app/sub/x.vi", false, 0},
        {{"+/c/app/**"}, "x.vi", "/c/app/sub/x.vi", true, 300},
        {{"+/c/app/**"}, "x.vi", "/c/app/x.vi", true, 300},
        {{"+/C/App/X.vi"}, "x.vi", "/c/app/x.vi", true, 300},
        {{"+/c/app/x.vi"}, "x.vi", nullptr, false, 0},
        {{"+m?in.vi"}, "MAIN.vi", nullptr, true, 300},
        // An escaped character stands for itself, in exact and wildcard patterns.
        {{"+a\\*b.vi"}, "a*b.vi", nullptr, true, 300},
        {{"+a\\*b.vi"}, "A*B.vi", nullptr, true, 300},
        {{"+a\\*b.vi"}, "axb.vi", nullptr, false, 0},
        {{"+a\\*b.vi"}, "a\\*b.vi", nullptr, false, 0},
        {{"+a\\\\b.vi"}, "a\\b.vi", nullptr, true, 300},
        {{"+/c/a\\?.vi"}, "a?.vi", "/c/a?.vi", true, 300},
        {{"+/c/a\\?.vi"}, "ab.vi", "/c/ab.vi", false, 0},
        {{"+a\\**.vi"}, "a*x.vi", nullptr, true, 300},
        {{"+a\\**.vi"}, "ax.vi", nullptr, false, 0},
        // A backslash that ends the pattern escapes nothing and stays.
        {{"+ab\\"}, "ab\\", nullptr, true, 300},
        // A later entry overrides; "+" alone refuses at its position.
        {{"+*", "-secret*"}, "secret1.vi", nullptr, false, 300},
        {{"-secret*", "+*"}, "secret1.vi", nullptr, true, 300},
        {{"+*", "+"}, "a.vi", nullptr, false, 300},
        {{"+", "+*"}, "a.vi", nullptr, true, 300},
        {{}, "a.vi", nullptr, false, 0},
    };
    for (Case const& c : cases) {
        VIList const list(c.entries);
        std::string name = c.name;
        Path_t** const path = c.path ? PathOf(c.path) : nullptr;
        EXPECT_EQ(ZBSVIAccessAllowed(list.get(), P(name), path), c.allowed) << c.name << " " << (c.path ? c.path : "");
        // The second query gets a fresh copy of the name, so its result cannot depend on what the
        // first call did with its buffer.
        std::string again = c.name;
        EXPECT_EQ(ZBSVIAccessTimeLimit(list.get(), P(again), path), c.limit) << c.name;
    }
    // Without a list the answer is a refusal, even with no name or path given.
    EXPECT_FALSE(ZBSVIAccessAllowed(nullptr, nullptr, nullptr));
}

// Each entry keeps its own slot in the order given, the invalid "+" included, which is what lets
// it refuse at its position. The limit and sign are split off the pattern: "60+Main.vi" is stored
// as "Main.vi" with limit 60.
TEST_F(VIAccessListTest, CompilationKeepsCaseAndLogs) {
    VIList const list({"60+Main.vi", "+", "-/c/App/**"});
    ASSERT_NE(list.get(), nullptr);
    // This reference points into the block behind the list's handle, so it is good no longer than
    // the list itself.
    VIAccessListData const& d = **list.get();
    ASSERT_EQ(d.count, 3);
    EXPECT_EQ(Text(d.entries[0].pattern), "Main.vi");
    EXPECT_EQ(d.entries[0].timeLimit, 60u);
    EXPECT_EQ(Text(d.entries[1].pattern), "+");
    EXPECT_EQ(Text(d.entries[2].pattern), "/c/App/**");
    EXPECT_TRUE(m_reports.contains("ZBSSpecifyVIAccess(0x"));
    // The log prints the flags as six hex digits: 0x020003 is an allowed exact name, and 0x000006
    // below is a denied path with wildcards.
    EXPECT_TRUE(m_reports.contains("     0: 0x020003 Main.vi"));
    EXPECT_TRUE(m_reports.contains("     1: 0x000001 +"));
    EXPECT_TRUE(m_reports.contains("     2: 0x000006 /c/App/**"));
}

}  // namespace ZB_FILE_LOCAL
