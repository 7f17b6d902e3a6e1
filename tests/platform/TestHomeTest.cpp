// The test binaries' own home: a death test's child leaves no folder behind.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/ScopedEnv.h"

namespace ZB_FILE_LOCAL {

constexpr char kHomesMark[] = "zb-death-homes-";

// The parent makes the folder; a child run of the test body finds it named.
std::string HomesFolderForTheChild() {
    if (char const* set = std::getenv("ZB_TEST_HOMES"); set != nullptr && std::strstr(set, kHomesMark) != nullptr)
        return set;
    std::string pattern = (std::filesystem::temp_directory_path() / kHomesMark).string() + "XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

TEST(TestHomeTest, ADeathTestChildMakesNoHomeOfItsOwn) {
    GTEST_FLAG_SET(death_test_style, std::getenv("ZB_EMULATED") ? "fast" : "threadsafe");
    std::string const homes = HomesFolderForTheChild();
    ASSERT_FALSE(homes.empty());
    {
        ScopedEnv env("ZB_TEST_HOMES", homes.c_str());
        EXPECT_DEATH(std::abort(), "");
    }
    EXPECT_TRUE(std::filesystem::is_empty(homes));
    std::filesystem::remove_all(homes);
}

}  // namespace ZB_FILE_LOCAL
