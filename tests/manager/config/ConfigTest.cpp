// Tests of configuration access: lookup order, quotes, writes and removals in
// memory and through the file, the global accessor and its C entries.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "manager/config/ConfigAccess.h"
#include "manager/text/StringSupport.h"
#include "platform/HostRootSandbox.h"
#include "platform/PlatformConfig.h"
#include "support/CapturedReports.h"
#include "support/FakeAppInterface.h"
#include "support/PathTestSupport.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

// The files of the fake configuration manager: path -> "section/key" -> text.
struct FakeFiles {
    std::mutex mutex;
    std::map<std::string, std::map<std::string, std::string>> files;
    std::vector<std::string> calls;
    bool refuse = false;
    bool throwOnGet = false;
};
FakeFiles* gFake = nullptr;

class FakeConfig final : public PlatformConfigManager {
public:
    explicit FakeConfig(std::string path) : m_path(std::move(path)) {}
    std::string Get(char const* section, char const* key, char const* def) override {
        std::lock_guard<std::mutex> lock(gFake->mutex);
        gFake->calls.push_back(std::string("get ") + key);
        if (gFake->throwOnGet)
            throw std::bad_alloc();
        auto& file = gFake->files[m_path];
        auto it = file.find(std::string(section) + "/" + key);
        return it == file.end() ? def : it->second;
    }
    bool Set(char const* section, char const* key, char const* value) override {
        std::lock_guard<std::mutex> lock(gFake->mutex);
        gFake->calls.push_back(std::string("set ") + key + "=" + value);
        if (gFake->refuse)
            return false;
        gFake->files[m_path][std::string(section) + "/" + key] = value;
        return true;
    }
    bool Remove(char const* section, char const* key) override {
        std::lock_guard<std::mutex> lock(gFake->mutex);
        gFake->calls.push_back(std::string("remove ") + key);
        if (gFake->refuse)
            return false;
        gFake->files[m_path].erase(std::string(section) + "/" + key);
        return true;
    }

private:
    std::string m_path;
};

std::unique_ptr<PlatformConfigManager> MakeFake(std::string const& path) {
    return std::make_unique<FakeConfig>(path);
}

// A Pascal string held by the test.
struct P {
    explicit P(std::string const& s) : bytes(1, static_cast<unsigned char>(s.size())) {
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    unsigned char const* operator*() const { return bytes.data(); }
    std::vector<unsigned char> bytes;
};

class ConfigTest : public ZoneTest {
protected:
    void SetUp() override {
        ZoneTest::SetUp();
        gFake = &m_fake;
        m_oldFactory = PlatformSetConfigFactory(MakeFake);
    }
    void TearDown() override {
        CfgUninit();
        PlatformSetConfigFactory(m_oldFactory);
        gFake = nullptr;
    }
    void FileValue(std::string const& key, std::string const& text, std::string const& path = kCfgDefaultPrefFile) {
        m_fake.files[path][std::string("zbrt/") + key] = text;
    }
    std::map<std::string, std::string>& File(std::string const& path = kCfgDefaultPrefFile) {
        return m_fake.files[path];
    }
    void Init(std::vector<char const*> args = {"zbrt"}) {
        ASSERT_EQ(CfgInit(static_cast<int32_t>(args.size()), const_cast<char**>(args.data())), mgNoErr);
    }
    // Reads a key as a long string through the global accessor.
    MgErr ReadText(std::string const& key, std::string* text) {
        LStr** s = nullptr;
        MgErr err = CfgGetDefault(kCfgLStr, *P(key), &s);
        if (s) {
            text->assign(reinterpret_cast<char*>((*s)->str), static_cast<std::size_t>((*s)->cnt));
            DSDisposeHandle(reinterpret_cast<UHandle>(s));
        }
        return err;
    }
    MgErr WriteLong(CfgAccess* a, std::string const& key, int32_t v, int32_t inMemory) {
        return a->CfgWrite(kCfgLong, *P(key), &v, inMemory);
    }

