// Adding and replacing members, read back through the archive reader: ids,
// directory entries, flags, times, data, the name list and the palette
// information of VIs; and the adds this system cannot complete, which leave
// the archive file as it was.
#include "editor/archive/ArchiveWriteSupport.h"

#include <functional>

#include "editor/archive/ArchiveAdd.h"
#include "editor/archive/ArchiveDirectory.h"
#include "editor/archive/ArchiveEntryOps.h"
#include "editor/archive/ArchiveList.h"
#include "editor/archive/ArchiveMembers.h"
#include "editor/archive/ArchiveOpen.h"
#include "manager/files/FileFolders.h"
#include "panel/load/VITypeResource.h"

namespace archivetest {
namespace {

// The tests write an archive, change it through a writable refnum, mostly by way of AddBytes, and
// then look at the stored resources and the directory entries. Where the written file matters, the
// refnum is closed first and the archive is opened again by OpenArchive or compared as raw bytes.
// A member is known by one id, shared by its directory entry and the resources stored for it, so
// most checks look up a type together with that id. WriteArchiveWithPalettes supplies starting
// states that adding alone would not give, such as chosen ids and flags. The refusal tests take a
// copy beforehand and compare it afterwards.
Bytes const kEmptyPalette(4, 0);

class ArchiveAddTest : public ArchiveWriteTest {
protected:
    // Wraps the bytes in a new handle and adds them under the given name. The default times
    // differ, 200 for modification and 100 for creation, so a mix-up of the two shows in the
    // read-back. noPalette defaults to 1 because a new VI or control added with 0 is refused.
    static MgErr AddBytes(RsrcFile_t* ref, std::string const& name, Bytes const& data, uint32_t type,
                          int32_t* id = nullptr, uint32_t options = 0, int32_t noPalette = 1, uint32_t mod = 200,
                          uint32_t create = 100) {
        return ArchiveAddMemoryFile(ref, HandleOf(data), mod, create, PStr(name).data(), type, kVIVersion, id,
                                    noPalette, options);
    }
    // Entries and palette resources, as an archive writer of another kind
    // would leave them.
    void WriteArchiveWithPalettes(std::string const& name, std::vector<Entry> const& entries,
                                  std::vector<Res> members = {}) {
        // These are the four palette resources a new archive holds, two types under the ids -1 and
        // -2. The member list is taken by value, so adding them leaves the caller's list alone.
        for (int32_t id : {-1, -2}) {
            members.push_back({Code("PLM2"), id, kEmptyPalette, ""});
            members.push_back({Code("CPST"), id, kEmptyPalette, ""});
        }
        WriteArchive(name, entries, members);
    }
    // The start value 0xDEAD matches none of the expected flags, so a look-up that fails or stores
    // nothing cannot pass for an entry with flags 0.
    static uint32_t FlagsOf(RsrcFile_t* ref, std::string const& name) {
        uint32_t flags = 0xDEAD;
        EXPECT_EQ(ArchiveGetEntryFlags(ref, PStr(name).data(), &flags), mgNoErr);
        return flags;
    }
    // Gives the count stated in the directory header. ANewIdIsTheLargestPlusOne compares Count()
    // as well, so that the header and the entries are seen to agree.
    static int32_t DirectoryCount(RsrcFile_t* ref) {
        UHandle dir = nullptr;
        EXPECT_EQ(ArchiveGetDirectory(ref, &dir), mgNoErr);
        return ADirView(dir).DeclaredCount();
    }
};

TEST_F(ArchiveAddTest, TheFirstMemberGetsIdOneAndReadsBackThroughTheArchiveReader) {
    RsrcFile_t* ref = CreateOpen();
    Bytes const data = Pattern(5000);
    int32_t id = 0;
    ASSERT_EQ(AddBytes(ref, "notes.txt", data, Code("TEXT"), &id, kAddTopLevel), mgNoErr);
    EXPECT_EQ(id, 1);
    // The header takes 24 bytes. An entry takes the name length plus 36, rounded down to a
    // multiple of four: for the nine letters of "notes.txt" that is 45, so 44, and the directory
    // comes to 68 bytes. The entry therefore starts right after the header, and the zeros that
    // fill a new directory up to 60 bytes do not stay in front of it.
    EXPECT_EQ(Resource(ref, Code("ADir"), 0).size(), 24u + ADEntryLength(9));
    // The refnum has to be closed before the reader opens the path, so that the checks below see
    // what reached the file.
    ASSERT_EQ(RCloseFile(ref), mgNoErr);

    OwnedPath path = PathOf("lib.zbl");
    RsrcFile_t* archive = nullptr;
    ASSERT_EQ(OpenArchive(path.get(), &archive, 1), mgNoErr);
    uint32_t type = 0, version = 0;
    int32_t foundId = 0;
    // The name is asked for in capitals although it was added in small letters: look-up ignores
    // case.
    ASSERT_EQ(ArchiveGetEntryInfo(archive, PStr("NOTES.TXT").data(), &type, &foundId, &version), mgNoErr);
    EXPECT_EQ(type, Code("TEXT"));
    EXPECT_EQ(foundId, 1);
    EXPECT_EQ(version, kVIVersion);
    EXPECT_EQ(FlagsOf(archive, "notes.txt"), kADTopLevel);
    UHandle h = nullptr;
    ASSERT_EQ(ArchiveExtractResourceHandle(archive, PStr("notes.txt").data(), &h), mgNoErr);
    EXPECT_EQ(BytesOf(h), data);
    DSDisposeHandle(h);
    UHandle names = DSNewHandle(0);
    ASSERT_EQ(ArchiveListDir(archive, names, nullptr, nullptr, 0, 0, nullptr), mgNoErr);
    Bytes expected = {0, 0, 0, 1};
    Bytes const name = PStr("notes.txt");
    expected.insert(expected.end(), name.begin(), name.end());
    Bytes listed = BytesOf(names);
    // The list starts with a four-byte count in the machine's own byte order, hence the memcpy,
    // and the names follow as Pascal strings. With one member, everything after the count is that
    // one name.
    int32_t count = 0;
    std::memcpy(&count, listed.data(), 4);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Bytes(listed.begin() + 4, listed.end()), name);
    DSDisposeHandle(names);
    // A TEXT member gets no name list; that belongs to VIs and controls.
    EXPECT_EQ(Resource(archive, Code("STR#"), 1), Bytes{});
    EXPECT_EQ(CloseArchive(archive), mgNoErr);

