// Breadcrumbs of the user-interface thread, thread identifiers in reports, and leak dumps.

#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "DbgTestSupport.h"
#include "manager/diag/DbgInfoBreadCrumb.h"
#include "manager/diag/DumpLeakInfo.h"
#include "manager/memory/AllocTracker.h"
#include "manager/threads/ThreadManager.h"
#include "platform/HostRootSandbox.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// Keeps the pointer and not a copy of the text, so the name must outlive the crumb. The tests pass
// string literals.
class NamedCrumb final : public DbgInfoBreadCrumb {
public:
    explicit NamedCrumb(char const* name) : m_name(name) {}
    void Dump(StringOutput* out) const override { out->PrintData("%s\n", m_name); }

private:
    char const* m_name;
};

class BreadCrumbTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Crumbs are accepted on the user-interface thread alone, so elsewhere each crumb would be
        // reported and left out of the stack.
        ASSERT_TRUE(ThIsStartUpThread()) << "the tests run on the start-up thread";
        ASSERT_EQ(DbgInfoBreadCrumb::Head(), nullptr);
    }
    // Crumbs local to a test body are gone by now, so a head that is still set means the stack was
    // not unwound.
    void TearDown() override { EXPECT_EQ(DbgInfoBreadCrumb::Head(), nullptr); }

    std::string Dump() {
        CapturedOutput out;
        DbgDumpBreadCrumbs(&out);
        return out.text;
    }

    CapturedReports m_reports;
};

TEST_F(BreadCrumbTest, NestedCrumbsAreDumpedFromTheTop) {
    // An empty stack prints nothing at all, not even the header and end lines.
    EXPECT_EQ(Dump(), "");
    {
        NamedCrumb outer("loading VI");
        {
            NamedCrumb inner("heap work");
            EXPECT_EQ(DbgInfoBreadCrumb::Head(), &inner);
            CapturedOutput out;
            DbgDumpBreadCrumbs(&out);
            // The newest crumb comes first: inner was pushed last and so precedes outer.
            EXPECT_EQ(out.text, "*** Dumping Bread Crumb Stack ***\nheap work\nloading VI\n*** End Dump ***\n");
            EXPECT_EQ(out.flushes, 1);
        }
        EXPECT_EQ(DbgInfoBreadCrumb::Head(), &outer);
    }
    EXPECT_EQ(m_reports.count(), 0u);
    // A null output must be tolerated; the check is simply that the call returns.
    DbgDumpBreadCrumbs(nullptr);
}

TEST_F(BreadCrumbTest, DestructionOutOfOrderEmptiesTheStack) {
    // Allocated on the heap because local objects are destroyed in reverse order, and this test
    // needs the wrong order.
    auto* first = new NamedCrumb("first");
    auto* second = new NamedCrumb("second");
    delete first;
    EXPECT_EQ(m_reports.count(kDWarn), 1u);
    EXPECT_EQ(m_reports.last().text, "DbgInfoBreadCrumbs deallocating out of order");
    // Removing a crumb that is not on top drops the whole stack, including second, which still
    // exists.
    EXPECT_EQ(DbgInfoBreadCrumb::Head(), nullptr);
    // A new stack is not disturbed by the crumb left from the old one.
    {
        NamedCrumb fresh("fresh");
        // second is no longer linked, so its destruction must neither warn again nor move the head
        // away from fresh.
        delete second;
        EXPECT_EQ(DbgInfoBreadCrumb::Head(), &fresh);
    }
    EXPECT_EQ(m_reports.count(kDWarn), 1u);
}

