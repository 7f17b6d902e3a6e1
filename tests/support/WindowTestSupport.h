// An application for the user-interface loop tests, and a fixture that runs
// the base layer the loop needs: memory, threads, occurrences, the event
// queue, the window timers and the window manager.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathText.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/threads/ThreadManager.h"
#include "support/FakeAppInterface.h"
#include "support/HookSlotsRestored.h"
#include "support/ProcessZone.h"
#include "support/TestConfig.h"
#include "support/TestThreads.h"

// The application the loop runs under: a version 8.2 run-time engine, not top level.
struct TestMGApp final : FakeAppInterface {
    TestMGApp() {
        appVers = 0x08208002;
        appVersStr = "8.2";
        appFileName = "zbrt";
        topLevel = false;
        applicationString = 1;
        // 2: no idle wait, so the tests do not wait.
        importance = 2;
    }
};

class WindowFixture : public testing::Test {
protected:
    // The hooks as the test found them, put back after it.
    HookSlotsRestored const m_hooks;

    void SetUp() override {
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        ASSERT_EQ(InitOccurrences(), mgNoErr);
        ASSERT_EQ(WEventQueueInit(1), mgNoErr);
        ASSERT_EQ(WInitTimers(), mgNoErr);
        ASSERT_EQ(WMgrInit(0, nullptr), mgNoErr);
        SetMGApp(&m_app);
    }

    void TearDown() override {
        WMgrCloseAppWindows();
        WMgrUninit();
        WUninitTimers();
        WEventQueueInit(0);
        EndOccurrences();
        SetMGApp(nullptr);
        gExitNow.store(0);
        gStayInLoop = 1;
        gTrackLevel = 0;
        gCPUHog = 0;
    }

    // Runs single passes until done() holds or a generous bound passes.
    static bool PumpUntil(std::function<bool()> const& done) {
        return WaitFor(done, std::chrono::seconds(10), [] { WMainLoop(0, 0); }, std::chrono::milliseconds(1));
    }

    TestMGApp m_app;
};