    // The four words are type, creator, creation time and modification time. The times come in the
    // reverse of the order in which AddBytes passes them on, so 100 stands before 200.
    uint32_t info[4] = {};
    ASSERT_EQ(ArchiveGetFileInfo(path.get(), PStr("notes.txt").data(), info), mgNoErr);
    EXPECT_EQ(info[0], Code("TEXT"));
    EXPECT_EQ(info[1], Code("ZMBL"));
    EXPECT_EQ(info[2], 100u);
    EXPECT_EQ(info[3], 200u);
}

// With the ids 3 and 7 taken, the next is 8. Neither the gap at 1 nor the number of entries plus
// one, which would be 3, is used.
TEST_F(ArchiveAddTest, ANewIdIsTheLargestPlusOne) {
    WriteArchiveWithPalettes("ids.zbl", {{3, Code("TEXT"), "three"}, {7, Code("TEXT"), "seven"}});
    RsrcFile_t* ref = OpenRW("ids.zbl");
    int32_t id = 0;
    ASSERT_EQ(AddBytes(ref, "next", {1}, Code("TEXT"), &id), mgNoErr);
    EXPECT_EQ(id, 8);
    EXPECT_EQ(DirectoryCount(ref), 3);
    UHandle dir = nullptr;
    ASSERT_EQ(ArchiveGetDirectory(ref, &dir), mgNoErr);
    EXPECT_EQ(ADirView(dir).Count(), 3);
    // Uncompressed member data lie in a UCRF resource that carries the member's id and name.
    EXPECT_EQ(Resource(ref, Code("UCRF"), 8), Bytes{1});
    EXPECT_EQ(ResourceName(ref, Code("UCRF"), 8), "next");
    EXPECT_EQ(RCloseFile(ref), mgNoErr);
}

// The largest id taken: a new member is refused with the archive as it was.
TEST_F(ArchiveAddTest, ADirectoryWhoseIdsAreUsedUpTakesNoNewMember) {
    // One more than INT32_MAX does not fit an int32_t and would wrap to INT32_MIN. The test
    // therefore also looks for a resource under that id, and checks that the caller's id variable
    // keeps its 0.
    WriteArchiveWithPalettes("full.zbl", {{INT32_MAX, Code("TEXT"), "last"}});
    RsrcFile_t* ref = OpenRW("full.zbl");
    Bytes const before = Resource(ref, Code("ADir"), 0);
    int32_t id = 0;
    EXPECT_EQ(AddBytes(ref, "next", {1}, Code("TEXT"), &id), mgArgErr);
    EXPECT_EQ(Resource(ref, Code("ADir"), 0), before);
    EXPECT_EQ(ResourceName(ref, Code("UCRF"), INT32_MIN), "<none>");
    EXPECT_EQ(id, 0);
    EXPECT_EQ(RCloseFile(ref), mgNoErr);
}

// A successful add takes over the handle itself and makes no copy, so the resource found under the
// new id is the same pointer. The caller must not dispose of it afterwards, which is why this test
// has no DSDisposeHandle.
TEST_F(ArchiveAddTest, TheArchiveKeepsTheDataHandleItStores) {
    RsrcFile_t* ref = CreateOpen();
    UHandle data = HandleOf({4, 5, 6});
    int32_t id = 0;
    ASSERT_EQ(ArchiveAddMemoryFile(ref, data, 1, 1, PStr("d").data(), Code("TEXT"), 0, &id, 0, 0), mgNoErr);
    UHandle stored = nullptr;
    ASSERT_EQ(RGet(ref, Code("UCRF"), id, &stored), mgNoErr);
    EXPECT_EQ(stored, data);
    EXPECT_EQ(RCloseFile(ref), mgNoErr);
}

TEST_F(ArchiveAddTest, OptionBitsSixteenAndThirtySetTheFlagsOfANewEntry) {
    struct Case {
        uint32_t options;
        uint32_t flags;
    };
    // Top level gives 0x10 and the other option gives 0x80, alone or together. The last case sets
    // bits 0 and 17, which must leave the flags at 0.
    Case const cases[] = {{0, 0}, {kAddTopLevel, 0x10}, {kAddFlag80, 0x80}, {kAddTopLevel | kAddFlag80, 0x90},
                          {0x1 | 0x20000, 0}};
    RsrcFile_t* ref = CreateOpen();
    for (size_t i = 0; i < std::size(cases); ++i) {
        // A fresh name for each case makes every add a new entry. A repeated name would be a
        // replacement, where the flags follow other rules.
        std::string const name = "m" + std::to_string(i);
        ASSERT_EQ(AddBytes(ref, name, {1}, Code("TEXT"), nullptr, cases[i].options), mgNoErr);
        EXPECT_EQ(FlagsOf(ref, name), cases[i].flags) << i;
    }
    EXPECT_EQ(RCloseFile(ref), mgNoErr);
}

TEST_F(ArchiveAddTest, AReplacedEntryKeepsItsTopLevelFlagAndTakesFlag80FromBitThirty) {
    struct Case {
        uint32_t before;
        uint32_t options;
        uint32_t after;
    };
    // The result is the old 0x10 bit joined with whatever the options set. From 0x90 with no
    // options, 0x10 stays and 0x80 goes; from 0x00 with kAddTopLevel, 0x10 is added. A replacement
    // can thus set the top-level flag but not clear it, while 0x80 depends on the options alone.
    Case const cases[] = {{0x90, 0, 0x10}, {0x10, kAddFlag80, 0x90}, {0x00, kAddTopLevel, 0x10},
                          {0x80, kAddFlag80, 0x80}, {0x80, 0, 0x00}};
    Bytes const vi = VIImage();
    for (Case const& c : cases) {
        // The archive is written anew for each case, since the replacement before it has changed
        // the flags.
        WriteArchiveWithPalettes("flags.zbl", {{1, kVIFileType, "v.vi", c.before}});
        RsrcFile_t* ref = OpenRW("flags.zbl");
        int32_t id = 0;
        // noPalette is 0 here and the add succeeds, because the VI already has an entry. The same
        // value for a new VI gives mgNotSupported.
        ASSERT_EQ(AddBytes(ref, "V.vi", vi, kVIFileType, &id, c.options, 0), mgNoErr);
        EXPECT_EQ(id, 1);
        EXPECT_EQ(FlagsOf(ref, "v.vi"), c.after) << c.before << " " << c.options;
        EXPECT_EQ(RCloseFile(ref), mgNoErr);
    }
}

TEST_F(ArchiveAddTest, ANameDifferingInCaseReplacesTheMemberKeepingItsIdAndCreationTime) {
    RsrcFile_t* ref = CreateOpen();
    // This member takes id 1, so Main.vi gets 2, and an id that is kept can be told from one
    // numbered afresh.
    ASSERT_EQ(AddBytes(ref, "other.vi", VIImage(), kVIFileType), mgNoErr);
    int32_t id = 0;
    ASSERT_EQ(AddBytes(ref, "Main.vi", VIImage(), kVIFileType, &id, 0, 1, 200, 100), mgNoErr);
    EXPECT_EQ(id, 2);
    VIImageParts parts;
    // A different icon makes the second image differ from the first, so the data and ICON checks
    // cannot pass on leftovers.
    parts.icon = Pattern(128, 9);
    Bytes const newer = VIImage(parts);
    int32_t again = 0;
    // The replacement offers 900 and 800 as its times. The modification time becomes 900, but the
    // 800 is dropped and the entry keeps the creation time 100 of the first add.
    ASSERT_EQ(AddBytes(ref, "MAIN.VI", newer, kVIFileType, &again, 0, 1, 900, 800), mgNoErr);
    EXPECT_EQ(again, 2);
    EXPECT_EQ(DirectoryCount(ref), 2);
    EXPECT_EQ(RCloseFile(ref), mgNoErr);

    OwnedPath path = PathOf("lib.zbl");
    RsrcFile_t* archive = nullptr;
    ASSERT_EQ(OpenArchive(path.get(), &archive, 1), mgNoErr);
    uint8_t const* entry = GetADEntryForName(archive, PStr("main.vi").data());
    ASSERT_NE(entry, nullptr);
    // The name's letters start at byte 33 of an entry, after eight four-byte words and the length
    // byte. They show the new spelling, not the first one.
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(entry) + 33, 7), "MAIN.VI");
    EXPECT_EQ(ADEntryWord(entry, kADEntryId), 2u);
    EXPECT_EQ(ADEntryWord(entry, kADEntryModTime), 900u);
    EXPECT_EQ(ADEntryWord(entry, kADEntryCreateTime), 100u);
    EXPECT_EQ(Resource(archive, Code("UCRF"), 2), newer);
    EXPECT_EQ(Resource(archive, Code("ICON"), 2), parts.icon);
    // The replaced VI keeps a name list, of its name as now given.
    Bytes list = {0, 1};
    // The list is a two-byte count, high byte first, and then Pascal strings; here one name of
    // seven letters.
    Bytes const name = PStr("MAIN.VI");
    list.insert(list.end(), name.begin(), name.end());
    EXPECT_EQ(Resource(archive, Code("STR#"), 2), list);
    EXPECT_EQ(ResourceName(archive, Code("UCRF"), 2), "MAIN.VI");
    EXPECT_EQ(CloseArchive(archive), mgNoErr);
}