    FakeFiles m_fake;
    PlatformConfigFactory m_oldFactory = nullptr;
};

TEST_F(ConfigTest, EntriesWithoutAnAccessorGive42) {
    int32_t v = 0;
    EXPECT_EQ(CfgGetDefault(kCfgLong, *P("k"), &v), 42);
    EXPECT_EQ(CfgWrite(kCfgLong, *P("k"), &v), 42);
    EXPECT_EQ(CfgRemove(kCfgLong, *P("k")), 42);
    EXPECT_EQ(CfgGetPrefFilePath(nullptr), 42);
    EXPECT_EQ(CfgGetHostPrefsSection(nullptr), 42);
    uint32_t c = 0;
    EXPECT_EQ(CfgTextToColor(*P("#ff"), &c), 42);
    EXPECT_EQ(CfgGlobalAccess(), nullptr);
}

// A Boolean key gives its value when it reads as one; without an accessor,
// for an absent key or for text that is no Boolean, the default.
TEST_F(ConfigTest, BooleanKeysFallBackOnTheirDefault) {
    EXPECT_TRUE(CfgGetBool(*P("on"), true));
    EXPECT_FALSE(CfgGetBool(*P("on"), false));
    FileValue("on", "yes");
    FileValue("off", "False");
    FileValue("odd", "maybe");
    Init();
    struct Case {
        char const* key;
        bool byDefault;
        bool expected;
    };
    for (Case const& c : {Case{"on", false, true}, Case{"on", true, true}, Case{"off", true, false},
                          Case{"off", false, false}, Case{"absent", true, true}, Case{"absent", false, false},
                          Case{"odd", true, true}, Case{"odd", false, false}})
        EXPECT_EQ(CfgGetBool(*P(c.key), c.byDefault), c.expected) << c.key << " over " << c.byDefault;
}

TEST_F(ConfigTest, InitTakesTheLastPrefAndOnlyOnce) {
    Init({"zbrt", "-pref", "/c/a.ini", "-n", "-pref", "/c/b.ini"});
    CfgAccess* first = CfgGlobalAccess();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->PrefFilePath(), "/c/b.ini");
    EXPECT_EQ(first->RefCount(), 1);
    std::vector<char const*> again = {"zbrt", "-pref", "/c/c.ini"};
    EXPECT_EQ(CfgInit(3, const_cast<char**>(again.data())), 42);
    EXPECT_EQ(CfgGlobalAccess(), first);
    CfgUninit();
    EXPECT_EQ(CfgGlobalAccess(), nullptr);

    Init({"zbrt", "-pref"});  // a "-pref" at the end names nothing
    EXPECT_STREQ(CfgGlobalAccess()->PrefFilePath(), kCfgDefaultPrefFile);
}

TEST_F(ConfigTest, InitReportsThePreferenceFile) {
    CapturedReports reports;
    Init();
    EXPECT_TRUE(reports.contains("Preference file = /c/ql-rt.ini"));
}

TEST_F(ConfigTest, InMemoryBeatsTheFileAndMatchesExactBytes) {
    Init();
    FileValue("port", "1");
    FileValue("Port", "2");
    ASSERT_EQ(WriteLong(CfgGlobalAccess(), "port", 3, 1), mgNoErr);
    EXPECT_TRUE(File().count("zbrt/port"));  // the in-memory write left the file alone
    EXPECT_EQ(File()["zbrt/port"], "1");
    int32_t v = 0;
    EXPECT_EQ(CfgGetDefault(kCfgLong, *P("port"), &v), mgNoErr);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(CfgGetDefault(kCfgLong, *P("Port"), &v), mgNoErr);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(CfgGetDefault(kCfgLong, *P("port "), &v), 20);
}

// The global accessor reads the settings of the command line: an override
// over the file, a default under it, the in-memory settings over both; the
// accessors of other files do not.
TEST_F(ConfigTest, LaunchSettingsStandOverAndUnderTheFile) {
    FileValue("over", "1");
    FileValue("under", "2");
    FileValue("empty", "");
    CfgSetLaunchSettings({{"over", "10", CfgLaunchSetting::kOverride},
                          {"under", "20", CfgLaunchSetting::kDefault},
                          {"absent", "30", CfgLaunchSetting::kDefault},
                          {"empty", "40", CfgLaunchSetting::kDefault},
                          {"memory", "50", CfgLaunchSetting::kOverride}});
    Init();
    CfgSetLaunchSettings({});
    ASSERT_EQ(WriteLong(CfgGlobalAccess(), "memory", 5, 1), mgNoErr);
    struct Case {
        char const* key;
        int32_t expected;
    };
    for (Case const& c :
         {Case{"over", 10}, Case{"under", 2}, Case{"absent", 30}, Case{"empty", 40}, Case{"memory", 5}}) {
        int32_t v = 0;
        EXPECT_EQ(CfgGetDefault(kCfgLong, *P(c.key), &v), mgNoErr) << c.key;
        EXPECT_EQ(v, c.expected) << c.key;
    }
    EXPECT_EQ(File().count("zbrt/absent"), 0u);
    CfgAccess* other = nullptr;
    ASSERT_EQ(CfgNewAccess(kCfgDefaultPrefFile, &other, 0), mgNoErr);
    int32_t v = 0;
    EXPECT_EQ(other->CfgGetDefault(kCfgLong, *P("over"), &v), mgNoErr);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(other->CfgGetDefault(kCfgLong, *P("absent"), &v), 20);
    other->RemoveRef();
}

