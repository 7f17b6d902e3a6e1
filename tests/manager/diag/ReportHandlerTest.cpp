// The report handler: its decisions by level and settings, what it logs, prints and alerts,
// the limits and skip lists, refused re-entry, the end of the process at level 4, and the
// console printers.

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/SlotExpectations.h"

#include "DbgTestSupport.h"
#include "manager/app/GenCallbackSlots.h"
#include "manager/diag/DbgInfoBreadCrumb.h"
#include "manager/diag/DbgLogFiles.h"
#include "manager/threads/ThreadManager.h"
#include "platform/HostRootSandbox.h"
#include "support/CapturedReports.h"
#include "support/ProcessZone.h"
#include "support/TestThreads.h"

namespace ZB_FILE_LOCAL {

void Report(_DebugOutputLevel level, char const* text, int line = 10) {
    DebugStream("manager/probe", line, "rev 7", level) << text;
}

int Count(std::string const& text, std::string const& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// Every test runs under its own host root; log files are not made unless a test asks.
class DbgToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        m_config.SetBool("createLogFile", false);
        // The temporary folder the log goes to, as the target has it.
        std::filesystem::create_directories(m_box.Host("/c/tmp"));
    }

    HostRootSandbox m_box;
    TestDbgConfig m_config;
};

// Decisions ----------------------------------------------------------------------------------

TEST_F(DbgToolsTest, ShouldLogByLevelAndSettings) {
    struct Case {
        int32_t level;
        int32_t logWarnings;
        int32_t logDPrintfs;
        int32_t promote;
        int32_t debugKeys;
        bool expected;
    } const cases[] = {
        // level 0: a DPrintf whatever the promotion
        {0, 1, 0, kDbgPromoteNotGiven, 0, false},
        {0, 0, 1, kDbgPromoteOn, 1, true},
        // level 1: held to the warning switch
        {1, 1, 0, kDbgPromoteNotGiven, 0, true},
        {1, 0, 1, kDbgPromoteNotGiven, 0, false},
        // level 2: a warning only when promoted, by the setting or else by "debugkeys"
        {2, 1, 0, kDbgPromoteNotGiven, 0, false},
        {2, 0, 1, kDbgPromoteNotGiven, 0, true},
        {2, 1, 0, kDbgPromoteNotGiven, 1, true},
        {2, 1, 0, kDbgPromoteOff, 1, false},
        {2, 0, 1, kDbgPromoteOff, 1, true},
        {2, 1, 0, kDbgPromoteOn, 0, true},
        {2, 0, 1, kDbgPromoteOn, 0, false},
        // level 3: always a warning
        {3, 1, 0, kDbgPromoteNotGiven, 0, true},
        {3, 0, 1, kDbgPromoteNotGiven, 0, false},
        // level 4: always
        {4, 0, 0, kDbgPromoteNotGiven, 0, true},
        // other levels: never
        {5, 1, 1, kDbgPromoteNotGiven, 0, false},
        {-1, 1, 1, kDbgPromoteNotGiven, 0, false},
    };
    for (Case const& c : cases) {
        DbgInfoSettings s;
        ResetDbgSettings(s);
        s.m_logWarnings = c.logWarnings;
        s.m_logDPrintfs = c.logDPrintfs;
        s.m_promoteInternal = c.promote;
        gDebugKeys = c.debugKeys;
        DbgInfo r("f", 1, "", static_cast<_DebugOutputLevel>(c.level));
        EXPECT_EQ(s.ShouldLog(r, nullptr), c.expected)
            << "level " << c.level << " warnings " << c.logWarnings << " dprintfs " << c.logDPrintfs << " promote "
            << c.promote << " keys " << c.debugKeys;
    }
    gDebugKeys = 0;
}

