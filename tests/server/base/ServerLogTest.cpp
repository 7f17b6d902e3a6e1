// The server log: the two-line entry format, the trace-off filter, switching
// on and off, moving the log to a new path, and text from a peer kept on
// its line.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "platform/HostRootSandbox.h"
#include "server/base/ServerLog.h"
#include "support/CapturedReports.h"
#include "support/PathTestSupport.h"

namespace ZB_FILE_LOCAL {

// Writes log entries into files under a sandboxed root and compares the text read back. The log's
// state lives in the global gTS, which is zeroed around each test. A log path has to be set before
// logging can be switched on, and after that TSrvrLog appends entries whose heading names the
// writer and whose text follows on an indented line. The names passed as who are Pascal strings,
// which U casts to the expected pointer type.
unsigned char const* U(char const* s) {
    return reinterpret_cast<unsigned char const*>(s);
}

class ServerLogTest : public ZoneTest {
protected:
    void SetUp() override {
        ZoneTest::SetUp();
        // The directory has to exist before the log creates its file in it.
        std::filesystem::create_directories(m_box.Host("/c/tmp"));
        m_a = Owned(0, {"c", "tmp", "a.txt"});
        m_b = Owned(0, {"c", "tmp", "b.txt"});
        gTS = {};
    }
    void TearDown() override {
        // The log is disposed before gTS is zeroed, because gTS holds the state of the log that is
        // being closed.
        TSDisposeServerLog();
        gTS = {};
        m_a.reset();
        m_b.reset();
        ZoneTest::TearDown();
    }
    std::string File(char const* name) { return m_box.Read(std::string("/c/tmp/") + name); }

