// Whole files and folders: information records, listings, creating, copying, moving, removing
// and volumes, all under a sandboxed host root.

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "manager/files/FileFolders.h"
#include "manager/files/FileManager.h"
#include "manager/files/SpecialFolders.h"
#include "manager/text/ZbString.h"
#include "platform/HostRootSandbox.h"
#include "support/CapturedReports.h"
#include "support/PathTestSupport.h"

namespace ZB_FILE_LOCAL {

namespace fs = std::filesystem;

// The difference between the file manager's dates, counted from 1904, and the host's, counted from
// 1970: 66 years with 17 leap days are 24107 days of 86400 seconds, which gives 2082844800.
constexpr int64_t kSecondsFrom1904To1970 = 2082844800;

// Lets a unique_ptr own a handle. The pointer type is uChar*, so what is stored is the double
// pointer itself, and an empty owner never reaches the deleter.
struct HandleDeleter {
    void operator()(UHandle h) const { DSDisposeHandle(h); }
};
using OwnedHandle = std::unique_ptr<uChar*, HandleDeleter>;

// One decoded listing. Names and entries share their index, and entries stays empty when Read is
// given no entries handle.
struct Listing {
    std::vector<std::string> names;
    std::vector<FDirEntryRec> entries;
};

// The names and entries of listing handles, checked against their sizes.
Listing Read(UHandle names, UHandle entries) {
    // The names handle holds a 32-bit count and then that many length-prefixed names packed
    // without padding. For "a" and "B" that is 4 + 2 + 2 = 8 bytes, so the walk must end exactly
    // at the handle's size; a handle left too long fails the check too.
    Listing out;
    int32_t count = 0;
    std::memcpy(&count, *names, 4);
    int32_t at = 4;
    for (int32_t i = 0; i < count; ++i) {
        unsigned char const* p = *names + at;
        out.names.emplace_back(reinterpret_cast<char const*>(p + 1), p[0]);
        at += 1 + p[0];
    }
    EXPECT_EQ(at, DSGetHandleSize(names));
    if (entries) {
        EXPECT_EQ(DSGetHandleSize(entries), count * 8);
        for (int32_t i = 0; i < count; ++i) {
            FDirEntryRec e;
            // Entries are fixed records of 8 bytes with no count of their own, so their number
            // comes from the names handle. Copying them out keeps them valid after the handle is
            // resized by a later listing.
            std::memcpy(&e, *entries + 8 * i, 8);
            out.entries.push_back(e);
        }
    }
    return out;
}

class FileMgrDirTest : public ZoneTest {
protected:
    void SetUp() override {
        ZoneTest::SetUp();
        fs::create_directories(m_box.Host("/c/d"));
        // The handles are passed to the listing calls by value, so a call can resize them but not
        // replace them. Their first sizes are only a start, and the same pair serves each listing
        // in a test.
        m_names.reset(DSNewHandle(4));
        m_entries.reset(DSNewHandle(0));
    }
    void TearDown() override {
        // Both hooks outlive a test. Without this reset, types installed by one test would show up
        // in the listings and information records of the next.
        FSetResFileTypeSource(nullptr);
        SetRezExtensions(nullptr, nullptr);
    }

    void WriteHost(std::string const& engine, std::string const& bytes) {
        std::ofstream(m_box.Host(engine), std::ios::binary) << bytes;
    }
    std::string ReadHost(std::string const& engine) {
        return m_box.Read(engine);
    }
    // An absolute path of the names after "/c".
    static OwnedPath C(std::initializer_list<std::string> names) {
        // Names are given below "/c", so C({"d", "f"}) is /c/d/f. The returned owner is a
        // temporary in most tests here and lives until the end of the full expression, which is
        // long enough for the call that uses its pointer.
        std::vector<std::string> all{"c"};
        all.insert(all.end(), names.begin(), names.end());
        OwnedPath p(FEmptyPath(nullptr));
        for (std::string const& n : all)
            EXPECT_EQ(FAppendCStrName(p.get(), n.c_str()), mgNoErr);
        return p;
    }
    // Runs one listing into the fixture's handles and decodes it. A null pattern means no filter,
    // while an empty string is passed on as a real pattern of length 0. When an error is expected
    // the handles are not decoded, because their contents say nothing then, and an empty Listing
    // comes back.
    Listing List(Path_t** dir, int32_t options = 0, char const* pattern = nullptr, MgErr expected = mgNoErr) {
        unsigned char pat[256];
        if (pattern)
            CToPStr(pattern, pat);
        EXPECT_EQ(FListDirFiltered(dir, m_names.get(), m_entries.get(), options, pattern ? pat : nullptr), expected);
        return expected == mgNoErr ? Read(m_names.get(), m_entries.get()) : Listing{};
    }

