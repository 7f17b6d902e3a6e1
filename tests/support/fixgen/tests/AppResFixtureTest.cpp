// The generated "rtapp.rsc" read by the engine as its own resource file:
// the version check passes, the language and extensions are taken, every
// token names the key of the token table, and the lists of the lower layers
// come from the file; the variants fail the check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "FixGenTestSupport.h"
#include "context/dirchain/ShellServices.h"
#include "editor/appres/AppResFiles.h"
#include "editor/appres/AppResServices.h"
#include "editor/appres/BuiltAppTrailer.h"
#include "editor/appres/VersionCheck.h"
#include "manager/config/CfgToken.h"
#include "manager/config/CfgTokenKeys.h"
#include "manager/files/SpecialFolders.h"
#include "manager/resfile/ResourceManager.h"
#include "platform/HostRootSandbox.h"
#include "support/CapturedReports.h"
#include "support/FakeAppInterface.h"
#include "support/ProcessZone.h"

namespace {

std::string Text(ConstPStr p) {
    return std::string(reinterpret_cast<char const*>(p + 1), p[0]);
}

class AppResFixtureTest : public testing::Test {
protected:
    void SetUp() override {
        StartFixGen();
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        std::filesystem::create_directories(m_root.Host(kSystemDirText));
        InstallAppResServices();
        gBoundState = 1;
    }
    void TearDown() override {
        UnInitAppResources();
        UninstallAppResServices();
        gBoundState = 0;
        SetRezExtensions(nullptr, nullptr);
    }
    void Install(char const* fixture) {
        FixBytes const bytes = WrittenFixture(fixture);
        ASSERT_FALSE(bytes.empty()) << fixture;
        std::ofstream out(m_root.Host(std::string(kSystemDirText) + "/" + kAppResFileName), std::ios::binary);
        out.write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
    }

    HostRootSandbox m_root;
    FakeAppInterface m_app;
    ScopedMGApp m_scopedApp{&m_app};
    CapturedReports m_reports;
};

}  // namespace

TEST_F(AppResFixtureTest, TheEngineFilePassesTheCheckAndNamesEveryToken) {
    Install("rtapp.rsc");
    ASSERT_EQ(InitAppResources(), mgNoErr);
    EXPECT_EQ(CheckResourceFileVersion(), mgNoErr);
    EXPECT_EQ(gZBLanguage, 0);
    EXPECT_STREQ(gZBLanguageStr, "English");
    for (CfgTokenKey const& k : CfgTokenKeys())
        EXPECT_EQ(Text(CfgToken(k.token)), k.key) << k.token;
    struct Ext {
        char const* ext;
        uint32_t type;
    } const exts[] = {{"vi", FixCode("ZBIN")},  {"zbc", FixCode("ZBCC")}, {"zbl", FixCode("ZBAR")},
                      {"zvt", FixCode("sVIN")}, {"zct", FixCode("sVCC")}};
    for (Ext const& e : exts)
        EXPECT_EQ(RezExtToType(e.ext, int32_t(std::string(e.ext).size())), e.type) << e.ext;
}

TEST_F(AppResFixtureTest, TheListsTheLowerLayersReadComeFromTheFile) {
    Install("rtapp.rsc");
    ASSERT_EQ(InitAppResources(), mgNoErr);
    RsrcFile_t* const file = GetShellServices().appResFile();
    ASSERT_NE(file, nullptr);
    struct Item {
        int32_t list, index;
        char const* text;
    } const items[] = {{10052, 1, "Main Application Instance"}, {3063, 1, "ZBTargets"},
                       {33454, 1, "VI Server"},                 {7001, 1, "Welcome to Zembrol Real-Time %s"}};
    unsigned char s[256] = {};
    for (Item const& i : items) {
        ASSERT_EQ(RGetIndString(file, s, i.list, i.index), mgNoErr) << i.list;
        EXPECT_EQ(Text(s), i.text) << i.list;
    }
    for (int32_t n = 13000; n <= 13003; ++n) {
        EXPECT_EQ(RGetIndStringFromRef(file, n, s), mgNoErr) << n;
        EXPECT_GT(s[0], 0) << n;
    }
}

TEST_F(AppResFixtureTest, TheVariantsFailTheCheck) {
    struct Case {
        char const* fixture;
        char const* report;
    } const cases[] = {{"rtapp-8208001.rsc", nullptr}, {"rtapp-nolang.rsc", "no lang vers"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.fixture);
        Install(c.fixture);
        m_reports.clear();
        std::fflush(stdout);
        testing::internal::CaptureStdout();
        EXPECT_EQ(InitAppResources(), mgArgErr);
        std::string const out = testing::internal::GetCapturedStdout();
        if (c.report)
            EXPECT_TRUE(m_reports.contains(c.report));
        else
            EXPECT_NE(out.find("doesn't match resource file"), std::string::npos) << out;
        UnInitAppResources();
    }
}
