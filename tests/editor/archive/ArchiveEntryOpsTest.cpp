// Removing and renaming members, their entry flags and the palette-menu
// records: what completes here, what is refused, and the reports.
#include "editor/archive/ArchiveWriteSupport.h"

#include "editor/archive/ArchiveAdd.h"
#include "editor/archive/ArchiveDirectory.h"
#include "editor/archive/ArchiveEntryOps.h"
#include "editor/archive/ArchiveMembers.h"
#include "editor/archive/ArchivePaletteEdit.h"
#include "manager/numeric/ByteOrder.h"
#include "panel/load/VIPaletteInfo.h"

namespace archivetest {
namespace {

// A 'PLM2' of the records: (flags, marker, name).
struct PalmRecord {
    uint8_t flags;
    int32_t marker;
    std::string name;
};
Bytes PLM2(std::vector<PalmRecord> const& records) {
    Bytes b = {0, 0, 0, uint8_t(records.size())};
    for (PalmRecord const& r : records) {
        size_t const start = b.size();
        b.insert(b.end(), {0, 0, r.flags, 0});
        Put32(b, uint32_t(r.marker));
        Bytes const name = PStr(r.name);
        b.insert(b.end(), name.begin(), name.end());
        b.resize(start + ((9 + r.name.size() + 1) & ~size_t(1)), 0);
    }
    return b;
}
Bytes CPST(std::vector<std::string> const& names) {
    Bytes b;
    Put32(b, uint32_t(names.size()));
    for (std::string const& n : names) {
        Bytes const p = PStr(n);
        b.insert(b.end(), p.begin(), p.end());
    }
    return b;
}

class ArchiveEntryOpsTest : public ArchiveWriteTest {
protected:
    RsrcFile_t* Archive(std::vector<Entry> const& entries, std::vector<Res> members = {}) {
        WriteArchive("ops.zbl", entries, members);
        return OpenRW("ops.zbl");
    }
    static Bytes Directory(RsrcFile_t* ref) { return Resource(ref, Code("ADir"), 0); }
};

TEST_F(ArchiveEntryOpsTest, EntryFlagsAreSetAndClearedByName) {
    RsrcFile_t* ref = Archive({{1, Code("TEXT"), "a", 0x90}});
    EXPECT_EQ(ArchiveSetEntryFlags(ref, PStr("A").data(), 0x01, 0x80), mgNoErr);
    uint32_t flags = 0;
    EXPECT_EQ(ArchiveGetEntryFlags(ref, PStr("a").data(), &flags), mgNoErr);
    EXPECT_EQ(flags, 0x11u);
    EXPECT_EQ(ArchiveSetEntryFlags(ref, PStr("b").data(), 1, 0), fnfErr);
    EXPECT_EQ(RCloseFile(ref), mgNoErr);
}

TEST_F(ArchiveEntryOpsTest, RemovingAnAbsentMemberIsFifteen) {
    RsrcFile_t* ref = Archive({{1, Code("TEXT"), "a"}});
    EXPECT_EQ(ArchiveRemoveFile(ref, PStr("b").data()), 15);
    EXPECT_EQ(ArchiveRemoveFile(ref, PStr("A").data()), mgNotSupported);
    EXPECT_EQ(RCloseFile(ref), mgNoErr);
}

TEST_F(ArchiveEntryOpsTest, RenamingMovesTheFollowingEntriesAndRenamesTheData) {
    std::vector<Entry> const entries = {{1, Code("TEXT"), "abc", 0, 5, 6, 7}, {2, Code("TEXT"), "next", 0x10}};
    for (std::string const to : {"abcdefgh", "a", "ABC", "abcd"}) {
        RsrcFile_t* ref = Archive(entries, {{Code("ZCRF"), 1, {0, 0, 0, 1, 9}, "abc"}});
        ASSERT_EQ(ArchiveRenameEntry(ref, PStr("abc").data(), PStr(to).data()), mgNoErr) << to;
        std::vector<Entry> renamed = entries;
        renamed[0].name = to;
        EXPECT_EQ(Directory(ref), archivetest::Directory(renamed)) << to;
        EXPECT_EQ(ResourceName(ref, Code("ZCRF"), 1), to);
        EXPECT_EQ(Resource(ref, Code("ZCRF"), 1), (Bytes{0, 0, 0, 1, 9}));
        EXPECT_EQ(RCloseFile(ref), mgNoErr);
    }
}

TEST_F(ArchiveEntryOpsTest, RenamingRefusesADuplicateOrAnAbsentName) {
    RsrcFile_t* ref = Archive({{1, Code("TEXT"), "a"}, {2, Code("TEXT"), "b"}});
    Bytes const before = Directory(ref);
    EXPECT_EQ(ArchiveRenameEntry(ref, PStr("a").data(), PStr("B").data()), 10);
    EXPECT_EQ(ArchiveRenameEntry(ref, PStr("c").data(), PStr("d").data()), fnfErr);
    EXPECT_EQ(Directory(ref), before);
    EXPECT_EQ(RCloseFile(ref), mgNoErr);
}

TEST_F(ArchiveEntryOpsTest, RenamingByPathOpensTheArchiveForWritingWhichIsRefused) {
    WriteArchive("lib.zbl", {{1, Code("TEXT"), "a"}});
    OwnedPath from = MemberPath("lib.zbl", "a");
    OwnedPath to = MemberPath("lib.zbl", "b");
    EXPECT_EQ(ArchiveRenameMember(from.get(), to.get()), mgNotSupported);
}

TEST_F(ArchiveEntryOpsTest, PaletteFlagsChangeOnTheMembersRecordOnly) {
    Bytes const records = PLM2({{0x01, 0, "a.vi"}, {0x02, -1, "a.vi"}, {0x04, -1, "b.vi"}});
    RsrcFile_t* ref =
        Archive({}, {{Code("PLM2"), -1, records, ""}, {Code("CPST"), -1, CPST({"a.vi", "A.VI", "b.vi"}), ""}});
    int8_t old = 0;
    EXPECT_EQ(ArchiveSetEntryPalmFlags(ref, kVIFileType, PStr("A.vi").data(), 0x81, 0x02, &old), mgNoErr);
    EXPECT_EQ(old, 0x02);
    Bytes expected = records;
    expected[4 + 14 + 2] = 0x81;
    EXPECT_EQ(Resource(ref, Code("PLM2"), -1), expected);
    EXPECT_EQ(ArchiveSetEntryPalmFlags(ref, kVIFileType, PStr("c.vi").data(), 1, 0, &old), mgNoErr);
    EXPECT_EQ(old, 0);
    EXPECT_EQ(m_reports.count(), 0u);
    EXPECT_EQ(ArchiveSetEntryPalmFlags(ref, kCtlFileType, PStr("a.vi").data(), 1, 0, &old), 15);
    EXPECT_EQ(m_reports.last().text, "ArchiveSetEntryPalmFlags got error 15");
    EXPECT_EQ(m_reports.last().level, kDPrintf);
    EXPECT_EQ(RCloseFile(ref), mgNoErr);
}

TEST_F(ArchiveEntryOpsTest, APaletteRecordListShorterThanItsCountIsWalkedOnlyAsFarAsItGoes) {
    Bytes records = PLM2({{0x02, -1, "a.vi"}});
    records[3] = 9;
    RsrcFile_t* ref = Archive({}, {{Code("PLM2"), -1, records, ""}, {Code("CPST"), -1, CPST({"x", "a.vi", "y"}), ""}});
    int8_t old = 0;
    EXPECT_EQ(ArchiveSetEntryPalmFlags(ref, kVIFileType, PStr("y").data(), 1, 0, &old), mgNoErr);
    EXPECT_EQ(Resource(ref, Code("PLM2"), -1), records);
    EXPECT_EQ(RCloseFile(ref), mgNoErr);
}

TEST_F(ArchiveEntryOpsTest, APaletteNameIsRenamedInItsList) {
    RsrcFile_t* ref = Archive({}, {{Code("CPST"), -2, CPST({"one", "two", "three"}), ""}});
    EXPECT_EQ(RenamePALMEntry(ref, kCtlFileType, PStr("TWO").data(), PStr("second").data()), mgNoErr);
    EXPECT_EQ(Resource(ref, Code("CPST"), -2), CPST({"one", "second", "three"}));
    EXPECT_EQ(RenamePALMEntry(ref, kCtlFileType, PStr("second").data(), PStr("2").data()), mgNoErr);
    EXPECT_EQ(Resource(ref, Code("CPST"), -2), CPST({"one", "2", "three"}));
    EXPECT_EQ(RenamePALMEntry(ref, kCtlFileType, PStr("none").data(), PStr("x").data()), mgArgErr);
    EXPECT_EQ(RenamePALMEntry(ref, kVIFileType, PStr("one").data(), PStr("x").data()), 15);
    EXPECT_EQ(RenamePALMEntry(ref, Code("TEXT"), PStr("one").data(), PStr("x").data()), mgArgErr);
    EXPECT_EQ(m_reports.last().text,
              "invalid fileType: " + std::to_string(int32_t(Code("TEXT"))) + " passed to RenamePALMEntry");
    EXPECT_EQ(m_reports.last().level, kDWarnInternal);
    EXPECT_EQ(RCloseFile(ref), mgNoErr);
}

TEST_F(ArchiveEntryOpsTest, PaletteRecordsAreNeitherAddedNorRemovedHere) {
    RsrcFile_t* ref = CreateOpen();
    EXPECT_EQ(AddPALMEntry(ref, 1, kVIFileType, PStr("a.vi").data()), mgNotSupported);
    EXPECT_EQ(RmvPALMEntry(ref, PStr("a.vi").data()), mgNotSupported);
    EXPECT_EQ(RCloseFile(ref), mgNoErr);
}

TEST_F(ArchiveEntryOpsTest, ExamplesAreMarkedByANonZeroFirstWord) {
    RsrcFile_t* ref = Archive({}, {{Code("HLPX"), 1, {0, 0, 0, 2}, ""}, {Code("HLPX"), 2, {0, 0, 0, 0}, ""},
                                   {Code("HLPX"), 3, {1}, ""}});
    EXPECT_TRUE(HasExamplesResource(ref, 1));
    EXPECT_FALSE(HasExamplesResource(ref, 2));
    EXPECT_FALSE(HasExamplesResource(ref, 3));
    EXPECT_FALSE(HasExamplesResource(ref, 4));
    EXPECT_EQ(RCloseFile(ref), mgNoErr);
}

}  // namespace
}  // namespace archivetest
