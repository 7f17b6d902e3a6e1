// The preference tests' world: the settings sandbox (keys "token<n>"), a
// context over the test's configuration, the context defaults emptied
// around each test, and records of the preference exchange built in
// big-endian words.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "editor/appres/SettingsFixture.h"
#include "context/app/ContextConfig.h"
#include "context/app/ZBContext.h"
#include "context/app/ZBContextBinding.h"
#include "editor/appres/PrefExchange.h"
#include "editor/appres/PrefRows.h"
#include "linker/linkobj/LinkObj.h"
#include "manager/config/ConfigAccess.h"
#include "manager/path/FlatPathRecord.h"
#include "support/HookSlotsRestored.h"
#include "support/PathTestSupport.h"
#include "support/ProcessZone.h"

// Big-endian words and bytes of a record.
class RecordBytes {
public:
    RecordBytes& Word(int32_t v) {
        auto const u = static_cast<uint32_t>(v);
        for (int shift = 24; shift >= 0; shift -= 8)
            m_bytes.push_back(static_cast<uint8_t>(u >> shift));
        return *this;
    }
    RecordBytes& Bytes(std::vector<uint8_t> const& b) {
        m_bytes.insert(m_bytes.end(), b.begin(), b.end());
        return *this;
    }
    RecordBytes& Text(std::string const& s) {
        Word(static_cast<int32_t>(s.size()));
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
        return *this;
    }
    std::vector<uint8_t> const& Get() const { return m_bytes; }
    int32_t Size() const { return static_cast<int32_t>(m_bytes.size()); }

private:
    std::vector<uint8_t> m_bytes;
};

// A list handle of the strings.
inline CPStrHandle ListOf(std::vector<std::string> const& items) {
    auto h = reinterpret_cast<CPStrHandle>(DSNewHClr(sizeof(int32_t)));
    for (std::string const& item : items)
        CPStrInsertEfficient(h, PName(item), (*h)->cnt, 0);
    return h;
}

inline std::vector<std::string> Items(CPStrHandle h) {
    std::vector<std::string> out;
    if (!h)
        return {"<null>"};
    for (int32_t i = 0; i < (*h)->cnt; ++i)
        out.push_back(FromPStr(CPStrIndex(h, i)));
    return out;
}

inline void DisposeList(CPStrHandle* h) {
    DSDisposeHandle(reinterpret_cast<UHandle>(*h));
    *h = nullptr;
}

class PrefFixture : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        // The close operation that frees the context runs on the start-up thread only.
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        ZBContextBindingHolder binding(new LocalHostBinding(nullptr));
        m_context = new ZBContext(nullptr, reinterpret_cast<unsigned char const*>("\x04" "host"), binding, 0, 0,
                                  CfgGlobalAccess());
        m_context->AddRef();
    }
    void TearDown() override {
        LinkObj::StartCloseOp(1, 0, 0);
        m_context->ReleaseRef();
        LinkObj::FinishCloseOp(0);
        gContextConfigDefaults.Release();
        gContextConfigDefaults.tcpServerEnabled = 0;
        gContextConfigDefaults.tcpPort = 0;
        gContextConfigDefaults.paranoid = 1;
        gContextConfigDefaults.viCallsEnabled = gContextConfigDefaults.viPropertiesEnabled = 1;
        gContextConfigDefaults.appPropertiesEnabled = gContextConfigDefaults.controlPropertiesEnabled = 1;
        SettingsFixture::TearDown();
    }
    ContextConfig& Config() { return m_context->Config(); }

    // The stored long of a key, -1 when absent.
    static int32_t StoredLong(std::string const& key, int32_t type = kCfgLong) {
        int32_t v = -1;
        return CfgGetDefault(type, PName(key), &v) == mgNoErr ? v : -1;
    }
    // The stored list of a key, {"<absent>"} without one.
    static std::vector<std::string> StoredList(std::string const& key) {
        auto h = reinterpret_cast<CPStrHandle>(DSNewHClr(sizeof(int32_t)));
        std::vector<std::string> items = CfgGetDefault(kCfgStrList, PName(key), h) == mgNoErr
                                             ? Items(h)
                                             : std::vector<std::string>{"<absent>"};
        DSDisposeHandle(reinterpret_cast<UHandle>(h));
        return items;
    }
    // The stored string of a key, "<absent>" without one.
    static std::string StoredText(std::string const& key) {
        LStrHandle h = nullptr;
        if (CfgGetDefault(kCfgLStr, PName(key), &h) != mgNoErr)
            return "<absent>";
        std::string text = h ? std::string(reinterpret_cast<char const*>((*h)->str), size_t((*h)->cnt)) : "";
        DSDisposeHandle(reinterpret_cast<UHandle>(h));
        return text;
    }

    // A record of one kind-1 section holding the entries' bytes, named.
    static RecordBytes ValuesRecord(RecordBytes const& entries, int32_t items, std::string const& name = "") {
        RecordBytes r;
        r.Word(1).Word(1).Word(items).Word(entries.Size()).Bytes(entries.Get());
        RecordBytes named;
        named.Text(name);
        r.Word(named.Size()).Bytes(named.Get()).Word(0).Word(0).Word(0);
        return r;
    }
    MgErr Read(RecordBytes const& r) { return ReadPrefRecord(m_context, r.Get().data(), r.Size()); }

    HookSlotsRestored const m_hooks;
    ZBContext* m_context = nullptr;
};