    HostRootSandbox m_box;
    OwnedHandle m_names;
    OwnedHandle m_entries;
};

// Listings -----------------------------------------------------------------------------------

TEST_F(FileMgrDirTest, ListingIsSortedIgnoringCaseWithFlags) {
    WriteHost("/c/d/B", "b");
    WriteHost("/c/d/a", "a");
    WriteHost("/c/d/.hidden", "h");
    fs::create_directory(m_box.Host("/c/d/C"));
    OwnedPath dir = C({"d"});
    // Copies the path's raw data through the handle, so that the later comparison catches a change
    // in any byte and not just in the names.
    std::vector<unsigned char> const before(*reinterpret_cast<unsigned char**>(dir.get()),
                                            *reinterpret_cast<unsigned char**>(dir.get()) + FPathDataSize(dir.get()));
    Listing l = List(dir.get());
    // Plain byte order would put "B" and "C" before "a". Ignoring case gives a, B, C, and the dot
    // sorts ahead of the letters.
    EXPECT_EQ(l.names, (std::vector<std::string>{".hidden", "a", "B", "C"}));
    ASSERT_EQ(l.entries.size(), 4u);
    // A plain file has flag 1 and the file whose name starts with a dot adds 8, giving 9. A folder
    // has no flag set.
    EXPECT_EQ(l.entries[0].flags, 9u);
    EXPECT_EQ(l.entries[1].flags, 1u);
    EXPECT_EQ(l.entries[2].flags, 1u);
    EXPECT_EQ(l.entries[3].flags, 0u);
    // The caller's folder path is as it was.
    std::vector<unsigned char> const after(*reinterpret_cast<unsigned char**>(dir.get()),
                                           *reinterpret_cast<unsigned char**>(dir.get()) + FPathDataSize(dir.get()));
    EXPECT_EQ(before, after);

    // Names only.
    EXPECT_EQ(FListDir(dir.get(), m_names.get(), nullptr), mgNoErr);
    // The entries handle is optional, and the hidden name is still among the four.
    EXPECT_EQ(Read(m_names.get(), nullptr).names.size(), 4u);
}

// A path to a file fails just as a missing folder does, with fnfErr. A relative path and a missing
// names handle are argument errors, so of the two handles only the one for entries may be left
// out.
TEST_F(FileMgrDirTest, ListingErrors) {
    WriteHost("/c/d/file", "x");
    List(C({"d", "file"}).get(), 0, nullptr, fnfErr);
    List(C({"d", "missing"}).get(), 0, nullptr, fnfErr);
    OwnedPath rel = Owned(fRelPath, {"d"});
    List(rel.get(), 0, nullptr, mgArgErr);
    EXPECT_EQ(FListDir(C({"d"}).get(), nullptr, nullptr), mgArgErr);
}

// A pattern has to fit the whole name, ignoring case: "zblog*.txt" takes ZBLOG02.TXT but not
// zblog.txt.bak, which goes on after ".txt". A question mark stands for one character, and a
// backslash makes the star after it literal, so "a\\*b" finds "a*b" but not "axb".
TEST_F(FileMgrDirTest, PatternsKeepTheNamesTheyFit) {
    for (char const* name : {"zblog01.txt", "ZBLOG02.TXT", "zblog.txt.bak", "notes.txt", "a*b", "axb"})
        WriteHost(std::string("/c/d/") + name, "x");
    OwnedPath dir = C({"d"});
    struct Case {
        char const* pattern;
        std::vector<std::string> names;
    } const cases[] = {
        {"zblog*.txt", {"zblog01.txt", "ZBLOG02.TXT"}},
        {"*.txt", {"notes.txt", "zblog01.txt", "ZBLOG02.TXT"}},
        {"zblog0?.txt", {"zblog01.txt", "ZBLOG02.TXT"}},
        {"a\\*b", {"a*b"}},
        {"a*b", {"a*b", "axb"}},
        {"*", {"a*b", "axb", "notes.txt", "zblog.txt.bak", "zblog01.txt", "ZBLOG02.TXT"}},
        {"nothing*", {}},
        {"", {}},
    };
    for (Case const& c : cases) {
        // The handles are reused from case to case, so a short result after a long one must shrink
        // them. After "*" fills in six names, "nothing*" has to leave just the 4-byte count, or
        // the size check in Read fails.
        Listing l = List(dir.get(), 0, c.pattern);
        EXPECT_EQ(l.names, c.names) << c.pattern;
        EXPECT_EQ(l.entries.size(), c.names.size()) << c.pattern;
    }
}

TEST_F(FileMgrDirTest, APatternOfManyStarsFinishesAtOnce) {
    // The name has no "b", so the match must fail. A matcher that tried each way of sharing 250
    // letters among 120 stars would in effect never end, and the test would hang rather than
    // report a wrong result.
    std::string const name(250, 'a');
    WriteHost("/c/d/" + name, "x");
    EXPECT_EQ(List(C({"d"}).get(), 0, (std::string(120, '*') + "b").c_str()).names.size(), 0u);
}

constexpr uint32_t kVIType = 0x56492020;  // "VI  "

// A main extension table with one entry: "vi" stands for kVIType (big-endian, as stored).
void InstallVIExtension() {
    unsigned char const table[] = {0, 0, 0, 1, 0, 0, 0, 0, 0x56, 0x49, 0x20, 0x20, 'v', 'i', 0, 0};
    UHandle h = DSNewHandle(sizeof table);
    // A fatal assertion only leaves the function it stands in, which must return void. The calling
    // test goes on after a failure here.
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, table, sizeof table);
    SetRezExtensions(h, nullptr);
}