TEST_F(ConfigTest, QuotesAndEmptyValues) {
    Init();
    struct Case {
        char const* stored;
        char const* read;
        MgErr err;
    } const cases[] = {
        {"\"abc\"", "abc", 0}, {"'abc'", "abc", 0}, {"\"abc'", "\"abc'", 0}, {"'", "'", 0},
        {"\"\"", "", 0},       {"\"\"x\"\"", "\"x\"", 0}, {"", "<none>", 20},
    };
    for (Case const& c : cases) {
        FileValue("k", c.stored);
        std::string text = "<none>";
        EXPECT_EQ(ReadText("k", &text), c.err) << c.stored;
        EXPECT_EQ(text, c.read) << c.stored;
    }
    std::string text = "<none>";
    EXPECT_EQ(ReadText("absent", &text), 20);
    EXPECT_EQ(text, "<none>");
}

TEST_F(ConfigTest, TypeChecksAndTypesWithoutReader) {
    Init();
    FileValue("k", "1");
    int32_t v = 0;
    m_fake.calls.clear();
    EXPECT_EQ(CfgGetDefault(16, *P("k"), &v), 19);
    EXPECT_EQ(CfgGetDefault(-1, *P("k"), &v), 19);
    EXPECT_TRUE(m_fake.calls.empty());  // no lookup
    EXPECT_EQ(CfgGetDefault(15, *P("absent"), &v), 20);
    EXPECT_EQ(CfgWrite(15, *P("k"), &v), 19);
    EXPECT_EQ(CfgGetDefault(kCfgLong, *P("k"), nullptr), mgArgErr);
    EXPECT_EQ(CfgGetDefault(kCfgLong, nullptr, &v), mgArgErr);
}

TEST_F(ConfigTest, ExportedReadOfATypeWithoutReaderIsAnErrorNotTheEnd) {
    Init();
    FileValue("k", "1");
    CapturedReports reports;
    int32_t v = 0;
    EXPECT_EQ(CfgGetDefault(13, *P("k"), &v), 21);
    EXPECT_EQ(CfgGetDefault(15, *P("k"), &v), 21);
    EXPECT_EQ(reports.count(kDAbort), 0u);
    EXPECT_EQ(reports.count(kDWarn), 2u);
    EXPECT_EQ(reports.last().text, "Unknown config type.");
}

TEST_F(ConfigTest, InternalReadOfATypeWithoutReaderIsAProgrammingError) {
    Init();
    FileValue("k", "1");
    CapturedReports reports;  // returns where the real handler would end the process
    int32_t v = 0;
    EXPECT_EQ(CfgGlobalAccess()->CfgGetDefault(15, *P("k"), &v), 21);
    EXPECT_EQ(reports.count(kDAbort), 1u);
}

TEST_F(ConfigTest, WriteThroughTheFileAlsoUpdatesTheInMemoryEntry) {
    Init();
    CfgAccess* a = CfgGlobalAccess();
    ASSERT_EQ(WriteLong(a, "k", 1, 1), mgNoErr);
    CapturedReports reports;
    ASSERT_EQ(WriteLong(a, "k", 2, 0), mgNoErr);
    EXPECT_TRUE(reports.contains("In Memory Config Token (k) is now asked to persist in file! Not recommended."));
    EXPECT_TRUE(reports.contains("Token (k), old value = (1), newValue=(2) in Memory Config Settings set"));
    EXPECT_EQ(File()["zbrt/k"], "2");
    File()["zbrt/k"] = "9";
    int32_t v = 0;
    EXPECT_EQ(CfgGetDefault(kCfgLong, *P("k"), &v), mgNoErr);
    EXPECT_EQ(v, 2);  // still the in-memory value, updated
}