    HostRootSandbox m_box;
    OwnedPath m_a;
    OwnedPath m_b;
    CapturedReports m_reports;
};

// Matches the time stamp by shape, digits and separators, since its value changes from run to run.
constexpr char kTime[] = R"(\d{4}\.\d{2}\.\d{2} - \d{2}:\d{2}:\d{2})";

TEST_F(ServerLogTest, WithTraceOffOnlyImportantServerEntriesAreWrittenWithoutType) {
    ASSERT_EQ(TSSetServerLogPath(m_a.get(), U("\x02" "me")), mgNoErr);
    ASSERT_EQ(TSSetServerLogging(1, U("\x02" "me")), mgNoErr);
    // Of these three calls only the first leaves an entry. The expression below is anchored at
    // both ends, so a trace of the other two would break the match. The type's place stays empty,
    // which gives the two spaces after the semicolon.
    TSrvrLog(kTSServerImportant, "ctx", "accepted %ld from 0x%08lx", int32_t{7}, uint32_t{0x1234});
    TSrvrLog(kTSServerDetail, "ctx", "detail");
    TSrvrLog(kTSClientImportant, "ctx", "client");
    std::string const text = File("a.txt");
    std::regex const expected(std::string("^") + kTime + ";  ## me\n\t\tTurning on logging\\.\n" + kTime +
                              ";  ## ctx\n\t\taccepted 7 from 0x00001234\n$");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
    // The entry also goes to the debug reports, not just to the file.
    EXPECT_TRUE(m_reports.contains(";  ## ctx\n\t\taccepted 7 from 0x00001234"));
}

TEST_F(ServerLogTest, WithTraceOnEveryTypeCarriesItsText) {
    // Set after SetUp has zeroed gTS. With trace on, detail and client entries are written too.
    gTS.trace = 1;
    ASSERT_EQ(TSSetServerLogPath(m_a.get(), U("\x02" "me")), mgNoErr);
    ASSERT_EQ(TSSetServerLogging(1, U("\x02" "me")), mgNoErr);
    struct Case {
        TSrvrLogType type;
        char const* text;
    };
    // Capitals mark the important types and small letters the detail ones.
    for (Case const c : {Case{kTSClientImportant, "CLIENT:"}, Case{kTSClientDetail, "client:"},
                         Case{kTSServerImportant, "SERVER:"}, Case{kTSServerDetail, "server:"}}) {
        TSrvrLog(c.type, "w", "x");
        EXPECT_NE(File("a.txt").find(std::string("; ") + c.text + " ## w\n\t\tx\n"), std::string::npos) << c.text;
    }
}

TEST_F(ServerLogTest, SwitchingIsIdempotent) {
    // Switching off a log that is already off succeeds without a path, whereas switching on needs
    // one and returns mgArgErr.
    EXPECT_EQ(TSSetServerLogging(0, U("\x01" "w")), mgNoErr);
    EXPECT_EQ(TSSetServerLogging(1, U("\x01" "w")), mgArgErr);
    EXPECT_TRUE(m_reports.contains("Could not create log file: NULL logPath"));
    EXPECT_EQ(TSSetServerLogPath(nullptr, U("\x01" "w")), mgArgErr);
    ASSERT_EQ(TSSetServerLogPath(m_a.get(), U("\x01" "w")), mgNoErr);
    ASSERT_EQ(TSSetServerLogging(1, U("\x01" "w")), mgNoErr);
    ASSERT_EQ(TSSetServerLogging(1, U("\x01" "w")), mgNoErr);
    // The same path again leaves the file open and unchanged.
    ASSERT_EQ(TSSetServerLogPath(m_a.get(), U("\x01" "w")), mgNoErr);
    std::string const once = File("a.txt");
    // The first and the last occurrence are at the same place, so the repeated calls added no
    // second entry.
    EXPECT_EQ(once.find("Turning on logging."), once.rfind("Turning on logging."));
    ASSERT_EQ(TSSetServerLogging(0, U("\x01" "w")), mgNoErr);
    EXPECT_NE(File("a.txt").find("Turning off logging."), std::string::npos);
    // Starts at -1 so that the 0 checked below must have been written by the call.
    int on = -1;
    Path_t** path = nullptr;
    EXPECT_EQ(TSGetServerLogInfo(&path, &on), mgNoErr);
    EXPECT_EQ(on, 0);
    // The path outlives switching the log off. The one handed out here is the caller's to destroy.
    EXPECT_EQ(FPathCmp(path, m_a.get()), 0);
    FDestroyPath(&path);
}

TEST_F(ServerLogTest, ANewPathMovesTheLog) {
    ASSERT_EQ(TSSetServerLogPath(m_a.get(), U("\x01" "w")), mgNoErr);
    ASSERT_EQ(TSSetServerLogging(1, U("\x01" "w")), mgNoErr);
    // The old file receives the new path and a closing entry, then the new file opens with its own
    // entry for switching on. Logging stays on throughout.
    ASSERT_EQ(TSSetServerLogPath(m_b.get(), U("\x03" "new")), mgNoErr);
    std::string const a = File("a.txt");
    EXPECT_NE(a.find("## new\n\t\tSetting log file path to \"/c/tmp/b.txt\"\n"), std::string::npos) << a;
    // The engine's own tab in who is written as a tab.
    EXPECT_NE(a.find("## \tChanging log file path.\n\t\tTurning off logging.\n"), std::string::npos) << a;
    std::string const b = File("b.txt");
    EXPECT_NE(b.find("## new\n\t\tTurning on logging.\n"), std::string::npos) << b;
    EXPECT_EQ(gTS.loggingOn, 1);
}

TEST_F(ServerLogTest, PeerTextStaysOnItsLineAndTheEnginesLayoutIsKept) {
    ASSERT_EQ(TSSetServerLogPath(m_a.get(), U("\x01" "w")), mgNoErr);
    ASSERT_EQ(TSSetServerLogging(1, U("\x01" "w")), mgNoErr);
    // The format holds a backslash and an n, which the log turns into a line break. The peer's own
    // carriage return, newline, tab and control bytes come out as visible escapes, so the peer
    // cannot start a line of its own. The leading tab in the writer's name is kept.
    TSrvrLog(kTSServerImportant, "\tw", "name %s\\n\t\tnext %s",
             TSLogPeerText("evil\r\n2024.01.01 - 00:00:00; SERVER: ## forged\t\x01\x7F").c_str(),
             TSLogPeerName(U("\x03" "a\nb")).c_str());
    std::string const text = File("a.txt");
    EXPECT_NE(text.find("## \tw\n\t\tname evil\\r\\n2024.01.01 - 00:00:00; SERVER: ## forged\\t\\x01\\x7F\n"
                        "\t\tnext a\\nb\n"),
              std::string::npos)
        << text;
}

TEST_F(ServerLogTest, APeersPathIsEscapedInThePathChangeEntry) {
    // The directory name contains a real tab, which the entry must show as a backslash and a t.
    std::filesystem::create_directories(m_box.Host("/c/tmp/x\ty"));
    OwnedPath const tabbed = Owned(0, {"c", "tmp", "x\ty", "c.txt"});
    ASSERT_EQ(TSSetServerLogPath(m_a.get(), U("\x01" "w")), mgNoErr);
    ASSERT_EQ(TSSetServerLogging(1, U("\x01" "w")), mgNoErr);
    ASSERT_EQ(TSSetServerLogPath(tabbed.get(), U("\x01" "w")), mgNoErr);
    std::string const a = File("a.txt");
    EXPECT_NE(a.find("## w\n\t\tSetting log file path to \"/c/tmp/x\\ty/c.txt\"\n"), std::string::npos) << a;
    // Logging is switched off first because the open log file lies in the directory that is about
    // to be removed.
    ASSERT_EQ(TSSetServerLogging(0, U("\x01" "w")), mgNoErr);
    std::filesystem::remove_all(m_box.Host("/c/tmp/x\ty"));
}

}  // namespace ZB_FILE_LOCAL
