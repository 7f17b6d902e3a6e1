// The process's working folder below the host root and its environment.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/HostRootSandbox.h"
#include "platform/PlatformProcessEnv.h"

namespace ZB_FILE_LOCAL {

TEST(PlatformProcessEnvTest, TheWorkingFolderIsAnEnginePathBelowTheRoot) {
    HostRootSandbox box;
    std::filesystem::create_directories(box.Host("/c/app"));
    // The working folder belongs to the whole process, so it is put back at the end for the tests
    // that follow.
    std::filesystem::path const saved = std::filesystem::current_path();
    ASSERT_EQ(PlatformSetCwd("/c/app"), 0);
    std::string now;
    EXPECT_EQ(PlatformGetCwd(&now), 0);
    // The path comes back as it was set, without the sandbox's host folder in front.
    EXPECT_EQ(now, "/c/app");
    EXPECT_EQ(PlatformSetCwd("/c/none"), ENOENT);
    EXPECT_EQ(PlatformSetCwd("relative"), EINVAL);
    EXPECT_EQ(PlatformSetCwd(nullptr), EINVAL);
    std::filesystem::current_path(saved);
}

TEST(PlatformProcessEnvTest, VariablesAreSetAndRead) {
    EXPECT_EQ(PlatformSetEnv("ZB_PROCESS_ENV_TEST", "a:b"), 0);
    EXPECT_EQ(PlatformGetEnv("ZB_PROCESS_ENV_TEST"), "a:b");
    // An unset variable and a null name both read as an empty text, so a caller cannot tell unset
    // from empty.
    EXPECT_EQ(PlatformGetEnv("ZB_PROCESS_ENV_TEST_UNSET"), "");
    EXPECT_EQ(PlatformSetEnv(nullptr, "x"), EINVAL);
    EXPECT_EQ(PlatformGetEnv(nullptr), "");
}

}  // namespace ZB_FILE_LOCAL
