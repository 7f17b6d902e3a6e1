#pragma once

// Helpers for the tests of the diagnostics: a configuration of typed keys, a text sink that
// keeps what it is given, and the report handler installed for a scope.

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/diag/DbgLogFiles.h"
#include "manager/diag/DbgSupport.h"
#include "manager/diag/ReportHandler.h"
#include "manager/diag/StringOutput.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/SupportRoutines.h"
#include "support/FakeAppInterface.h"

// Keys the diagnostics read, written in memory into the global configuration accessor
// (made for the test when none exists) and removed again afterwards.
class TestDbgConfig {
public:
    TestDbgConfig() {
        if (!CfgGlobalAccess()) {
            EXPECT_EQ(CfgInit(0, nullptr), mgNoErr);
            m_ownsAccess = true;
        }
    }
    ~TestDbgConfig() {
        if (CfgAccess* access = CfgGlobalAccess())
            for (std::string const& key : m_keys)
                access->CfgRemove(kCfgBoolean, PKey(key).data(), 1);
        if (m_ownsAccess)
            CfgUninit();
    }
    TestDbgConfig(TestDbgConfig const&) = delete;
    TestDbgConfig& operator=(TestDbgConfig const&) = delete;

    void SetBool(std::string const& key, bool value) {
        int32_t v = value ? 1 : 0;
        Write(kCfgBoolean, key, &v);
    }
    void SetLong(std::string const& key, int32_t value) { Write(kCfgLong, key, &value); }
    void SetList(std::string const& key, std::vector<std::string> const& list) {
        std::vector<unsigned char> bytes(4);
        int32_t const count = static_cast<int32_t>(list.size());
        std::memcpy(bytes.data(), &count, 4);
        for (std::string const& e : list) {
            bytes.push_back(static_cast<unsigned char>(e.size()));
            bytes.resize(bytes.size() + e.size());
            std::memcpy(bytes.data() + bytes.size() - e.size(), e.data(), e.size());
        }
        ZBHandle h(DSNewHandle(static_cast<uint32_t>(bytes.size())));
        ASSERT_NE(h.Get(), nullptr);
        std::memcpy(*h.Get(), bytes.data(), bytes.size());
        Write(kCfgStrList, key, h.Get());
    }

private:
    static std::vector<unsigned char> PKey(std::string const& key) {
        std::vector<unsigned char> p(key.size() + 1);
        p[0] = static_cast<unsigned char>(key.size());
        std::memcpy(p.data() + 1, key.data(), key.size());
        return p;
    }
    void Write(int32_t type, std::string const& key, void const* value) {
        ASSERT_NE(CfgGlobalAccess(), nullptr);
        EXPECT_EQ(CfgGlobalAccess()->CfgWrite(type, PKey(key).data(), value, 1), mgNoErr) << key;
        m_keys.push_back(key);
    }

    bool m_ownsAccess = false;
    std::vector<std::string> m_keys;
};

// An application that names its file, version and modification date, installed for its life.
class TestDbgApp final : public FakeAppInterface {
public:
    TestDbgApp(std::string file, std::string version, std::string modDate, bool runTimeApp) {
        appVers = 0x08208002;
        appVersStr = std::move(version);
        appFileName = std::move(file);
        appModDate = std::move(modDate);
        runTime = runTimeApp;
        applicationString = 1;
    }

private:
    ScopedMGApp m_installed{this};
};

// The name of the current debug log for the application in use.
inline std::string CurrentLogName() {
    unsigned char user[256];
    GetUserName(user);
    std::string const u(reinterpret_cast<char const*>(user + 1), user[0]);
    return DbgBuildLogNames(DbgAppFileName(), DbgAppVersionText(), u.c_str()).current;
}

// Keeps every text printed to it.
class CapturedOutput final : public StringOutputBase {
public:
    std::string text;
    int flushes = 0;
    // When set, called while printing (a report raised from inside the sink).
    void (*whilePrinting)() = nullptr;

    void Flush() override { ++flushes; }

protected:
    void VPrintData(char const* format, va_list args) override {
        if (whilePrinting)
            whilePrinting();
        char buf[8192];
        std::vsnprintf(buf, sizeof buf, format, args);
        text += buf;
    }
};

// The settings as the application start-up leaves them when no key is given: warnings are
// logged, DPrintfs and dialogs are not.
inline void ResetDbgSettings(DbgInfoSettings& s) {
    s.m_dialogsOn = 0;
    s.m_repeatDialogs = 0;
    s.m_logWarnings = 1;
    s.m_logDPrintfs = 0;
    s.m_abortDialog = 1;
    s.m_warningsLogged = 0;
    s.m_dprintfsLogged = 0;
    s.m_warningLimit = 100;
    s.m_dprintfLimit = 10000;
    s.m_promoteInternal = kDbgPromoteNotGiven;
}

// The report handler installed for a test; the previous handler, the settings and the console
// switch come back afterwards. The log output is a CapturedOutput owned by the settings.
class InstalledDbgHandler {
public:
    InstalledDbgHandler() : m_previous(GetDebugStreamHandler()) {
        gDbgInfoSettings.Dispose();
        ResetDbgSettings(gDbgInfoSettings);
        gDebugging = 0;
        gDebugKeys = 0;
        log = new CapturedOutput;
        gDbgInfoSettings.m_logOutput = log;
        SetDebugStreamHandler(CallDbgInfo);
    }
    ~InstalledDbgHandler() {
        SetDebugStreamHandler(m_previous);
        gDbgInfoSettings.Dispose();
        ResetDbgSettings(gDbgInfoSettings);
        gDebugging = 0;
        gDebugKeys = 0;
    }
    InstalledDbgHandler(InstalledDbgHandler const&) = delete;
    InstalledDbgHandler& operator=(InstalledDbgHandler const&) = delete;

    CapturedOutput* log;

private:
    DebugStreamHandler m_previous;
};
