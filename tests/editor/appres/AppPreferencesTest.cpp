// The preferences read at start-up: the rows with a treatment of their own
// and the VI search path with its "<foundvi>" entry.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "context/app/ContextConfig.h"
#include "context/app/ContextServices.h"
#include "editor/appres/AppPreferences.h"
#include "editor/appres/AppResFiles.h"
#include "editor/appres/AppResServices.h"
#include "editor/appres/BuiltAppTrailer.h"
#include "editor/appres/PseudoPathTable.h"
#include "editor/appres/SettingsFixture.h"
#include "editor/appres/VISearchPath.h"
#include "editor/appres/VersionCheck.h"
#include "manager/files/SpecialFolders.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/resfile/RFReadWrite.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/text/HObjList.h"
#include "support/PathTestSupport.h"

namespace ZB_FILE_LOCAL {

std::string Str(ConstPStr p) {
    return p ? std::string(reinterpret_cast<char const*>(p + 1), p[0]) : "(null)";
}

std::vector<std::string> Strings(CPStrHandle list) {
    std::vector<std::string> out;
    for (int32_t i = 0; list && i < (*list)->cnt; ++i)
        out.push_back(Str(CPStrIndex(list, i)));
    return out;
}

// Each entry of a path list as its names joined by "/".
std::vector<std::string> Entries(UHandle list) {
    std::vector<std::string> out;
    for (int32_t i = 0; list && i < HObjListData(list)->count; ++i) {
        auto p = static_cast<Path_t**>(HObjListEntries(list)[i]);
        std::string text;
        for (int32_t n = 0; n < FDepth(p); ++n) {
            unsigned char name[256];
            FNthName(p, n, name);
            text += (n ? "/" : "") + Str(name);
        }
        out.push_back(text);
    }
    return out;
}

std::vector<std::string> gSeenEntries;

MgErr RecordAccess(CPStrHandle text, UHandle* list) {
    gSeenEntries = Strings(text);
    DSDisposeHandleAndNull(list);
    if (text)
        *list = DSNewHandle(4);
    return mgNoErr;
}

class AppPreferencesTest : public SettingsFixture {
protected:
    void TearDown() override {
        DisposeSettingsLists();
        GetContextServices().specifyTcpAccess = nullptr;
        gZBLanguage = 0;
        gSeenEntries.clear();
        SettingsFixture::TearDown();
    }
};

struct SpecialCase {
    char const* name;
    std::function<void(TestConfig&)> configure;
    std::function<void()> check;
};

std::vector<SpecialCase> const kSpecialRows = {
    {"undo levels below 10 are raised to 10", [](TestConfig& c) { c.SetLong("token291", 5); },
     [] { EXPECT_EQ(gMGConfigSettings[46], 10); }},
    {"undo levels of 0 keep the default", [](TestConfig& c) { c.SetLong("token291", 0); },
     [] { EXPECT_EQ(gMGConfigSettings[46], 100); }},
    {"negative undo levels keep the default", [](TestConfig& c) { c.SetLong("token291", -4); },
     [] { EXPECT_EQ(gMGConfigSettings[46], 100); }},
    {"undo levels above 10 are kept", [](TestConfig& c) { c.SetLong("token291", 37); },
     [] { EXPECT_EQ(gMGConfigSettings[46], 37); }},
    {"yes in any case saves on close", [](TestConfig& c) { c.SetPString("token483", "YeS"); },
     [] { EXPECT_EQ(gZBConfigSettings.saveOnClose, 1); }},
    {"ask in any case asks", [](TestConfig& c) { c.SetPString("token483", "aSK"); },
     [] { EXPECT_EQ(gZBConfigSettings.saveOnClose, 2); }},
    {"four characters leave 0", [](TestConfig& c) { c.SetPString("token483", "yes "); },
     [] { EXPECT_EQ(gZBConfigSettings.saveOnClose, 0); }},
    {"trace flags keep six bits", [](TestConfig& c) { c.SetLong("token272", 200); },
     [] { EXPECT_EQ(gZBConfigSettings.traceFlags, 8); }},
    {"trace flags default to 41", [](TestConfig&) {}, [] { EXPECT_EQ(gZBConfigSettings.traceFlags, 41); }},
    {"off-screen buffers follow their key while honoured",
     [](TestConfig& c) { c.SetBoolean("token29", false); },
     [] {
         EXPECT_EQ(gZBConfigSettings.useOffScreenBuffers, 0);
         EXPECT_EQ(gHonorOffScreenSettings, 1);
     }},
    {"off-screen buffers are off when not honoured",
     [](TestConfig& c) {
         c.SetBoolean("token29", true);
         c.SetBoolean("honorOffScreenSettings", false);
     },
     [] {
         EXPECT_EQ(gZBConfigSettings.useOffScreenBuffers, 0);
         EXPECT_EQ(gHonorOffScreenSettings, 0);
     }},
    {"the TCP access list defaults to this machine", [](TestConfig&) {},
     [] {
         EXPECT_EQ(Strings(gZBConfigSettings.tcpAccess), std::vector<std::string>{"+127.0.0.1"});
         EXPECT_EQ(Strings(gZBConfigDefaults.tcpAccess), std::vector<std::string>{"+127.0.0.1"});
         EXPECT_EQ(gSeenEntries, std::vector<std::string>{"+127.0.0.1"});
         EXPECT_NE(gZBTcpAccessList, nullptr);
     }},
    {"the TCP access list is read over the default",
     [](TestConfig& c) { c.SetStrList("token240", {"+10.0.0.1", "-*"}); },
     [] {
         EXPECT_EQ(gSeenEntries, (std::vector<std::string>{"+10.0.0.1", "-*"}));
         EXPECT_EQ(Strings(gZBConfigDefaults.tcpAccess), std::vector<std::string>{"+127.0.0.1"});
     }},
    {"the palette filters default to one empty entry", [](TestConfig&) {},
     [] {
         EXPECT_EQ(Strings(gZBConfigSettings.paletteFilters), std::vector<std::string>{""});
         EXPECT_EQ(Strings(gZBConfigSettings.extraStrList), std::vector<std::string>{});
         EXPECT_NE(gZBConfigSettings.extraStrList, nullptr);
     }},
    {"a valid indicator format is stored", [](TestConfig& c) { c.SetPString("defaultIndicatorFormat", "%.3f"); },
     [] { EXPECT_STREQ(gZBConfigSettings.defaultIndicatorFormat, "%.3f"); }},
    {"an invalid control format leaves the stored one",
     [](TestConfig& c) { c.SetPString("defaultControlFormat", "three places"); },
     [] { EXPECT_STREQ(gZBConfigSettings.defaultControlFormat, ""); }},
    {"asynchronous wires read as a long", [](TestConfig& c) { c.SetLong("asynchWiresEnabled", 3); },
     [] { EXPECT_EQ(gZBConfigSettings.asynchWiresEnabled, 3); }},
    {"asynchronous wires read as a Boolean", [](TestConfig& c) { c.SetBoolean("asynchWiresEnabled", true); },
     [] { EXPECT_EQ(gZBConfigSettings.asynchWiresEnabled, 1); }},
    {"the leak warning goes to the memory manager", [](TestConfig& c) { c.SetBoolean("strongLeakWarning", false); },
     [] { EXPECT_EQ(gStrongLeakWarning, 0); }},
    {"the VISA selection and debug keys go to their globals",
     [](TestConfig& c) {
         c.SetLong("VisaSelectionIndex", 4);
         c.SetBoolean("token23", false);
     },
     [] {
         EXPECT_EQ(gVisaSelectionIndex, 4);
         EXPECT_EQ(gDebugKeys.load(), 0);
     }},
    {"debug keys default to on", [](TestConfig&) {}, [] { EXPECT_EQ(gDebugKeys.load(), 1); }},
    {"the start-up application's paths start empty", [](TestConfig& c) { c.SetPath("token242", "/c/app.zbx"); },
     [] {
         EXPECT_EQ(FDepth(gZBConfigSettings.startupAppPath), 2);
         EXPECT_TRUE(FIsEmptyPath(gZBConfigSettings.startupAppConfigPath));
     }},
    {"a number style no list names leaves 10", [](TestConfig& c) { c.SetPString("token20", "Engineering"); },
     [] { EXPECT_EQ(gZBConfigSettings.numberStyle, 10); }},
    {"a base-layer Boolean is read into its word", [](TestConfig& c) { c.SetBoolean("token348", true); },
     [] { EXPECT_EQ(gMGConfigSettings[40], 1); }},
};

TEST_F(AppPreferencesTest, TheRowsWithATreatmentOfTheirOwn) {
    for (SpecialCase const& c : kSpecialRows) {
        SCOPED_TRACE(c.name);
        TestConfig config;
        c.configure(config);
        std::memcpy(gMGConfigSettings, gMGConfigDefaults, sizeof m_savedMG);
        GetContextServices().specifyTcpAccess = RecordAccess;
        ResetConfigSettings();
        ReadAppPreferences();
        c.check();
        TearDown();
        SetUp();
    }
}

TEST_F(AppPreferencesTest, ANonEnglishLanguageTurnsTheLocaleDecimalPointOn) {
    for (int32_t language : {0, 3}) {
        SCOPED_TRACE(language);
        gZBLanguage = language;
        gZBConfigDefaults.localeDecimalPoint = 0;
        ResetConfigSettings();
        ReadAppPreferences();
        EXPECT_EQ(gZBConfigSettings.localeDecimalPoint, language ? 1 : 0);
        EXPECT_EQ(gZBConfigDefaults.localeDecimalPoint, language ? 1 : 0);
    }
    // The key is still read over it.
    m_config.SetBoolean("token187", false);
    ReadAppPreferences();
    EXPECT_EQ(gZBConfigSettings.localeDecimalPoint, 0);
}

TEST_F(AppPreferencesTest, TheStatusFileKeyIsReadOverTheTemporaryFolder) {
    m_config.SetPath("statusLogPath", "/c/logs/status.txt");
    ReadAppPreferences();
    EXPECT_EQ(FDepth(gZBConfigSettings.statusLogPath), 3);
}

TEST_F(AppPreferencesTest, WithoutTheKeyTheSearchPathIsTheDefault) {
    InitVISearchPath();
    std::vector<std::string> const expected = {"<topvi>/*",  "<foundvi>",   "<vilib>/*",
                                               "<userlib>/*", "<instrlib>/*", "c/ql-rt/system"};
    EXPECT_EQ(Entries(gZBConfigDefaults.viSearchPath), expected);
    EXPECT_EQ(Entries(gZBConfigSettings.viSearchPath), expected);
    EXPECT_EQ(Entries(ZBConfigVISearchPath()), expected);
    EXPECT_NE(gZBConfigSettings.viSearchPath, gZBConfigDefaults.viSearchPath);
    EXPECT_EQ(gFoundVIPathIndex, 1);
    EXPECT_EQ(gFoundVIStar, 0);
    // The five marker entries are pseudo paths the locator resolves.
    for (int32_t i = 0; i < 5; ++i) {
        auto const p = static_cast<Path_t**>(HObjListEntries(gZBConfigSettings.viSearchPath)[i]);
        EXPECT_TRUE(FIsPseudoPath(p, true)) << expected[static_cast<size_t>(i)];
    }
}

TEST_F(AppPreferencesTest, TheConfiguredSearchPathAndItsFoundVIEntry) {
    struct Case {
        char const* text;
        std::vector<std::string> entries;
        int32_t index;
        int32_t star;
    };
    for (Case const& c : std::vector<Case>{
             {"<topvi>/*;<foundvi>/*;/c/x", {"<topvi>/*", "<foundvi>/*", "c/x"}, 1, 1},
             {"/c/x;<foundvi>", {"c/x", "<foundvi>"}, 1, 0},
             {"/c/x;/c/y", {"c/x", "c/y"}, -1, 0},
             // Too deep to count, then the entry that does.
             {"<foundvi>/a/b;<foundvi>/a", {"<foundvi>/a/b", "<foundvi>/a"}, 1, 0},
         }) {
        SCOPED_TRACE(c.text);
        UHandle list = DSNewHClr(uint32_t(kHObjListHeader));
        Path_t** p = nullptr;
        std::string const text = c.text;
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find(';', start);
            if (end == std::string::npos)
                end = text.size();
            ASSERT_EQ(FTextToPath(text.c_str() + start, int32_t(end - start), &p), mgNoErr);
            HObjListInsert(list, p, 0x7FFFFFFF);
            p = nullptr;
            start = end + 1;
        }
        ASSERT_EQ(CfgGlobalAccess()->CfgWrite(kCfgPathList, reinterpret_cast<unsigned char const*>("\006token3"),
                                              list, 1),
                  mgNoErr);
        InitVISearchPath();
        EXPECT_EQ(Entries(gZBConfigSettings.viSearchPath), c.entries);
        EXPECT_EQ(gFoundVIPathIndex, c.index);
        EXPECT_EQ(gFoundVIStar, c.star);
        CfgGlobalAccess()->CfgRemove(kCfgPathList, reinterpret_cast<unsigned char const*>("\006token3"), 1);
        for (int32_t i = 0; i < HObjListData(list)->count; ++i) {
            auto q = static_cast<Path_t**>(HObjListEntries(list)[i]);
            FDestroyPath(&q);
        }
        DSDisposeHandle(list);
    }
    EXPECT_EQ(m_reports.count(kDAbort), 0u);
}

