// Tests of the special folders, folders named by keys and resource-file extensions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "manager/config/ConfigAccess.h"
#include "manager/files/SpecialFolders.h"
#include "platform/HostRootSandbox.h"
#include "support/FakeAppInterface.h"
#include "support/PathTestSupport.h"

namespace ZB_FILE_LOCAL {

constexpr uint32_t kVIType = 0x4C56494E;   // 'LVIN'
constexpr uint32_t kCtlType = 0x4C564343;  // 'LVCC'

struct Ext {
    uint32_t type;
    char const* ext;
};

// A table in its stored, big-endian form; `count` may claim more entries than there are.
UHandle Table(std::vector<Ext> const& entries, int32_t count = -1) {
    std::vector<uChar> bytes;
    auto put32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            bytes.push_back(static_cast<uChar>(v >> s));
    };
    put32(static_cast<uint32_t>(count < 0 ? static_cast<int32_t>(entries.size()) : count));
    for (Ext const& e : entries) {
        put32(0);
        put32(e.type);
        uChar ext[4] = {};
        std::memcpy(ext, e.ext, std::strlen(e.ext));
        bytes.insert(bytes.end(), ext, ext + 4);
    }
    UHandle h = DSNewHandle(static_cast<uint32_t>(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

std::vector<unsigned char> PStr(std::string const& s) {
    std::vector<unsigned char> p(256);
    p[0] = static_cast<unsigned char>(s.size());
    std::memcpy(p.data() + 1, s.data(), s.size());
    return p;
}

std::string Text(std::vector<unsigned char> const& p) {
    return std::string(reinterpret_cast<char const*>(p.data() + 1), p[0]);
}

class RezExtTest : public ZoneTest {
protected:
    void SetUp() override {
        ZoneTest::SetUp();
        ASSERT_EQ(FileManagerInit(), mgNoErr);
        SetRezExtensions(Table({{kVIType, "vi"}, {kCtlType, "ctl"}}), Table({{kSharedLibType, "so"}}));
    }
    void TearDown() override { FileManagerUninit(); }
};

TEST_F(RezExtTest, NamesToTypes) {
    struct Case {
        char const* name;
        uint32_t type;
    } const cases[] = {
        {"Main.VI", kVIType},     {"Main.vi", kVIType},        {"panel.ctl", kCtlType},
        {"lib.so.1", kSharedLibType}, {"lib.so", kSharedLibType}, {"lib.so.12", kSharedLibType},
        {"notes.txt", 0},         {"report.vi.x", 0},          {"noext", 0},
        {"trail.", 0},            {"", 0},                     {".vi", kVIType},
        {"a.vi.toolongext", 0},
    };
    for (Case const& c : cases)
        EXPECT_EQ(PStrHasRezExt(PStr(c.name).data()), c.type) << c.name;
    EXPECT_EQ(RezExtToType("VI", 2), kVIType);
    EXPECT_EQ(RezExtToType("v", 1), 0u);
    EXPECT_EQ(RezExtToType("so.1", 4), kSharedLibType);
    EXPECT_EQ(RezExtToType("so.x", 4), 0u);
    EXPECT_EQ(RezExtToType("vi", 0), 0u);
    EXPECT_EQ(RezExtToType("abcdefgh", 8), 0u);
    EXPECT_EQ(PStrHasRezExt(nullptr), 0u);
}

TEST_F(RezExtTest, PathsToTypes) {
    OwnedPath vi = Owned(fAbsPath, {"c", "Main.VI"});
    EXPECT_EQ(HasRezExt(vi.get()), kVIType);
    OwnedPath empty = Owned(fAbsPath, {});
    EXPECT_EQ(HasRezExt(empty.get()), 0u);
    EXPECT_EQ(HasRezExt(nullptr), 0u);
    SetRezExtensions(nullptr, nullptr);
    EXPECT_EQ(HasRezExt(vi.get()), 0u);
}

TEST_F(RezExtTest, StripAndAppend) {
    auto name = PStr("Main.vi");
    EXPECT_EQ(PStrStripRezExt(name.data(), kCtlType), 0);
    EXPECT_EQ(Text(name), "Main.vi");
    EXPECT_EQ(PStrStripRezExt(name.data(), kVIType), 3);
    EXPECT_EQ(Text(name), "Main");
    name = PStr("file.abcdefgh");
    EXPECT_EQ(PStrStripRezExt(name.data(), 0), 9);
    EXPECT_EQ(Text(name), "file");
    name = PStr("file.abcdefghi");
    EXPECT_EQ(PStrStripRezExt(name.data(), 0), 0);
    name = PStr("trail.");
    EXPECT_EQ(PStrStripRezExt(name.data(), 0), 1);
    EXPECT_EQ(Text(name), "trail");

    name = PStr("Main");
    EXPECT_EQ(PStrAppendRezExt(name.data(), kVIType), mgNoErr);
    EXPECT_EQ(Text(name), "Main.vi");
    EXPECT_EQ(PStrAppendRezExt(name.data(), kSharedLibType), mgNoErr);
    EXPECT_EQ(Text(name), "Main.vi.so");
    EXPECT_EQ(PStrAppendRezExt(name.data(), 0x58585858), 15);
    name = PStr(std::string(253, 'n'));
    EXPECT_EQ(PStrAppendRezExt(name.data(), kVIType), mgArgErr);
    EXPECT_EQ(name[0], 253);
    name = PStr(std::string(252, 'n'));
    EXPECT_EQ(PStrAppendRezExt(name.data(), kVIType), mgNoErr);
    EXPECT_EQ(name[0], 255);
}

TEST_F(RezExtTest, TablesAreReadOnlyAsFarAsTheyGo) {
    SetRezExtensions(Table({{kVIType, "vi"}}, 1000), Table({}, 0));
    EXPECT_EQ(RezExtToType("vi", 2), kVIType);
    EXPECT_EQ(RezExtToType("so", 2), 0u);
    UHandle runt = DSNewHandle(2);
    SetRezExtensions(runt, nullptr);
    EXPECT_EQ(RezExtToType("vi", 2), 0u);
    EXPECT_EQ(PStrAppendRezExt(PStr("x").data(), kVIType), 15);
}

TEST_F(ZoneTest, FixedFolders) {
    OwnedPath p = Owned(fAbsPath, {"old"});
    ASSERT_EQ(FResDir(p.get()), mgNoErr);
    EXPECT_EQ(Names(p.get()), (std::vector<std::string>{"c", "ql-rt", "system"}));
    ASSERT_EQ(FTempDirPath(p.get()), mgNoErr);
    EXPECT_EQ(Names(p.get()), (std::vector<std::string>{"c", "tmp"}));
    ASSERT_EQ(FSystemDirPath(p.get()), mgNoErr);
    EXPECT_EQ(Names(p.get()), (std::vector<std::string>{"c", "ql-rt", "system"}));
    EXPECT_EQ(FSystemDirPath(nullptr), mgArgErr);

    FakeAppInterface app;
    app.runTime = false;
    app.appFileName = "/c/ql-rt/startup/app.rtexe";
    ScopedMGApp installed(&app);
    ASSERT_EQ(FResDir(p.get()), mgNoErr);
    EXPECT_EQ(Names(p.get()), (std::vector<std::string>{"c", "ql-rt", "system", "resource"}));
    ASSERT_EQ(FAppFilePath(p.get()), mgNoErr);
    EXPECT_EQ(Names(p.get()), (std::vector<std::string>{"c", "ql-rt", "startup", "app.rtexe"}));
    ASSERT_EQ(FAppPath(p.get()), mgNoErr);
    EXPECT_EQ(Names(p.get()), (std::vector<std::string>{"c", "ql-rt", "startup"}));
    char buf[1024];
    EXPECT_EQ(FAppCStr(buf, sizeof buf), mgNoErr);
    EXPECT_STREQ(buf, "/c/ql-rt/startup/app.rtexe");
    // No folders of the operating system are known here.
    for (int32_t folder : {0, 1, 7})
        EXPECT_EQ(FGetOSFolderPath(folder, p.get()), fnfErr) << folder;
    EXPECT_EQ(Names(p.get()), (std::vector<std::string>{"c", "ql-rt", "startup"}));
}

class FolderTest : public ZoneTest {
protected:
    void SetUp() override {
        ZoneTest::SetUp();
        std::filesystem::create_directories(m_root.Host("/c/data"));
        std::ofstream(m_root.Host("/c/file.txt")) << "x";
        std::ofstream(m_root.Host("/c/ql-rt.ini"))
            << "[zbrt]\ndataDir=/c/data\nfileDir=/c/file.txt\nmissingDir=/c/none\n";
        std::vector<char const*> args = {"zbrt"};
        ASSERT_EQ(CfgInit(1, const_cast<char**>(args.data())), mgNoErr);
    }
    void TearDown() override { CfgUninit(); }
    static std::vector<unsigned char> Key(std::string const& k) {
        return PStr(k);
    }

    HostRootSandbox m_root;
};

TEST_F(FolderTest, DirExistsErr) {
    OwnedPath data = Owned(fAbsPath, {"c", "data"});
    OwnedPath file = Owned(fAbsPath, {"c", "file.txt"});
    OwnedPath none = Owned(fAbsPath, {"c", "none"});
    EXPECT_EQ(FDirExistsErr(data.get()), mgNoErr);
    EXPECT_EQ(FDirExistsErr(file.get()), mgArgErr);
    EXPECT_EQ(FDirExistsErr(none.get()), fnfErr);
}

TEST_F(FolderTest, CfgDirPathTakesFoldersOnlyElseTheFallback) {
    Path_t** var = nullptr;
    ASSERT_EQ(FCfgDirPath(Key("dataDir").data(), &var, nullptr), mgNoErr);
    OwnedPath got(var);
    EXPECT_EQ(Names(var), (std::vector<std::string>{"c", "data"}));

    Path_t** reused = FEmptyPath(nullptr);
    EXPECT_EQ(FCfgDirPath(Key("fileDir").data(), &reused, nullptr), mgArgErr);
    EXPECT_EQ(reused, nullptr);
    Path_t** fromNone = nullptr;
    EXPECT_EQ(FCfgDirPath(Key("missingDir").data(), &fromNone, nullptr), fnfErr);
    EXPECT_EQ(fromNone, nullptr);
    EXPECT_EQ(FCfgDirPath(Key("absentKey").data(), &fromNone, nullptr), 20);
    EXPECT_EQ(fromNone, nullptr);

    OwnedPath fallback = Owned(fAbsPath, {"c", "tmp"});
    Path_t** withFallback = nullptr;
    ASSERT_EQ(FCfgDirPath(Key("fileDir").data(), &withFallback, fallback.get()), mgNoErr);
    OwnedPath gotFallback(withFallback);
    EXPECT_EQ(Names(withFallback), (std::vector<std::string>{"c", "tmp"}));
    EXPECT_NE(withFallback, fallback.get());
}

TEST_F(FolderTest, CurrentDirectoryAsAnEnginePath) {
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(m_root.Host("/c/data"));
    Path_t** p = nullptr;
    MgErr err = FCurrentDirPath(&p);
    std::filesystem::current_path(old);
    ASSERT_EQ(err, mgNoErr);
    OwnedPath owned(p);
    EXPECT_EQ(Names(p), (std::vector<std::string>{"c", "data"}));
    Path_t** outside = nullptr;
    EXPECT_EQ(FCurrentDirPath(&outside), fnfErr);  // the test's own folder lies outside the root
    EXPECT_EQ(FCurrentDirPath(nullptr), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL
