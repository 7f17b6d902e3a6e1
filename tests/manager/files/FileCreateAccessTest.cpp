// The permission bits and the group that FCreate and FCreateAlways give a new file.
#include "manager/files/FileFolders.h"
#include "manager/files/FileManager.h"

#include "platform/HostRootSandbox.h"
#include "support/PathTestSupport.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace ZB_FILE_LOCAL {

namespace fs = std::filesystem;

using Create = MgErr (*)(File*, Path_t**, int32_t, int32_t, int32_t, unsigned char const*);

// One function under test and the name it goes by in the output. Both functions have the same
// signature, so one set of tests can call either through the pointer.
struct Creator {
    char const* name;
    Create create;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo(Creator const& c, std::ostream* os) {
    *os << c.name;
}

// Builds a length byte followed by the characters, without a terminator: "ab" becomes 2, 'a', 'b'.
// The length must fit one byte, so names end at 255 characters.
std::vector<unsigned char> PName(std::string const& s) {
    std::vector<unsigned char> p(s.size() + 1, static_cast<unsigned char>(s.size()));
    std::copy(s.begin(), s.end(), p.begin() + 1);
    return p;
}

class FileCreateAccess : public ZoneTest, public ::testing::WithParamInterface<Creator> {
protected:
    void SetUp() override {
        ZoneTest::SetUp();
        // The mask belongs to the whole process. A fixed 022 makes the expected modes independent
        // of the caller's environment, and TearDown puts the old mask back for later tests.
        m_oldMask = umask(022);
        m_file = Owned(0, {"c", "data", "f.bin"});
        fs::create_directories(m_box.Host("/c/data"));
    }
    void TearDown() override { umask(m_oldMask); }

    // The mode bits of the host file, or -1 when there is none.
    int Mode() const {
        struct stat st {};
        if (stat(m_box.Host("/c/data/f.bin").c_str(), &st) != 0)
            return -1;
        // Drops the file type bits and keeps the permission, set-id and sticky bits.
        return static_cast<int>(st.st_mode & 07777);
    }
    MgErr Make(int32_t permissions, unsigned char const* group = nullptr) {
        File fd = nullptr;
        MgErr const err = GetParam().create(&fd, m_file.get(), permissions, openReadWrite, denyNeither, group);
        // The file is closed at once because the tests look only at what is left on disk.
        if (fd) {
            EXPECT_EQ(FMClose(fd), mgNoErr);
        }
        return err;
    }

    mode_t m_oldMask = 0;
    HostRootSandbox m_box;
    OwnedPath m_file;
};

TEST_P(FileCreateAccess, TheNewFileHasThePermissionsLessTheMask) {
    // The mask 022 clears the write bits of group and others: 0666 becomes 0644 and 0777 becomes
    // 0755, while 0640 has neither bit and stays as asked.
    struct Case {
        int32_t asked;
        int made;
    } const cases[] = {{0640, 0640}, {0600, 0600}, {0666, 0644}, {0777, 0755}, {0444, 0444}, {0, 0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.asked);
        // Each round starts without the file, so the mode seen comes from this creation.
        fs::remove(m_box.Host("/c/data/f.bin"));
        ASSERT_EQ(Make(c.asked), mgNoErr);
        EXPECT_EQ(Mode(), c.made);
        unsigned char owner[256] = {};
        unsigned char group[256] = {};
        uint32_t permissions = 0;
        // The manager's own reading of the permissions must agree with what stat shows.
        ASSERT_EQ(FGetAccessRights(m_file.get(), owner, group, &permissions), mgNoErr);
        EXPECT_EQ(permissions, static_cast<uint32_t>(c.made));
    }
}

TEST_P(FileCreateAccess, TheNewFileHasTheNamedGroup) {
    // The process's own effective group is one it may give to its files without special rights.
    // The result lies in storage that later lookups can overwrite, so the name is copied right
    // away.
    struct group const* own = getgrgid(getegid());
    ASSERT_NE(own, nullptr);
    std::vector<unsigned char> const name = PName(own->gr_name);
    ASSERT_EQ(Make(0640, name.data()), mgNoErr);
    struct stat st {};
    ASSERT_EQ(stat(m_box.Host("/c/data/f.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, getegid());
    EXPECT_EQ(Mode(), 0640);
    // An empty name gives no group.
    fs::remove(m_box.Host("/c/data/f.bin"));
    std::vector<unsigned char> const none = PName("");
    EXPECT_EQ(Make(0600, none.data()), mgNoErr);
    EXPECT_EQ(Mode(), 0600);
}

TEST_P(FileCreateAccess, AGroupTheSystemDoesNotKnowLeavesNoFile) {
    std::vector<unsigned char> const name = PName("zb-no-such-group-here");
    EXPECT_EQ(Make(0640, name.data()), mgArgErr);
    // Checks that the refused call left no file behind.
    EXPECT_EQ(Mode(), -1);
}

// Runs every test above once for each function, with the function's name as the suffix of the test
// name.
INSTANTIATE_TEST_SUITE_P(Creators, FileCreateAccess,
                         ::testing::Values(Creator{"FCreate", &FCreate}, Creator{"FCreateAlways", &FCreateAlways}),
                         [](auto const& info) { return std::string(info.param.name); });

}  // namespace ZB_FILE_LOCAL