// Plays the part of the resource manager for the listing. It knows the last name "r.rsc" alone,
// returning 1 with a type for it, and otherwise returns 0 and leaves the type unset. The length is
// compared first, so memcmp never reads past a shorter name.
int32_t ResFileType(Path_t** p, uint32_t* type) {
    unsigned char const* name = FLastNamePtr(p);
    if (!name || name[0] != 5 || std::memcmp(name + 1, "r.rsc", 5) != 0)
        return 0;
    *type = 0x52535243u;
    return 1;
}

TEST_F(FileMgrDirTest, EntriesCarryTheTypesOfTheirSources) {
    WriteHost("/c/d/main.vi", "x");
    WriteHost("/c/d/r.rsc", "x");
    WriteHost("/c/d/plain", "x");
    // A folder whose name ends in a known extension: it must get neither a type nor the file flag.
    fs::create_directory(m_box.Host("/c/d/sub.vi"));
    InstallVIExtension();
    FSetResFileTypeSource(ResFileType);
    OwnedPath dir = C({"d"});
    Listing l = List(dir.get());
    ASSERT_EQ(l.names, (std::vector<std::string>{"main.vi", "plain", "r.rsc", "sub.vi"}));
    EXPECT_EQ(l.entries[0].flags, kFIsFile | kFHasType);
    EXPECT_EQ(l.entries[0].type, kVIType);
    EXPECT_EQ(l.entries[1].flags, kFIsFile);
    EXPECT_EQ(l.entries[2].flags, kFIsFile);  // the resource manager is asked only with option 1
    EXPECT_EQ(l.entries[3].flags, 0u);
    // With the option set, the hook is asked too and r.rsc gains its type, while main.vi keeps the
    // one it has from the extension table.
    Listing withRes = List(dir.get(), kFListResFileTypes);
    EXPECT_EQ(withRes.entries[2].flags, kFIsFile | kFHasType);
    EXPECT_EQ(withRes.entries[2].type, 0x52535243u);
    EXPECT_EQ(withRes.entries[0].type, kVIType);
    // The hook is given a path that ends in the entry's name, so the folder's path must be back to
    // its own two names once the listing is done.
    EXPECT_EQ(Names(dir.get()), (std::vector<std::string>{"c", "d"}));
}

// Information --------------------------------------------------------------------------------