TEST_F(ConfigTest, RemoveThroughTheFileOfAnInMemoryOnlyKey) {
    Init();
    CfgAccess* a = CfgGlobalAccess();
    ASSERT_EQ(WriteLong(a, "mem", 1, 1), mgNoErr);
    m_fake.calls.clear();
    CapturedReports reports;
    ASSERT_EQ(CfgRemove(kCfgLong, *P("mem")), mgNoErr);
    EXPECT_TRUE(reports.contains("Token (mem) is removed from in Memory Config Settings"));
    EXPECT_EQ(m_fake.calls, (std::vector<std::string>{"remove mem"}));
    int32_t v = 7;
    EXPECT_EQ(CfgGetDefault(kCfgLong, *P("mem"), &v), 20);
    EXPECT_EQ(v, 7);
}

TEST_F(ConfigTest, InMemoryWritesAndRemovals) {
    Init();
    CfgAccess* a = CfgGlobalAccess();
    m_fake.calls.clear();
    EXPECT_EQ(a->CfgRemove(0, *P("none"), 1), mgNoErr);  // nothing in memory yet
    CapturedReports reports;
    ASSERT_EQ(WriteLong(a, "n", 5, 1), mgNoErr);
    EXPECT_TRUE(reports.contains("New Token (n=5) is added in Memory Config Settings set"));
    EXPECT_EQ(WriteLong(a, "", 5, 1), mgArgErr);
    EXPECT_EQ(a->CfgRemove(0, *P("n"), 1), mgNoErr);
    EXPECT_TRUE(m_fake.calls.empty());  // in memory never reaches the file
    int32_t v = 0;
    EXPECT_EQ(CfgGetDefault(kCfgLong, *P("n"), &v), 20);
}

TEST_F(ConfigTest, EmptyTextThroughTheFileReadsAsNoValue) {
    Init();
    UHandle list = DSNewHClr(4);  // an empty long list writes the empty text
    ASSERT_EQ(CfgWrite(kCfgLongList, *P("list"), list), mgNoErr);
    EXPECT_EQ(File()["zbrt/list"], "");
    EXPECT_EQ(CfgGetDefault(kCfgLongList, *P("list"), list), 20);
    DSDisposeHandle(list);
}

TEST_F(ConfigTest, RefusedFileWriteGives6) {
    Init();
    m_fake.refuse = true;
    int32_t v = 1;
    EXPECT_EQ(CfgWrite(kCfgLong, *P("k"), &v), 6);
    EXPECT_EQ(CfgRemove(kCfgLong, *P("k")), 6);
    EXPECT_EQ(CfgWrite(kCfgLong, *P(std::string("a\0b", 3)), &v), 6);
}

TEST_F(ConfigTest, ReportsHideTheValuesOfSecretKeys) {
    Init();
    CfgAccess* a = CfgGlobalAccess();
    CapturedReports reports;
    ASSERT_EQ(WriteLong(a, "server.Password", 1234, 1), mgNoErr);
    ASSERT_EQ(WriteLong(a, "apiToken", 99, 1), mgNoErr);
    ASSERT_EQ(WriteLong(a, "apiToken", 98, 1), mgNoErr);
    int32_t v = 0;
    ASSERT_EQ(CfgGetDefault(kCfgLong, *P("server.Password"), &v), mgNoErr);
    EXPECT_EQ(v, 1234);
    ASSERT_EQ(WriteLong(a, "server.tcp.port", 3363, 1), mgNoErr);
    for (CapturedReport const& r : reports.all()) {
        EXPECT_EQ(r.text.find("1234"), std::string::npos) << r.text;
        EXPECT_EQ(r.text.find("99"), std::string::npos) << r.text;
    }
    EXPECT_TRUE(reports.contains("New Token (server.Password=<hidden>) is added"));
    EXPECT_TRUE(reports.contains("Reading token (server.Password=<hidden>) from In Memory"));
    EXPECT_TRUE(reports.contains("old value = (<hidden>), newValue=(<hidden>)"));
    EXPECT_TRUE(reports.contains("New Token (server.tcp.port=3363) is added"));
    for (char const* key : {"password", "SSLKeyFile", "auth.TOKEN", "db.passwd", "clientSecret"})
        EXPECT_TRUE(CfgKeyIsSecret(key)) << key;
    for (char const* key : {"server.tcp.port", "debugging", "WebServer.Enabled"})
        EXPECT_FALSE(CfgKeyIsSecret(key)) << key;
}

