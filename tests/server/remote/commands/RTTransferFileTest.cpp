// Files the host transfers, over loopback with a big- and a little-endian
// host: folders made below the transfer root, the file's bytes and mode,
// and every way out of the root, or name that is no plain file name,
// refused with 1 and nothing written.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "context/execbehavior/RTOpCodes.h"
#include "platform/HostRootSandbox.h"
#include "platform/PlatformFiles.h"
#include "server/remote/RTCommandTestSupport.h"
#include "server/remote/RTHostFileTestSupport.h"
#include "server/remote/commands/RTTransferFile.h"

namespace ZB_FILE_LOCAL {

using namespace rthost;
namespace fs = std::filesystem;

class RTTransferFileTest : public RTCommandFixture, public testing::WithParamInterface<wire::HTPHostKind> {
protected:
    void SetUp() override {
        RTCommandFixture::SetUp();
        fs::create_directories(m_root.Host("/c"));
        m_config.SetBoolean("RTTarget.AuthRequired", false);
        Connect(GetParam());
    }

    static Bytes Tail(std::string const& path, std::string const& data) {
        Bytes tail = FlatPath(path);
        tail.insert(tail.end(), data.begin(), data.end());
        return tail;
    }

    // The acknowledgement's error; -1 without one.
    int64_t Transfer(Bytes const& tail) {
        auto const got = Exchange(Request(kOpkOpTransferFile), tail);
        if (got.size() != 1 || got[0].header.opCode != uint32_t{kOpkOpTransferFileAck})
            return -1;
        return got[0].header.error;
    }

    HostRootSandbox m_root;
};

TEST_P(RTTransferFileTest, MissingFoldersBelowTheRootAreMadeAndTheFileWrittenWithMode0644) {
    std::string const data("\x00\x01payload\xff", 10);
    EXPECT_EQ(Transfer(Tail("/c/deep/er/x.bin", data)), 0);
    EXPECT_EQ(m_root.Read("/c/deep/er/x.bin"), data);
    struct stat st = {};
    ASSERT_EQ(stat(m_root.Host("/c/deep/er/x.bin").c_str(), &st), 0);
    mode_t const mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, kPlatformNoFollowFileMode & ~mask);
}

TEST_P(RTTransferFileTest, AnExistingFileIsReplacedAndAnEmptyOneMade) {
    ASSERT_EQ(Transfer(Tail("/c/a.txt", "a longer first text")), 0);
    EXPECT_EQ(Transfer(Tail("/c/a.txt", "short")), 0);
    EXPECT_EQ(m_root.Read("/c/a.txt"), "short");
    EXPECT_EQ(Transfer(Tail("/c/empty", "")), 0);
    EXPECT_TRUE(fs::is_regular_file(m_root.Host("/c/empty")));
}

TEST_P(RTTransferFileTest, ARelativePathIsTakenBelowTheRoot) {
    EXPECT_EQ(Transfer(Tail("sub/y.txt", "why")), 0);
    EXPECT_EQ(m_root.Read("/c/sub/y.txt"), "why");
}

TEST_P(RTTransferFileTest, PathsThatLeaveTheRootAreRefused) {
    fs::create_directories(m_root.Host("/etc"));
    char const* const refused[] = {"/etc/x", "../x", "/c/../etc/x", "/c", "/cx/y", "/", "sub/../../x"};
    for (char const* path : refused) {
        SCOPED_TRACE(path);
        Bytes const tail = Tail(path, "nope");
        if (FlatPath(path).empty())
            continue;
        EXPECT_EQ(Transfer(tail), 1);
    }
    EXPECT_FALSE(fs::exists(m_root.Host("/etc/x")));
    EXPECT_FALSE(fs::exists(m_root.Host("/x")));
    EXPECT_FALSE(fs::exists(m_root.Host("/cx")));
}

TEST_P(RTTransferFileTest, LinksLeadingOutOfTheRootAreNotFollowed) {
    fs::create_directories(m_root.Host("/outside"));
    fs::create_directory_symlink(m_root.Host("/outside"), m_root.Host("/c/out"));
    EXPECT_EQ(Transfer(Tail("/c/out/x", "nope")), 1);
    EXPECT_EQ(Transfer(Tail("/c/out/deeper/x", "nope")), 1);
    std::ofstream(m_root.Host("/outside/target")) << "kept";
    fs::create_symlink(m_root.Host("/outside/target"), m_root.Host("/c/link.txt"));
    EXPECT_EQ(Transfer(Tail("/c/link.txt", "nope")), 1);
    EXPECT_EQ(m_root.Read("/outside/target"), "kept");
    EXPECT_FALSE(fs::exists(m_root.Host("/outside/x")));
    EXPECT_FALSE(fs::exists(m_root.Host("/outside/deeper")));
}

TEST_P(RTTransferFileTest, TheConfiguredRootBoundsTheTransfer) {
    m_config.SetPString("RTTarget.TransferRoot", "/c/drop");
    EXPECT_EQ(Transfer(Tail("/c/x", "nope")), 1);
    EXPECT_EQ(Transfer(Tail("/c/drop/x", "in")), 0);
    EXPECT_EQ(m_root.Read("/c/drop/x"), "in");
    EXPECT_FALSE(fs::exists(m_root.Host("/c/x")));
}

TEST_P(RTTransferFileTest, EveryCutOfThePathAndALyingLengthAreRefused) {
    Bytes const path = FlatPath("/c/cut.bin");
    ASSERT_GT(path.size(), 8u);
    for (size_t n = 0; n < path.size(); ++n)
        EXPECT_EQ(Transfer(Bytes(path.begin(), path.begin() + std::ptrdiff_t(n))), 1) << n << " bytes";
    Bytes lying = path;
    lying[7] = static_cast<uint8_t>(lying[7] + 40);
    EXPECT_EQ(Transfer(lying), 1);
    EXPECT_FALSE(fs::exists(m_root.Host("/c/cut.bin")));
}

// A flattened path built by hand, as a hostile host may send it: the
// components as they are, none of them checked by a path parser.
Bytes RawPath(bool absolute, std::vector<std::string> const& names) {
    Bytes body{0, uint8_t(absolute ? 0 : 1), 0, uint8_t(names.size())};
    for (std::string const& n : names) {
        body.push_back(uint8_t(n.size()));
        body.insert(body.end(), n.begin(), n.end());
    }
    Bytes out{'P', 'T', 'H', '0'};
    AppendWord(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

TEST_P(RTTransferFileTest, ComponentsThatAreNoPlainNamesAreRefused) {
    ASSERT_EQ(RawPath(true, {"c", "x.bin"}), FlatPath("/c/x.bin")) << "the hand-made form";
    std::vector<std::string> const refused[] = {
        {"c", "..", "x"}, {"c", ".", "x"}, {"c", "", "x"}, {"c", "a/b"}, {"c", "a\\b"}, {"c", std::string("a\0b", 3)},
        {"c", ".."},
    };
    for (auto const& names : refused) {
        for (bool absolute : {true, false}) {
            SCOPED_TRACE(testing::Message() << (absolute ? "absolute " : "relative ") << testing::PrintToString(names));
            Bytes tail = RawPath(absolute, names);
            tail.insert(tail.end(), {'n', 'o'});
            EXPECT_EQ(Transfer(tail), 1);
        }
    }
    EXPECT_TRUE(fs::is_empty(m_root.Host("/c")));
    EXPECT_FALSE(fs::exists(m_root.Host("/x")));
}

INSTANTIATE_TEST_SUITE_P(HostByteOrders, RTTransferFileTest, RTTestHostOrders(), RTTestHostOrderName);

}  // namespace ZB_FILE_LOCAL
