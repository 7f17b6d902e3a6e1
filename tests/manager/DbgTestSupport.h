#pragma once

// Helpers for the tests of the diagnostics: a configuration of typed keys, a text sink that
// keeps what it is given, and the report handler installed for a scope.

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "manager/DbgConfig.h"
#include "manager/StringOutput.h"
#include "manager/dbgtools.h"
#include "manager/memory.h"

// The keys the diagnostics read, set by the test; all others are absent.
class TestDbgConfig {
public:
    TestDbgConfig() {
        s_current = this;
        DbgSetCfgReader(Read);
    }
    ~TestDbgConfig() {
        DbgSetCfgReader(nullptr);
        s_current = nullptr;
    }
    TestDbgConfig(TestDbgConfig const&) = delete;
    TestDbgConfig& operator=(TestDbgConfig const&) = delete;

    void SetBool(std::string const& key, bool value) { m_values[key] = {kCfgTypeBoolean, value ? 1 : 0, {}}; }
    void SetLong(std::string const& key, int32_t value) { m_values[key] = {kCfgTypeLong, value, {}}; }
    void SetList(std::string const& key, std::vector<std::string> const& list) {
        m_values[key] = {kCfgTypeStringList, 0, list};
    }

private:
    struct Value {
        int32_t type;
        int32_t number;
        std::vector<std::string> list;
    };

    static MgErr Read(int32_t type, unsigned char const* key, void* out) {
        auto found = s_current->m_values.find(std::string(reinterpret_cast<char const*>(key + 1), key[0]));
        if (found == s_current->m_values.end())
            return kCfgNoValue;
        Value const& v = found->second;
        if (v.type != type)
            return 21;
        if (type != kCfgTypeStringList) {
            *static_cast<int32_t*>(out) = v.number;
            return mgNoErr;
        }
        std::vector<unsigned char> bytes(4);
        int32_t const count = static_cast<int32_t>(v.list.size());
        std::memcpy(bytes.data(), &count, 4);
        for (std::string const& s : v.list) {
            bytes.push_back(static_cast<unsigned char>(s.size()));
            bytes.insert(bytes.end(), s.begin(), s.end());
        }
        UHandle h = static_cast<UHandle>(out);
        if (DSSetHandleSize(h, static_cast<uint32_t>(bytes.size())) != mgNoErr)
            return 22;
        std::memcpy(*h, bytes.data(), bytes.size());
        return mgNoErr;
    }

    static inline TestDbgConfig* s_current = nullptr;
    std::map<std::string, Value> m_values;
};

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