TEST_F(ArchiveAddTest, ReplacingRemovesEveryResourceTheOldMemberOwned) {
    char const* const owned[] = {"STR#", "STRG", "ICON", "icl8", "CONP", "CPC2", "CPD2", "CPTM", "CPCT",
                                 "CPDI", "HLPP", "HLPT", "TITL", "ZCRF", "CPRF", "UCRF", "HLPX"};
    // Two resources that must survive: XTRA has the member's id but a type outside the list, and
    // this icl8 has a listed type but the id of the other member. Removal has to match on both
    // type and id.
    std::vector<Res> members = {{Code("XTRA"), 1, {7}, ""}, {Code("icl8"), 2, {8}, ""}};
    for (char const* type : owned)
        members.push_back({Code(reinterpret_cast<char const(&)[5]>(*type)), 1, {1, 2, 3, 4}, "v.vi"});
    WriteArchiveWithPalettes("replace.zbl", {{1, kVIFileType, "v.vi"}, {2, Code("TEXT"), "t"}}, members);
    RsrcFile_t* ref = OpenRW("replace.zbl");
    ASSERT_EQ(AddBytes(ref, "v.vi", VIImage(), kVIFileType), mgNoErr);
    // What the new member brings, and nothing else of the old one.
    for (char const* type : owned) {
        // Code takes an array of five characters, and a four-letter literal with its closing zero
        // is one, so the pointer is cast back to that shape.
        uint32_t const code = Code(reinterpret_cast<char const(&)[5]>(*type));
        // Seven codes run together, searched as text. A code added here must not let another
        // listed code appear across the seam between two neighbours.
        bool const written = std::string("STR#ICONSTRGHLPTTITLCONPUCRF").find(type) != std::string::npos;
        // For a type the new VI brings, the resource carries the member's name; for the others the
        // name must be different, as nothing is left under id 1. The old bytes 1, 2, 3, 4 must be
        // gone in both cases.
        EXPECT_EQ(ResourceName(ref, code, 1) == "v.vi", written) << type;
        EXPECT_NE(Resource(ref, code, 1), (Bytes{1, 2, 3, 4})) << type;
    }
    EXPECT_EQ(Resource(ref, Code("XTRA"), 1), Bytes{7});
    EXPECT_EQ(Resource(ref, Code("icl8"), 2), Bytes{8});
    EXPECT_EQ(RCloseFile(ref), mgNoErr);
}

