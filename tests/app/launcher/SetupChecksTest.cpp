// What zbrt checks before it starts the engine.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/launcher/SetupChecks.h"
#include "platform/HostRootSandbox.h"

namespace ZB_FILE_LOCAL {

namespace fs = std::filesystem;

// Three roots are tried in turn: an existing folder, a path with nothing at it, and a plain file.
// Only the file gives a failure, so an empty optional means the start-up may go on.
TEST(SetupChecksTest, AWritableOrMissingRootPassesAndAFileDoesNot) {
    HostRootSandbox box;
    EXPECT_FALSE(CheckHostRoot());
    EXPECT_EQ(ShownHostRoot(), box.Dir().string());
    // The root now points away from the sandbox's own folder, while box.Dir() still names that
    // folder.
    PlatformSetHostRoot((box.Dir() / "missing").c_str());
    EXPECT_FALSE(CheckHostRoot()) << "the start-up names the missing resources";
    std::ofstream(box.Dir() / "file") << "x";
    PlatformSetHostRoot((box.Dir() / "file").c_str());
    std::optional<LaunchFailure> const failure = CheckHostRoot();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->status, kSetUpStatus);
    EXPECT_EQ(failure->line, "host root " + (box.Dir() / "file").string() +
                                 " cannot be written: Not a directory; name a folder you may write with "
                                 "--host-root DIR");
}

// A root the system cannot look at is named with that reason, not as a file.
TEST(SetupChecksTest, ARootThatCannotBeLookedAtGivesTheReason) {
    HostRootSandbox box;
    // The link points to itself, so following it ends in ELOOP. This gives a root that cannot be
    // looked at without using permissions, which a privileged user would bypass.
    fs::create_symlink(box.Dir() / "loop", box.Dir() / "loop");
    PlatformSetHostRoot((box.Dir() / "loop").c_str());
    std::optional<LaunchFailure> const failure = CheckHostRoot();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->status, kSetUpStatus);
    EXPECT_EQ(failure->line, "host root " + (box.Dir() / "loop").string() + " cannot be written: " +
                                 std::strerror(ELOOP) + "; name a folder you may write with --host-root DIR");
}

// The same check runs with no file, with a readable file and with something unreadable under the
// name; only the last fails.
TEST(SetupChecksTest, AConfigurationFileMustReadWhenItIsThere) {
    HostRootSandbox box;
    EXPECT_FALSE(CheckConfigurationFile(nullptr)) << "none: an empty configuration";
    fs::create_directories(box.Host("/c"));
    std::ofstream(box.Host("/c/ql-rt.ini")) << "[zbrt]\n";
    EXPECT_FALSE(CheckConfigurationFile(nullptr));
    // A folder under the file's name is there but cannot be read as a file, whatever rights the
    // test runs with.
    fs::create_directories(box.Host("/c/other.ini"));
    std::optional<LaunchFailure> const failure = CheckConfigurationFile("/c/other.ini");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->line, "configuration /c/other.ini under " + box.Dir().string() +
                                 " cannot be read: Is a directory; make it readable or name another with -pref FILE");
    // With no name given the file is /c/ql-rt.ini, which is why the null checks above depend on
    // that path.
    EXPECT_EQ(ConfigurationFile(nullptr), "/c/ql-rt.ini");
}

}  // namespace ZB_FILE_LOCAL
