// The launch action: once per process whatever the number of launch
// events, after start-up; the start-up VIs are opened and the banner is
// written to standard output, from string list 7001 of the application
// resource file or without it. Runs in a child process, since the action
// remembers for the process that it ran.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "context/dirchain/ShellServices.h"
#include "editor/ShellTestSupport.h"
#include "editor/base/AppInfo.h"
#include "editor/base/MainEventServices.h"
#include "editor/documents/LaunchAction.h"
#include "editor/events/MainEventProc.h"
#include "editor/events/ModuleEntry.h"
#include "platform/HostRootSandbox.h"
#include "support/RsrcTestSupport.h"

namespace ZB_FILE_LOCAL {

bool gWithResources = false;
RsrcFile_t* gAppResFile = nullptr;
int gStartupVIFlags = -1;

MgErr StartWithSecondLaunchEvent() {
    if (gWithResources) {
        ImageSpec spec;
        spec.res = {StringListRes(7001, {"Zembrol RT %s is up", "unused"})};
        ROpenFileRefnum(nullptr, 1, &gAppResFile, nullptr, nullptr, HandleOf(spec.Build().bytes));
        GetShellServices().appResFile = [] { return gAppResFile; };
    }
    GetMainEventServices().openStartupVIs = [](int32_t flags) {
        gStartupVIFlags = flags;
        return MgErr{0};
    };
    WEvent launch{};
    launch.what = kWEvManagersUp;
    launch.who = wAPPWIND;
    WQueueEvent(&launch, 0, 1);
    ZBShutDown(nullptr);
    AppSetInitResult(0);
    return 0;
}

void Shutdown() {
    RCloseFile(gAppResFile);
    gAppResFile = nullptr;
    GetShellServices().appResFile = nullptr;
}

int Count(std::string const& text, std::string const& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// In the child: the engine runs with two launch events; standard output is
// written to standard error, with the number of banners and the flags.
[[noreturn]] void RunWithTwoLaunchEvents(bool withResources) {
    int32_t result = -1;
    {
        HostRootSandbox box;
        gWithResources = withResources;
        GetMainEventHandlers() = {StartWithSecondLaunchEvent, [] { Shutdown(); }};
        testing::internal::CaptureStdout();
        result = EmbeddedAppRun(kEngineAppFile);
        std::string const out = testing::internal::GetCapturedStdout();
        std::string const banner = withResources ? "Zembrol RT " + std::string(gZBVersionStr) + " is up"
                                                 : "Welcome to Zembrol Real-Time " + std::string(gZBVersionStr) +
                                                       " (no resource file)";
        std::fprintf(stderr, "banners %d, whole %d, flags %x\n", Count(out, banner), Count(out, "\n" + banner + "\n"),
                     gStartupVIFlags);
    }
    std::exit(result);
}

class LaunchActionTest : public testing::Test {
protected:
    // The child runs the engine, which starts threads: a fresh process, but
    // under user-mode emulation, which cannot run the program again, a fork.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, std::getenv("ZB_EMULATED") ? "fast" : "threadsafe"); }
};

TEST_F(LaunchActionTest, RunsOnceAndPrintsTheBannerWithoutAResourceFile) {
    EXPECT_EXIT(RunWithTwoLaunchEvents(false), testing::ExitedWithCode(0), "banners 1, whole 1, flags 209\n");
}

TEST_F(LaunchActionTest, RunsOnceAndPrintsTheBannerOfTheResourceFile) {
    EXPECT_EXIT(RunWithTwoLaunchEvents(true), testing::ExitedWithCode(0), "banners 1, whole 1, flags 209\n");
}

RsrcFile_t* gBannerFile = nullptr;

class BannerTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        ASSERT_EQ(InitResourceManager(), mgNoErr);
    }
    void TearDown() override {
        RCloseFile(gBannerFile);
        gBannerFile = nullptr;
        GetShellServices() = {};
        ShellFixture::TearDown();
    }
};

TEST_F(BannerTest, TheBannerIsCutTo256Characters) {
    std::string const format = std::string(253, 'x') + "%s";
    ImageSpec spec;
    spec.res = {StringListRes(7001, {format})};
    ASSERT_EQ(ROpenFileRefnum(nullptr, 1, &gBannerFile, nullptr, nullptr, HandleOf(spec.Build().bytes)), mgNoErr);
    GetShellServices().appResFile = [] { return gBannerFile; };
    char banner[257];
    LaunchBanner(banner);
    EXPECT_EQ(std::string(banner), (std::string(253, 'x') + gZBVersionStr).substr(0, 256));
    // A resource file without the list: the text of no resource file.
    RCloseFile(gBannerFile);
    spec.res = {StringListRes(7002, {format})};
    ASSERT_EQ(ROpenFileRefnum(nullptr, 1, &gBannerFile, nullptr, nullptr, HandleOf(spec.Build().bytes)), mgNoErr);
    LaunchBanner(banner);
    EXPECT_EQ(std::string(banner), "Welcome to Zembrol Real-Time " + std::string(gZBVersionStr) + " (no resource file)");
}

}  // namespace ZB_FILE_LOCAL
