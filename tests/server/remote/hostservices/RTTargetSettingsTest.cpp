// The target's settings in a fresh host root: the start-up application's
// path written with its default on the first start and kept after, the
// application's settings file beneath existing settings, and the error-list
// request to an established host.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "manager/config/ZBConfigSettings.h"
#include "manager/text/StringCPStr.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformProcessEnv.h"
#include "server/remote/RTHostLoadFixture.h"
#include "server/remote/hostservices/RTTargetSettings.h"

namespace ZB_FILE_LOCAL {

using RTTargetSettingsTest = rtdown::RTHostLoadTest;

// Gives an empty text when the key cannot be read. The path is destroyed on both ways out, after
// its text has been copied.
std::string PathKey(char const* key) {
    Path_t** path = FEmptyPath(nullptr);
    std::string text;
    if (CfgGetDefault(kCfgPath, CfgKey(key).text, &path) == mgNoErr)
        text = rtdown::PathText(path);
    FDestroyPath(&path);
    return text;
}

std::string ContextText(ZBContext* context, char const* key) {
    LStrHandle text = nullptr;
    if (context->CfgGetDefault(kCfgLStr, CfgKey(key).text, &text) != mgNoErr || !text)
        return "<none>";
    std::string const out(reinterpret_cast<char const*>((*text)->str), size_t((*text)->cnt));
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    return out;
}

TEST_F(RTTargetSettingsTest, TheFirstStartWritesTheStartupApplicationBesideTheApplication) {
    m_app.appFileName = "/c/app/zbrt";
    MakeFolder("/c/app");
    // A first start means that the key does not exist yet, so a value left by the fixture or an
    // earlier test has to go.
    CfgRemove(kCfgPath, CfgKey(kRTApplicationPathKey).text);
    InitRTTargetPaths();
    EXPECT_EQ(PathKey(kRTApplicationPathKey), "/c/app/startup.rte");
    EXPECT_EQ(rtdown::PathText(gZBConfigSettings.startupAppPath), "/c/app/startup.rte");
    // The second call must read the setting where the first one wrote it. The path kept in
    // gZBConfigSettings has to follow the new value as well.
    m_config.SetPath(kRTApplicationPathKey, "/c/other/mine.rte");
    EXPECT_EQ(InitRTTargetPaths(), mgNoErr);
    EXPECT_EQ(PathKey(kRTApplicationPathKey), "/c/other/mine.rte") << "an existing setting stays";
    EXPECT_EQ(rtdown::PathText(gZBConfigSettings.startupAppPath), "/c/other/mine.rte");
    CfgRemove(kCfgPath, CfgKey(kRTApplicationPathKey).text);
}

TEST_F(RTTargetSettingsTest, TheApplicationsSettingsFileNeverOverridesASetting) {
    m_app.appFileName = "/c/app/app.rtexe";
    MakeFolder("/c/app");
    // The file holds one case per line: a key in a foreign section, spaces around the equals sign,
    // a key that is already set, a line without a name and a key without a value. The stream is a
    // temporary and closes at the end of the statement, so the file is complete before it is
    // loaded.
    std::ofstream(m_box.Host("/c/app/app.ini")) << "[Other]\nfromOther=1\n[Zembrol]\nhsvc.new = fromIni\n"
                                                 << "hsvc.kept=fromIni\n=nameless\nhsvc.empty=\n";
    // Set before the file is loaded, since the test is about which of the two values wins.
    m_config.SetPString("hsvc.kept", "mine");
    Context()->SetCfgAccess(CfgGlobalAccess());
    EXPECT_EQ(LoadAppIniSettings(Context()), mgNoErr);
    EXPECT_EQ(ContextText(Context(), "hsvc.new"), "fromIni");
    EXPECT_EQ(ContextText(Context(), "hsvc.kept"), "mine");
    EXPECT_EQ(ContextText(Context(), "hsvc.empty"), "<none>");
    EXPECT_EQ(ContextText(Context(), "fromOther"), "<none>");
    // The loaded key would otherwise stay in the settings after the test, and the context gives
    // its settings access up again.
    Context()->CfgRemove(kCfgLStr, CfgKey("hsvc.new").text, 1);
    Context()->SetCfgAccess(nullptr);
}

TEST_F(RTTargetSettingsTest, AMissingSettingsFileIsNoError) {
    // Two ways of having no file: an application without one beside it, and no application name at
    // all.
    m_app.appFileName = "/c/app/none";
    EXPECT_EQ(LoadAppIniSettings(Context()), mgNoErr);
    m_app.appFileName = "";
    EXPECT_EQ(LoadAppIniSettings(Context()), mgNoErr);
}

TEST_F(RTTargetSettingsTest, TheErrorListIsAskedForOnlyWithRTDownloadErrors) {
    EXPECT_EQ(RequestErrorList(m_protocol), mgNoErr);
    EXPECT_TRUE(Drain().empty());
    m_config.SetBoolean("RTDownloadErrors", true);
    // Both codes travel in a single packet, so the Drain below gives one entry and not two.
    m_config.SetStrList("RTDownloadErrorList", {"1004", "1078"});
    EXPECT_EQ(RequestErrorList(m_protocol), mgNoErr);
    std::vector<rtdown::Sent> const sent = Drain();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].opCode, uint32_t(kOpRequestErrorList));
}

