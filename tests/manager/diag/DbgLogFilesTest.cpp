// Debug log files: their names, the rotation and purge at start-up, the copy "dprintf.txt",
// the failure information block and the failure log, and the fatal-failure entries.

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "DbgTestSupport.h"
#include "manager/diag/DbgLogFiles.h"
#include "manager/diag/DbgSupport.h"
#include "manager/path/PathText.h"
#include "platform/HostRootSandbox.h"
#include "platform/PlatformSystemInfo.h"
#include "support/CapturedReports.h"
#include "support/PathTestSupport.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

namespace fs = std::filesystem;

// Seconds since 1970 of a local date and time.
int64_t LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
    // Zeroed first, since mktime also reads the fields that are not set here.
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so March 2009 is stored as 109 and 2.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving applies on that date. A fixed
    // 0 could shift summer dates by an hour.
    t.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&t));
}

class DbgLogFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        // The log set-up does not make this folder, so the tests must provide it.
        fs::create_directories(m_box.Host("/c/tmp"));
        // Has to use the same path and version as m_app, and the same user, or the files written
        // by the tests would not be those the set-up looks for.
        m_names = DbgBuildLogNames("/c/app/zbrt.rtexe", "8.2", UserForNames().c_str());
    }

    static std::string UserForNames() {
        char const* user = std::getenv("USER");
        // An empty USER counts as missing and LOGNAME is tried next. With neither, the result is
        // an empty string, as a std::string must not be built from null.
        if (!user || !*user)
            user = std::getenv("LOGNAME");
        return user ? user : "";
    }

    fs::path Log(std::string const& name) const { return m_box.Host("/c/tmp/" + name); }

    void Write(fs::path const& p, std::string const& text, int64_t modTime1970) {
        // The stream is a temporary, closed at the end of this statement. Were it still open
        // below, its late write would replace the modification time just set.
        std::ofstream(p, std::ios::binary) << text;
        // Exactly that second: an offset from "now" can cross a second boundary.
        fs::last_write_time(p, fs::file_time_type::clock::from_sys(
                                   std::chrono::sys_seconds(std::chrono::seconds(modTime1970))));
    }

    // Collects names by the prefix "zblog" alone, so folders and files that are not archives are
    // included too. Callers must take out those they do not mean.
    std::set<std::string> Archives() const {
        std::set<std::string> names;
        for (auto const& e : fs::directory_iterator(m_box.Host("/c/tmp")))
            if (e.path().filename().string().rfind("zblog", 0) == 0)
                names.insert(e.path().filename().string());
        return names;
    }

    // Declared first and so destroyed last: the sandbox outlives the configuration and the
    // application set up after it.
    HostRootSandbox m_box;
    TestDbgConfig m_config;
    TestDbgApp m_app{"/c/app/zbrt.rtexe", "8.2", "", true};
    DbgLogNames m_names;
};

TEST_F(DbgLogFilesTest, NamesAreMadeOfPlainComponents) {
    DbgLogNames const n = DbgBuildLogNames("/c/apps/My App.rtexe", "8.2", "../evil/me");
    // Only the last component of the application path is used. In "../evil/me" the leading dot and
    // both slashes become underscores while the second dot stays, giving "_._evil_me" between the
    // separators.
    EXPECT_EQ(n.base, "My_App.rtexe_8.2__._evil_me_");
    EXPECT_EQ(n.current, n.base + "cur.txt");
    EXPECT_EQ(n.previous, n.base + "log.txt");
    EXPECT_EQ(DbgPlainNameComponent(".hidden"), "_hidden");
    EXPECT_EQ(DbgPlainNameComponent("a/b\\c:d\n"), "a_b_c_d_");
    EXPECT_EQ(DbgPlainNameComponent(nullptr), "");

    std::string const longName(300, 'a');
    DbgLogNames const cut = DbgBuildLogNames(longName.c_str(), "8.2", "u");
    // The base is cut at 248 characters, here losing the version and user. With the seven of
    // "cur.txt" the file name comes to 255, a common limit of file systems.
    EXPECT_EQ(cut.base, std::string(248, 'a'));
    EXPECT_EQ(cut.current, std::string(248, 'a') + "cur.txt");
}

TEST_F(DbgLogFilesTest, ArchivedNameFromTheLocalModificationTime) {
    // The order is month, day, two-digit year, then the time. Such names do not sort by age across
    // years.
    EXPECT_EQ(DbgArchivedLogName(LocalSeconds(2009, 3, 7, 14, 5, 9)), "zblog03-07-09-14-05-09.txt");
    EXPECT_EQ(DbgArchivedLogName(LocalSeconds(2031, 12, 31, 23, 59, 58)), "zblog12-31-31-23-59-58.txt");
}