TEST_F(FileMgrDirTest, InformationOfFilesAndFolders) {
    WriteHost("/c/d/f.bin", "12345");
    WriteHost("/c/d/g", "");
    // Owner read 0400, owner write 0200 and group read 0040 add up to the 0640 expected below.
    fs::permissions(m_box.Host("/c/d/f.bin"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // A date a year back cannot be mistaken for the time at which the test created the file.
    auto const when = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    fs::last_write_time(m_box.Host("/c/d/f.bin"), when);
    FileInfo64 info;
    // The filler shows which fields the call writes. Each field compared with a real value below
    // must have been overwritten, while rfSize still holds the 0xAB bytes and so was left alone.
    std::memset(&info, 0xAB, sizeof info);
    ASSERT_EQ(FGetInfoEx(C({"d", "f.bin"}).get(), &info, 0xEFFFFFFF), mgNoErr);
    EXPECT_EQ(info.type, kFUnknownType);
    EXPECT_EQ(info.creator, kFUnknownType);
    EXPECT_EQ(info.size, 5);
    EXPECT_EQ(info.folder, 0);
    EXPECT_EQ(info.isInvisible, 0);
    EXPECT_EQ(info.permissions, 0640u);
    EXPECT_EQ(info.location[0], 0);
    EXPECT_EQ(info.rfSize, static_cast<int64_t>(0xABABABABABABABABull));
    EXPECT_EQ(info.cdate, info.mdate);
    // The epoch of the file clock differs between standard libraries, so the time is converted to
    // the system clock before it is counted from 1970.
    auto const seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::file_clock::to_sys(when).time_since_epoch())
                             .count();
    // The date is widened to 64 bits before the comparison, so the expected sum is checked in full
    // and not cut to the field's width.
    EXPECT_EQ(int64_t{info.mdate}, seconds + kSecondsFrom1904To1970);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(info.owner + 1), info.owner[0]), "user");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(info.group + 1), info.group[0]), "group");

    ASSERT_EQ(FGetInfoEx(C({"d"}).get(), &info, 0x80), mgNoErr);
    EXPECT_EQ(info.folder, 1);
    // For a folder the size is the number of its entries, here f.bin and g.
    EXPECT_EQ(info.size, 2);

    InstallVIExtension();
    // The file is empty, so its type can come only from the extension in its name. With a known
    // type the creator also changes from unknown to the engine's.
    WriteHost("/c/d/x.vi", "");
    ASSERT_EQ(FGetInfoEx(C({"d", "x.vi"}).get(), &info, 0), mgNoErr);
    EXPECT_EQ(info.type, kVIType);
    EXPECT_EQ(info.creator, kFEngineCreator);

    EXPECT_EQ(FGetInfoEx(C({"d", "none"}).get(), &info, 0), fnfErr);
    EXPECT_EQ(FGetInfoEx(C({"d"}).get(), nullptr, 0), mgArgErr);
    EXPECT_EQ(FGetInfoEx(Owned(fRelPath, {"d"}).get(), &info, 0), mgArgErr);
}

TEST_F(FileMgrDirTest, NarrowInformationAndSettingTimes) {
    WriteHost("/c/d/f", "abc");
    FileInfo info{};
    // A value set beforehand shows that the narrow call leaves rfSize as the caller had it.
    info.rfSize = 77;
    ASSERT_EQ(FGetInfo(C({"d", "f"}).get(), &info), mgNoErr);
    EXPECT_EQ(info.size, 3);
    EXPECT_EQ(info.rfSize, 77);
    // The sum is 3082844800, which fits an unsigned 32-bit field but not a signed one. The host
    // must then report exactly 1000000000 seconds since 1970.
    info.mdate = static_cast<uint32_t>(kSecondsFrom1904To1970 + 1000000000);
    ASSERT_EQ(FSetInfo(C({"d", "f"}).get(), &info), mgNoErr);
    auto const sys = std::chrono::file_clock::to_sys(fs::last_write_time(m_box.Host("/c/d/f")));
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count(), 1000000000);
    EXPECT_EQ(FGetInfo(C({"d", "f"}).get(), nullptr), mgArgErr);
    EXPECT_EQ(FSetInfo(Owned(fRelPath, {"f"}).get(), &info), mgArgErr);
    EXPECT_EQ(FSetInfo(C({"d", "none"}).get(), &info), fnfErr);
}

TEST_F(FileMgrDirTest, AccessRightsAndDefaults) {
    WriteHost("/c/d/f", "");
    fs::permissions(m_box.Host("/c/d/f"), fs::perms::owner_all);
    unsigned char owner[256];
    unsigned char group[256];
    uint32_t perms = 0;
    ASSERT_EQ(FGetAccessRights(C({"d", "f"}).get(), owner, group, &perms), mgNoErr);
    EXPECT_EQ(perms, 0700u);
    // The length byte of "user". The owner and group buffers hold length-prefixed names, so 256
    // bytes are enough for any of them, and leaving either buffer out of this pair is tested next
    // with a null group.
    EXPECT_EQ(owner[0], 4);
    EXPECT_EQ(FGetAccessRights(C({"d", "f"}).get(), owner, nullptr, &perms), mgArgErr);
    EXPECT_EQ(FGetDefPerm(0644), 0644u);

    // Without a handle the call makes a new one holding only the 4-byte count of zero, and the
    // caller must dispose of it.
    LStrHandle fresh = FGetDefGroup(nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ((*fresh)->cnt, 0);
    EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(fresh)), 4);
    // Room for the 4-byte count and 36 characters. A given handle is emptied, shrunk to 4 bytes
    // and returned itself, so it is disposed of once, through the name big.
    LStrHandle big = reinterpret_cast<LStrHandle>(DSNewHandle(40));
    (*big)->cnt = 36;
    EXPECT_EQ(FGetDefGroup(big), big);
    EXPECT_EQ((*big)->cnt, 0);
    EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(big)), 4);
    DSDisposeHandle(reinterpret_cast<UHandle>(fresh));
    DSDisposeHandle(reinterpret_cast<UHandle>(big));
}

TEST_F(FileMgrDirTest, ShortcutsAndCanonicalPaths) {
    WriteHost("/c/d/f", "");
    CapturedReports reports;
    // Starts at a value that is neither answer, so that the zero must have been written by the
    // call. For a file this happens even though the result is mgNotSupported.
    int32_t isShortcut = 7;
    EXPECT_EQ(FIsShortcut(C({"d"}).get(), &isShortcut), mgNoErr);
    EXPECT_EQ(isShortcut, 0);
    isShortcut = 7;
    EXPECT_EQ(FIsShortcut(C({"d", "f"}).get(), &isShortcut), mgNotSupported);
    EXPECT_EQ(isShortcut, 0);
    EXPECT_EQ(FIsShortcut(Owned(fRelPath, {"f"}).get(), &isShortcut), mgArgErr);
    EXPECT_TRUE(reports.contains("FIsShortcut: relative path passed in!"));
    EXPECT_EQ(FIsShortcut(C({"d"}).get(), nullptr), mgArgErr);
    EXPECT_TRUE(reports.contains("FIsShortcut: NULL isShortcut passed in!"));

    fs::create_symlink(m_box.Host("/c/d/f"), m_box.Host("/c/link"));
    // A null path makes the call create one. The later calls pass the same variable, which then
    // holds a path to be refilled.
    Path_t** resolved = nullptr;
    ASSERT_EQ(FGetCanonicalPath(C({"link"}).get(), &resolved), mgNoErr);
    EXPECT_EQ(Names(resolved), (std::vector<std::string>{"c", "d", "f"}));
    // An up-level component is resolved too, into the existing handle.
    ASSERT_EQ(FGetCanonicalPath(Owned(fAbsPath, {"c", "d", "", "d", "f"}).get(), &resolved), mgNoErr);
    EXPECT_EQ(Names(resolved), (std::vector<std::string>{"c", "d", "f"}));
    EXPECT_EQ(FGetCanonicalPath(C({"none"}).get(), &resolved), fnfErr);
    // The empty absolute path is the root itself and resolves to an empty path, not to an error.
    OwnedPath root(FEmptyPath(nullptr));
    ASSERT_EQ(FGetCanonicalPath(root.get(), &resolved), mgNoErr);
    EXPECT_TRUE(FIsEmptyPath(resolved));
    FDestroyPath(&resolved);
    // A link out of the host root is refused.
    fs::create_symlink("/", m_box.Host("/c/out"));
    EXPECT_EQ(FGetCanonicalPath(C({"out"}).get(), &resolved), fNoPerm);
    // The old path was destroyed before this call, so a refusal must leave the pointer null rather
    // than hand out a partly resolved path.
    EXPECT_EQ(resolved, nullptr);
    EXPECT_EQ(FGetCanonicalPath(Owned(fRelPath, {"f"}).get(), &resolved), mgArgErr);
    EXPECT_TRUE(reports.contains("FGetCanonicalPath: relative path passed in!"));
    EXPECT_EQ(FGetCanonicalPath(C({"d"}).get(), nullptr), mgArgErr);
    EXPECT_TRUE(reports.contains("FGetCanonicalPath: NULL resolvedPath passed in!"));
}

// The answer is 1 only for something that is there and is not a regular file. A missing item and a
// null path also give 0, so 0 does not prove that a file exists.
TEST_F(FileMgrDirTest, ExistsNotRegular) {
    WriteHost("/c/d/f", "");
    EXPECT_EQ(FExistsNotRegular(C({"d"}).get()), 1);
    EXPECT_EQ(FExistsNotRegular(C({"d", "f"}).get()), 0);
    EXPECT_EQ(FExistsNotRegular(C({"d", "none"}).get()), 0);
    EXPECT_EQ(FExistsNotRegular(nullptr), 0);
}

// Folders ------------------------------------------------------------------------------------

TEST_F(FileMgrDirTest, NewFolderWithParents) {
    // Only /c/a exists beforehand, so one call has to make both b and c.
    fs::create_directory(m_box.Host("/c/a"));
    ASSERT_EQ(FNewDirWithParents(C({"a", "b", "c"}).get()), mgNoErr);
    EXPECT_TRUE(fs::is_directory(m_box.Host("/c/a/b/c")));
    // Finding the whole folder already there counts as success, unlike with FNewDir below, which
    // reports fDupPath. A file in the way is an error, whether it stands in the middle of the path
    // or at its end.
    EXPECT_EQ(FNewDirWithParents(C({"a", "b", "c"}).get()), mgNoErr);
    WriteHost("/c/a/file", "");
    EXPECT_EQ(FNewDirWithParents(C({"a", "file", "c"}).get()), bogusError);
    EXPECT_EQ(FNewDirWithParents(C({"a", "file"}).get()), bogusError);
    EXPECT_EQ(FNewDirWithParents(Owned(fRelPath, {"x"}).get()), mgArgErr);
    EXPECT_EQ(FNewDir(C({"a", "b"}).get(), 0755), fDupPath);
    // FNewDir makes just the last folder and does not create the missing parent q.
    EXPECT_EQ(FNewDir(C({"q", "r"}).get(), 0755), fnfErr);
}

// Copying, moving, removing ------------------------------------------------------------------

TEST_F(FileMgrDirTest, CopyRefusesAnExistingDestination) {
    WriteHost("/c/d/src", "new contents");
    WriteHost("/c/d/dst", "old");
    EXPECT_EQ(FCopy(C({"d", "src"}).get(), C({"d", "dst"}).get()), fDupPath);
    EXPECT_EQ(ReadHost("/c/d/dst"), "old");
    ASSERT_EQ(FCopyOver(C({"d", "src"}).get(), C({"d", "dst"}).get()), mgNoErr);
    EXPECT_EQ(ReadHost("/c/d/dst"), "new contents");
    // The new source is shorter than what the destination holds. Unless the destination is cut
    // first, it would read "xew contents".
    WriteHost("/c/d/src", "x");
    ASSERT_EQ(FCopyOver(C({"d", "src"}).get(), C({"d", "dst"}).get()), mgNoErr);
    EXPECT_EQ(ReadHost("/c/d/dst"), "x");
}

TEST_F(FileMgrDirTest, CopyKeepsTheModificationTimeAndLargeContents) {
    // 24593 bytes, which is not a multiple of 8192, so a copy made in blocks also has to handle a
    // short last piece. The fill runs through all 256 byte values, zero and line ends among them.
    std::string big(3 * 8192 + 17, 0);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 31);
    WriteHost("/c/d/src", big);
    auto const when = fs::file_time_type::clock::now() - std::chrono::hours(1000);
    fs::last_write_time(m_box.Host("/c/d/src"), when);
    ASSERT_EQ(FCopy(C({"d", "src"}).get(), C({"d", "dst"}).get()), mgNoErr);
    EXPECT_EQ(ReadHost("/c/d/dst"), big);
    auto const copied = fs::last_write_time(m_box.Host("/c/d/dst"));
    // The difference is cut to whole seconds, so losing the fraction of a second in the copied
    // time is allowed.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(copied - when).count(), 0);
    EXPECT_EQ(FCopy(C({"d", "none"}).get(), C({"d", "other"}).get()), fnfErr);
    // The missing source must be noticed without leaving an empty destination behind.
    EXPECT_FALSE(fs::exists(m_box.Host("/c/d/other")));
    EXPECT_EQ(FCopy(C({"d", "src"}).get(), C({"nofolder", "x"}).get()), fnfErr);
    EXPECT_EQ(FCopy(Owned(fRelPath, {"a"}).get(), C({"d", "x"}).get()), mgArgErr);
}

TEST_F(FileMgrDirTest, CopyingAFileOntoItselfKeepsIt) {
    WriteHost("/c/d/f", "precious");
    // Source and destination are one file here. Cutting the destination on opening would destroy
    // the contents before they were read, and a replacing move that removed its destination first
    // would lose them as well.
    EXPECT_EQ(FCopyOver(C({"d", "f"}).get(), C({"d", "f"}).get()), mgNoErr);
    EXPECT_EQ(ReadHost("/c/d/f"), "precious");
    EXPECT_EQ(FMoveReplace(C({"d", "f"}).get(), C({"d", "f"}).get()), mgNoErr);
    EXPECT_EQ(ReadHost("/c/d/f"), "precious");
    EXPECT_EQ(FCopy(C({"d", "f"}).get(), C({"d", "f"}).get()), fDupPath);
}

// A folder is no source for a file copy. The failure must also leave nothing under the new name,
// even if the destination was opened before reading failed.
TEST_F(FileMgrDirTest, CopyOfAFolderFailsAndLeavesNoDestination) {
    fs::create_directory(m_box.Host("/c/d/sub"));
    EXPECT_EQ(FCopy(C({"d", "sub"}).get(), C({"d", "copy"}).get()), fIOErr);
    EXPECT_FALSE(fs::exists(m_box.Host("/c/d/copy")));
}