TEST_F(DbgToolsTest, ShouldShowDialogByLevelAndSettings) {
    struct Case {
        int32_t level;
        int32_t dialogsOn;
        int32_t abortDialog;
        int32_t promote;
        bool expected;
    } const cases[] = {
        {0, 1, 1, kDbgPromoteOn, false},
        {1, 1, 1, kDbgPromoteOn, false},
        {2, 1, 1, kDbgPromoteNotGiven, false},
        {2, 1, 1, kDbgPromoteOn, true},
        {2, 0, 1, kDbgPromoteOn, false},
        {3, 1, 0, kDbgPromoteNotGiven, true},
        {3, 0, 1, kDbgPromoteNotGiven, false},
        // level 4 follows "DAbortDialog" alone
        {4, 0, 1, kDbgPromoteNotGiven, true},
        {4, 1, 0, kDbgPromoteNotGiven, false},
        {7, 1, 1, kDbgPromoteNotGiven, false},
    };
    for (Case const& c : cases) {
        DbgInfoSettings s;
        ResetDbgSettings(s);
        s.m_dialogsOn = c.dialogsOn;
        s.m_abortDialog = c.abortDialog;
        s.m_promoteInternal = c.promote;
        DbgInfo r("f", 1, "", static_cast<_DebugOutputLevel>(c.level));
        EXPECT_EQ(s.ShouldShowDialog(r, nullptr), c.expected)
            << "level " << c.level << " dialogs " << c.dialogsOn << " abort " << c.abortDialog << " promote "
            << c.promote;
    }
}

TEST_F(DbgToolsTest, LimitsStopLoggingButNotLevelFour) {
    DbgInfoSettings s;
    ResetDbgSettings(s);
    s.m_logDPrintfs = 1;
    s.m_warningsLogged = 100;
    s.m_dprintfsLogged = 9999;
    EXPECT_FALSE(s.ShouldLog(DbgInfo("f", 1, "", kDWarn), nullptr));
    EXPECT_FALSE(s.ShouldLog(DbgInfo("f", 1, "", kDUnknown), nullptr));
    EXPECT_TRUE(s.ShouldLog(DbgInfo("f", 1, "", kDPrintf), nullptr));
    s.m_dprintfsLogged = 10000;
    EXPECT_FALSE(s.ShouldLog(DbgInfo("f", 1, "", kDPrintf), nullptr));
    EXPECT_TRUE(s.ShouldLog(DbgInfo("f", 1, "", kDAbort), nullptr));
}

TEST_F(DbgToolsTest, KeyAndLocationTexts) {
    DbgInfo r("manager/probe", 42, "tag", kDWarnInternal);
    DbgMessage m(r, "some text");
    EXPECT_STREQ(reinterpret_cast<char const*>(m.Location() + 1), "manager/probe(42)");
    EXPECT_EQ(m.Location()[0], std::strlen("manager/probe(42)"));
    EXPECT_STREQ(reinterpret_cast<char const*>(m.Key() + 1), "manager/probe(42) : DWarnInternal: some text");
    std::string const longText(400, 'x');
    DbgMessage big(r, longText.c_str());
    EXPECT_EQ(big.Key()[0], 255);
}

TEST_F(DbgToolsTest, SkipListEntriesMatchIgnoringCase) {
    DbgInfoSettings s;
    ResetDbgSettings(s);
    DbgPStrList skip{"boom", ""};
    s.m_logSkipList = &skip;
    DbgInfo r("f", 1, "", kDWarn);
    DbgMessage loud(r, "a BOOM here");
    DbgMessage quiet(r, "a bang here");
    EXPECT_FALSE(s.ShouldLog(r, &loud));
    EXPECT_TRUE(s.ShouldLog(r, &quiet));
    // Level 4 ignores skip lists.
    DbgInfo fatal("f", 1, "", kDAbort);
    DbgMessage fatalLoud(fatal, "BOOM");
    EXPECT_TRUE(s.ShouldLog(fatal, &fatalLoud));
    s.m_logSkipList = nullptr;
}