TEST_F(ArchiveAddTest, AVIMemberCarriesItsNameListAndPaletteInformation) {
    VIImageParts parts;
    Bytes const vi = VIImage(parts);
    for (uint32_t type : {kVIFileType, kCtlFileType}) {
        // Every round starts with an empty archive, so the member gets id 1 for the VI type and
        // again for the control type.
        RsrcFile_t* ref = CreateOpen();
        int32_t id = 0;
        ASSERT_EQ(AddBytes(ref, "x.vi", vi, type, &id), mgNoErr);
        ASSERT_EQ(id, 1);
        EXPECT_EQ(RCloseFile(ref), mgNoErr);

        OwnedPath path = PathOf("lib.zbl");
        RsrcFile_t* archive = nullptr;
        ASSERT_EQ(OpenArchive(path.get(), &archive, 1), mgNoErr);
        EXPECT_EQ(Resource(archive, Code("STR#"), 1), (Bytes{0, 1, 4, 'x', '.', 'v', 'i'}));
        // The icon, description, help tag and title are copied out of the VI into resources of
        // their own under the member's id, while UCRF holds the whole VI image.
        for (auto [res, bytes] : {std::pair{Code("ICON"), parts.icon}, std::pair{Code("STRG"), parts.description},
                                  std::pair{Code("HLPT"), parts.helpTag}, std::pair{Code("TITL"), parts.title},
                                  std::pair{Code("UCRF"), vi}}) {
            EXPECT_EQ(Resource(archive, res, 1), bytes) << res;
            EXPECT_EQ(ResourceName(archive, res, 1), "x.vi") << res;
        }
        EXPECT_EQ(ResourceName(archive, Code("CONP"), 1), "x.vi");
        TDImpPtr td;
        // The connector pane is read back as a type and compared with Int32TD, rather than byte by
        // byte.
        ASSERT_EQ(ReadTypeResource(&td, archive, Code("CONP"), 1, nullptr, kVIVersion), mgNoErr);
        EXPECT_TRUE(TDR(td, 1) == Int32TD());
        for (uint32_t absent : {Code("HLPX"), Code("CPC2"), Code("CPD2"), Code("icl8"), Code("HLPP")})
            EXPECT_EQ(ResourceName(archive, absent, 1), "<none>") << absent;
        // The member opens as the VI's own resource file.
        RsrcFile_t* member = nullptr;
        ASSERT_EQ(ArchiveOpenEntryResFile(archive, PStr("x.vi").data(), nullptr, &member), mgNoErr);
        // Inside the VI's own file the icon has id 0; in the archive the same icon is stored under
        // the member's id 1.
        EXPECT_EQ(Resource(member, Code("ICON"), 0), parts.icon);
        EXPECT_EQ(RCloseFile(member), mgNoErr);
        EXPECT_EQ(CloseArchive(archive), mgNoErr);
    }
}