TEST_F(BreadCrumbTest, CrumbsOfOtherThreadsStayOutOfTheStack) {
    NamedCrumb ui("ui");
    // Starts with a marker, so that the empty string expected below proves the thread really
    // stored its dump.
    std::string dumped = "unset";
    std::thread([&] {
        NamedCrumb other("other");
        CapturedOutput out;
        DbgDumpBreadCrumbs(&out);
        // Empty although "ui" is on the stack, because a dump asked for from another thread prints
        // nothing. Joining at once makes the text and the reports complete before they are
        // checked.
        dumped = out.text;
    }).join();
    EXPECT_EQ(dumped, "");
    EXPECT_EQ(m_reports.count(kDWarnInternal), 1u);
    EXPECT_EQ(m_reports.last().text, "DbgInfoBreadCrumbs should be allocated only in the UI thread.");
    EXPECT_EQ(DbgInfoBreadCrumb::Head(), &ui);
    EXPECT_EQ(Dump(), "*** Dumping Bread Crumb Stack ***\nui\n*** End Dump ***\n");
}

TEST(DbgFmtSysThreadIDTest, HexadecimalWithoutLeadingZeros) {
    CapturedReports reports;
    // The stream is a temporary destroyed at the end of this statement, before the report is
    // examined.
    DebugStream("t", 1, "", kDPrintf) << "thread " << DbgFmtSysThreadID(0x00ab12) << " and "
                                      << DbgFmtSysThreadID(0xFFFFFFFFu);
    EXPECT_EQ(reports.last().text, "thread 0xab12 and 0xffffffff");
}

class DumpLeakInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_tracker = NewAllocTracker();
        ASSERT_NE(m_tracker, nullptr);
        // Records five items with the distinct, non-zero values 16, 32, 48, 64 and 80. The tests
        // below count on exactly five.
        for (intptr_t i = 1; i <= 5; ++i)
            m_tracker->RecordNewItemLong(i * 16, 8, "manager/probe", 10);
    }
    void TearDown() override { DisposeAllocTracker(m_tracker); }

    std::string LeakFile() {
        return m_box.Read("/c/tmp/zbtypeleaks.txt");
    }

    HostRootSandbox m_box;
    AllocTracker* m_tracker = nullptr;
};

// Five leaks against five expected leave no excess, so there is one report and no file.
TEST_F(DumpLeakInfoTest, AsManyAsExpectedGivesTheTotalOnly) {
    CapturedReports reports;
    DumpLeakInfo(m_tracker, 5, "Type descriptor Leaks", "zbtypeleaks.txt");
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "Total Type descriptor Leaks = 5.\n");
    EXPECT_EQ(reports.last().level, kDPrintf);
    EXPECT_FALSE(std::filesystem::exists(m_box.Host("/c/tmp/zbtypeleaks.txt")));
}

TEST_F(DumpLeakInfoTest, MoreThanExpectedWritesTheFile) {
    CapturedReports reports;
    // Five leaks less three expected give the 2 in the second report. The file still lists all
    // five items and not just the excess.
    DumpLeakInfo(m_tracker, 3, "Type descriptor Leaks", "zbtypeleaks.txt");
    ASSERT_EQ(reports.count(), 2u);
    auto all = reports.all();
    EXPECT_EQ(all[0].text,
              "Total Type descriptor Leaks = 5.\nDumping Type descriptor Leaks to file /c/tmp/zbtypeleaks.txt");
    EXPECT_EQ(all[1].text, "We got 2 more leaks than we see from a basic launch and quit.\n");
    std::string const file = LeakFile();
    EXPECT_NE(file.find("Number of unfreed items: 5\n"), std::string::npos) << file;
    EXPECT_NE(file.find("Type descriptor Leaks"), std::string::npos) << file;
}

TEST_F(DumpLeakInfoTest, AFileThatCannotBeMadeIsSkipped) {
    CapturedReports reports;
    // The folder in this name does not exist. The excess, 5 - 0 = 5, is reported all the same.
    DumpLeakInfo(m_tracker, 0, "Variant Leaks", "no/such/folder.txt");
    EXPECT_TRUE(reports.contains("We got 5 more leaks than we see from a basic launch and quit.\n"));
    // A null tracker adds no report, so the count stays at the two from the call above.
    DumpLeakInfo(nullptr, 0, "None", "none.txt");
    EXPECT_EQ(reports.count(), 2u);
    EXPECT_EQ(LeakLogFolder(), "/c/tmp");
}

}  // namespace ZB_FILE_LOCAL