TEST_F(ConfigTest, ExceptionsOfTheManagerLeaveNoLockBehind) {
    Init();
    m_fake.throwOnGet = true;
    int32_t v = 0;
    EXPECT_EQ(CfgGetDefault(kCfgLong, *P("k"), &v), mFullErr);
    EXPECT_THROW(CfgGlobalAccess()->CfgGetDefault(kCfgLong, *P("k"), &v), std::bad_alloc);
    m_fake.throwOnGet = false;
    FileValue("k", "4");
    std::thread other([&] { EXPECT_EQ(CfgGetDefault(kCfgLong, *P("k"), &v), mgNoErr); });
    other.join();
    EXPECT_EQ(v, 4);
}

TEST_F(ConfigTest, PreferencePathAndHostSection) {
    Init({"zbrt", "-pref", "/c/prefs/my.ini"});
    Path_t** p = nullptr;
    ASSERT_EQ(CfgGetPrefFilePath(&p), mgNoErr);
    OwnedPath owned(p);
    EXPECT_EQ(Names(p), (std::vector<std::string>{"c", "prefs", "my.ini"}));
    EXPECT_EQ(CfgGetPrefFilePath(nullptr), mgArgErr);
    LStr** s = nullptr;
    ASSERT_EQ(CfgGetHostPrefsSection(&s), mgNoErr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ((*s)->cnt, 0);
    DSDisposeHandle(reinterpret_cast<UHandle>(s));
    uint32_t c = 0;
    EXPECT_EQ(CfgTextToColor(*P("#00ff0000"), &c), mgNoErr);
    EXPECT_EQ(c, 0xFF0000u);
    EXPECT_EQ(CfgTextToColor(nullptr, &c), mgArgErr);
}

TEST_F(ConfigTest, ReferencesAreCountedAndTheLastOneDeletes) {
    CfgAccess* a = nullptr;
    ASSERT_EQ(CfgNewAccess("/c/other.ini", &a, 0), mgNoErr);
    EXPECT_EQ(a->AddRef(), 2);
    EXPECT_EQ(a->RemoveRef(), 1);
    EXPECT_EQ(a->RemoveRef(), 0);  // deleted
    EXPECT_EQ(CfgNewAccess("", &a, 0), mgArgErr);
    EXPECT_EQ(CfgNewAccess(nullptr, &a, 0), mgArgErr);
    EXPECT_EQ(CfgNewAccess("/c/x.ini", nullptr, 0), mgArgErr);
}

TEST_F(ConfigTest, OtherPreferenceFilesAreReadFromThemselves) {
    FileValue("k", "1");
    FileValue("k", "2", "/c/other.ini");
    OwnedPath path(nullptr);
    Path_t** p = nullptr;
    ASSERT_EQ(FTextToPath("/c/other.ini", 12, &p), mgNoErr);
    path.reset(p);
    int32_t v = 0;
    EXPECT_EQ(CfgGetDefaultFromFile(p, kCfgLong, *P("k"), &v), mgNoErr);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(CfgGetDefaultFromFile(p, 15, *P("k"), &v), 21);  // no end of the process
    CfgAccess* a = reinterpret_cast<CfgAccess*>(1);
    EXPECT_EQ(CfgNewAccessForPath(nullptr, &a), mgNoErr);
    EXPECT_EQ(a, reinterpret_cast<CfgAccess*>(1));
    EXPECT_EQ(CfgGetDefaultFromFile(nullptr, kCfgLong, *P("k"), &v), 42);
}

TEST(ConfigIniFile, ZbrtSectionOfARealFile) {
    HostRootSandbox root;
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    std::vector<char const*> args = {"zbrt"};
    ASSERT_EQ(CfgInit(1, const_cast<char**>(args.data())), mgNoErr);
    int32_t on = 1;
    ASSERT_EQ(CfgWrite(kCfgBoolean, *P("debugging"), &on), mgNoErr);
    CfgUninit();
    std::ifstream in(root.Host("/c/ql-rt.ini"));
    std::string line1, line2;
    std::getline(in, line1);
    std::getline(in, line2);
    EXPECT_EQ(line1, "[zbrt]");
    EXPECT_EQ(line2, "debugging=True");
}

TEST(ConfigStrings, PStrReplaceExtension) {
    struct Case {
        std::string name;
        char const* suffix;
        std::string out;
    } const cases[] = {
        {"lib.lvlib", ".aliases", "lib.aliases"}, {"a.b.c", ".x", "a.b.x"}, {"noext", ".x", "noext.x"},
        {"trail.", nullptr, "trail"},              {".hidden", "", ""},      {"x.y", nullptr, "x"},
        {std::string(250, 'n') + ".e", ".abcdefgh", std::string(250, 'n') + ".abcd"},
    };
    for (Case const& c : cases) {
        unsigned char out[256];
        P suffix(c.suffix ? c.suffix : "");
        EXPECT_EQ(PStrReplaceExtension(*P(c.name), c.suffix ? *suffix : nullptr, out), out);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]), c.out) << c.name;
    }
    unsigned char out[256];
    PStrReplaceExtension(nullptr, *P(".x"), out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]), ".x");
}