TEST_F(DbgToolsTest, DialogsAreShownOncePerLocation) {
    InstalledDbgHandler handler;
    gDbgInfoSettings.m_dialogsOn = 1;
    gDbgInfoSettings.m_shownDialogs = new DbgPStrList;
    testing::internal::CaptureStdout();
    Report(kDWarn, "first", 10);
    Report(kDWarn, "again", 10);
    Report(kDWarn, "other line", 11);
    // Quotes the location of an already shown warning: suppressed too.
    Report(kDWarn, "see manager/probe(10)", 30);
    std::string const out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Count(out, "Error Message =Internal Error : \"probe\", line "), 2) << out;
    EXPECT_NE(out.find("line 10\nZembrol version "), std::string::npos) << out;
    EXPECT_NE(out.find("line 11\n"), std::string::npos) << out;
    ASSERT_EQ(gDbgInfoSettings.m_shownDialogs->size(), 2u);
    EXPECT_EQ((*gDbgInfoSettings.m_shownDialogs)[0], "manager/probe(10)");

    // Repeat dialogs show every time; the dialog skip list suppresses.
    gDbgInfoSettings.m_repeatDialogs = 1;
    gDbgInfoSettings.m_dialogSkipList = new DbgPStrList{"SILENT"};
    testing::internal::CaptureStdout();
    Report(kDWarn, "first", 10);
    Report(kDWarn, "silent one", 12);
    EXPECT_EQ(Count(testing::internal::GetCapturedStdout(), "Error Message ="), 1);
}

// Processing ---------------------------------------------------------------------------------

TEST_F(DbgToolsTest, StartUpDefaultsLogWarningsWithDateKeyAndTag) {
    InstalledDbgHandler handler;
    Report(kDPrintf, "just information");
    EXPECT_EQ(handler.log->text, "");
    Report(kDWarn, "a warning", 21);
    std::string const& log = handler.log->text;
    ASSERT_EQ(log.substr(0, 1), "\n");
    // "\n<date and time>\n<key>\n<tag>\n": the date has milliseconds.
    size_t const keyAt = log.find("\nmanager/probe(21) : DWarn: a warning\nrev 7\n");
    ASSERT_NE(keyAt, std::string::npos) << log;
    std::string const stamp = log.substr(1, keyAt - 1);
    EXPECT_EQ(stamp.size(), std::string("03/07/09 02:05:09.123 PM").size()) << stamp;
    EXPECT_EQ(stamp[2], '/');
    EXPECT_EQ(stamp[17], '.');
    EXPECT_EQ(gDbgInfoSettings.m_warningsLogged.load(), 1);
    EXPECT_GE(handler.log->flushes, 1);

    // Level 2, not promoted: a plain line, and only with DPrintfs on.
    Report(kDWarnInternal, "internal");
    EXPECT_EQ(log.find("internal"), std::string::npos);
    gDbgInfoSettings.m_logDPrintfs = 1;
    Report(kDWarnInternal, "internal");
    EXPECT_NE(log.find("\ninternal\n"), std::string::npos) << log;
    EXPECT_EQ(gDbgInfoSettings.m_dprintfsLogged.load(), 1);
}

TEST_F(DbgToolsTest, TheHundredAndFirstWarningIsNotLogged) {
    InstalledDbgHandler handler;
    for (int i = 0; i < 101; ++i)
        Report(kDWarn, ("warning " + std::to_string(i) + ".").c_str());
    EXPECT_EQ(gDbgInfoSettings.m_warningsLogged.load(), 100);
    EXPECT_NE(handler.log->text.find("warning 99."), std::string::npos);
    EXPECT_EQ(handler.log->text.find("warning 100."), std::string::npos);
}

