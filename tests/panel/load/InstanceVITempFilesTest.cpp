// Temporary files of instance VIs are made new and owner-only, never over
// something already at their name, and removed at shutdown.

#include "panel/load/InstanceVITempFiles.h"

#include <sys/stat.h>

#include "manager/path/PathText.h"
#include "panel/load/VIFileFixture.h"
#include "platform/PlatformTasks.h"

namespace ZB_FILE_LOCAL {

using namespace viload;

// Something is at the name already.
constexpr MgErr kFileExistsErr = 10;

class InstanceVITempFilesTest : public VIFileTest {
protected:
    void TearDown() override {
        g_highestInstanceVITempFileNumber = 0;
        VIFileTest::TearDown();
    }
    std::filesystem::path HostName(int32_t n) {
        return m_box.Host(std::string(kTempDirText) + "/instextr" + std::to_string(PlatformProcessId()) + "_" +
                          std::to_string(n) + ".vi");
    }
};

TEST_F(InstanceVITempFilesTest, TheFileIsNewOwnerOnlyAndRemovedAtShutdown) {
    Path_t** path = nullptr;
    ASSERT_EQ(MakeInstanceVITempPath(&path, 3), mgNoErr);
    ASSERT_NE(path, nullptr);
    struct stat info = {};
    ASSERT_EQ(lstat(HostName(3).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(g_highestInstanceVITempFileNumber, 3);

    // Asked again with the path still in the slot: reported, and the file
    // there is not made a second time.
    EXPECT_EQ(MakeInstanceVITempPath(&path, 3), kFileExistsErr);
    EXPECT_EQ(m_reports.count(kDWarnInternal), 1u);
    FDestroyPath(&path);

    RemoveInstanceVITempFiles();
    EXPECT_FALSE(std::filesystem::exists(HostName(3)));
}

TEST_F(InstanceVITempFilesTest, ALinkAtTheNameIsNotFollowed) {
    std::filesystem::path const target = m_box.Host("/c/v/target");
    std::ofstream(target) << "keep";
    std::filesystem::create_symlink(target, HostName(1));
    Path_t** path = nullptr;
    EXPECT_EQ(MakeInstanceVITempPath(&path, 1), kFileExistsErr);
    FDestroyPath(&path);
    EXPECT_EQ(ReadHostFile(target), "keep");
    EXPECT_EQ(g_highestInstanceVITempFileNumber, 0);
}

}  // namespace ZB_FILE_LOCAL
