// Configuration keys set in memory for the length of a test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/text/StringCPStr.h"

// Sets configuration keys in memory for the life of the object, through a
// global accessor made for the purpose when there is none. That accessor
// starts empty: its preference file is one no test writes but through it,
// never the configuration the host root holds.
class TestConfig {
public:
    static constexpr char kPrefFile[] = "/c/zb-test-config.ini";

    TestConfig() {
        if (!CfgGlobalAccess()) {
            char const* args[] = {"zbrt", "-pref", kPrefFile};
            m_owner = CfgInit(3, const_cast<char**>(args)) == mgNoErr;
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
    void SetPString(std::string const& key, std::string const& text) {
        std::vector<unsigned char> p = Key(text);
        UHandle h = DSNewHandle(static_cast<uint32_t>(p.size()));
        std::copy(p.begin(), p.end(), *h);
        Set(kCfgPStr, key, h);
        DSDisposeHandle(h);
    }
    // A list of strings, written as its items separated by semicolons.
    void SetStrList(std::string const& key, std::vector<std::string> const& items) {
        CPStrHandle list = nullptr;
        ASSERT_EQ(mgNoErr, CPStrSetEmptyStrings(&list, 0));
        for (std::string const& item : items)
            CPStrInsertEfficient(list, Key(item).data(), (*list)->cnt, 0);
        Set(kCfgStrList, key, list);
        DSDisposeHandle(reinterpret_cast<UHandle>(list));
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
