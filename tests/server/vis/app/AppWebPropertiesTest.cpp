// The web server's application properties (47 to 53) over a web server of
// the test's own behind the hooks: get and set of each, the access-list
// checks, the keys written, and sets that change nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/text/StringCPStr.h"
#include "platform/HostRootSandbox.h"
#include "server/vis/StrArrayTestSupport.h"
#include "server/vis/VisTestSupport.h"
#include "server/vis/app/AppProperties.h"
#include "server/vis/app/AppServerHooks.h"
#include "support/PathTestSupport.h"
#include "support/TestConfig.h"

namespace ZB_FILE_LOCAL {

std::vector<std::string> ListItems(CPStrHandle list) {
    std::vector<std::string> out;
    for (int32_t i = 0; list && i < (*list)->cnt; ++i) {
        unsigned char const* s = CPStrIndex(list, i);
        out.emplace_back(reinterpret_cast<char const*>(s + 1), s[0]);
    }
    return out;
}

std::string Joined(std::vector<std::string> const& items) {
    std::string out;
    for (std::string const& i : items)
        out += (out.empty() ? "" : ",") + i;
    return out;
}

std::vector<std::string> Split(std::string const& text, char separator = ',') {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t const comma = text.find(separator, at);
        std::size_t const end = comma == std::string::npos ? text.size() : comma;
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// An absolute path as "/" and its names joined by "/".
std::string PathString(Path_t** p) {
    std::string out;
    for (std::string const& n : Names(p))
        out += "/" + n;
    return out;
}

Path_t** TextPath(std::string const& text) {
    Path_t** p = NewPath(0, {});
    for (std::string const& name : Split(text.substr(1), '/'))
        EXPECT_EQ(FAppendCStrName(p, name.c_str()), mgNoErr);
    return p;
}

Path_t** CopyPath(Path_t** p) {
    Path_t** copy = p;
    return FPathToPath(&copy) == mgNoErr ? copy : nullptr;
}

// What the test's web server holds and what was asked of it.
struct FakeWeb {
    OwnedPath root;
    OwnedPath log;
    int32_t logging = 0;
    int32_t timeout = 60;
    std::vector<std::string> tcp{"+*"};
    std::vector<std::string> vi{"+*"};
    std::vector<std::string> calls;
};

FakeWeb* gFake = nullptr;

MgErr CopyOut(Path_t** held, Path_t*** out) {
    if (!out)
        return mgNoErr;
    *out = held;
    return held ? FPathToPath(out) : mgArgErr;
}

CPStrHandle NewList(std::vector<std::string> const& items) {
    CPStrHandle h = nullptr;
    EXPECT_EQ(CPStrSetEmptyStrings(&h, 0), mgNoErr);
    for (std::string const& item : items) {
        unsigned char p[256] = {static_cast<unsigned char>(item.size())};
        item.copy(reinterpret_cast<char*>(p + 1), item.size());
        EXPECT_EQ(CPStrInsert(h, p, (*h)->cnt), mgNoErr);
    }
    return h;
}

class AppWebPropertiesTest : public VisTest {
protected:
    void SetUp() override {
        VisTest::SetUp();
        m_fake.root.reset(TextPath("/c/www"));
        m_fake.log.reset(TextPath("/c/tmp/web.log"));
        gFake = &m_fake;
        AppServerHooks& h = GetAppServerHooks();
        Install(h.getWebServerStatus, [](Path_t*** root, int32_t* running) {
            if (running)
                *running = 0;
            return CopyOut(gFake->root.get(), root);
        });
        Install(h.webServerSetRootPath, [](Path_t** p) {
            gFake->calls.push_back("root");
            gFake->root.reset(CopyPath(p));
            return MgErr{mgNoErr};
        });
        Install(h.getWebServerLogStatus, [](Path_t*** log, int32_t* on) {
            if (on)
                *on = gFake->logging;
            return CopyOut(gFake->log.get(), log);
        });
        Install(h.webServerSetLogging, [](int32_t on) {
            gFake->calls.push_back("logging");
            gFake->logging = on;
            return MgErr{mgNoErr};
        });
        Install(h.webServerSetLogPath, [](Path_t** p) {
            gFake->calls.push_back("log");
            gFake->log.reset(CopyPath(p));
            return MgErr{mgNoErr};
        });
        Install(h.webServerTimeout, [] { return gFake->timeout; });
        Install(h.webServerSetTimeout, [](int32_t seconds) {
            gFake->calls.push_back("timeout");
            gFake->timeout = seconds;
            return MgErr{mgNoErr};
        });
        Install(h.webServerAccessText, [](int32_t viList, int32_t defaultList, CPStrHandle* out) {
            *out = NewList(defaultList ? std::vector<std::string>{"+*"} : (viList ? gFake->vi : gFake->tcp));
            return MgErr{mgNoErr};
        });
        Install(h.webServerSetAccessText, [](int32_t viList, CPStrHandle text) {
            gFake->calls.push_back(viList ? "vi" : "tcp");
            (viList ? gFake->vi : gFake->tcp) = ListItems(text);
            return MgErr{mgNoErr};
        });
    }
    void TearDown() override {
        for (auto it = m_restore.rbegin(); it != m_restore.rend(); ++it)
            (*it)();
        gFake = nullptr;
        VisTest::TearDown();
    }

    AppRefCore* App() { return &m_chain->context->App(); }

    template <class Fn>
    void Install(HookSlot<Fn>& slot, std::type_identity_t<Fn> fn) {
        Fn const saved = slot.load();
        m_restore.push_back([&slot, saved] { slot.store(saved); });
        slot.store(fn);
    }

    // The property as text: a path's text, a number, a list joined by commas.
    std::string GetText(uint32_t sel, MgErr expected = mgNoErr) {
        std::string out;
        if (sel == 47 || sel == 51) {
            Path_t** p = nullptr;
            EXPECT_EQ(AppGetAttribute(App(), sel, &p, nullptr), expected);
            out = p ? PathString(p) : "";
            FDestroyPath(&p);
        } else if (sel == 52 || sel == 53) {
            StrArray a;
            EXPECT_EQ(AppGetAttribute(App(), sel, &a.h, nullptr), expected);
            out = Joined(a.Items());
        } else if (sel == 50) {
            uint8_t b = 7;
            EXPECT_EQ(AppGetAttribute(App(), sel, &b, nullptr), expected);
            out = std::to_string(b);
        } else {
            int32_t v = -1;
            EXPECT_EQ(AppGetAttribute(App(), sel, &v, nullptr), expected);
            out = std::to_string(v);
        }
        return out;
    }
    MgErr SetText(uint32_t sel, std::string const& text) {
        if (sel == 47 || sel == 51) {
            OwnedPath p(TextPath(text));
            Path_t** datum = p.get();
            return AppSetAttribute(App(), sel, &datum, nullptr);
        }
        if (sel == 52 || sel == 53) {
            StrArray a(Split(text));
            return AppSetAttribute(App(), sel, &a.h, nullptr);
        }
        if (sel == 50) {
            uint8_t b = static_cast<uint8_t>(std::stoi(text));
            return AppSetAttribute(App(), sel, &b, nullptr);
        }
        int32_t v = std::stoi(text);
        return AppSetAttribute(App(), sel, &v, nullptr);
    }
    // The key as the property's text; "absent" without it.
    static std::string Stored(int32_t type, char const* key) {
        CfgKey const k(key);
        std::string out = "absent";
        if (type == kCfgPath) {
            Path_t** p = nullptr;
            if (CfgGetDefault(kCfgPath, k.text, &p) == mgNoErr)
                out = PathString(p);
            FDestroyPath(&p);
        } else if (type == kCfgStrList) {
            CPStrHandle list = NewList({});
            if (CfgGetDefault(kCfgStrList, k.text, list) == mgNoErr)
                out = Joined(ListItems(list));
            DSDisposeHandle(reinterpret_cast<UHandle>(list));
        } else {
            int32_t v = 0;
            if (CfgGetDefault(type, k.text, &v) == mgNoErr)
                out = std::to_string(v);
        }
        return out;
    }

    HostRootSandbox m_root;
    TestConfig m_config;
    FakeWeb m_fake;

private:
    std::vector<std::function<void()>> m_restore;
};

struct Row {
    uint32_t sel;
    char const* before;
    char const* value;
    char const* call;
    int32_t type;
    char const* key;
};

const Row kRows[] = {
    {47, "/c/www", "/c/site/www", "root", kCfgPath, "WebServer.RootPath"},
    {49, "60", "30", "timeout", kCfgLong, "WebServer.Timeout"},
    {50, "0", "1", "logging", kCfgBoolean, "WebServer.LogEnabled"},
    {51, "/c/tmp/web.log", "/c/tmp/other.log", "log", kCfgPath, "WebServer.LogPath"},
    {52, "+*", "+10.0.0.1,-*", "tcp", kCfgStrList, "WebServer.TcpAccess"},
    {53, "+*", "+*,-secret.vi", "vi", kCfgStrList, "WebServer.ViAccess"},
};

std::string Canonical(Row const& r, char const* text) {
    if (r.type != kCfgPath)
        return text;
    OwnedPath p(TextPath(text));
    return PathString(p.get());
}

TEST_F(AppWebPropertiesTest, EachPropertyReadsAndSetsTheServerAndItsKey) {
    for (Row const& r : kRows) {
        SCOPED_TRACE(r.sel);
        m_fake.calls.clear();
        EXPECT_EQ(GetText(r.sel), Canonical(r, r.before));
        EXPECT_EQ(SetText(r.sel, r.value), mgNoErr);
        EXPECT_EQ(GetText(r.sel), Canonical(r, r.value));
        EXPECT_EQ(m_fake.calls, std::vector<std::string>{r.call});
        EXPECT_EQ(Stored(r.type, r.key), Canonical(r, r.value));
    }
}

// 46 keeps the switch as its key only when the server took it.
TEST_F(AppWebPropertiesTest, TheSwitchIsStoredWhenTheServerTakesIt) {
    static MgErr answer = mgNoErr;
    Install(GetAppServerHooks().webServerEnable, [](int32_t) { return answer; });
    uint8_t on = 1;
    uint8_t off = 0;
    answer = 60;
    EXPECT_EQ(AppSetAttribute(App(), 46, &on, nullptr), 60);
    EXPECT_EQ(Stored(kCfgBoolean, "WebServer.Enabled"), "absent");
    answer = mgNoErr;
    EXPECT_EQ(AppSetAttribute(App(), 46, &on, nullptr), mgNoErr);
    EXPECT_EQ(Stored(kCfgBoolean, "WebServer.Enabled"), "1");
    EXPECT_EQ(AppSetAttribute(App(), 46, &off, nullptr), mgNoErr);
    EXPECT_EQ(Stored(kCfgBoolean, "WebServer.Enabled"), "0");
}

TEST_F(AppWebPropertiesTest, ASetThatChangesNothingWritesNothing) {
    for (Row const& r : kRows) {
        SCOPED_TRACE(r.sel);
        m_fake.calls.clear();
        EXPECT_EQ(SetText(r.sel, r.before), mgNoErr);
        EXPECT_TRUE(m_fake.calls.empty());
        EXPECT_EQ(Stored(r.type, r.key), "absent");
    }
}

TEST_F(AppWebPropertiesTest, AccessListsBackToTheDefaultRemoveTheirKey) {
    for (uint32_t sel : {52u, 53u}) {
        SCOPED_TRACE(sel);
        char const* const key = sel == 52 ? "WebServer.TcpAccess" : "WebServer.ViAccess";
        ASSERT_EQ(SetText(sel, "-*"), mgNoErr);
        EXPECT_EQ(Stored(kCfgStrList, key), "-*");
        ASSERT_EQ(SetText(sel, "+*"), mgNoErr);
        EXPECT_EQ(GetText(sel), "+*");
        EXPECT_EQ(Stored(kCfgStrList, key), "absent");
    }
}

TEST_F(AppWebPropertiesTest, AnInvalidAccessEntryFailsTheWholeSet) {
    std::string const tooLong = "+" + std::string(255, 'a');
    struct Case {
        uint32_t sel;
        std::string value;
    };
    const Case cases[] = {
        {52, "+10.0.0.1,+10.0.0.999"}, {52, tooLong}, {52, "10.0.0.1"},
        {53, "+a.vi,secret.vi"},       {53, tooLong}, {53, "+"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.sel) + " " + c.value.substr(0, 20));
        m_fake.calls.clear();
        EXPECT_EQ(SetText(c.sel, c.value), mgArgErr);
        EXPECT_TRUE(m_fake.calls.empty());
        EXPECT_EQ(GetText(c.sel), "+*");
        EXPECT_EQ(Stored(kCfgStrList, c.sel == 52 ? "WebServer.TcpAccess" : "WebServer.ViAccess"), "absent");
    }
}

TEST_F(AppWebPropertiesTest, TheServersRefusalIsTheAnswerAndNothingIsStored) {
    GetAppServerHooks().webServerSetTimeout.store([](int32_t) { return MgErr{mgArgErr}; });
    EXPECT_EQ(SetText(49, "0"), mgArgErr);
    EXPECT_EQ(GetText(49), "60");
    EXPECT_EQ(Stored(kCfgLong, "WebServer.Timeout"), "absent");
}

TEST_F(AppWebPropertiesTest, WithoutTheWebServerEachAnswersNotSupported) {
    AppServerHooks& h = GetAppServerHooks();
    Install(h.getWebServerStatus, nullptr);
    Install(h.getWebServerLogStatus, nullptr);
    Install(h.webServerTimeout, nullptr);
    Install(h.webServerAccessText, nullptr);
    for (Row const& r : kRows) {
        SCOPED_TRACE(r.sel);
        GetText(r.sel, mgNotSupported);
        EXPECT_EQ(SetText(r.sel, r.value), mgNotSupported);
    }
}

}  // namespace ZB_FILE_LOCAL