TEST_F(FileMgrDirTest, MoveRenamesAndRefusesToReplace) {
    WriteHost("/c/d/a", "A");
    WriteHost("/c/d/b", "B");
    EXPECT_EQ(FMove(C({"d", "a"}).get(), C({"d", "b"}).get()), fDupPath);
    // A refused move changes neither side, so both files are read back.
    EXPECT_EQ(ReadHost("/c/d/a"), "A");
    EXPECT_EQ(ReadHost("/c/d/b"), "B");
    ASSERT_EQ(FMove(C({"d", "a"}).get(), C({"d", "c"}).get()), mgNoErr);
    EXPECT_FALSE(fs::exists(m_box.Host("/c/d/a")));
    EXPECT_EQ(ReadHost("/c/d/c"), "A");
    EXPECT_EQ(FMove(C({"d", "none"}).get(), C({"d", "x"}).get()), fnfErr);
    ASSERT_EQ(FMoveReplace(C({"d", "c"}).get(), C({"d", "b"}).get()), mgNoErr);
    EXPECT_EQ(ReadHost("/c/d/b"), "A");
    EXPECT_FALSE(fs::exists(m_box.Host("/c/d/c")));
    EXPECT_EQ(FMoveReplace(Owned(fRelPath, {"a"}).get(), C({"d", "b"}).get()), mgArgErr);
}

TEST_F(FileMgrDirTest, Remove) {
    WriteHost("/c/d/f", "");
    fs::create_directories(m_box.Host("/c/d/full/x"));
    fs::create_directory(m_box.Host("/c/d/empty"));
    EXPECT_EQ(FRemove(C({"d", "f"}).get()), mgNoErr);
    EXPECT_FALSE(fs::exists(m_box.Host("/c/d/f")));
    EXPECT_EQ(FRemove(C({"d", "empty"}).get()), mgNoErr);
    // Only the failure matters for a folder that is not empty, not its code. The check after it
    // makes sure that nothing inside was removed on the way.
    EXPECT_NE(FRemove(C({"d", "full"}).get()), mgNoErr);
    EXPECT_TRUE(fs::exists(m_box.Host("/c/d/full/x")));
    EXPECT_EQ(FRemove(C({"d", "none"}).get()), fnfErr);
    EXPECT_EQ(FRemove(Owned(fRelPath, {"f"}).get()), mgArgErr);
}

// A link is removed itself, whatever it points to or whether it points
// anywhere; a rename never replaces what is at the destination.
TEST_F(FileMgrDirTest, LinksAreRemovedThemselvesAndARenameReplacesNothing) {
    fs::create_directories(m_box.Host("/c/d/target/inner"));
    fs::create_directory_symlink(m_box.Host("/c/d/target"), m_box.Host("/c/d/folder-link"));
    fs::create_symlink(m_box.Host("/c/d/nowhere"), m_box.Host("/c/d/dangling"));
    EXPECT_TRUE(FIsLink(C({"d", "folder-link"}).get()));
    EXPECT_TRUE(FIsLink(C({"d", "dangling"}).get()));
    EXPECT_FALSE(FIsLink(C({"d", "target"}).get()));
    EXPECT_FALSE(FIsLink(C({"d", "none"}).get()));
    EXPECT_EQ(FRemove(C({"d", "folder-link"}).get()), mgNoErr);
    EXPECT_EQ(FRemove(C({"d", "dangling"}).get()), mgNoErr);
    // symlink_status looks at the link itself. A plain exists follows links and would be false for
    // the dangling one even if it had not been removed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_box.Host("/c/d/folder-link"))));
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_box.Host("/c/d/dangling"))));
    EXPECT_TRUE(fs::is_directory(m_box.Host("/c/d/target/inner")));

    WriteHost("/c/d/a", "A");
    // To a check that follows links, this destination looks free. The rename must still see the
    // link and refuse with fDupPath instead of replacing it.
    fs::create_symlink(m_box.Host("/c/d/nowhere"), m_box.Host("/c/d/dangling"));
    EXPECT_EQ(FRename(C({"d", "a"}).get(), C({"d", "target"}).get()), fDupPath);
    EXPECT_EQ(FRename(C({"d", "a"}).get(), C({"d", "dangling"}).get()), fDupPath);
    EXPECT_EQ(FRename(C({"d", "a"}).get(), C({"d", "b"}).get()), mgNoErr);
    EXPECT_EQ(ReadHost("/c/d/b"), "A");
    EXPECT_EQ(FRename(C({"d", "none"}).get(), C({"d", "x"}).get()), fnfErr);
}

