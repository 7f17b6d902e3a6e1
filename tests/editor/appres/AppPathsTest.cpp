// The folders and files of the settings: the Zembrol folder and those below
// it, the data, temporary and shared folders, the status file, and the
// failure when the temporary folder is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor/appres/AppPaths.h"
#include "editor/appres/SettingsFixture.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathText.h"

namespace ZB_FILE_LOCAL {

std::string Text(Path_t** p) {
    if (!p)
        return "(null)";
    UHandle h = PathToCString(p);
    std::string s = h ? reinterpret_cast<char const*>(*h) : "(no text)";
    DSDisposeHandle(h);
    return s;
}

class AppPathsTest : public SettingsFixture {
protected:
    void MakeFolder(std::string const& enginePath) { std::filesystem::create_directories(m_root.Host(enginePath)); }
};

TEST_F(AppPathsTest, WithTheTemporaryFolderEveryRowIsSet) {
    MakeFolder("/c/tmp");
    ASSERT_EQ(InitAppPaths(), mgNoErr);
    zbConfigRec const& s = gZBConfigSettings;
    struct Row {
        Path_t** path;
        char const* text;
    };
    for (Row const& r : {Row{s.libDir, "/c/ql-rt"}, Row{s.helpDir, "/c/ql-rt/help"},
                         Row{s.projectDir, "/c/ql-rt/project"}, Row{s.templatesDir, "/c/ql-rt/templates"},
                         Row{s.pdaDir, "/c/ql-rt/PDA"}, Row{s.cCodeGenDir, "/c/ql-rt/CCodeGen"},
                         Row{s.rviDir, "/c/ql-rt/rvi"}, Row{s.examplesDir, "/c/ql-rt/examples"},
                         Row{s.userLibDir, "/c/ql-rt/user.lib"}, Row{s.dataDir, "/c/ql-rt/Zembrol Data"},
                         Row{s.tempDir, "/c/tmp"}, Row{s.statusLogPath, "/c/tmp/ZBStatus.txt"}})
        EXPECT_EQ(Text(r.path), r.text);
    // Each record has paths of its own.
    EXPECT_NE(s.tempDir, gZBConfigDefaults.tempDir);
    EXPECT_EQ(Text(gZBConfigDefaults.statusLogPath), "/c/tmp/ZBStatus.txt");
    EXPECT_NE(s.statusLogPath, gZBConfigDefaults.statusLogPath);
    EXPECT_NE(s.defaultDir, nullptr);
    // No shared folder: empty, with its report.
    EXPECT_TRUE(FIsEmptyPath(s.sharedDir));
    EXPECT_TRUE(FIsEmptyPath(s.reservedPath));
    EXPECT_TRUE(FIsEmptyPath(gZBConfigDefaults.reservedPath));
    EXPECT_TRUE(m_reports.contains("No QL shared path defined."));
}

TEST_F(AppPathsTest, WithoutTheTemporaryFolderTheResultIs7) {
    EXPECT_EQ(InitAppPaths(), fnfErr);
    EXPECT_EQ(Text(gZBConfigSettings.tempDir), "/c/tmp");
    EXPECT_EQ(Text(gZBConfigSettings.statusLogPath), "/c/tmp/ZBStatus.txt");
}

TEST_F(AppPathsTest, AConfiguredTemporaryFolderMustExistToo) {
    MakeFolder("/c/tmp");
    m_config.SetPath("token1", "/c/elsewhere");
    EXPECT_EQ(InitAppPaths(), fnfErr);
    EXPECT_EQ(Text(gZBConfigSettings.tempDir), "/c/elsewhere");
    MakeFolder("/c/elsewhere");
    EXPECT_EQ(InitAppPaths(), mgNoErr);
    EXPECT_EQ(Text(gZBConfigSettings.statusLogPath), "/c/elsewhere/ZBStatus.txt");
    EXPECT_EQ(Text(gZBConfigDefaults.tempDir), "/c/tmp");
}

TEST_F(AppPathsTest, KeysMoveTheZembrolFolderAndTheFoldersBelowIt) {
    MakeFolder("/c/tmp");
    m_config.SetPath("libdir", "/c/zb");
    m_config.SetPath("token402", "/c/mylib");
    ASSERT_EQ(InitAppPaths(), mgNoErr);
    EXPECT_EQ(Text(gZBConfigSettings.libDir), "/c/zb");
    EXPECT_EQ(Text(gZBConfigDefaults.libDir), "/c/ql-rt");
    EXPECT_EQ(Text(gZBConfigSettings.helpDir), "/c/zb/help");
    EXPECT_EQ(Text(gZBConfigSettings.userLibDir), "/c/mylib");
    EXPECT_EQ(Text(gZBConfigDefaults.userLibDir), "/c/zb/user.lib");
}

TEST_F(AppPathsTest, AnExistingSharedFolderIsTaken) {
    MakeFolder("/c/tmp");
    MakeFolder("/c/ql-rt/system/shared");
    ASSERT_EQ(InitAppPaths(), mgNoErr);
    EXPECT_EQ(Text(gZBConfigSettings.sharedDir), "/c/ql-rt/system/shared");
    EXPECT_FALSE(m_reports.contains("No QL shared path defined."));
}

TEST_F(AppPathsTest, TheZembrolFolderNeedsItsSettingsField) {
    Path_t** defaults = nullptr;
    EXPECT_EQ(GetZembrolDir(nullptr, &defaults), mgArgErr);
    EXPECT_TRUE(m_reports.contains("settings required"));
}

TEST_F(AppPathsTest, TheDefaultDirectoryIsAFolderPath) {
    Path_t** p = FEmptyPath(nullptr);
    ASSERT_EQ(GetDefaultDirectory(p), mgNoErr);
    EXPECT_TRUE(FIsAbsPath(p));
    FDestroyPath(&p);
}

TEST_F(AppPathsTest, MakeSubPathWantsEveryArgument) {
    Path_t** base = FEmptyPath(nullptr);
    Path_t** out = nullptr;
    EXPECT_EQ(MakeSubPath(nullptr, base, reinterpret_cast<unsigned char const*>("\001a")), mgArgErr);
    EXPECT_EQ(MakeSubPath(&out, nullptr, reinterpret_cast<unsigned char const*>("\001a")), mgArgErr);
    EXPECT_EQ(MakeSubPath(&out, base, reinterpret_cast<unsigned char const*>("\001a")), mgNoErr);
    EXPECT_EQ(Text(out), "/a");
    FDestroyPath(&out);
    FDestroyPath(&base);
}

}  // namespace ZB_FILE_LOCAL