// The previous log is archived under its own modification time before the current log takes its
// name. In the other order the older text would be overwritten.
TEST_F(DbgLogFilesTest, StartUpArchivesThePreviousLogAndMovesTheCurrentOne) {
    Write(Log(m_names.previous), "previous run", LocalSeconds(2009, 3, 7, 14, 5, 9));
    Write(Log(m_names.current), "last run", LocalSeconds(2010, 1, 1, 0, 0, 0));
    std::unique_ptr<StringOutput> out = DbgSetupLogFiles();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(ReadHostFile(Log("zblog03-07-09-14-05-09.txt")), "previous run");
    EXPECT_EQ(ReadHostFile(Log(m_names.previous)), "last run");
    out->PrintData("%s\n", "this run");
    out->Flush();
    std::string const head = ReadHostFile(Log(m_names.current));
    // The date varies from run to run, so only the label before it is matched here, and the search
    // below starts after it.
    EXPECT_EQ(head.rfind("####\n#Date: ", 0), 0u) << head;
    EXPECT_NE(head.find("\n#OSName: VxWorks\n#OSVers: " + std::string(getOSVersionString()) +
                        "\n#AppName: zbrt.rtexe\n#Version: 8.2\n#AppKind: AppLib\n\n\nthis run\n"),
              std::string::npos)
        << head;
    EXPECT_EQ(head.find("#Desc"), std::string::npos);
    EXPECT_EQ(head.find("#RCS"), std::string::npos);
}

TEST_F(DbgLogFilesTest, APreviousLogFromBefore2000IsDeletedAndNotArchived) {
    // Noon on the last day of 1999, local time, is still before the limit, so the file is removed
    // and no archive appears.
    Write(Log(m_names.previous), "old", LocalSeconds(1999, 12, 31, 12, 0, 0));
    ASSERT_NE(DbgSetupLogFiles(), nullptr);
    EXPECT_TRUE(Archives().empty());
    // Without a current log from an earlier run the previous log is not replaced.
    EXPECT_FALSE(fs::exists(Log(m_names.previous)));
    EXPECT_TRUE(fs::exists(Log(m_names.current)));
}

TEST_F(DbgLogFilesTest, PurgeKeepsTheNewestArchives) {
    struct Case {
        int32_t maxLogNum;
        std::set<std::string> kept;
    } const cases[] = {
        {2, {"zblog05-01-08-00-00-00.txt", "zblog03-07-09-14-05-09.txt"}},
        {-1, {}},
    };
    for (Case const& c : cases) {
        // Both cases share one sandbox, so what the first left behind is cleared before the
        // second.
        for (auto const& e : fs::directory_iterator(m_box.Host("/c/tmp")))
            fs::remove_all(e.path());
        m_config.SetLong("maxLogNum", c.maxLogNum);
        // Five archives once the previous log has been archived: four and the previous log.
        for (int month : {5, 1, 3, 2}) {
            // The months are out of order, so the order of creation cannot pass for age. Name and
            // modification time agree for each file, so the test does not tell which of them the
            // purge goes by.
            int64_t const when = LocalSeconds(2008, month, 1, 0, 0, 0);
            Write(Log(DbgArchivedLogName(when)), "a", when);
        }
        Write(Log(m_names.previous), "previous", LocalSeconds(2009, 3, 7, 14, 5, 9));
        // Neither a file that does not fit the pattern nor a folder that does is touched.
        Write(Log("zblog-not-an-archive.log"), "kept", LocalSeconds(2001, 1, 1, 0, 0, 0));
        fs::create_directory(Log("zblog-folder.txt"));
        ASSERT_NE(DbgSetupLogFiles(), nullptr);
        std::set<std::string> archives = Archives();
        // Archives() goes by prefix and returns these two as well; they are checked separately
        // below.
        archives.erase("zblog-not-an-archive.log");
        archives.erase("zblog-folder.txt");
        EXPECT_EQ(archives, c.kept) << "maxLogNum " << c.maxLogNum;
        EXPECT_TRUE(fs::exists(Log("zblog-not-an-archive.log")));
        EXPECT_TRUE(fs::is_directory(Log("zblog-folder.txt")));
    }
}

TEST_F(DbgLogFilesTest, DPrintfToFileWritesTheLogTwice) {
    // The copy is written beside the application, in a folder that SetUp does not make.
    fs::create_directories(m_box.Host("/c/app"));
    m_config.SetBool("DPrintfToFile", true);
    std::unique_ptr<StringOutput> out = DbgSetupLogFiles();
    ASSERT_NE(out, nullptr);
    out->PrintData("%s %d\n", "line", 1);
    out->Flush();
    std::string const copy = ReadHostFile(m_box.Host("/c/app/dprintf.txt"));
    EXPECT_NE(copy.find("line 1\n"), std::string::npos);
    // Both files must match completely, header included.
    EXPECT_EQ(copy, ReadHostFile(Log(m_names.current)));
}

// The log folder is the temporary folder, whose absence the start-up
// reports: the log set-up leaves it missing and writes nowhere.
TEST_F(DbgLogFilesTest, AMissingLogFolderIsNotMade) {
    fs::remove_all(m_box.Host("/c"));
    std::unique_ptr<StringOutput> const out = DbgSetupLogFiles();
    // The set-up may return null or an output here; either is accepted. If there is one, writing
    // to it must not bring the folder into being.
    if (out)
        out->PrintData("%s", "lost\n");
    EXPECT_FALSE(fs::exists(m_box.Host("/c/tmp")));
}

TEST_F(DbgLogFilesTest, GetLogFilePathNamesThePreviousLog) {
    ASSERT_NE(DbgSetupLogFiles(), nullptr);
    // The caller supplies an existing path for the call to fill; a null one gives mgArgErr.
    OwnedPath p(FEmptyPath(nullptr));
    ASSERT_EQ(GetLogFilePath(p.get()), mgNoErr);
    EXPECT_EQ(Names(p.get()), (std::vector<std::string>{"c", "tmp", m_names.previous}));
    EXPECT_EQ(GetLogFilePath(nullptr), mgArgErr);
}

TEST_F(DbgLogFilesTest, FailureHeaderWithDescriptionRevisionAndModificationDate) {
    // Stands in for the fixture's application until the end of the test. Its last argument is
    // false, which shows as the kind ZOV where true gives AppLib, and its date adds the
    // #AppModDate line.
    TestDbgApp app("/c/app/x.rtexe", "8.2.1b5", "12/19/26", false);
    CapturedOutput out;
    DbgWriteFailureHeader(&out, "what failed", "r1.2");
    std::string const& t = out.text;
    ASSERT_EQ(t.rfind("####\n#Date: ", 0), 0u);
    EXPECT_NE(t.find("\n#Desc: what failed\n#RCS: r1.2\n#OSName: VxWorks\n#OSVers: " +
                     std::string(getOSVersionString()) +
                     "\n#AppName: x.rtexe\n#Version: 8.2.1b5\n#AppKind: ZOV\n#AppModDate: 12/19/26\n"),
              std::string::npos)
        << t;
}

TEST_F(DbgLogFilesTest, FailureInformationGoesToTheFailureLog) {
    // A last argument of 1 sends the block to the failure log and 0 sends it to stderr. Blocks are
    // appended, so both descriptions are found in one file, and a null revision is written as
    // "unspecified".
    DbgWriteFailureInfo("first", nullptr, 1);
    DbgWriteFailureInfo("second", "r9", 1);
    std::string const t = ReadHostFile(Log("Zembrol_Failure_Log.txt"));
    EXPECT_EQ(t.rfind("\n\n####\n#Date: ", 0), 0u) << t;
    EXPECT_NE(t.find("#Desc: first\n#RCS: unspecified\n"), std::string::npos) << t;
    EXPECT_NE(t.find("#Desc: second\n#RCS: r9\n"), std::string::npos) << t;
    // Capturing has to start before the call, or the text would go to the real console.
    testing::internal::CaptureStderr();
    DbgWriteFailureInfo("to the console", nullptr, 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("#Desc: to the console\n"), std::string::npos);
}

TEST_F(DbgLogFilesTest, DBMgErrWithoutAnErrorWritesNothing) {
    // mgNoErr makes the call return 0 at once: the process goes on and no log is created.
    EXPECT_EQ(DBMgErr("manager/x.cpp", 3, mgNoErr, "fine", "r"), 0);
    EXPECT_FALSE(fs::exists(Log("Zembrol_Failure_Log.txt")));
}

TEST_F(DbgLogFilesTest, CreateFileInTheCurrentFolder) {
    // Starts as null so that the check at the end shows that neither failed call handed out a
    // file.
    File fd = nullptr;
    EXPECT_EQ(DbgCreateFileInCwd(nullptr, &fd), mgArgErr);
    // The process's current folder lies outside the host root.
    EXPECT_EQ(DbgCreateFileInCwd("x.txt", &fd), mFullErr);
    EXPECT_EQ(fd, nullptr);
}

using DbgLogFilesDeathTest = DbgLogFilesTest;

TEST_F(DbgLogFilesDeathTest, DBAssertWritesTheFailureAndEndsTheProcess) {
    // EXPECT_DEATH runs the call in a child process and matches its stderr. Changes to memory
    // there are lost, but the log file lies on disk, so the test can read it afterwards. The
    // source path is reduced to its last component.
    EXPECT_DEATH(DBAssert("manager/module.cpp", 12, "a == b", "r3"), "Failure a == b: \"module.cpp\" line 12");
    std::string const t = ReadHostFile(Log("Zembrol_Failure_Log.txt"));
    EXPECT_NE(t.find("#Desc: Failure a == b: \"module.cpp\" line 12\n\nPlease record"), std::string::npos) << t;
    EXPECT_NE(t.find("#RCS: r3\n"), std::string::npos) << t;
}

TEST_F(DbgLogFilesDeathTest, DBMgErrEndsTheProcessWithTheError) {
    EXPECT_DEATH(DBMgErr("a/b/c.cpp", 7, 42, "no type", nullptr), "Error #42: no type \"c.cpp\" line 7");
    EXPECT_NE(ReadHostFile(Log("Zembrol_Failure_Log.txt")).find("#Desc: Error #42: no type \"c.cpp\" line 7"),
              std::string::npos);
}

}  // namespace ZB_FILE_LOCAL