TEST_F(ArchiveAddTest, AVIWhosePaletteInformationCannotBeReadLeavesItsHandleWithTheCaller) {
    VIImageParts noConPane;
    noConPane.conPane = false;
    struct Case {
        Bytes data;
        uint32_t type;
    };
    // Bytes that are no resource file, a block of zeros, and a well-formed VI that lacks the
    // connector pane. The last shows that the pane is required even when noPalette is 1.
    Case const cases[] = {{{'n', 'o', 't', ' ', 'a', ' ', 'f', 'i', 'l', 'e'}, kVIFileType},
                          {Bytes(64, 0), kCtlFileType},
                          {VIImage(noConPane), kVIFileType}};
    RsrcFile_t* ref = CreateOpen();
    Bytes const before = Resource(ref, Code("ADir"), 0);
    for (Case const& c : cases) {
        // The test calls the add directly because it needs the handle afterwards. A failed add
        // must leave the handle valid and its bytes unchanged, and the caller then disposes of it.
        UHandle h = HandleOf(c.data);
        EXPECT_NE(ArchiveAddMemoryFile(ref, h, 1, 1, PStr("bad.vi").data(), c.type, kVIVersion, nullptr, 1, 0),
                  mgNoErr);
        EXPECT_EQ(BytesOf(h), c.data);
        EXPECT_EQ(DSDisposeHandle(h), mgNoErr);
    }
    EXPECT_EQ(Resource(ref, Code("ADir"), 0), before);
    EXPECT_EQ(RCloseFile(ref), mgNoErr);
}

