// An application for the user-interface loop tests, and a fixture that runs
// the base layer the loop needs: memory, threads, occurrences, the event
// queue, the window timers and the window manager.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathText.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/threads/ThreadManager.h"
#include "support/FakeAppInterface.h"
#include "support/ProcessZone.h"
#include "support/TestThreads.h"

// The application the loop runs under: a version 8.2 run-time engine, not top level.
struct TestMGApp final : FakeAppInterface {
    TestMGApp() {
        appVers = 0x08208002;
        appVersStr = "8.2";
        appFileName = "zbrt";
        topLevel = false;
        applicationString = 1;
        // 2: no idle sleep, so the tests do not wait.
        importance = 2;
    }
};

// Sets configuration keys in memory for the life of the object, through a
// global accessor made for the purpose when there is none.
class TestConfig {
public:
    TestConfig() {
        if (!CfgGlobalAccess()) {
            char const* args[] = {"zbrt"};
            m_owner = CfgInit(1, const_cast<char**>(args)) == mgNoErr;
        }
    }
    ~TestConfig() {
        for (auto const& [type, key] : m_keys)
            if (CfgAccess* a = CfgGlobalAccess())
                a->CfgRemove(type, Key(key).data(), 1);
        if (m_owner)
            CfgUninit();
    }
    TestConfig(TestConfig const&) = delete;
    TestConfig& operator=(TestConfig const&) = delete;

    void SetLong(std::string const& key, int32_t value) { Set(kCfgLong, key, &value); }
    void SetBoolean(std::string const& key, bool on) {
        int32_t value = on ? 1 : 0;
        Set(kCfgBoolean, key, &value);
    }
    void SetPath(std::string const& key, std::string const& text) {
        Path_t** path = nullptr;
        ASSERT_EQ(mgNoErr, FTextToPath(text.c_str(), static_cast<int32_t>(text.size()), &path));
        Set(kCfgPath, key, path);
        FDestroyPath(&path);
    }

private:
    static std::vector<unsigned char> Key(std::string const& key) {
        std::vector<unsigned char> p(key.size() + 1, static_cast<unsigned char>(key.size()));
        for (std::size_t i = 0; i < key.size(); ++i)
            p[i + 1] = static_cast<unsigned char>(key[i]);
        return p;
    }
    void Set(int32_t type, std::string const& key, void const* value) {
        CfgAccess* a = CfgGlobalAccess();
        ASSERT_NE(nullptr, a);
        ASSERT_EQ(mgNoErr, a->CfgWrite(type, Key(key).data(), value, 1)) << key;
        m_keys.emplace_back(type, key);
    }

    bool m_owner = false;
    std::vector<std::pair<int32_t, std::string>> m_keys;
};

class WindowFixture : public testing::Test {
protected:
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
