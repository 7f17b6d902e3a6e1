#include "platform/PlatformFiles.h"

#include "platform/HostRootSandbox.h"
#include "platform/PlatformFileAccess.h"
#include "platform/PlatformStatus.h"
#include "platform/ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <grp.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ZB_FILE_LOCAL {

namespace fs = std::filesystem;

// Takes a host path, not an engine path, so the file is made without the code under test. The
// unnamed stream closes at the end of its statement, so the bytes can be read as soon as this
// returns, and an existing file is replaced.
void WriteHostFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Sets the process's file-creation mask for one scope.
class ScopedUmask {
public:
    // umask hands back the previous mask while setting the new one, so nothing has to be read
    // beforehand.
    explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) {}
    // The mask belongs to the process, so leaving it changed would alter the modes of files that
    // later tests create.
    ~ScopedUmask() { ::umask(m_old); }

private:
    mode_t m_old;
};

// A group lookup that finds group 4242 once its buffer is at least s_needed bytes, and counts
// its calls.
std::size_t s_needed = 0;
int s_lookups = 0;
// Has the shape of getgrnam_r: ERANGE asks the caller to come back with a larger buffer. Only
// gr_gid is filled in, so a caller must not read the name or members from this entry.
int LookupNeedingRoom(const char*, struct group* entry, char*, std::size_t size, struct group** found) {
    ++s_lookups;
    *found = nullptr;
    if (size < s_needed) return ERANGE;
    entry->gr_gid = 4242;
    *found = entry;
    return 0;
}
// getgrnam_r reports an unknown name as success with a null result, so a caller that looked at the
// return value alone would use an entry that was never filled.
int LookupFindingNothing(const char*, struct group*, char*, std::size_t, struct group** found) {
    *found = nullptr;
    return 0;
}
// Any error other than ERANGE has to end the search and reach the caller as it is.
int LookupFailing(const char*, struct group*, char*, std::size_t, struct group** found) {
    *found = nullptr;
    return EIO;
}

// Keeps the permission, set-id and sticky bits and drops the file type: 0100750 becomes 0750. A
// failed stat gives 0, which can't be told from a file with no permission bits.
mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(PlatformHostRoot, MapsEnginePathsUnderTheRoot) {
    HostRootSandbox box;
    const std::string root = box.Dir().string();
    // The ".." parts are folded in the text, without asking the disk: /c/../tmp/a works although
    // no c folder was made. What counts is the depth reached: /c/x/../../.. goes down two and up
    // three, so it leaves the root and gives EACCES. A path that doesn't start with a slash, the
    // empty one included, gives EINVAL.
    struct Case {
        const char* engine;
        int err;
        std::string host;
    } cases[] = {
        {"/", 0, root},
        {"/c/ql-rt/system", 0, root + "/c/ql-rt/system"},
        {"/c/./x//y/", 0, root + "/c/x/y"},
        {"/c/../tmp/a", 0, root + "/tmp/a"},
        {"/c/..", 0, root},
        {"/..", EACCES, ""},
        {"/c/../../etc/passwd", EACCES, ""},
        {"/c/x/../../..", EACCES, ""},
        {"c/x", EINVAL, ""},
        {"", EINVAL, ""},
    };
    for (const Case& c : cases) {
        // A marker that no mapping could produce shows that a refused path leaves the caller's
        // string untouched.
        std::string host = "unchanged";
        EXPECT_EQ(PlatformMapPath(c.engine, &host), c.err) << c.engine;
        EXPECT_EQ(host, c.err == 0 ? c.host : "unchanged") << c.engine;
    }
    std::string host;
    EXPECT_EQ(PlatformMapPath(nullptr, &host), EINVAL);
}

TEST(PlatformHostRoot, FailuresLeaveTheTaskErrorNumber) {
    HostRootSandbox box;
    // Starts from a known value, so the ENOENT seen below must come from the call.
    errnoSet(0);
    PlatformFileStatus st;
    EXPECT_EQ(PlatformGetStatus("/missing", &st), ENOENT);
    EXPECT_EQ(errnoGet(), ENOENT);
    std::string host;
    // Mapping alone records its error too, replacing the ENOENT left by the status call.
    EXPECT_EQ(PlatformMapPath("/..", &host), EACCES);
    EXPECT_EQ(errnoGet(), EACCES);
    EXPECT_EQ(PlatformMapPath("/c", &host), 0);
    EXPECT_EQ(errnoGet(), EACCES);  // success leaves it
}

TEST(PlatformHostRoot, OverlongHostPathIsRefused) {
    HostRootSandbox box;
    // Each round adds 9 characters, so the loop stops after 556 rounds at 5004, past Linux's 4096
    // limit for a path. The parts are 8 characters long, so it is the whole length that is refused
    // and not a single name.
    std::string engine;
    while (engine.size() < 5000) engine += "/abcdefgh";
    std::string host;
    EXPECT_EQ(PlatformMapPath(engine.c_str(), &host), ENAMETOOLONG);
}

TEST(PlatformHostRoot, DefaultComesFromTheEnvironment) {
    HostRootSandbox box;
    std::string const root = box.Host("/env").string();
    ScopedEnv env("ZB_HOST_ROOT", (root + "/").c_str());
    // Null withdraws the root that was set, which lets the variable decide again. The slash added
    // to the variable's value must not show up in the result, or joined paths would hold a double
    // slash.
    PlatformSetHostRoot(nullptr);
    EXPECT_EQ(PlatformHostRoot(), root);
}

// Each source is a folder of the test's own root.
TEST(PlatformHostRoot, DefaultTakesTheFirstSourceThatIsSet) {
    HostRootSandbox box;
    std::string const env = box.Host("/env").string();
    std::string const state = box.Host("/state").string();
    std::string const home = box.Host("/home").string();
    std::string const tmp = box.Host("/tmp").string();
    // The user's number is part of the name, so two users sharing one temporary folder get
    // different roots.
    std::string const fallback = tmp + kPlatformTempStatePrefix + std::to_string(getuid());
    std::string const ownState = state + kPlatformStateFolder;
    std::string const homeState = home + kPlatformHomeStateFolder + kPlatformStateFolder;
    // The sources are listed in order of rank. The first is used as it stands, while the others
    // get a suffix. Null and empty both count as not set, and a relative state or home folder is
    // passed over: with no variable and "relative" for state, the answer comes from home. The
    // pointers borrow from the strings above, which have to outlive the table.
    struct Case {
        PlatformRootSources sources;
        std::string expected;
    } const cases[] = {
        {{env.c_str(), state.c_str(), home.c_str(), tmp.c_str()}, env},
        {{"", state.c_str(), home.c_str(), tmp.c_str()}, ownState},
        {{nullptr, state.c_str(), home.c_str(), tmp.c_str()}, ownState},
        {{nullptr, nullptr, home.c_str(), tmp.c_str()}, homeState},
        {{nullptr, "relative", home.c_str(), tmp.c_str()}, homeState},
        {{nullptr, nullptr, "relative", tmp.c_str()}, fallback},
        {{nullptr, "", "", tmp.c_str()}, fallback},
        {{nullptr, nullptr, nullptr, tmp.c_str()}, fallback},
    };
    for (Case const& c : cases) EXPECT_EQ(PlatformDefaultHostRoot(c.sources), c.expected);
}

TEST(PlatformHostRoot, SetRootOverridesTheEnvironment) {
    HostRootSandbox box;
    std::string const env = box.Host("/env").string();
    std::string const set = box.Host("/set").string();
    ScopedEnv variable("ZB_HOST_ROOT", env.c_str());
    // A root set by call wins over the variable, and all its trailing slashes go, not just one.
    PlatformSetHostRoot((set + "//").c_str());
    EXPECT_EQ(PlatformHostRoot(), set);
    std::string host;
    ASSERT_EQ(PlatformMapPath("/c/x", &host), 0);
    EXPECT_EQ(host, set + "/c/x");

    // A relative root is made absolute from the current folder.
    PlatformSetHostRoot("relative/dir");
    EXPECT_EQ(PlatformHostRoot(), fs::current_path().string() + "/relative/dir");

    // The bare slash is the edge case of trimming and joining: it must not be trimmed to nothing,
    // and /c/x must not become //c/x.
    PlatformSetHostRoot("/");
    ASSERT_EQ(PlatformMapPath("/c/x", &host), 0);
    EXPECT_EQ(host, "/c/x");
    ASSERT_EQ(PlatformMapPath("/", &host), 0);
    EXPECT_EQ(host, "/");

    // The variable is still set here, so withdrawing the root uncovers it again.
    PlatformSetHostRoot(nullptr);
    EXPECT_EQ(PlatformHostRoot(), env);
}

TEST(PlatformHostRoot, CreateRootMakesMissingParents) {
    HostRootSandbox box;
    // Neither a nor b exists yet, so making only the last folder would fail.
    const fs::path deep = box.Dir() / "a" / "b" / "c";
    PlatformSetHostRoot(deep.c_str());
    EXPECT_EQ(PlatformCreateHostRoot(), 0);
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_EQ(PlatformCreateHostRoot(), 0);  // already there
}

// A scratch root is new and empty each time, and goes with all it holds,
// links removed and not followed.
TEST(PlatformHostRoot, ScratchRootsAreNewAndRemovedWithTheirContents) {
    HostRootSandbox box;
    fs::create_directories(box.Host("/kept"));
    fs::create_directories(box.Host("/tmp"));
    // Scratch roots are made under TMPDIR, so pointing it into the sandbox keeps them there and
    // makes the parent folder known.
    ScopedEnv tmp("TMPDIR", box.Host("/tmp").c_str());
    std::string first, second;
    ASSERT_EQ(PlatformMakeScratchRoot(&first), 0);
    ASSERT_EQ(PlatformMakeScratchRoot(&second), 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(fs::path(first).parent_path(), box.Host("/tmp"));
    EXPECT_TRUE(fs::is_empty(first));
    fs::create_directories(first + "/c/tmp");
    std::ofstream(first + "/c/tmp/log.txt") << "x";
    // The link leads out of the tree to be removed. A removal that followed it would reach /kept,
    // which is checked below.
    fs::create_directory_symlink(box.Host("/kept"), first + "/c/link");
    EXPECT_EQ(PlatformRemoveHostTree(first), 0);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(fs::is_directory(box.Host("/kept")));
    // Removing a tree that is already gone is reported, not taken as success.
    EXPECT_EQ(PlatformRemoveHostTree(first), ENOENT);
    EXPECT_EQ(PlatformRemoveHostTree(second), 0);
}

TEST(PlatformHostRoot, WritableFoldersAreToldFromMissingOnes) {
    HostRootSandbox box;
    fs::create_directories(box.Host("/c/tmp"));
    EXPECT_EQ(PlatformCheckWritable("/"), 0);
    EXPECT_EQ(PlatformCheckWritable("/c/tmp"), 0);
    EXPECT_EQ(PlatformCheckWritable("/c/none"), ENOENT);
}

TEST(PlatformHostRoot, CurrentFolderIsSeenInsideTheRootOnly) {
    HostRootSandbox box;
    // The working folder belongs to the process, so it is saved here and put back as the last
    // step, while the sandbox still exists.
    const fs::path old = fs::current_path();
    std::string engine;
    // This folder lies outside the root and so has no engine path, which is reported as ENOENT.
    fs::current_path(fs::temp_directory_path());
    EXPECT_EQ(PlatformGetCwd(&engine), ENOENT);
    fs::create_directories(box.Host("/c/work"));
    fs::current_path(box.Host("/c/work"));
    EXPECT_EQ(PlatformGetCwd(&engine), 0);
    EXPECT_EQ(engine, "/c/work");
    // The root itself must read as a slash. Cutting the root's text off the front would leave an
    // empty string.
    fs::current_path(box.Dir());
    EXPECT_EQ(PlatformGetCwd(&engine), 0);
    EXPECT_EQ(engine, "/");
    fs::current_path(old);
}

TEST(PlatformHostRoot, DefaultIOPath) {
    HostRootSandbox box;
    EXPECT_EQ(PlatformDefaultIOPath(), "/c");
    PlatformSetDefaultIOPath("/c/data");
    EXPECT_EQ(PlatformDefaultIOPath(), "/c/data");
    // Puts back the value that the first check of this test expects.
    PlatformSetDefaultIOPath("/c");
}

class PlatformFilesTest : public ::testing::Test {
protected:
    // Opening a file doesn't create its parent folders, so /c has to exist before the tests open
    // files in it.
    void SetUp() override { fs::create_directories(m_box.Host("/c")); }
    HostRootSandbox m_box;
};

TEST_F(PlatformFilesTest, WriteSeekReadRoundTrip) {
    PlatformFile* f = nullptr;
    ASSERT_EQ(PlatformFileOpen("/c/data.bin", PlatformFileMode::kTruncateReadWrite, &f), 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(PlatformFileWrite(f, "0123456789", 10), 10u);
    std::int64_t pos = -1;
    EXPECT_EQ(PlatformFileTell(f, &pos), 0);
    EXPECT_EQ(pos, 10);
    // The write left the position at 10, so without this the read would find nothing. From 3, four
    // bytes give "3456".
    EXPECT_EQ(PlatformFileSeek(f, 3, PlatformSeekFrom::kStart), 0);
    char buf[16] = {};
    EXPECT_EQ(PlatformFileRead(f, buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "3456");
    // Two back from the end of ten bytes is position 8, so a request for 16 yields only 2. The
    // short read sets the end mark but not the error mark.
    EXPECT_EQ(PlatformFileSeek(f, -2, PlatformSeekFrom::kEnd), 0);
    EXPECT_EQ(PlatformFileRead(f, buf, 16), 2u);
    EXPECT_TRUE(PlatformFileAtEnd(f));
    EXPECT_FALSE(PlatformFileHasError(f));
    PlatformFileClearIndicators(f);
    EXPECT_FALSE(PlatformFileAtEnd(f));
    EXPECT_EQ(PlatformFileFlush(f), 0);
    EXPECT_EQ(PlatformFileSync(f), 0);
    EXPECT_EQ(PlatformFileClose(f), 0);
    EXPECT_EQ(ReadHostFile(m_box.Host("/c/data.bin")), "0123456789");
}

TEST_F(PlatformFilesTest, OpenModes) {
    WriteHostFile(m_box.Host("/c/f.txt"), "abc");
    PlatformFile* f = nullptr;

    ASSERT_EQ(PlatformFileOpen("/c/f.txt", PlatformFileMode::kRead, &f), 0);
    // The refusal shows as a count of 0 and a set error mark, not as an error number, and closing
    // still succeeds.
    EXPECT_EQ(PlatformFileWrite(f, "x", 1), 0u);  // read only
    EXPECT_TRUE(PlatformFileHasError(f));
    EXPECT_EQ(PlatformFileClose(f), 0);

    // Opens at the start with the content kept, so one byte overwrites the "a".
    ASSERT_EQ(PlatformFileOpen("/c/f.txt", PlatformFileMode::kReadWrite, &f), 0);
    EXPECT_EQ(PlatformFileWrite(f, "X", 1), 1u);
    EXPECT_EQ(PlatformFileClose(f), 0);
    EXPECT_EQ(ReadHostFile(m_box.Host("/c/f.txt")), "Xbc");

    ASSERT_EQ(PlatformFileOpen("/c/f.txt", PlatformFileMode::kAppendRead, &f), 0);
    EXPECT_EQ(PlatformFileWrite(f, "d", 1), 1u);
    EXPECT_EQ(PlatformFileClose(f), 0);
    EXPECT_EQ(ReadHostFile(m_box.Host("/c/f.txt")), "Xbcd");

    // Opening alone empties the file; nothing is written.
    ASSERT_EQ(PlatformFileOpen("/c/f.txt", PlatformFileMode::kTruncate, &f), 0);
    EXPECT_EQ(PlatformFileClose(f), 0);
    EXPECT_EQ(ReadHostFile(m_box.Host("/c/f.txt")), "");
}

TEST_F(PlatformFilesTest, OpenFailuresLeaveNoFile) {
    // Starts as a non-null address that is never used as a file, so the null seen afterwards
    // proves that a failed open clears the pointer.
    PlatformFile* f = reinterpret_cast<PlatformFile*>(&m_box);
    EXPECT_EQ(PlatformFileOpen("/c/missing.txt", PlatformFileMode::kRead, &f), ENOENT);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(PlatformFileOpen("/nodir/x.txt", PlatformFileMode::kTruncate, &f), ENOENT);
    EXPECT_EQ(PlatformFileOpen("/../outside.txt", PlatformFileMode::kTruncate, &f), EACCES);
    // The refusal has to come before anything is created, so no file may appear beside the root.
    EXPECT_FALSE(fs::exists(m_box.Dir().parent_path() / "outside.txt"));
    EXPECT_EQ(PlatformFileOpen("relative.txt", PlatformFileMode::kTruncate, &f), EINVAL);
    EXPECT_EQ(f, nullptr);
}

TEST_F(PlatformFilesTest, LargeOffsetsAndTruncate) {
    PlatformFile* f = nullptr;
    ASSERT_EQ(PlatformFileOpen("/c/big.bin", PlatformFileMode::kTruncateReadWrite, &f), 0);
    // This is 4294967306, which would shrink to 10 if a size or offset passed through 32 bits.
    const std::int64_t beyond4G = (std::int64_t{1} << 32) + 10;
    // Lengthening the file this way needs no four gigabytes of writes.
    ASSERT_EQ(PlatformFileTruncate(f, beyond4G), 0);
    PlatformFileStatus st;
    ASSERT_EQ(PlatformFileGetStatus(f, &st), 0);
    EXPECT_EQ(st.size, beyond4G);
    ASSERT_EQ(PlatformFileSeek(f, 0, PlatformSeekFrom::kEnd), 0);
    std::int64_t pos = 0;
    ASSERT_EQ(PlatformFileTell(f, &pos), 0);
    EXPECT_EQ(pos, beyond4G);
    EXPECT_EQ(PlatformFileTruncate(f, 5), 0);
    ASSERT_EQ(PlatformFileGetStatus(f, &st), 0);
    EXPECT_EQ(st.size, 5);
    EXPECT_EQ(PlatformFileTruncate(f, -1), EINVAL);
    EXPECT_EQ(PlatformFileClose(f), 0);
}

TEST_F(PlatformFilesTest, StatusOfFilesAndFolders) {
    WriteHostFile(m_box.Host("/c/f.txt"), "hello");
    PlatformFileStatus st;
    ASSERT_EQ(PlatformGetStatus("/c/f.txt", &st), 0);
    EXPECT_FALSE(st.isDirectory);
    EXPECT_EQ(st.size, 5);
    ASSERT_EQ(PlatformGetStatus("/c", &st), 0);
    EXPECT_TRUE(st.isDirectory);
    EXPECT_EQ(PlatformGetStatus("/c/none", &st), ENOENT);

    fs::permissions(m_box.Host("/c/f.txt"), fs::perms::owner_read);
    ASSERT_EQ(PlatformGetStatus("/c/f.txt", &st), 0);
    EXPECT_EQ(st.permissions, 0400u);

    // The two times differ, so swapping access and modification time would be noticed.
    ASSERT_EQ(PlatformSetTimes("/c/f.txt", 1000000, 2000000), 0);
    ASSERT_EQ(PlatformGetStatus("/c/f.txt", &st), 0);
    EXPECT_EQ(st.accessTime, 1000000);
    EXPECT_EQ(st.modTime, 2000000);

    PlatformVolumeStatus vol;
    ASSERT_EQ(PlatformGetVolumeStatus("/c", &vol), 0);
    EXPECT_GT(vol.totalBytes, 0u);
    EXPECT_GT(vol.blockSize, 0u);
}

TEST_F(PlatformFilesTest, FolderAndNameOperations) {
    EXPECT_EQ(PlatformMakeDir("/c/sub", 0777), 0);
    EXPECT_TRUE(fs::is_directory(m_box.Host("/c/sub")));
    // An existing folder is an error here, unlike in PlatformCreateHostRoot, which accepts one.
    EXPECT_EQ(PlatformMakeDir("/c/sub", 0777), EEXIST);
    WriteHostFile(m_box.Host("/c/sub/a.txt"), "a");
    WriteHostFile(m_box.Host("/c/sub/b.txt"), "b");

    PlatformDir* dir = nullptr;
    ASSERT_EQ(PlatformDirOpen("/c/sub", &dir), 0);
    std::vector<std::string> names;
    for (;;) {
        std::string name;
        bool atEnd = false;
        // The end of the listing comes as a flag with a return of 0, so a non-zero return is a
        // real failure. The entries "." and ".." are not handed out, as the exact comparison below
        // shows.
        ASSERT_EQ(PlatformDirNext(dir, &name, &atEnd), 0);
        if (atEnd) break;
        names.push_back(name);
    }
    PlatformDirClose(dir);
    // A folder is listed in no fixed order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt"}));
    // The pointer still holds the closed folder's address, so the null below shows that the failed
    // open cleared it.
    EXPECT_EQ(PlatformDirOpen("/c/nothing", &dir), ENOENT);
    EXPECT_EQ(dir, nullptr);

    EXPECT_EQ(PlatformRename("/c/sub/a.txt", "/c/moved.txt"), 0);
    EXPECT_EQ(ReadHostFile(m_box.Host("/c/moved.txt")), "a");
    // The target is confined to the root just as the source is.
    EXPECT_EQ(PlatformRename("/c/moved.txt", "/../escaped.txt"), EACCES);
    EXPECT_EQ(PlatformRemoveDir("/c/sub"), ENOTEMPTY);
    EXPECT_EQ(PlatformRemoveFile("/c/sub/b.txt"), 0);
    EXPECT_EQ(PlatformRemoveDir("/c/sub"), 0);
    EXPECT_EQ(PlatformRemoveFile("/c/sub/b.txt"), ENOENT);
}

TEST_F(PlatformFilesTest, SetAccessGivesOnlyThePermissionBitsUnderTheMask) {
    // The mask is applied by the call itself: 07777 loses its top three bits to become 0777, and
    // 027 taken from that leaves 0750. Likewise 04644 becomes 0640.
    ScopedUmask const mask(027);
    PlatformFile* f = nullptr;
    ASSERT_EQ(PlatformFileOpen("/c/access.bin", PlatformFileMode::kTruncate, &f), 0);
    EXPECT_EQ(PlatformFileSetAccess(f, 07777, nullptr), 0);
    EXPECT_EQ(ModeOf(m_box.Host("/c/access.bin")), 0750u) << "no set-id or sticky bit";
    // An ordinary user may give a file only to a group they belong to, so the process's own group
    // is used.
    struct group const* own = ::getgrgid(::getegid());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(PlatformFileSetAccess(f, 04644, own->gr_name), 0);
    EXPECT_EQ(ModeOf(m_box.Host("/c/access.bin")), 0640u);
    EXPECT_EQ(PlatformFileSetAccess(f, 0644, "zb-no-such-group"), EINVAL);
    EXPECT_EQ(PlatformFileSetAccess(nullptr, 0644, nullptr), EBADF);
    EXPECT_EQ(PlatformFileClose(f), 0);
}

TEST(PlatformFileAccess, GroupLookupGrowsItsBufferWithinALimit) {
    HostRootSandbox box;
    // The sizes sit on both sides of the limit: a lookup needing exactly the limit succeeds, and
    // one needing a byte more ends with ERANGE and doesn't grow forever.
    struct Case {
        const char* what;
        PlatformGroupLookup lookup;
        std::size_t needed;
        int err;
    };
    Case const cases[] = {
        {"fits at once", LookupNeedingRoom, 0, 0},
        {"needs a larger buffer", LookupNeedingRoom, 64 * 1024, 0},
        {"needs the largest", LookupNeedingRoom, kPlatformGroupBufferLimit, 0},
        {"never fits", LookupNeedingRoom, kPlatformGroupBufferLimit + 1, ERANGE},
        {"unknown group", LookupFindingNothing, 0, EINVAL},
        {"lookup fails", LookupFailing, 0, EIO},
    };
    for (Case const& c : cases) {
        // Both globals carry over from the previous case, so they are set anew before the lookup
        // runs.
        s_needed = c.needed;
        s_lookups = 0;
        gid_t gid = 7;
        EXPECT_EQ(PlatformGroupId("staff", &gid, c.lookup), c.err) << c.what;
        EXPECT_EQ(gid, c.err == 0 ? 4242u : 7u) << c.what;
        // Bounds the number of tries, so growing the buffer in small steps would fail here.
        EXPECT_LE(s_lookups, 12) << c.what;
    }
    gid_t gid = 0;
    struct group const* own = ::getgrgid(::getegid());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(PlatformGroupId(own->gr_name, &gid), 0);
    EXPECT_EQ(gid, ::getegid());
}

TEST_F(PlatformFilesTest, ProcessMaskIsReadFromTheStatusFileElseKeptFromTheStart) {
    // The mask's digits are octal, and the line is found among others.
    WriteHostFile(m_box.Host("/c/status"), "Name:\tzb\nUmask:\t0023\nState:\tR\n");
    EXPECT_EQ(PlatformProcessMask(m_box.Host("/c/status").c_str()), 023u);
    const std::string missing = m_box.Host("/c/none").string();
    mode_t const kept = PlatformProcessMask(missing.c_str());
    // Flipping the low six bits ensures that the new mask differs from the kept one: 022 would
    // become 055.
    ScopedUmask const other(kept ^ 077);
    EXPECT_EQ(PlatformProcessMask(missing.c_str()), kept) << "the mask read once is kept";
    // Only a system with this file can show a later change of mask.
    if (fs::exists("/proc/self/status")) {
        EXPECT_EQ(PlatformProcessMask(), kept ^ 077) << "the system's status file follows the mask";
    }
}

}  // namespace ZB_FILE_LOCAL