// The number styles of list 11200 of the engine's resource file.
TEST_F(AppPreferencesTest, TheNumberStyleIsNamedByTheResourceFile) {
    ASSERT_EQ(InitResourceManager(), mgNoErr);
    std::filesystem::create_directories(m_root.Host(kSystemDirText));
    OwnedPath path = Owned(0, {"c", "ql-rt", "system", kAppResFileName});
    ASSERT_EQ(RFReadWrite::Create(path.get(), 1, 0x5A42434Eu, 0x5A425253u, 0), mgNoErr);
    RsrcFile_t* file = nullptr;
    ASSERT_EQ(ROpenFile(path.get(), 0, &file, nullptr, nullptr), mgNoErr);
    std::vector<uint8_t> list{0, 3};
    for (std::string const s : {"Decimal", "Engineering", "SI"}) {
        list.push_back(uint8_t(s.size()));
        list.insert(list.end(), s.begin(), s.end());
    }
    UHandle h = DSNewHandle(uint32_t(list.size()));
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, list.data(), list.size());
    ASSERT_EQ(RAdd(h, file, kRsrcTypeSTRs, kNumberStyleList, reinterpret_cast<ConstPStr>("\0")), mgNoErr);
    ASSERT_EQ(RCloseFile(file), mgNoErr);
    gBoundState = 1;
    ASSERT_TRUE(OpenAppResources());
    struct Case {
        char const* text;
        int16_t style;
    };
    for (Case const& c : {Case{"dECIMAL", 9}, Case{"engineering", 10}, Case{"si", 11}, Case{"Science", 10}}) {
        SCOPED_TRACE(c.text);
        TestConfig config;
        config.SetPString("token20", c.text);
        ResetConfigSettings();
        gZBConfigSettings.numberStyle = 10;
        ReadAppPreferences();
        EXPECT_EQ(gZBConfigSettings.numberStyle, c.style);
    }
    UnInitAppResources();
    gBoundState = 0;
}

TEST_F(AppPreferencesTest, EmptyLStrEmptiesTheString) {
    LStrHandle text = reinterpret_cast<LStrHandle>(DSNewHandle(8));
    ASSERT_NE(text, nullptr);
    (*text)->cnt = 4;
    EXPECT_EQ(EmptyLStr(0, text), mgNoErr);
    EXPECT_EQ((*text)->cnt, 0);
    EXPECT_EQ(EmptyLStr(0, nullptr), mgArgErr);
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
}

// The lists go from both records and the context defaults, and the TCP
// access list is compiled again from the settings' now empty entries.
TEST_F(AppPreferencesTest, DisposingTheListsCompilesTheTcpAccessListAgain) {
    GetContextServices().specifyTcpAccess = RecordAccess;
    m_config.SetStrList("token240", {"+10.0.0.1", "-*"});
    ReadAppPreferences();
    ASSERT_EQ(gSeenEntries, (std::vector<std::string>{"+10.0.0.1", "-*"}));
    ASSERT_NE(gZBTcpAccessList, nullptr);
    uint32_t const own = 0x0A000002;
    gContextConfigDefaults.InitDefaultsFor(&own);
    ASSERT_NE(gContextConfigDefaults.tcpAccess, nullptr);

    DisposeSettingsLists();
    EXPECT_EQ(gSeenEntries, std::vector<std::string>{});
    EXPECT_EQ(gZBTcpAccessList, nullptr);
    EXPECT_EQ(gContextConfigDefaults.tcpAccess, nullptr);
    for (zbConfigRec const* rec : {&gZBConfigSettings, &gZBConfigDefaults}) {
        EXPECT_EQ(rec->tcpAccess, nullptr);
        EXPECT_EQ(rec->paletteFilters, nullptr);
        EXPECT_EQ(rec->extraStrList, nullptr);
        EXPECT_EQ(rec->viSearchPath, nullptr);
    }
    // Read again, the settings' entries are compiled as before.
    m_config.SetStrList("token240", {"+10.0.0.3"});
    ReadAppPreferences();
    EXPECT_EQ(gSeenEntries, std::vector<std::string>{"+10.0.0.3"});
    EXPECT_NE(gZBTcpAccessList, nullptr);
}

}  // namespace ZB_FILE_LOCAL