TEST_F(RTTargetSettingsTest, TheEmbeddedPathIsTheDownloadFolder) {
    Path_t** const folder = RTConfiguredVIPath();
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(rtdown::PathText(folder), "/c/vis");
}

TEST_F(RTTargetSettingsTest, TheApplicationAndItsDataFolderComeFirstOnTheSearchList) {
    m_app.appFileName = "/c/app/zbrt";
    MakeFolder("/c/app/data");
    // SetAppSearchPath changes the working directory and the PATH of the whole test process, so
    // both are kept here and put back at the end.
    std::filesystem::path const cwd = std::filesystem::current_path();
    std::string const old = PlatformGetEnv("PATH");
    SetAppSearchPath();
    std::string now;
    EXPECT_EQ(PlatformGetCwd(&now), 0);
    EXPECT_EQ(now, "/c/app");
    std::string const app = m_box.Host("/c/app").string();
    // The variable holds host paths, not the target's "/c/app". With an old value of "/bin" it
    // reads app, app/data, "/bin", joined by colons; an empty old value adds no colon, since an
    // empty entry would mean the current directory.
    EXPECT_EQ(PlatformGetEnv("PATH"), app + ":" + app + "/data" + (old.empty() ? "" : ":" + old));
    std::filesystem::current_path(cwd);
    PlatformSetEnv("PATH", old.c_str());
}

// One row: whether the start-up application is set to launch, whether its file exists, and the
// path that must come out.
struct AppPathCase {
    bool launchAtBoot;
    bool fileThere;
    char const* expected;
};

constexpr AppPathCase kAppPathCases[] = {
    {true, true, "/c/app/startup.rte"},
    {true, false, "/c/app/zbrt"},
    {false, true, "/c/app/zbrt"},
};

TEST_F(RTTargetSettingsTest, TheApplicationPathIsTheStartupApplicationsOnlyWhenItLaunchesAndExists) {
    m_app.appFileName = "/c/app/zbrt";
    MakeFolder("/c/app");
    m_config.SetPath(kRTApplicationPathKey, "/c/app/startup.rte");
    for (AppPathCase const& c : kAppPathCases) {
        // The rows share one folder, and the first row leaves its file behind, which the second
        // row needs to be absent.
        std::filesystem::remove(m_box.Host("/c/app/startup.rte"));
        if (c.fileThere)
            std::ofstream(m_box.Host("/c/app/startup.rte")) << "x";
        m_config.SetBoolean(kRTLaunchAppAtBootKey, c.launchAtBoot);
        char buf[1024];
        EXPECT_EQ(GetStartupAppPath(buf, sizeof buf), mgNoErr);
        EXPECT_STREQ(buf, c.expected) << c.launchAtBoot << c.fileThere;
    }
}

TEST_F(RTTargetSettingsTest, TheApplicationPathTextStaysInsideItsBuffer) {
    m_app.appFileName = "/c/app/zbrt";
    MakeFolder("/c/app");
    std::ofstream(m_box.Host("/c/app/startup.rte")) << "x";
    m_config.SetPath(kRTApplicationPathKey, "/c/app/startup.rte");
    m_config.SetBoolean(kRTLaunchAppAtBootKey, true);
    char buf[8];
    // The filler shows where writing stops. With a size of 6 the text gets 5 characters and its
    // terminator, "/c/ap" out of "/c/app/zbrt", and the byte at index 6 must still be the filler.
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(GetStartupAppPath(buf, 6), mgNoErr);
    EXPECT_STREQ(buf, "/c/ap") << "a start-up path that does not fit gives the cut default";
    EXPECT_EQ(buf[6], '#');
    // A size of 0 leaves no room even for the terminator, so it is refused like a missing buffer.
    EXPECT_EQ(GetStartupAppPath(buf, 0), mgArgErr);
    EXPECT_EQ(GetStartupAppPath(nullptr, 8), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL
