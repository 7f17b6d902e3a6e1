// The engine as zbrt starts it, in a host root of its own, for the tests of
// what the real start-up installs.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/services/EngineServices.h"
#include "editor/EngineStartup.h"
#include "editor/base/AppInfo.h"
#include "editor/events/AppInterface.h"
#include "editor/events/EventFilter.h"
#include "editor/events/MainEventProc.h"
#include "editor/events/QuitHandling.h"
#include "manager/ManagerInit.h"
#include "manager/app/WindowManager.h"
#include "platform/HostRootSandbox.h"
#include "support/HookSlotsRestored.h"

// The run function's steps before its main loop, in the host root, which
// holds the temporary folder the start-up requires and, withResources, the
// engine's own resource file.
inline MgErr StartEngine(HostRootSandbox const& root, bool withResources = false) {
    std::filesystem::create_directories(root.Host("/c/tmp"));
    if (withResources) {
        std::filesystem::create_directories(root.Host("/c/ql-rt/system"));
        std::filesystem::copy_file(std::filesystem::path(ZB_FIXTURE_DIR) / "rtapp.rsc",
                                   root.Host("/c/ql-rt/system/rtapp.rsc"));
    }
    InstallEngineServices();
    AppInfoSetAppFileName(kEngineAppFile);
    char program[] = "zbrt";
    char* argv[] = {program, nullptr};
    MgErr err = MGInitBase(ZBMGAppInterfaceGet());
    if (err == mgNoErr)
        err = MGInitManagers(1, argv, nullptr, ZBMGAppInterfaceGet());
    if (err == mgNoErr)
        err = AppStartUp();
    return err;
}

// And those after it.
inline void StopEngine(MgErr started) {
    if (started == mgNoErr)
        AppShutDown();
    DisposeQuitNotifications();
    MGUninitManagers();
}

// One engine for the suite; the hooks the start-up installs go with it.
class SandboxedEngineTest : public testing::Test {
protected:
    static void SetUpTestSuite() { StartSuite(false); }
    static void StartSuite(bool withResources) {
        s_hooks = std::make_unique<HookSlotsRestored>();
        s_sandbox = std::make_unique<HostRootSandbox>();
        s_started = StartEngine(*s_sandbox, withResources);
    }
    static void TearDownTestSuite() {
        StopEngine(s_started);
        s_sandbox.reset();
        s_hooks.reset();
    }
    void SetUp() override { ASSERT_EQ(s_started, mgNoErr); }
    // Runs the user-interface loop until done or a few seconds pass.
    static bool PumpUntil(std::function<bool()> const& done) {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            WMainLoop(0, 0);
        return done();
    }

    static inline std::unique_ptr<HookSlotsRestored> s_hooks;
    static inline std::unique_ptr<HostRootSandbox> s_sandbox;
    static inline MgErr s_started = mgNoErr;
};

// And with the main event procedure and filter, as the start event sets
// them, for the tests that run the user-interface loop.
class SandboxedEngineLoopTest : public SandboxedEngineTest {
protected:
    static void SetUpTestSuite() {
        StartSuite(false);
        WSetEventFilter(ZBDefaultEventFilterProc);
        WSetEventProc(WAppWindow(), ZBMainEventProc);
    }
    static void TearDownTestSuite() {
        WSetEventProc(WAppWindow(), nullptr);
        WSetEventFilter(nullptr);
        SandboxedEngineTest::TearDownTestSuite();
    }
};