TEST_F(DbgToolsTest, ConsoleOutputOnlyWhileDebugging) {
    DbgInfoInit();
    InstalledDbgHandler handler;
    ASSERT_NE(gDPrintfMirror, nullptr);
    gDPrintfMirror->Reset();
    gDPrintfMirror->SetEnabled(true);  // switches debugging on
    EXPECT_EQ(gDebugging.load(), 1);
    int32_t const lines = gDPLineCount.load();
    Report(kDPrintf, "plain line");
    Report(kDWarn, "warned");
    EXPECT_EQ(gDPrintfMirror->Text(), "plain line\nmanager/probe(10) : DWarn: warned\n");
    EXPECT_EQ(gDPLineCount.load(), lines + 2);
    gDebugging = 0;
    Report(kDPrintf, "not shown");
    EXPECT_EQ(gDPrintfMirror->Text().find("not shown"), std::string::npos);
    gDPrintfMirror->SetEnabled(false);
    DbgInfoUninit();
}

// With debugging off, a quiet console shows DBPrintf's lines and each warning as one line; the
// trace stays in the log. A silent one shows neither; debugging on shows everything.
TEST_F(DbgToolsTest, AQuietConsoleShowsPrintsAndWarningsButNotTheTrace) {
    struct Case {
        char const* name;
        DbgConsoleMode mode;
        int32_t debugging;
        char const* console;
    };
    Case const cases[] = {
        {"silent", kDbgConsoleSilent, 0, ""},
        {"quiet", kDbgConsoleQuiet, 0, "warning: two lines  in one\nprinted 7\n"},
        {"debugging", kDbgConsoleQuiet, 1,
         "trace line\nmanager/probe(10) : DWarn: two lines\r\nin one\nprinted 7\n"},
    };
    ASSERT_EQ(DbgInfoInit(), mgNoErr);
    for (Case const& c : cases) {
        InstalledDbgHandler handler;
        gDbgInfoSettings.m_logDPrintfs = 1;
        gDbgConsoleMode = c.mode;
        gDebugging = c.debugging;
        testing::internal::CaptureStderr();
        Report(kDPrintf, "trace line");
        Report(kDWarn, "two lines\r\nin one");
        DBPrintf("printed %d", 7);
        std::string const console = testing::internal::GetCapturedStderr();
        gDbgConsoleMode = kDbgConsoleSilent;
        EXPECT_EQ(console, c.console) << c.name;
        EXPECT_NE(handler.log->text.find("trace line"), std::string::npos) << c.name;
    }
    DbgInfoUninit();
}

TEST_F(DbgToolsTest, AReportFromInsideTheHandlerIsDropped) {
    InstalledDbgHandler handler;
    static std::atomic<int> s_inner{0};
    s_inner = 0;
    handler.log->whilePrinting = [] {
        ++s_inner;
        DebugStream("manager/probe", 1, "", kDWarn) << "from inside";
    };
    Report(kDWarn, "outer");
    EXPECT_EQ(s_inner.load(), 1);
    EXPECT_EQ(gDbgInfoSettings.m_warningsLogged.load(), 1);
    EXPECT_EQ(handler.log->text.find("from inside"), std::string::npos);
}

TEST_F(DbgToolsTest, WarningsDumpBreadcrumbsOfTheUserInterfaceThread) {
    ASSERT_TRUE(ThIsStartUpThread());
    struct Crumb final : DbgInfoBreadCrumb {
        void Dump(StringOutput* out) const override { out->PrintData("%s", "loading Main.vi\n"); }
    };
    InstalledDbgHandler handler;
    {
        Crumb crumb;
        Report(kDPrintf, "no dump for information");
        EXPECT_EQ(handler.log->text.find("Bread Crumb"), std::string::npos);
        Report(kDWarn, "dump");
    }
    EXPECT_NE(handler.log->text.find("*** Dumping Bread Crumb Stack ***\nloading Main.vi\n*** End Dump ***\n"),
              std::string::npos)
        << handler.log->text;
}

TEST_F(DbgToolsTest, ReportsFromManyThreadsAreCountedOnce) {
    ASSERT_EQ(DbgInfoInit(), mgNoErr);
    InstalledDbgHandler handler;
    gDbgInfoSettings.m_logDPrintfs = 1;
    RunOnThreads(4, [](int) {
        for (int i = 0; i < 50; ++i)
            Report(i % 2 ? kDWarn : kDPrintf, "concurrent");
    });
    EXPECT_EQ(gDbgInfoSettings.m_warningsLogged.load(), 100);
    EXPECT_EQ(gDbgInfoSettings.m_dprintfsLogged.load(), 100);
    EXPECT_EQ(Count(handler.log->text, "concurrent"), 200);
    DbgInfoUninit();
}

// The end of the process at level 4 ------------------------------------------------------------

using DbgToolsDeathTest = DbgToolsTest;

TEST_F(DbgToolsDeathTest, LevelFourIsLoggedAndEndsTheProcess) {
    m_config.SetBool("createLogFile", true);
    m_config.SetLong("MaxDWarnsLogged", 0);
    m_config.SetList("DebugLogSkipList", {"fatal"});
    EXPECT_DEATH(
        {
            DbgInfoInit();
            gDbgInfoSettings.m_logWarnings = 1;
            SetDebugStreamHandler(CallDbgInfo);
            Report(kDAbort, "fatal condition", 77);
        },
        "manager/probe\\(77\\) : DAbort: fatal condition");
    std::string const text = m_box.Read("/c/tmp/" + CurrentLogName());
    EXPECT_NE(text.find("\nmanager/probe(77) : DAbort: fatal condition\nrev 7\n"), std::string::npos) << text;
}

// Console printers ---------------------------------------------------------------------------

TEST_F(DbgToolsTest, DBPrintfPrintsOnlyWhileDebuggingAndCutsLongTexts) {
    ASSERT_EQ(DbgInfoInit(), mgNoErr);
    gDebugging = 0;
    EXPECT_EQ(DBPrintf("%s", "nothing"), 0);
    gDPrintfMirror->Reset();
    gDPrintfMirror->SetEnabled(true);
    int32_t const before = gDPLineCount.load();
    std::string const big(5000, 'x');
    testing::internal::CaptureStderr();
    EXPECT_EQ(DBPrintf("%s", big.c_str()), before + 1);
    EXPECT_EQ(DBPrintf("n=%d", 5), before + 2);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(gDPrintfMirror->Text(), std::string(4096, 'x') + "\nn=5\n");
    gDPrintfMirror->SetEnabled(false);
    gDebugging = 0;
    DbgInfoUninit();
}

TEST_F(DbgToolsTest, TaggedMessages) {
    char out[64];
    EXPECT_EQ(DbgBuildTaggedMessage("a.cpp", 12, "W: ", "text", out, sizeof out), 1);
    EXPECT_STREQ(out, "a.cpp:12:W: text");
    EXPECT_EQ(DbgBuildTaggedMessage("a.cpp", 12, nullptr, "text", out, sizeof out), 1);
    EXPECT_STREQ(out, "a.cpp:12:text");
    EXPECT_EQ(DbgBuildTaggedMessage("", 12, "W: ", "text", out, sizeof out), 0);
    EXPECT_EQ(DbgBuildTaggedMessage(nullptr, 12, "W: ", "text", out, sizeof out), 0);
    EXPECT_EQ(DbgBuildTaggedMessage("a.cpp", 12, nullptr, nullptr, out, sizeof out), 0);
    EXPECT_EQ(DbgBuildTaggedMessage("a.cpp", 12, "W: ", "text", out, 1), 0);

    CapturedReports reports;
    char small[12];
    EXPECT_EQ(DbgBuildTaggedMessage("a.cpp", 12, "W: ", "a long message", small, sizeof small), 1);
    EXPECT_STREQ(small, "a.cpp:12:W:");
    EXPECT_TRUE(reports.contains("Severity exceeds max length of message string."));
    EXPECT_TRUE(reports.contains("Message exceeds max length of message string."));
    char tiny[4];
    EXPECT_EQ(DbgBuildTaggedMessage("a.cpp", 12, "W: ", "m", tiny, sizeof tiny), 1);
    EXPECT_STREQ(tiny, "a.c");
    EXPECT_TRUE(reports.contains("We just corrupted memory."));

    gDebugging = 1;
    testing::internal::CaptureStderr();
    DbgPrintWarning("a.cpp", 3, "careful");
    DbgPrintInfo("", 3, "bare");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "a.cpp:3:W: careful\nbare");
    gDebugging = 0;
    testing::internal::CaptureStderr();
    DbgPrintInfo("a.cpp", 3, "silent");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(DbgToolsTest, StopHereReportsAndReturnsTheContinueFlag) {
    CapturedReports reports;
    testing::internal::CaptureStderr();
    EXPECT_EQ(StopHere("here"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "here");
    EXPECT_EQ(reports.last().text, "StopHere: here");
    EXPECT_EQ(reports.last().level, kDPrintf);
    EXPECT_EQ(StopHere(nullptr), 0);
    EXPECT_EQ(reports.last().text, "StopHere: ");
}

TEST_F(DbgToolsTest, InitReadsTheSwitches) {
    TestDbgConfig& config = m_config;
    config.SetBool("debugging", true);
    config.SetBool("debugkeys", true);
    config.SetBool("createLogFile", false);
    ASSERT_EQ(DbgInfoInit(), mgNoErr);
    EXPECT_EQ(gDebugging.load(), 1);
    EXPECT_EQ(gDebugKeys.load(), 1);
    EXPECT_EQ(gDbgInfoSettings.m_initialised, 0);
    EXPECT_EQ(gDbgInfoSettings.m_logOutput, nullptr);
    DbgInfoUninit();

    config.SetBool("createLogFile", true);
    config.SetList("DebugDlgSkipList", {"a", "b"});
    config.SetLong("MaxDWarnsLogged", 7);
    config.SetLong("MaxDPrintfsLogged", 8);
    config.SetBool("DAbortDialog", false);
    config.SetBool("promoteDWarnInternals", false);
    ASSERT_EQ(DbgInfoInit(), mgNoErr);
    EXPECT_EQ(gDbgInfoSettings.m_initialised, 1);
    EXPECT_NE(gDbgInfoSettings.m_logOutput, nullptr);
    ASSERT_NE(gDbgInfoSettings.m_dialogSkipList, nullptr);
    EXPECT_EQ(*gDbgInfoSettings.m_dialogSkipList, (DbgPStrList{"a", "b"}));
    EXPECT_EQ(gDbgInfoSettings.m_logSkipList, nullptr);
    ASSERT_NE(gDbgInfoSettings.m_shownDialogs, nullptr);
    EXPECT_TRUE(gDbgInfoSettings.m_shownDialogs->empty());
    EXPECT_EQ(gDbgInfoSettings.m_warningLimit, 7);
    EXPECT_EQ(gDbgInfoSettings.m_dprintfLimit, 8);
    EXPECT_EQ(gDbgInfoSettings.m_abortDialog, 0);
    EXPECT_EQ(gDbgInfoSettings.m_promoteInternal, kDbgPromoteOff);
    EXPECT_TRUE(std::filesystem::exists(m_box.Host("/c/tmp/" + CurrentLogName())));
    gDbgInfoSettings.Dispose();
    EXPECT_EQ(gDbgInfoSettings.m_initialised, 0);
    EXPECT_EQ(gDbgInfoSettings.m_logOutput, nullptr);
    DbgInfoUninit();
    ResetDbgSettings(gDbgInfoSettings);
    gDebugging = 0;
    gDebugKeys = 0;
}

TEST(DbgToolsSlots, ConsolePrintersHaveTheirCallbackSlots) {
    ExpectSlotRows({
        ZB_EXPECTED_SLOT(487, DBPrintf),
        ZB_EXPECTED_SLOT(488, StopHere),
    });
}

}  // namespace ZB_FILE_LOCAL