TEST_F(ArchiveAddTest, AFileOnDiskIsAddedWithItsTimes) {
    {
        Bytes const vi = VIImage();
        // The stream is a temporary that closes at the end of this statement, so the whole file is
        // on disk before its times are read.
        std::ofstream(HostOf("disk.vi"), std::ios::binary).write(reinterpret_cast<char const*>(vi.data()),
                                                                 std::streamsize(vi.size()));
    }
    OwnedPath file = PathOf("disk.vi");
    FileInfo info{};
    ASSERT_EQ(FGetInfo(file.get(), &info), mgNoErr);
    RsrcFile_t* ref = CreateOpen();
    int32_t id = 0;
    ASSERT_EQ(ArchiveAddDiskFile(ref, file.get(), PStr("disk.vi").data(), kVIFileType, kVIVersion, &id, 1, 0),
              mgNoErr);
    EXPECT_EQ(Resource(ref, Code("UCRF"), id), FileBytes(HostOf("disk.vi")));
    // A VI added from disk also has its icon taken out, as one added from memory does.
    EXPECT_FALSE(Resource(ref, Code("ICON"), id).empty());
    uint8_t const* entry = GetADEntryForName(ref, PStr("disk.vi").data());
    ASSERT_NE(entry, nullptr);
    // Kept as engine seconds (since 1904), as the file information gives them.
    EXPECT_EQ(ADEntryWord(entry, kADEntryModTime), info.mdate);
    EXPECT_EQ(ADEntryWord(entry, kADEntryCreateTime), info.cdate);
    OwnedPath missing = PathOf("missing.vi");
    EXPECT_EQ(ArchiveAddDiskFile(ref, missing.get(), PStr("m").data(), Code("TEXT"), 0, nullptr, 1, 0), fnfErr);
    EXPECT_EQ(RCloseFile(ref), mgNoErr);
}

// What the palette menus would need here is refused before anything changes,
// so the file stays byte for byte as it was.
TEST_F(ArchiveAddTest, ChangesThePaletteMenusCannotMakeLeaveTheFileAsItWas) {
    Bytes const vi = VIImage();
    struct Case {
        char const* what;
        std::function<MgErr(RsrcFile_t*)> change;
    };
    // The refusal depends on the type as well as on the kind of change: replacing a TEXT member is
    // refused here, while replacing a VI succeeds in other tests. "N.TXT" finds "n.txt" because
    // names ignore case.
    Case const cases[] = {
        {"a new VI with a palette entry",
         [&](RsrcFile_t* r) { return AddBytes(r, "new.vi", vi, kVIFileType, nullptr, 0, 0); }},
        {"a new control with a palette entry",
         [&](RsrcFile_t* r) { return AddBytes(r, "new.ctl", vi, kCtlFileType, nullptr, 0, 0); }},
        {"replacing another member", [&](RsrcFile_t* r) { return AddBytes(r, "N.TXT", {9}, Code("TEXT")); }},
        {"removing another member", [](RsrcFile_t* r) { return ArchiveRemoveFile(r, PStr("n.txt").data()); }},
        {"removing a VI", [](RsrcFile_t* r) { return ArchiveRemoveFile(r, PStr("v.vi").data()); }},
        {"renaming a VI",
         [](RsrcFile_t* r) { return ArchiveRenameEntry(r, PStr("v.vi").data(), PStr("w.vi").data()); }},
    };
    {
        RsrcFile_t* ref = CreateOpen();
        ASSERT_EQ(AddBytes(ref, "n.txt", {1, 2}, Code("TEXT")), mgNoErr);
        ASSERT_EQ(AddBytes(ref, "v.vi", vi, kVIFileType), mgNoErr);
        ASSERT_EQ(RCloseFile(ref), mgNoErr);
    }
    // Taken after the close, so that it holds the finished file. The cases all run on this one
    // file, and each must leave it equal to this copy for the next one to start right.
    Bytes const before = FileBytes(HostOf("lib.zbl"));
    for (Case const& c : cases) {
        RsrcFile_t* ref = OpenRW();
        EXPECT_EQ(c.change(ref), mgNotSupported) << c.what;
        // The comparison comes after the close, so a change that is written out on closing would
        // be caught too.
        EXPECT_EQ(RCloseFile(ref), mgNoErr);
        EXPECT_EQ(FileBytes(HostOf("lib.zbl")), before) << c.what;
    }
}

TEST_F(ArchiveAddTest, AnArchiveOpenReadOnlyTakesNoChangeEvenInMemory) {
    WriteArchiveWithPalettes("ro.zbl", {{1, Code("TEXT"), "a"}});
    OwnedPath path = PathOf("ro.zbl");
    RsrcFile_t* archive = nullptr;
    ASSERT_EQ(OpenArchive(path.get(), &archive, 1), mgNoErr);
    Bytes const before = Resource(archive, Code("ADir"), 0);
    EXPECT_EQ(AddBytes(archive, "b", {1}, Code("TEXT")), 8);
    EXPECT_EQ(AddBytes(archive, "A", {1}, Code("TEXT")), 8);
    EXPECT_EQ(ArchiveSetEntryFlags(archive, PStr("a").data(), 0x10, 0), 8);
    EXPECT_EQ(ArchiveRenameEntry(archive, PStr("a").data(), PStr("longer name").data()), 8);
    // Removing a TEXT member from a writable archive gives mgNotSupported. The 8 here shows that
    // the read-only check comes first.
    EXPECT_EQ(ArchiveRemoveFile(archive, PStr("a").data()), 8);
    EXPECT_EQ(Resource(archive, Code("ADir"), 0), before);
    EXPECT_EQ(CloseArchive(archive), mgNoErr);
}

TEST_F(ArchiveAddTest, AnArchiveWithoutDirectoryTakesNoMember) {
    RsrcFile_t* ref = nullptr;
    ASSERT_EQ(RNewMemFile(&ref, Code("ZMBL"), Code("ZBAR")), mgNoErr);
    // This resource file in memory has no ADir resource, so there is no directory to enter the
    // member in, and the add gives 15.
    EXPECT_EQ(AddBytes(ref, "a", {1}, Code("TEXT")), 15);
    EXPECT_EQ(ArchiveAddFileFromPath(nullptr, nullptr), mgNotSupported);
    EXPECT_EQ(RCloseFile(ref), mgNoErr);
}

}  // namespace
}  // namespace archivetest
