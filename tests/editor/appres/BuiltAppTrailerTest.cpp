// The built application's trailer: read from the end of the application
// file, checked, cached, and its result handed once to the report of the
// host-target side.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "editor/appres/BoundFileReport.h"
#include "editor/appres/BuiltAppTrailer.h"
#include "manager/config/CfgToken.h"
#include "platform/HostRootSandbox.h"
#include "support/CapturedReports.h"
#include "support/FakeAppInterface.h"
#include "support/ProcessZone.h"
#include "support/TestConfig.h"

namespace ZB_FILE_LOCAL {

using Bytes = std::vector<uint8_t>;

// Path inside the sandbox; m_root.Host turns it into the real host path wherever a test writes the
// file.
constexpr char kAppFile[] = "/c/app/zbapp";

// Appends the word high byte first whatever the host's byte order: the shifts 24, 16, 8, 0 turn 4
// into 0, 0, 0, 4.
void PutBE(Bytes& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(static_cast<uint8_t>(v >> shift));
}

// Some program bytes, then the trailer.
Bytes AppWithTrailer(uint32_t magic, uint32_t version, uint32_t flags) {
    // 40 filler bytes before four 4-byte words make a 56-byte file, so the trailer starts at
    // offset 40 and can only be found by counting 16 bytes back from the end.
    Bytes b(40, 0x5A);
    PutBE(b, magic);
    PutBE(b, version);
    PutBE(b, flags);
    PutBE(b, 0xDEADBEEF);
    return b;
}

// Leaves the name buffer untouched and returns 1; with this installed the tests address the
// setting by the key "token243".
int32_t NoTokenNames(int32_t, PStr) {
    return 1;
}

// The results handed to the report, oldest first.
std::vector<MgErr> gReported;
void Capture(MgErr result) {
    gReported.push_back(result);
}

// Gives each test an application file in a sandbox, an undecided gBoundState and a callback that
// records results. The cached state and the callback slot are global, so both are reset around
// every test; otherwise one test's answer would be served to the next.
class BuiltAppTrailerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        SetCfgTokenKeyProc(NoTokenNames);
        m_app.appFileName = kAppFile;
        // 0 means not decided yet. The tests below see 1 once the answer is no and 2 once it is
        // yes.
        gBoundState = 0;
        gReported.clear();
        // The exchange installs Capture and keeps the previous callback in one step, so TearDown
        // can put it back.
        m_saved = gBoundAppOpenReport.exchange(Capture);
    }
    void TearDown() override {
        gBoundAppOpenReport.store(m_saved);
        SetCfgTokenKeyProc(nullptr);
        gBoundState = 0;
        gReported.clear();
    }

    void WriteApp(Bytes const& bytes) {
        std::filesystem::create_directories(m_root.Host("/c/app"));
        // Truncation matters when a test writes the file twice: the trailer sits at the end, so
        // leftover bytes of a longer file would be read in its place.
        std::ofstream out(m_root.Host(kAppFile), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void EnableStartupApp(bool on) { m_config.SetBoolean("token243", on); }

    HostRootSandbox m_root;
    TestConfig m_config;
    FakeAppInterface m_app;
    // Declared after m_app because it takes its address; members are destroyed in reverse order,
    // so it also ends before m_app does.
    ScopedMGApp m_scopedApp{&m_app};
    CapturedReports m_reports;
    BoundAppOpenReport m_saved = nullptr;
};

TEST_F(BuiltAppTrailerTest, ReadsTheTrailerInFileOrder) {
    EnableStartupApp(true);
    WriteApp(AppWithTrailer(kAppTrailerMagic, 4, 0x9));
    AppMagicRec rec{};
    ASSERT_EQ(ReadBuiltAppTrailer(&rec), mgNoErr);
    EXPECT_EQ(rec.magic, kAppTrailerMagic);
    EXPECT_EQ(rec.version, 4u);
    EXPECT_EQ(rec.flags, 0x9u);
    EXPECT_EQ(rec.reserved, 0xDEADBEEFu);
    EXPECT_TRUE(m_reports.contains(std::string(kAppFile) + " is my appfiles name"));
}

TEST_F(BuiltAppTrailerTest, ResultsAndReportsByTrailer) {
    // Flag 0x1 decides whether the file counts as bound: 0x8 alone reads without error but gives
    // no. The wrong magic is the right one with its four bytes reversed. Ten bytes are fewer than
    // the 16 of a trailer, which gives mgArgErr and not the bad-trailer error.
    struct Case {
        char const* name;
        Bytes file;
        bool enabled;
        MgErr result;
        bool bound;
    } const cases[] = {
        {"bound v4", AppWithTrailer(kAppTrailerMagic, 4, 0x1), true, mgNoErr, true},
        {"not bound", AppWithTrailer(kAppTrailerMagic, 4, 0x8), true, mgNoErr, false},
        {"version 3", AppWithTrailer(kAppTrailerMagic, 3, 0x1), true, kAppTrailerBadErr, false},
        {"wrong magic", AppWithTrailer(0x42505041, 4, 0x1), true, kAppTrailerBadErr, false},
        {"ten bytes", Bytes(10, 0x41), true, mgArgErr, false},
        {"switched off", AppWithTrailer(kAppTrailerMagic, 4, 0x1), false, kStartupAppOffErr, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EnableStartupApp(c.enabled);
        WriteApp(c.file);
        AppMagicRec rec{};
        EXPECT_EQ(ReadBuiltAppTrailer(&rec), c.result);
        // Starts the second half of the row from an undecided state with nothing recorded, so the
        // checks below see only what HasBoundResourceFile does.
        gBoundState = 0;
        gReported.clear();
        EXPECT_EQ(HasBoundResourceFile(), c.bound);
        EXPECT_EQ(gBoundState, c.bound ? 2 : 1);
        EXPECT_EQ(gReported, std::vector<MgErr>{c.result}) << "reported once";
    }
}

TEST_F(BuiltAppTrailerTest, AMissingApplicationFileIsUnreadable) {
    EnableStartupApp(true);
    AppMagicRec rec{};
    EXPECT_EQ(ReadBuiltAppTrailer(&rec), mgArgErr);
    EXPECT_FALSE(HasBoundResourceFile());
    EXPECT_EQ(gReported, std::vector<MgErr>{mgArgErr});
}

TEST_F(BuiltAppTrailerTest, SwitchedOffTheFileIsNeverOpened) {
    EnableStartupApp(false);
    // Three bytes are too short for a trailer and would give mgArgErr if they were read, so the
    // switched-off error shows that the setting is checked before the file.
    WriteApp(Bytes(3, 0));
    ::chmod(m_root.Host(kAppFile).c_str(), 0);
    EXPECT_FALSE(HasBoundResourceFile());
    EXPECT_FALSE(m_reports.contains("is my appfiles name"));
    EXPECT_EQ(gReported, std::vector<MgErr>{kStartupAppOffErr});
}

TEST_F(BuiltAppTrailerTest, TheAnswerIsKept) {
    EnableStartupApp(true);
    WriteApp(AppWithTrailer(kAppTrailerMagic, 4, 0x9));
    EXPECT_TRUE(HasBoundResourceFile());
    EXPECT_TRUE(BuiltAppForcesActive());
    // This version 3 trailer would be refused if it were read. The second call still answers true,
    // with no file name reported and no new result, because gBoundState was not reset in between.
    WriteApp(AppWithTrailer(kAppTrailerMagic, 3, 0x0));
    m_reports.clear();
    gReported.clear();
    EXPECT_TRUE(HasBoundResourceFile());
    EXPECT_FALSE(m_reports.contains("is my appfiles name"));
    EXPECT_TRUE(gReported.empty());
}

TEST_F(BuiltAppTrailerTest, OnlyTheTopLevelApplicationHasOne) {
    EnableStartupApp(true);
    WriteApp(AppWithTrailer(kAppTrailerMagic, 4, 0x1));
    m_app.topLevel = false;
    EXPECT_FALSE(HasBoundResourceFile());
    // The state stays 0, not 1: a no given for lack of top level is not cached as the answer.
    EXPECT_EQ(gBoundState, 0);
}

TEST_F(BuiltAppTrailerTest, ConvertsBetweenFileAndNativeOrder) {
    AppMagicRec rec{kAppTrailerMagic, 4, 0x1, 0};
    // Converts the record in place. Viewed as bytes it then spells the file's big-endian order,
    // 'A', 'P', 'P', 'B' and 0, 0, 0, 4, on any host.
    AppMagicToStd(&rec);
    auto const* bytes = reinterpret_cast<uint8_t const*>(&rec);
    EXPECT_EQ(Bytes(bytes, bytes + 8), (Bytes{'A', 'P', 'P', 'B', 0, 0, 0, 4}));
    AppMagicFromStd(&rec);
    EXPECT_EQ(rec.magic, kAppTrailerMagic);
    EXPECT_EQ(rec.version, 4u);
}

}  // namespace ZB_FILE_LOCAL
