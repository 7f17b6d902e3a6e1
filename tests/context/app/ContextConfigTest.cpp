/*
 * Checks the block of server settings a context carries: its values when constructed, the
 * defaults, loading from configuration keys, and release. Load takes a reading function and a
 * block of defaults; a key that is set replaces the default, and the access texts are then
 * compiled into lists. The compiling services are replaced by AccessBuilders, which records the
 * order of the calls and whether each had a text. The fixture's defaults are built for a fixed own
 * address, so the expected texts do not depend on the machine.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/app/ContextConfig.h"
#include "context/app/ContextServices.h"
#include "context/support/ContextTestSupport.h"
#include "manager/config/ConfigAccess.h"

namespace ZB_FILE_LOCAL {

// Unpacks a list of Pascal strings that lie end to end in one handle. The handle's size bounds the
// cursor. A null handle gives an empty vector, so tests that care about null compare the handle
// itself.
std::vector<std::string> Items(CPStrHandle list) {
    std::vector<std::string> items;
    if (!list)
        return items;
    for (CPStrCursor c(*list, static_cast<std::size_t>(DSGetHandleSize(reinterpret_cast<UHandle>(list)))); !c.AtEnd();
         c.Next())
        items.push_back(TextOf(c.Member()));
    return items;
}

// The access-list builders, recording the texts they compile: a list is a
// one-byte handle, freed for a null text.
class AccessBuilders : public ServicesDouble<AccessBuilders, ContextServices, GetContextServices> {
public:
    AccessBuilders() {
        // The lambdas have no captures, so they reach the recording object through s_current.
        GetContextServices().specifyTcpAccess = [](CPStrHandle text, UHandle* list) {
            return s_current->Build("tcp", text, list);
        };
        GetContextServices().specifyVIAccess = [](CPStrHandle text, UHandle* list) {
            return s_current->Build("vi", text, list);
        };
    }
    MgErr Build(std::string const& kind, CPStrHandle text, UHandle* list) {
        // The old list goes first and its handle becomes null, so building again leaks nothing and
        // a null text leaves no list behind.
        DSDisposeHandleAndNull(list);
        if (text)
            *list = DSNewHandle(1);
        // A call that only frees is recorded with " none": "tcp" means a list was built, "tcp
        // none" that it was cleared.
        built.push_back(kind + (text ? "" : " none"));
        return mgNoErr;
    }
    std::vector<std::string> built;
};

class ContextConfigTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        const uint32_t own = 0x0A000105;  // 10.0.1.5
        m_defaults.InitDefaultsFor(&own);
    }
    void Load(ContextConfig& block) {
        // Keys are read through CfgGetDefault, so a test sets its keys in a TestConfig before it
        // calls this.
        block.Load([](int32_t type, unsigned char const* key, void* out) { return CfgGetDefault(type, key, out); },
                   m_defaults);
    }

    AccessBuilders m_builders;
    ContextConfig m_defaults;
};

TEST_F(ContextConfigTest, ConstructorValues) {
    ContextConfig c;
    EXPECT_EQ(c.tcpServerEnabled, 0);
    EXPECT_EQ(c.tcpPort, 0);
    EXPECT_EQ(c.serviceName, nullptr);
    EXPECT_EQ(c.defaultServiceName, nullptr);
    EXPECT_EQ(c.paranoid, 1);
    EXPECT_EQ(c.tcpAccess, nullptr);
    EXPECT_EQ(c.viAccess, nullptr);
    EXPECT_EQ(c.debugAccess, nullptr);
    // The four flags are summed: 4 stands for all of them being on.
    EXPECT_EQ(c.viCallsEnabled + c.viPropertiesEnabled + c.appPropertiesEnabled + c.controlPropertiesEnabled, 4);
    EXPECT_EQ(c.debugServerEnabled, 0);
    EXPECT_EQ(c.debugServerWaitOnLaunch, 0);
    // -1 means not looked up yet; GetDefPrecision replaces it with the value it finds.
    EXPECT_EQ(c.defPrecision, -1);
}

// Changed rows: the TCP access also admits loopback (and loopback alone
// when the own address is unknown); the debug access admits loopback only.
TEST_F(ContextConfigTest, Defaults) {
    // The own address comes first and loopback last; the check on the real machine below relies on
    // this order.
    EXPECT_EQ(Items(m_defaults.tcpAccess), (std::vector<std::string>{"+10.0.1.5", "+127.0.0.1"}));
    EXPECT_EQ(Items(m_defaults.viAccess), std::vector<std::string>{"+*"});
    EXPECT_EQ(Items(m_defaults.debugAccess), std::vector<std::string>{"+127.0.0.1"});
    EXPECT_EQ(m_defaults.defPrecision, 1);
    EXPECT_EQ(m_defaults.debugServerEnabled, 0);

    ContextConfig unknown;
    unknown.InitDefaultsFor(nullptr);
    EXPECT_EQ(Items(unknown.tcpAccess), std::vector<std::string>{"+127.0.0.1"});

    // Here the block finds the machine's own address itself. What precedes loopback differs from
    // host to host, so only the last item is compared.
    ContextConfig own;
    own.InitDefaults();
    std::vector<std::string> items = Items(own.tcpAccess);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back(), "+127.0.0.1");
    EXPECT_EQ(m_reports.count(kDAbort), 0u);
}

TEST_F(ContextConfigTest, LoadWithoutConfiguration) {
    ContextConfig c;
    Load(c);
    EXPECT_EQ(c.debugServerEnabled, 0);
    EXPECT_EQ(Items(c.debugAccess), std::vector<std::string>{"+127.0.0.1"});
    EXPECT_EQ(Items(c.viAccess), std::vector<std::string>{"+*"});
    EXPECT_EQ(Items(c.tcpAccess), (std::vector<std::string>{"+10.0.1.5", "+127.0.0.1"}));
    EXPECT_EQ(c.tcpPort, 0);
    EXPECT_EQ(c.paranoid, 1);
    // The TCP list is compiled empty while the TCP server is off.
    EXPECT_EQ(m_builders.built, (std::vector<std::string>{"vi", "tcp none", "tcp"}));
    EXPECT_NE(c.viAccessList, nullptr);
    EXPECT_EQ(c.tcpAccessList, nullptr);
    EXPECT_NE(c.debugAccessList, nullptr);
}

// Each row sets some keys, loads a fresh block and checks what the keys changed. Several rows also
// check a neighbouring value that must stay as it was.
TEST_F(ContextConfigTest, KeysOverrideDefaults) {
    struct Row {
        char const* name;
        std::function<void(TestConfig&)> set;
        std::function<void(ContextConfig const&)> check;
    };
    std::vector<Row> rows = {
        {"debug server off", [](TestConfig& t) { t.SetBoolean("DebugServerEnabled", false); },
         [](ContextConfig const& c) { EXPECT_EQ(c.debugServerEnabled, 0); }},
        {"debug server on, loopback only", [](TestConfig& t) { t.SetBoolean("DebugServerEnabled", true); },
         [](ContextConfig const& c) {
             EXPECT_EQ(c.debugServerEnabled, 1);
             // Turning the debug server on does not widen who may reach it; that takes the access
             // key, as in the next row.
             EXPECT_EQ(Items(c.debugAccess), std::vector<std::string>{"+127.0.0.1"});
         }},
        {"explicit open debug access",
         [](TestConfig& t) {
             t.SetBoolean("DebugServerEnabled", true);
             // A list from the configuration replaces the default and is not added to it, so
             // loopback is no longer listed by itself.
             t.SetStrList("DebugServerAccess", {"+*"});
         },
         [](ContextConfig const& c) { EXPECT_EQ(Items(c.debugAccess), std::vector<std::string>{"+*"}); }},
        {"tcp server and access",
         [](TestConfig& t) {
             t.SetBoolean("server.tcp.enabled", true);
             t.SetLong("server.tcp.port", 5000);
             t.SetStrList("server.tcp.access", {"+10.0.0.9", "-10.0.0.8"});
         },
         [](ContextConfig const& c) {
             EXPECT_EQ(c.tcpServerEnabled, 1);
             EXPECT_EQ(c.tcpPort, 5000);
             EXPECT_EQ(Items(c.tcpAccess), (std::vector<std::string>{"+10.0.0.9", "-10.0.0.8"}));
             EXPECT_NE(c.tcpAccessList, nullptr);
         }},
        {"tcp access while the server is off",
         [](TestConfig& t) { t.SetStrList("server.tcp.access", {"+10.0.0.9"}); },
         [](ContextConfig const& c) {
             // The text is loaded even while the server is off; only the compiled list is held
             // back.
             EXPECT_EQ(Items(c.tcpAccess), std::vector<std::string>{"+10.0.0.9"});
             EXPECT_EQ(c.tcpAccessList, nullptr);
         }},
        {"request kinds and waiting",
         [](TestConfig& t) {
             t.SetBoolean("server.vi.callsEnabled", false);
             t.SetBoolean("server.vi.propertiesEnabled", false);
             t.SetBoolean("server.app.propertiesEnabled", false);
             t.SetBoolean("server.control.propertiesEnabled", false);
             t.SetBoolean("server.tcp.paranoid", false);
             t.SetBoolean("DebugServerWaitOnLaunch", true);
             t.SetStrList("server.vi.access", {"-secret.vi", "+*"});
         },
         [](ContextConfig const& c) {
             // The five flags are on by default, so a sum of 0 shows that each of their keys was
             // read.
             EXPECT_EQ(c.viCallsEnabled + c.viPropertiesEnabled + c.appPropertiesEnabled + c.controlPropertiesEnabled +
                           c.paranoid,
                       0);
             EXPECT_EQ(c.debugServerWaitOnLaunch, 1);
             EXPECT_EQ(Items(c.viAccess), (std::vector<std::string>{"-secret.vi", "+*"}));
         }},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        TestConfig config;
        // The keys must be set before Load, which reads them once into the block.
        row.set(config);
        ContextConfig c;
        Load(c);
        row.check(c);
    }
}

// The texts and the compiled lists go, through the builders for the lists;
// a second release finds nothing to free.
TEST_F(ContextConfigTest, ReleaseFreesTheTextsAndTheCompiledLists) {
    TestConfig config;
    // The TCP list is compiled only while the server is on; without this key there would be no
    // such list to free.
    config.SetBoolean("server.tcp.enabled", true);
    config.SetPString("server.tcp.serviceName", "Main");
    ContextConfig c;
    Load(c);
    ASSERT_NE(c.serviceName, nullptr);
    ASSERT_NE(c.tcpAccessList, nullptr);
    // Drops the calls made by Load, so that the record below holds those of the releases alone.
    m_builders.built.clear();
    // The defaults block was never loaded, yet its release makes the same three calls as that of
    // the loaded one.
    for (ContextConfig* block : {&c, &m_defaults}) {
        block->Release();
        EXPECT_EQ(block->serviceName, nullptr);
        EXPECT_EQ(block->tcpAccess, nullptr);
        EXPECT_EQ(block->viAccess, nullptr);
        EXPECT_EQ(block->debugAccess, nullptr);
        EXPECT_EQ(block->tcpAccessList, nullptr);
        EXPECT_EQ(block->viAccessList, nullptr);
        EXPECT_EQ(block->debugAccessList, nullptr);
    }
    // Three calls for each block, in the order TCP, VI, debug, with the debug list again going
    // through the TCP builder.
    EXPECT_EQ(m_builders.built, (std::vector<std::string>{"tcp none", "vi none", "tcp none", "tcp none", "vi none",
                                                          "tcp none"}));
    c.Release();
    EXPECT_EQ(c.tcpAccess, nullptr);
}

// The setting is a name, and the result is its place in a list counted from 0: "Single" 0,
// "Double" 1, "Extended" 2, in any case. A name that is not in the list, or no entry, gives the
// value in gContextConfigDefaults.
TEST_F(ContextConfigTest, DefPrecision) {
    struct Row {
        char const* name;
        char const* setting;  // null: none
        int16_t expected;
    };
    const Row rows[] = {{"item 2 in another case", "dOUBLE", 1},
                        {"item 1", "Single", 0},
                        {"item 3", "extended", 2},
                        {"no match", "quad", 1},
                        {"no entry", nullptr, 1}};
    // The defaults are global, so the value is kept here and put back at the end for other tests.
    const int16_t saved = gContextConfigDefaults.defPrecision;
    gContextConfigDefaults.defPrecision = 1;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        TestConfig config;
        if (row.setting)
            config.SetPString("defPrecision", row.setting);
        ContextConfig c;
        EXPECT_EQ(c.GetDefPrecision(), row.expected);
        // The answer is also stored in the block, in place of the -1 it was constructed with.
        EXPECT_EQ(c.defPrecision, row.expected);
    }
    ContextConfig known;
    // No setting is in force here and the default is 1, so the 2 can come only from the value set.
    known.SetDefPrecision(2);
    EXPECT_EQ(known.GetDefPrecision(), 2);
    gContextConfigDefaults.defPrecision = saved;
}

}  // namespace ZB_FILE_LOCAL
