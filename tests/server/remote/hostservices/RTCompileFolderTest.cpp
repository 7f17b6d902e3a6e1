// The start-up folder walk over generated VI files: folders, archives and
// plain files, a missing path, a VI whose name is already loaded from
// another folder, and links that lead nowhere or round.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "context/dirchain/ShellServices.h"
#include "editor/archive/ArchiveCache.h"
#include "editor/archive/ArchiveServices.h"
#include "manager/path/AutoPath.h"
#include "server/remote/RTHostLoadFixture.h"
#include "server/remote/hostservices/RTCompileFolder.h"

namespace ZB_FILE_LOCAL {

class RTCompileFolderTest : public rtdown::RTHostLoadTest {
protected:
    // Archive members are reached as the engine's start-up installs it.
    void SetUp() override {
        RTHostLoadTest::SetUp();
        m_shell = GetShellServices();
        InstallArchiveServices();
    }
    void TearDown() override {
        CleanUpArchive();
        GetShellServices() = m_shell;
        RTHostLoadTest::TearDown();
    }

    void Place(std::string const& fixture, std::string const& enginePath) {
        std::filesystem::path const to = m_box.Host(enginePath);
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(std::filesystem::path(ZB_RT_FIXTURE_DIR) / fixture, to);
    }
    bool Compile(std::string const& enginePath) {
        Path_t** path = nullptr;
        EXPECT_EQ(FTextToPath(enginePath.c_str(), int32_t(enginePath.size()), &path), mgNoErr);
        AutoPath const owner(path);
        return CompileFolder(path, Context());
    }

    ShellServices m_shell;
};

TEST_F(RTCompileFolderTest, EveryVIBelowTheFolderAndInItsArchivesIsLoaded) {
    ZB_SKIP_WITHOUT_CODE();
    Place("sum.vi", "/c/start/sum.vi");
    Place("demo.zbl", "/c/start/libs/demo.zbl");
    std::ofstream(m_box.Host("/c/start/notes.txt")) << "not a VI";
    EXPECT_TRUE(Compile("/c/start")) << Reports();
    EXPECT_NE(InMemory("sum.vi"), nullptr);
    EXPECT_NE(InMemory("main.vi"), nullptr) << Reports();
    EXPECT_NE(InMemory("sub.vi"), nullptr);
    EXPECT_NE(Reports().find("Loading "), std::string::npos) << Reports();
}

TEST_F(RTCompileFolderTest, AMissingPathFailsAndAPlainFileLoadsNothing) {
    EXPECT_FALSE(Compile("/c/nowhere"));
    MakeFolder("/c/start");
    std::ofstream(m_box.Host("/c/start/notes.txt")) << "not an archive";
    EXPECT_TRUE(Compile("/c/start/notes.txt")) << Reports();
    EXPECT_EQ(Reports().find("Loading "), std::string::npos) << Reports();
}

TEST_F(RTCompileFolderTest, ANameLoadedFromElsewhereIsReportedAndTheRestStillLoads) {
    ZB_SKIP_WITHOUT_CODE();
    Place("sum.vi", "/c/one/sum.vi");
    Place("sum.vi", "/c/two/sum.vi");
    Place("quit.vi", "/c/two/quit.vi");
    ASSERT_TRUE(Compile("/c/one")) << Reports();
    EXPECT_TRUE(Compile("/c/two")) << Reports();
    EXPECT_NE(Reports().find("Could not load (/c/two/sum.vi) because (/c/one/sum.vi) in memory"), std::string::npos)
        << Reports();
    EXPECT_NE(InMemory("quit.vi"), nullptr);
}

TEST_F(RTCompileFolderTest, ADanglingLinkIsSkippedAndTheRestStillLoads) {
    ZB_SKIP_WITHOUT_CODE();
    Place("sum.vi", "/c/start/sum.vi");
    std::error_code ec;
    std::filesystem::create_symlink(m_box.Host("/c/gone"), m_box.Host("/c/start/gone"), ec);
    if (ec)
        GTEST_SKIP() << "no links here";
    EXPECT_TRUE(Compile("/c/start")) << Reports();
    EXPECT_NE(InMemory("sum.vi"), nullptr) << Reports();
    EXPECT_NE(Reports().find("CompileFolder: skipping /c/start/gone"), std::string::npos) << Reports();
}

TEST_F(RTCompileFolderTest, AFolderLinkLoopEndsWithAnError) {
    MakeFolder("/c/start");
    std::error_code ec;
    std::filesystem::create_directory_symlink(m_box.Host("/c/start"), m_box.Host("/c/start/loop"), ec);
    if (ec)
        GTEST_SKIP() << "no folder links here";
    EXPECT_FALSE(Compile("/c/start"));
    EXPECT_NE(Reports().find("CompileFolder: error "), std::string::npos) << Reports();
}

}  // namespace ZB_FILE_LOCAL
