// The engine's own resource file: opened from the resource folder, checked
// against the engine's version, read through every hook of the lower
// layers, and the source of the configuration tokens' key names.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "context/dirchain/ShellServices.h"
#include "data/measure/MDTTypeNames.h"
#include "editor/appres/AppResFiles.h"
#include "editor/appres/AppResServices.h"
#include "editor/appres/BuiltAppTrailer.h"
#include "editor/appres/VersionCheck.h"
#include "manager/config/CfgToken.h"
#include "manager/config/CfgTokenKeys.h"
#include "manager/files/SpecialFolders.h"
#include "manager/memory/MemoryManager.h"
#include "manager/resfile/EngineRsrcFile.h"
#include "manager/resfile/RFReadWrite.h"
#include "manager/resfile/ResourceManager.h"
#include "objmgr/core/ObjMgrServices.h"
#include "platform/HostRootSandbox.h"
#include "support/CapturedReports.h"
#include "support/FakeAppInterface.h"
#include "support/PathTestSupport.h"
#include "support/ProcessZone.h"
#include "support/TestConfig.h"

namespace ZB_FILE_LOCAL {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kSTRs = kRsrcTypeSTRs;

std::string Text(ConstPStr p) {
    return std::string(reinterpret_cast<char const*>(p + 1), p[0]);
}

Bytes Vers(uint32_t word, int16_t language, std::string const& name) {
    Bytes b;
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(uint8_t(word >> shift));
    b.push_back(uint8_t(uint16_t(language) >> 8));
    b.push_back(uint8_t(language));
    b.push_back(uint8_t(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    return b;
}

// A "STR#" list: int16 count, then the strings.
Bytes StrList(std::vector<std::string> const& items) {
    Bytes b{uint8_t(items.size() >> 8), uint8_t(items.size())};
    for (std::string const& s : items) {
        b.push_back(uint8_t(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
    return b;
}

// List 11400 from the engine's token table: entry n is token n's key.
Bytes TokenKeyList() {
    std::vector<std::string> items(size_t(CfgTokenKeys().back().token));
    for (CfgTokenKey const& k : CfgTokenKeys())
        items[size_t(k.token - 1)] = k.key;
    return StrList(items);
}

// One empty extension table.
Bytes ExtList(uint32_t type, char const* ext) {
    Bytes b{0, 0, 0, 1, 0, 0, 0, 0};
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(uint8_t(type >> shift));
    b.insert(b.end(), ext, ext + std::strlen(ext));
    b.resize(4 + 12, 0);
    return b;
}

struct Res {
    uint32_t type;
    int32_t id;
    Bytes bytes;
};

class AppResFilesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        ASSERT_EQ(InitResourceManager(), mgNoErr);
        std::filesystem::create_directories(m_root.Host(kSystemDirText));
        InstallAppResServices();
        gBoundState = 1;
    }
    void TearDown() override {
        UnInitAppResources();
        UninstallAppResServices();
        gBoundState = 0;
        SetRezExtensions(nullptr, nullptr);
    }

    // "rtapp.rsc" in the resource folder, written with the engine's writer.
    void WriteAppRes(std::vector<Res> const& resources) {
        OwnedPath path = Owned(0, {"c", "ql-rt", "system", kAppResFileName});
        ASSERT_EQ(RFReadWrite::Create(path.get(), 1, 0x5A42434Eu, 0x5A425253u, 0), mgNoErr);
        RsrcFile_t* file = nullptr;
        ASSERT_EQ(ROpenFile(path.get(), 0, &file, nullptr, nullptr), mgNoErr);
        for (Res const& r : resources) {
            UHandle h = DSNewHandle(uint32_t(r.bytes.size()));
            ASSERT_NE(h, nullptr);
            std::memcpy(*h, r.bytes.data(), r.bytes.size());
            ASSERT_EQ(RAdd(h, file, r.type, r.id, reinterpret_cast<ConstPStr>("\0")), mgNoErr);
        }
        ASSERT_EQ(RCloseFile(file), mgNoErr);
    }
    std::vector<Res> Stamped(uint32_t word = kZBEngineVersion) {
        return {{kVersResType, kFileVersId, Vers(word, 0, "8.2.0")},
                {kVersResType, kLangVersId, Vers(0, 3, "Deutsch")},
                {kExtListResType, 0, ExtList(0x4C564952, "zvi")},
                {kSTRs, kCfgTokenKeyList, TokenKeyList()},
                {kSTRs, 10052, StrList({"Main Application Instance"})},
                {kSTRs, kMDTTypeNameList, StrList({"Waveform"})}};
    }

    HostRootSandbox m_root;
    FakeAppInterface m_app;
    ScopedMGApp m_scopedApp{&m_app};
    CapturedReports m_reports;
};

TEST_F(AppResFilesTest, WithoutTheFileNothingOpensAndTokensHaveNoKey) {
    int32_t opened = 0;
    EXPECT_NE(OpenAppResourceFiles(gRsrcFiles, &opened), mgNoErr);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(gRsrcFiles[0], nullptr);
    EXPECT_EQ(Text(CfgToken(46)), "");
    EXPECT_EQ(InitAppResources(), mgNoErr);
    EXPECT_EQ(GetEngineRsrcFile(), nullptr);
}

TEST_F(AppResFilesTest, AMatchingFileSetsLanguageAndExtensions) {
    WriteAppRes(Stamped());
    ASSERT_EQ(InitAppResources(), mgNoErr);
    EXPECT_NE(gRsrcFiles[0], nullptr);
    EXPECT_EQ(gRsrcFiles[1], nullptr);
    EXPECT_EQ(GetEngineRsrcFile(), gRsrcFiles[0]);
    EXPECT_NE(gAppRes.appReader, nullptr);
    EXPECT_EQ(gZBLanguage, 3);
    EXPECT_STREQ(gZBLanguageStr, "Deutsch");
    EXPECT_EQ(RezExtToType("zvi", 3), 0x4C564952u);
}

TEST_F(AppResFilesTest, EveryHookReadsTheOpenFile) {
    WriteAppRes(Stamped());
    ASSERT_EQ(InitAppResources(), mgNoErr);
    unsigned char s[256] = {};
    ASSERT_EQ(RGetIndString(GetShellServices().appResFile(), s, 10052, 1), mgNoErr);
    EXPECT_EQ(Text(s), "Main Application Instance");
    ASSERT_EQ(RGetIndString(GetObjMgrServices().appResFile(), s, 10052, 1), mgNoErr);
    EXPECT_EQ(Text(s), "Main Application Instance");
    ASSERT_EQ(RGetIndString(GetEngineRsrcFile(), s, 10052, 1), mgNoErr);
    EXPECT_EQ(Text(s), "Main Application Instance");
    MDTTypeNameFromFlavor(1, s);
    EXPECT_EQ(Text(s), "Waveform");
}

TEST_F(AppResFilesTest, TokensNameTheirKeysFromTheFile) {
    WriteAppRes(Stamped());
    ASSERT_EQ(InitAppResources(), mgNoErr);
    EXPECT_EQ(Text(CfgToken(243)), "startupApp.enabled");
    EXPECT_EQ(Text(CfgToken(139)), "ESys.defaultThreads");
    // Inside the list but without a key, and beyond its end.
    EXPECT_EQ(Text(CfgToken(45)), "token45");
    EXPECT_EQ(Text(CfgToken(9999)), "token9999");
}

TEST_F(AppResFilesTest, WithoutTheirEntriesTokensAreNumbered) {
    std::vector<Res> res = Stamped();
    res.erase(res.begin() + 3);
    WriteAppRes(res);
    ASSERT_EQ(InitAppResources(), mgNoErr);
    EXPECT_EQ(Text(CfgToken(46)), "token46");
}

TEST_F(AppResFilesTest, AnotherVersionIsShownAndFails) {
    WriteAppRes(Stamped(0x08108001));
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    EXPECT_EQ(InitAppResources(), mgArgErr);
    std::string const out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Error Message =Executable version ("), std::string::npos) << out;
    EXPECT_NE(out.find(") doesn't match resource file ("), std::string::npos) << out;
    EXPECT_NE(out.find(").\nCheck your configuration.\n"), std::string::npos) << out;
    EXPECT_LT(out.find("8.2"), out.find("8.1")) << out;
}

TEST_F(AppResFilesTest, MissingVersionResourcesFail) {
    struct Case {
        char const* name;
        size_t drop;
        char const* report;
    } const cases[] = {{"file", 0, "no file vers"}, {"language", 1, "no lang vers"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Res> res = Stamped();
        res.erase(res.begin() + std::ptrdiff_t(c.drop));
        WriteAppRes(res);
        m_reports.clear();
        EXPECT_EQ(InitAppResources(), mgArgErr);
        EXPECT_TRUE(m_reports.contains(c.report));
        UnInitAppResources();
        EXPECT_EQ(gRsrcFiles[0], nullptr);
    }
}

TEST_F(AppResFilesTest, ShortVersionResourcesAreRead) {
    struct Case {
        Bytes bytes;
        MgErr err;
        uint32_t version;
        int32_t language;
        char const* name;
    } const cases[] = {
        {{}, mgArgErr, 0, 0, ""},
        {{8, 0x20, 0x80, 2, 0xFF}, mgArgErr, 0, 0, ""},
        {{8, 0x20, 0x80, 2, 0xFF, 0xFE}, mgNoErr, kZBEngineVersion, -2, ""},
        {{1, 2, 3, 4, 0, 1, 9, 'a', 'b'}, mgNoErr, 0x01020304, 1, "ab"},
        {Vers(5, 33, "zh"), mgNoErr, 5, 33, "zh"},
    };
    for (Case const& c : cases) {
        VersRes v;
        EXPECT_EQ(ParseVersRes(c.bytes.data(), c.bytes.size(), &v), c.err);
        EXPECT_EQ(v.version, c.version);
        EXPECT_EQ(v.language, c.language);
        EXPECT_STREQ(v.name, c.name);
    }
}

TEST_F(AppResFilesTest, CloseEndsEveryFileAndClearsTheHooksAnswer) {
    WriteAppRes(Stamped());
    ASSERT_EQ(InitAppResources(), mgNoErr);
    UnInitAppResources();
    EXPECT_EQ(gRsrcFiles[0], nullptr);
    EXPECT_EQ(gAppRes.appReader, nullptr);
    EXPECT_EQ(GetShellServices().appResFile(), nullptr);
    EXPECT_EQ(GetEngineRsrcFile(), nullptr);
    EXPECT_EQ(Text(CfgToken(243)), "");
}

TEST_F(AppResFilesTest, TheBoundFileOfTheStartupApplication) {
    WriteAppRes(Stamped());
    std::filesystem::create_directories(m_root.Host("/c/app/folder.rsc"));
    std::ofstream(m_root.Host("/c/app/plain.txt")) << std::string(1024, 'x');
    OwnedPath bound = Owned(0, {"c", "app", "bound.rsc"});
    ASSERT_EQ(RFReadWrite::Create(bound.get(), 1, 0x5A42434Eu, 0x5A425253u, 0), mgNoErr);
    struct Case {
        char const* path;
        bool opened;
    } const cases[] = {{"/c/app/bound.rsc", true}, {"/c/app/folder.rsc", false}, {"/c/app/plain.txt", false},
                       {"/c/app/missing.rsc", false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.path);
        TestConfig config;
        config.SetPath("startupApp.path", c.path);
        gBoundState = 2;
        int32_t opened = 0;
        EXPECT_EQ(OpenAppResourceFiles(gRsrcFiles, &opened), mgNoErr);
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(gAppRes.startupFile != nullptr, c.opened);
        EXPECT_EQ(gAppRes.startupReader != nullptr, c.opened);
        CloseAppResourceFiles();
        EXPECT_EQ(gAppRes.startupFile, nullptr);
        EXPECT_EQ(gAppRes.startupPath, nullptr);
    }
}

}  // namespace ZB_FILE_LOCAL