TEST_F(ConfigTest, TheApplicationMayRewriteThePreferencePath) {
    FakeAppInterface app;
    app.prefPathToSet = "/c/app.ini";
    {
        ScopedMGApp installed(&app);
        Init({"zbrt", "-pref", "/c/given.ini"});
    }
    EXPECT_EQ(app.seenPrefPath, "/c/given.ini");
    EXPECT_STREQ(CfgGlobalAccess()->PrefFilePath(), "/c/app.ini");
    FileValue("k", "5", "/c/app.ini");
    int32_t v = 0;
    EXPECT_EQ(CfgGetDefault(kCfgLong, *P("k"), &v), mgNoErr);
    EXPECT_EQ(v, 5);
}

TEST_F(ConfigTest, ConcurrentReadersWritersAndShutdown) {
    Init();
    FileValue("file", "7");
    CfgAccess* a = CfgGlobalAccess();
    std::atomic<bool> stop{false};
    std::atomic<int32_t> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            std::string key = "mem" + std::to_string(t);
            for (int i = 0; i < 300; ++i) {
                int32_t v = i;
                MgErr w = CfgWrite(kCfgLong, *P(key), &v);
                int32_t r = -1;
                MgErr g = CfgGetDefault(kCfgLong, *P(key), &r);
                if (w == 42 || g == 42)
                    break;  // the accessor went away
                if (w != 0 || g != 0 || r != i)
                    ++failures;
                CfgGetDefault(kCfgLong, *P("file"), &r);
            }
        });
    }
    threads.emplace_back([&] {
        for (int i = 0; i < 300 && !stop; ++i) {
            int32_t v = i;
            a->CfgWrite(kCfgLong, *P("shared"), &v, 1);
        }
    });
    for (std::size_t i = 0; i + 1 < threads.size(); ++i)
        threads[i].join();
    stop = true;
    threads.back().join();
    EXPECT_EQ(failures.load(), 0);

    // Readers racing with the end of the global accessor see it or 42, never a freed one.
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([] {
            for (int i = 0; i < 500; ++i) {
                int32_t r = 0;
                MgErr err = CfgGetDefault(kCfgLong, *P("file"), &r);
                if (err == 42)
                    break;
                EXPECT_EQ(r, 7);
            }
        });
    CfgUninit();
    for (std::thread& r : readers)
        r.join();
}

TEST_F(ConfigTest, InMemoryListInTheOrderOfAdding) {
    Init();
    CfgAccess* a = CfgGlobalAccess();
    LStrArray** keys = nullptr;
    LStrArray** values = nullptr;
    unsigned int count = 99;
    ASSERT_EQ(a->GetInMemoryConfigList(keys, values, count), mgNoErr);
    EXPECT_EQ(count, 99u);  // no in-memory settings: the count is left alone
    ASSERT_EQ(WriteLong(a, "b", 2, 1), mgNoErr);
    ASSERT_EQ(WriteLong(a, "a", 1, 1), mgNoErr);
    ASSERT_EQ(a->GetInMemoryConfigList(keys, values, count), mgNoErr);
    ASSERT_EQ(count, 2u);
    auto text = [](LStr** s) { return std::string(reinterpret_cast<char*>((*s)->str), static_cast<std::size_t>((*s)->cnt)); };
    EXPECT_EQ(text((*keys)->elt[0]), "b");
    EXPECT_EQ(text((*values)->elt[0]), "2");
    EXPECT_EQ(text((*keys)->elt[1]), "a");
    EXPECT_EQ(text((*values)->elt[1]), "1");
    LStrArraySetSize(&keys, 0);
    LStrArraySetSize(&values, 0);
}

}  // namespace ZB_FILE_LOCAL
