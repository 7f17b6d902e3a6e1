// The archive directory: entry lengths, the bounded walk and lookups.
#include <gtest/gtest.h>

#include "editor/archive/ArchiveDirectory.h"
#include "editor/archive/ArchiveMembers.h"
#include "editor/archive/ArchiveTestSupport.h"
#include "support/TestConfig.h"

namespace archivetest {
namespace {

class ArchiveDirectory : public ArchiveTest {};

TEST_F(ArchiveDirectory, EntryLengthFollowsTheNameLength) {
    struct {
        uint32_t name, length;
    } const table[] = {{0, 36}, {1, 36}, {3, 36}, {4, 40}, {7, 40}, {8, 44}, {255, 288}};
    for (auto const& row : table)
        EXPECT_EQ(ADEntryLength(row.name), row.length) << row.name;
}

TEST_F(ArchiveDirectory, WalkFindsEachEntryAfterNamesOfEveryLength) {
    Bytes const dir = Directory({{1, kVIFileType, ""}, {2, kVIFileType, "abc"}, {3, kVIFileType, "abcd"},
                                 {4, kCtlFileType, "last.ctl"}});
    ADirView const view(dir.data(), uint32_t(dir.size()));
    EXPECT_EQ(dir.size(), 24u + 36 + 36 + 40 + 44);
    EXPECT_EQ(view.Count(), 4);
    ASSERT_NE(view.ForId(4), nullptr);
    EXPECT_EQ(view.ForId(4) - dir.data(), 24 + 36 + 36 + 40);
    EXPECT_EQ(view.ForName(reinterpret_cast<ConstPStr>("\4ABCD")), view.ForId(3));
    EXPECT_EQ(view.ForName(reinterpret_cast<ConstPStr>("\3abd")), nullptr);
}

TEST_F(ArchiveDirectory, WalkStopsAtTheBytesThereWhateverTheCountSays) {
    Bytes dir = Directory({{1, kVIFileType, "one"}, {2, kVIFileType, "two"}}, 2, 1000);
    ADirView const view(dir.data(), uint32_t(dir.size()));
    EXPECT_EQ(view.Count(), 2);
    EXPECT_EQ(view.ForId(999), nullptr);
    // A name running past the end is no entry.
    dir[24 + 36 + 32] = 200;
    EXPECT_EQ(ADirView(dir.data(), uint32_t(dir.size())).Count(), 1);
    // Too short for a header, or a negative count: no entries.
    EXPECT_EQ(ADirView(dir.data(), 20).Count(), 0);
    Bytes negative = Directory({{1, kVIFileType, "one"}});
    negative[20] = 0xFF;
    EXPECT_EQ(ADirView(negative.data(), uint32_t(negative.size())).Count(), 0);
}

TEST_F(ArchiveDirectory, EntryInfoIgnoresCaseAndReportsTheEntrysWords) {
    WriteArchive("lib.zlib", {{7, kVIFileType, "Main.vi", 0x10, 0x08208000}, {9, Code("TEXT"), "notes.txt"}});
    RsrcFile_t* ref = nullptr;
    OwnedPath path = PathOf("lib.zlib");
    ASSERT_EQ(OpenArchive(path.get(), &ref, 1), mgNoErr);
    uint32_t type = 0, version = 0, flags = 0;
    int32_t id = 0;
    EXPECT_EQ(ArchiveGetEntryInfo(ref, reinterpret_cast<ConstPStr>("\7MAIN.VI"), &type, &id, &version), mgNoErr);
    EXPECT_EQ(type, kVIFileType);
    EXPECT_EQ(id, 7);
    EXPECT_EQ(version, 0x08208000u);
    EXPECT_EQ(ArchiveGetEntryFlags(ref, reinterpret_cast<ConstPStr>("\7main.vi"), &flags), mgNoErr);
    EXPECT_EQ(flags, 0x10u);
    EXPECT_EQ(ArchiveGetEntryInfo(ref, reinterpret_cast<ConstPStr>("\6absent"), &type, &id, nullptr), fnfErr);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(ArchiveGetEntryFlags(ref, reinterpret_cast<ConstPStr>("\6absent"), &flags), fnfErr);
    EXPECT_EQ(GetADEntryForName(ref, reinterpret_cast<ConstPStr>("\011NOTES.TXT")), GetADEntryForId(ref, 9));
    EXPECT_EQ(CloseArchive(ref), mgNoErr);
}

TEST_F(ArchiveDirectory, FileWithoutDirectoryHasNoEntries) {
    WriteResFile("plain.rsrc", {{Code("TEST"), 0, {1}, ""}}, Code("ZBIN"));
    OwnedPath path = PathOf("plain.rsrc");
    RsrcFile_t* ref = nullptr;
    ASSERT_EQ(ROpenFile(path.get(), 1, &ref, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(GetADEntryForName(ref, reinterpret_cast<ConstPStr>("\1a")), nullptr);
    EXPECT_EQ(ArchiveGetEntryInfo(ref, reinterpret_cast<ConstPStr>("\1a"), nullptr, nullptr, nullptr), fnfErr);
    RCloseFile(ref);
}

TEST_F(ArchiveDirectory, FileInArchiveAndFileInfo) {
    WriteArchive("lib.zlib", {{3, kCtlFileType, "Knob.ctl", 0, 0, 3000000000u, 2900000000u}});
    OwnedPath path = PathOf("lib.zlib");
    uint32_t type = 0;
    EXPECT_EQ(FileInArchive(path.get(), reinterpret_cast<ConstPStr>("\010knob.CTL"), &type), mgNoErr);
    EXPECT_EQ(type, kCtlFileType);
    EXPECT_EQ(FileInArchive(path.get(), reinterpret_cast<ConstPStr>("\4none"), &type), fnfErr);
    OwnedPath missing = PathOf("missing.zlib");
    EXPECT_NE(FileInArchive(missing.get(), reinterpret_cast<ConstPStr>("\010Knob.ctl"), nullptr), mgNoErr);
    uint32_t info[4] = {};
    OwnedPath member = MemberPath("lib.zlib", "Knob.ctl");
    EXPECT_EQ(ArchiveGetFileInfoByPath(member.get(), info), mgNoErr);
    EXPECT_EQ(info[0], kCtlFileType);
    EXPECT_EQ(info[1], kArchiveCreator);
    EXPECT_EQ(info[2], 2900000000u);
    EXPECT_EQ(info[3], 3000000000u);
    OwnedPath other = MemberPath("lib.zlib", "Other.ctl");
    EXPECT_EQ(ArchiveGetFileInfoByPath(other.get(), info), fnfErr);
    EXPECT_EQ(ArchiveCacheOpenCount(), 0);
}

TEST_F(ArchiveDirectory, ArchiveAwareExistence) {
    WriteArchive("lib.zlib", {{3, kVIFileType, "a.vi"}});
    OwnedPath member = MemberPath("lib.zlib", "A.VI");
    OwnedPath absent = MemberPath("lib.zlib", "b.vi");
    OwnedPath folder = Owned(0, {"c", "r"});
    OwnedPath archive = PathOf("lib.zlib");
    EXPECT_EQ(ArchiveAwareFExists(member.get()), 1);
    EXPECT_EQ(ArchiveAwareFExists(absent.get()), 0);
    EXPECT_EQ(ArchiveAwareFExists(folder.get()), 2);
    EXPECT_EQ(ArchiveAwareFExists(archive.get()), 1);
}

TEST_F(ArchiveDirectory, IsArchiveByItsResourceFileType) {
    WriteArchive("lib.zlib", {});
    WriteResFile("vi.rsrc", {{Code("TEST"), 0, {1}, ""}}, Code("ZBIN"));
    OwnedPath lib = PathOf("lib.zlib"), vi = PathOf("vi.rsrc"), none = PathOf("none");
    MgErr err = 1;
    EXPECT_TRUE(FIsArchive(lib.get(), &err));
    EXPECT_EQ(err, mgNoErr);
    EXPECT_FALSE(FIsArchive(vi.get(), &err));
    EXPECT_FALSE(FIsArchive(none.get(), &err));
    EXPECT_NE(err, mgNoErr);
}

TEST_F(ArchiveDirectory, VIVersionFromZBSROrTheVIResource) {
    Bytes zbin(100, 0);
    zbin[96] = 0x08;
    zbin[97] = 0x20;
    WriteResFile("both.vi", {{kZBSRType, 0, {0x09, 0, 0x80, 0x01}, ""}, {kVIFileType, 0, zbin, ""}}, Code("ZBIN"));
    WriteResFile("zbin.vi", {{kVIFileType, 0, zbin, ""}}, Code("ZBIN"));
    WriteResFile("none.vi", {{Code("TEST"), 0, {1}, ""}}, Code("ZBIN"));
    struct {
        char const* name;
        MgErr err;
        uint32_t version;
    } const cases[] = {{"both.vi", mgNoErr, 0x09008001}, {"zbin.vi", mgNoErr, 0x08200000}, {"none.vi", 15, 0}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedPath p = PathOf(c.name);
        RsrcFile_t* ref = nullptr;
        ASSERT_EQ(ROpenFile(p.get(), 1, &ref, nullptr, nullptr), mgNoErr);
        uint32_t version = 77;
        EXPECT_EQ(GetResFileVIVersion(ref, &version), c.err);
        EXPECT_EQ(version, c.version);
        RCloseFile(ref);
    }
}

TEST_F(ArchiveDirectory, MemoryThresholdReadsTheKeyAndReplacesNegativeValues) {
    TestConfig config;
    EXPECT_EQ(ReadMaxVISizeForMemoryUncompress(), 4194304);
    config.SetLong("maxVISizeForMemoryUncompress", 1000);
    EXPECT_EQ(ReadMaxVISizeForMemoryUncompress(), 1000);
    config.SetLong("maxVISizeForMemoryUncompress", -1);
    EXPECT_EQ(ReadMaxVISizeForMemoryUncompress(), 4194304);
}

}  // namespace
}  // namespace archivetest