TEST_F(FileMgrDirTest, RemoveKeepsAFileThatCannotBeWritten) {
    WriteHost("/c/d/ro", "keep");
    // On POSIX hosts, removing a name depends on the rights to its folder and not to the file, so
    // the host alone would allow it. The refusal has to come from FRemove looking at the file.
    fs::permissions(m_box.Host("/c/d/ro"), fs::perms::owner_read);
    // A privileged user may write any file; then there is nothing to refuse.
    if (std::ofstream(m_box.Host("/c/d/ro"), std::ios::app))
        GTEST_SKIP() << "the file stays writable for this user";
    EXPECT_EQ(FRemove(C({"d", "ro"}).get()), fNoPerm);
    EXPECT_EQ(ReadHost("/c/d/ro"), "keep");
}

TEST_F(FileMgrDirTest, MoveAcrossFileSystemsCopiesAndRemovesTheSource) {
    // The sandbox's own folder name is reused so that other runs do not share this folder. If it
    // cannot be created, or is there already, the test is skipped.
    fs::path const other = fs::path("/dev/shm") / m_box.Dir().filename();
    std::error_code ec;
    if (!fs::create_directory(other, ec))
        GTEST_SKIP() << "no second file system at /dev/shm";
    fs::create_directory_symlink(other, m_box.Host("/c/shm"));
    Path_t** vol = nullptr;
    ASSERT_EQ(FMGetVolPath(C({"shm"}).get(), &vol), mgNoErr);
    // The volume path of /c/shm keeps both names only if a new file system starts at shm. On a
    // shared one it is just "c", and a move would be a plain rename that proves nothing here.
    bool const crosses = Names(vol).size() == 2;
    FDestroyPath(&vol);
    if (crosses) {
        WriteHost("/c/d/f", "moved");
        EXPECT_EQ(FMove(C({"d", "f"}).get(), C({"shm", "f"}).get()), mgNoErr);
        EXPECT_FALSE(fs::exists(m_box.Host("/c/d/f")));
        EXPECT_EQ(ReadHost("/c/shm/f"), "moved");
    }
    // This folder lies outside the sandbox, so the test removes it itself, and does so before the
    // skip below leaves the function.
    fs::remove_all(other);
    if (!crosses)
        GTEST_SKIP() << "/dev/shm lies on the same file system";
}

// Volumes ------------------------------------------------------------------------------------

TEST_F(FileMgrDirTest, VolumeInformation) {
    WriteHost("/c/d/f", "");
    // Negative starting values cannot pass for sizes, so the comparisons below show that both were
    // filled in.
    double freeBytes = -1;
    double totalBytes = -1;
    ASSERT_EQ(FMGetVolInfo(C({"d", "f"}).get(), &freeBytes, &totalBytes), mgNoErr);
    EXPECT_GT(totalBytes, 0);
    EXPECT_GE(totalBytes, freeBytes);
    EXPECT_EQ(FMGetVolInfo(C({"d", "f"}).get(), nullptr, nullptr), mgNoErr);

    // The path is kept in a variable because FGetVolInfo cuts it down to its volume in place,
    // which is checked after the call.
    OwnedPath p = C({"d", "f"});
    uint32_t sizes[3] = {};
    ASSERT_EQ(FGetVolInfo(p.get(), sizes), mgNoErr);
    // The 32-bit total is held at 0xFFFFFFFF when the volume is larger: 500000000000 bytes gives
    // 4294967295, not the low 32 bits. The second number is the free space and cannot exceed the
    // total.
    EXPECT_EQ(sizes[0], totalBytes > 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(totalBytes));
    EXPECT_LE(sizes[1], sizes[0]);
    // The whole sandbox lies on one file system: the volume is the first name.
    EXPECT_EQ(Names(p.get()), (std::vector<std::string>{"c"}));

    Path_t** vol = nullptr;
    ASSERT_EQ(FMGetVolPath(C({"d", "f"}).get(), &vol), mgNoErr);
    EXPECT_EQ(Names(vol), (std::vector<std::string>{"c"}));
    FDestroyPath(&vol);
    // The file itself need not be asked about for this to fail: the folder "none" is already
    // missing.
    EXPECT_EQ(FMGetVolPath(C({"none", "f"}).get(), &vol), fnfErr);
    FDestroyPath(&vol);
    EXPECT_EQ(FGetVolInfo(C({"d"}).get(), nullptr), mgArgErr);
    EXPECT_EQ(FMGetVolInfo(Owned(fRelPath, {"d"}).get(), &freeBytes, nullptr), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL
