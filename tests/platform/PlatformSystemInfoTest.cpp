/*
 * Compares the kernel release text with what uname reports, and checks the free and allocated
 * figures of the system memory partition.
 */
#include "platform/PlatformSystemInfo.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <string>

namespace ZB_FILE_LOCAL {

TEST(PlatformSystemInfo, VersionIsTheKernelRelease) {
    utsname names{};
    ASSERT_EQ(0, uname(&names));
    char const* version = getOSVersionString();
    ASSERT_NE(nullptr, version);
    EXPECT_EQ(std::string(names.release), version);
    EXPECT_FALSE(std::string(version).empty());
    // One text for the life of the process.
    EXPECT_EQ(version, getOSVersionString());
}

TEST(PlatformSystemInfo, MemoryOfTheSystemPartition) {
    MemPartStats stats{};
    ASSERT_EQ(memSysPartInfoGet(&stats), 0);
    EXPECT_GT(stats.numBytesFree, 0u);
    EXPECT_EQ(stats.maxBlockSizeFree, stats.numBytesFree);
    // An unsigned 64-bit figure that had wrapped below zero would land near 2^64, far above this
    // bound.
    EXPECT_LT(stats.numBytesAlloc, uint64_t{1} << 48);
    EXPECT_EQ(memSysPartInfoGet(nullptr), -1);
}

}  // namespace ZB_FILE_LOCAL
