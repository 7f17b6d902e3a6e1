#include "manager/files/FilePrintf.h"

#include "platform/HostRootSandbox.h"
#include "support/PathTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace ZB_FILE_LOCAL {

auto const* U(char const* s) { return reinterpret_cast<unsigned char const*>(s); }

class PrintfFileTest : public ZoneTest {
protected:
    HostRootSandbox m_box;
};

TEST_F(PrintfFileTest, FPrintfWritesTheText) {
    std::filesystem::create_directories(m_box.Host("/c"));
    std::ofstream(m_box.Host("/c/out.txt")) << "old";
    OwnedPath path = Owned(0, {"c", "out.txt"});
    File fd = nullptr;
    ASSERT_EQ(FMOpen(&fd, path.get(), openWriteOnlyTruncate, denyNeither), mgNoErr);
    EXPECT_EQ(FPrintf(fd, U("%d-%s"), 5, "five"), 6);
    EXPECT_EQ(FPrintfErr(fd, U("|%c"), 'z'), mgNoErr);
    EXPECT_EQ(FMClose(fd), mgNoErr);
    std::ifstream in(m_box.Host("/c/out.txt"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "5-five|z");
}

TEST_F(PrintfFileTest, FPrintfOnAReadOnlyFileFails) {
    std::filesystem::create_directories(m_box.Host("/c"));
    std::ofstream(m_box.Host("/c/ro.txt")) << "x";
    OwnedPath path = Owned(0, {"c", "ro.txt"});
    File fd = nullptr;
    ASSERT_EQ(FMOpen(&fd, path.get(), openReadOnly, denyNeither), mgNoErr);
    EXPECT_EQ(FPrintf(fd, U("abc")), -1);
    EXPECT_NE(FPrintfErr(fd, U("abc")), mgNoErr);
    EXPECT_EQ(FMClose(fd), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
