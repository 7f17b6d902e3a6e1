// Library members by path through Libraryn: information, listing, copying a
// member out, the operations that change a library (refused here), the
// messages, the path kinds, and the version words stored in either order.
#include "editor/archive/ArchiveWriteSupport.h"

#include "editor/appres/AppResFiles.h"
#include "editor/archive/ArchiveDirectory.h"
#include "editor/archive/LibraryFileOps.h"
#include "editor/archive/LibraryMembers.h"
#include "manager/files/SpecialFolders.h"
#include "panel/formats/ZCompress.h"

namespace archivetest {
namespace {

namespace fs = std::filesystem;

// A null handle gives "<null>", so a string that was never made can be told from an empty one.
std::string Text(LStrHandle h) {
    return h ? std::string(reinterpret_cast<char const*>((*h)->str), size_t((*h)->cnt)) : "<null>";
}

// /c/r followed by the names.
OwnedPath UnderRoot(std::vector<std::string> const& names) {
    OwnedPath p = Owned(0, {"c", "r"});
    for (std::string const& n : names)
        FAppendCStrName(p.get(), n.c_str());
    return p;
}

// Lays the string out as a 4-byte count followed by the characters, with no terminator; Text
// relies on the count alone. The caller owns the handle.
LStrHandle NewLStr(std::string const& s = "") {
    LStrHandle h = reinterpret_cast<LStrHandle>(DSNewHandle(uint32_t(4 + s.size())));
    (*h)->cnt = int32_t(s.size());
    std::memcpy((*h)->str, s.data(), s.size());
    return h;
}

// Every test gets lib.zbl with three members in three encodings, a message list whose texts show
// their own index, and the output handles that Run passes to Libraryn. A check such as "message 5"
// therefore tells which entry was looked up.
class LibrarynTest : public ArchiveWriteTest {
protected:
    void SetUp() override {
        ArchiveWriteTest::SetUp();
        // The engine's messages: "message <i>" for each index.
        Bytes list = {0, 25};
        // The list opens with its count, 25, in two bytes, and each string follows with a length
        // byte of its own.
        for (int i = 1; i <= 25; ++i) {
            Bytes const s = PStr("message " + std::to_string(i));
            list.insert(list.end(), s.begin(), s.end());
        }
        ASSERT_EQ(RNewMemFile(&m_messages, Code("ZMBL"), Code("ZBRS")), mgNoErr);
        ASSERT_EQ(RAdd(HandleOf(list), m_messages, Code("STR#"), kLibraryMessageList, nullptr), mgNoErr);
        // The message list is found through this global, so the earlier file is kept for TearDown
        // to put back.
        m_previousAppFile = gAppRes.appFile;
        gAppRes.appFile = m_messages;
        // Starting from a known text lets a test tell a message that was cleared from one that was
        // never written.
        m_message = NewLStr("untouched");
        m_list = DSNewHandle(0);

        UHandle zipped = nullptr;
        UHandle plain = HandleOf(Pattern(3000));
        ASSERT_EQ(ZCompressDataAtDefaultLevel(plain, &zipped), mgNoErr);
        DSDisposeHandle(plain);
        // The ids 4, 2 and 9 and the names b, a and c are both out of order, so a listing sorted
        // by either would fail. In each entry the modification time comes before the creation
        // time, as in 11 and 10 for "b.vi". The version of "a.txt" is stored with its bytes
        // reversed.
        WriteArchive("lib.zbl",
                     {{4, kVIFileType, "b.vi", 0x10, 0x08208002, 11, 10},
                      {2, Code("TEXT"), "a.txt", 0, 0x00800008, 21, 20},
                      {9, kCtlFileType, "c.ctl", 0, 0x01020304, 31, 30}},
                     {{Code("UCRF"), 4, Pattern(700), "b.vi"},
                      {Code("ZCRF"), 2, BytesOf(zipped), "a.txt"},
                      {Code("CPRF"), 9, Packed(Pattern(50)), "c.ctl"}});
        // BytesOf has copied the compressed data, so the handle is no longer needed.
        DSDisposeHandle(zipped);
        fs::create_directories(HostOf("out"));
    }
    void TearDown() override {
        // The global is put back before the message file is closed, so it never points to a closed
        // file.
        gAppRes.appFile = m_previousAppFile;
        RCloseFile(m_messages);
        DSDisposeHandle(reinterpret_cast<UHandle>(m_message));
        DSDisposeHandle(m_list);
        ArchiveWriteTest::TearDown();
    }
    // Runs the op; its error.
    MgErr Run(int32_t op, Path_t** path, Path_t** second = nullptr, LibMemberInfo* info = nullptr,
              MgErr* result = nullptr) {
        // The flag and the error start at values no expected outcome has, so an operation that
        // fails to set them is noticed.
        uint8_t flag = 0xAA;
        MgErr err = -1;
        // Libraryn answers twice: through the error argument, which Run returns, and through its
        // own return value, which goes to the caller only on request. The two can differ, as with
        // a relative path.
        MgErr const r = Libraryn(op, path, second, info, m_list, &flag, &err, m_message);
        // Checked on every run: the flag is 1 exactly when the error is set.
        EXPECT_EQ(flag, err != mgNoErr ? 1 : 0);
        if (result)
            *result = r;
        return err;
    }

    RsrcFile_t* m_messages = nullptr;
    RsrcFile_t* m_previousAppFile = nullptr;
    LStrHandle m_message = nullptr;
    UHandle m_list = nullptr;
};

TEST_F(LibrarynTest, ListingGivesOneRecordPerMemberInDirectoryOrder) {
    OwnedPath path = PathOf("lib.zbl");
    ASSERT_EQ(Run(kLibraryList, path.get()), mgNoErr);
    // The list is a 4-byte count followed by the records without a gap. Its size is checked first,
    // so the copies below stay inside the handle.
    ASSERT_EQ(DSGetHandleSize(m_list), int32_t(4 + 3 * sizeof(LibListEntry)));
    int32_t count = 0;
    std::memcpy(&count, *m_list, 4);
    ASSERT_EQ(count, 3);
    struct Expected {
        char const* name;
        char const* type;
        uint32_t created, modified, version;
    };
    // The rows follow the order of the directory. The version of "a.txt" is stored as 0x00800008
    // and reported as 0x08008000.
    Expected const expected[] = {{"b.vi", "ZBIN", 10, 11, 0x08208002},
                                 {"a.txt", "TEXT", 20, 21, 0x08008000},
                                 {"c.ctl", "ZBCC", 30, 31, 0x01020304}};
    for (int i = 0; i < 3; ++i) {
        LibListEntry e;
        // The record is copied out because it starts 4 bytes into the handle, where its pointers
        // may not be aligned for direct access.
        std::memcpy(&e, *m_list + 4 + i * sizeof e, sizeof e);
        EXPECT_EQ(Text(e.name), expected[i].name);
        EXPECT_EQ(Text(e.type), expected[i].type);
        EXPECT_EQ(Text(e.creator), "ZMBL");
        EXPECT_EQ(e.creationTime, expected[i].created);
        EXPECT_EQ(e.modificationTime, expected[i].modified);
        EXPECT_EQ(e.version, expected[i].version);
        // Each record brings three string handles of its own, which disposing of the list in
        // TearDown would not free.
        for (LStrHandle h : {e.name, e.type, e.creator})
            DSDisposeHandle(reinterpret_cast<UHandle>(h));
    }
    // Success empties the message; the "untouched" set before the run is gone.
    EXPECT_EQ(Text(m_message), "");
}

TEST_F(LibrarynTest, InformationReportsTheExpandedSizeOfEachEncoding) {
    struct Case {
        char const* member;
        int32_t size;
        uint32_t created;
        int32_t topLevel;
        char const* type;
    };
    // The sizes are those of the expanded data, whichever way it is stored: 700 raw, 3000
    // compressed and 50 packed. Only "b.vi", whose entry has 0x10 in its fourth field, is reported
    // as top level, and it is found here in capitals.
    Case const cases[] = {{"B.VI", 700, 10, 1, "ZBIN"}, {"a.txt", 3000, 20, 0, "TEXT"}, {"c.ctl", 50, 30, 0, "ZBCC"}};
    for (Case const& c : cases) {
        OwnedPath path = MemberPath("lib.zbl", c.member);
        LibMemberInfo info{};
        // The caller supplies both string handles for the operation to fill and disposes of them
        // afterwards.
        info.type = NewLStr();
        info.creator = NewLStr();
        ASSERT_EQ(Run(kLibraryGetInfo, path.get(), nullptr, &info), mgNoErr) << c.member;
        EXPECT_EQ(info.size, c.size) << c.member;
        EXPECT_EQ(info.creationTime, c.created);
        // Each entry of the fixture was modified one second after its creation, so one expected
        // value serves both checks.
        EXPECT_EQ(info.modificationTime, c.created + 1);
        EXPECT_EQ(info.topLevel, c.topLevel);
        EXPECT_EQ(Text(info.type), c.type);
        EXPECT_EQ(Text(info.creator), "ZMBL");
        DSDisposeHandle(reinterpret_cast<UHandle>(info.type));
        DSDisposeHandle(reinterpret_cast<UHandle>(info.creator));
    }
    OwnedPath absent = MemberPath("lib.zbl", "none");
    LibMemberInfo info{};
    EXPECT_EQ(Run(kLibraryGetInfo, absent.get(), nullptr, &info), fnfErr);
}

TEST_F(LibrarynTest, AMemberIsCopiedOutToAPlainFileInsideTheHostRoot) {
    OwnedPath member = MemberPath("lib.zbl", "b.vi");
    OwnedPath dest = Owned(0, {"c", "r", "out", "b.vi"});
    ASSERT_EQ(Run(kLibraryCopy, member.get(), dest.get()), mgNoErr);
    EXPECT_EQ(FileBytes(HostOf("out/b.vi")), Pattern(700));
    EXPECT_EQ(Text(m_message), "");
    // Still in the library.
    EXPECT_EQ(Run(kLibraryList, PathOf("lib.zbl").get()), mgNoErr);
    int32_t count = 0;
    std::memcpy(&count, *m_list, 4);
    EXPECT_EQ(count, 3);
    // Only the count matters here, but the strings of the records still have to be freed.
    for (int i = 0; i < count; ++i) {
        LibListEntry e;
        std::memcpy(&e, *m_list + 4 + i * sizeof e, sizeof e);
        for (LStrHandle h : {e.name, e.type, e.creator})
            DSDisposeHandle(reinterpret_cast<UHandle>(h));
    }
}

TEST_F(LibrarynTest, ACopyIntoAMissingFolderMakesItAndAFailedOneTakesItAwayAgain) {
    OwnedPath member = MemberPath("lib.zbl", "a.txt");
    OwnedPath dest = Owned(0, {"c", "r", "made", "a.txt"});
    ASSERT_EQ(Run(kLibraryCopy, member.get(), dest.get()), mgNoErr);
    // The copy holds the expanded 3000 bytes and not the compressed form in which the library
    // keeps them.
    EXPECT_EQ(FileBytes(HostOf("made/a.txt")), Pattern(3000));

    OwnedPath absent = MemberPath("lib.zbl", "none.txt");
    OwnedPath dest2 = Owned(0, {"c", "r", "made2", "none.txt"});
    // The destination folder is missing and so is the member: a folder made for the copy must not
    // outlive its failure.
    EXPECT_EQ(Run(kLibraryCopy, absent.get(), dest2.get()), fnfErr);
    EXPECT_EQ(Text(m_message), "message 3");
    EXPECT_FALSE(fs::exists(HostOf("made2")));
}

TEST_F(LibrarynTest, ChangingALibraryIsRefusedAndLeavesNothingBehind) {
    // The whole library is compared at the end, so one check covers all five refused requests.
    Bytes const before = FileBytes(HostOf("lib.zbl"));
    OwnedPath member = MemberPath("lib.zbl", "b.vi");
    OwnedPath dest = Owned(0, {"c", "r", "out", "moved.vi"});
    EXPECT_EQ(Run(kLibraryMove, member.get(), dest.get()), mgNotSupported);
    EXPECT_EQ(Text(m_message), "message 5");
    // A move out is a copy followed by a removal. When the removal is refused, the copied file
    // must not stay behind, or the member would exist twice.
    EXPECT_FALSE(fs::exists(HostOf("out/moved.vi")));

    EXPECT_EQ(Run(kLibraryDelete, member.get()), mgNotSupported);
    EXPECT_EQ(Text(m_message), "message 5");

    LibMemberInfo info{};
    EXPECT_EQ(Run(kLibrarySetInfo, member.get(), nullptr, &info), mgNotSupported);

    // Renaming is asked for as a move within the same library, and is refused like the others.
    OwnedPath renamed = MemberPath("lib.zbl", "renamed.vi");
    EXPECT_EQ(Run(kLibraryMove, member.get(), renamed.get()), mgNotSupported);

    std::ofstream(HostOf("plain.txt")) << "plain";
    OwnedPath plain = PathOf("plain.txt");
    // The opposite direction, from a plain file into the library, would also change it.
    OwnedPath into = MemberPath("lib.zbl", "plain.txt");
    EXPECT_EQ(Run(kLibraryCopy, plain.get(), into.get()), mgNotSupported);
    EXPECT_EQ(FileBytes(HostOf("lib.zbl")), before);
}

TEST_F(LibrarynTest, BadRequestsGiveOne) {
    OwnedPath member = MemberPath("lib.zbl", "b.vi");
    OwnedPath same = MemberPath("lib.zbl", "copy.vi");
    // Copying within one library is rejected as a bad argument, mgArgErr, and not as an
    // unsupported change.
    EXPECT_EQ(Run(kLibraryCopy, member.get(), same.get()), mgArgErr);
    // Codes 6 and -1 name no operation, one lying past the known codes and one below them.
    EXPECT_EQ(Run(6, member.get()), mgArgErr);
    EXPECT_EQ(Run(-1, member.get()), mgArgErr);
    OwnedPath folder = Owned(0, {"c", "r", "out"});
    // The destination has to name the new file; a folder that already exists is not accepted in
    // its place.
    EXPECT_EQ(Run(kLibraryCopy, member.get(), folder.get()), mgArgErr);
    // A destination that is a library.
    OwnedPath library = PathOf("lib.zbl");
    unsigned char text[256] = {};
    uint32_t type = 0;
    // Calling the lower layer directly shows which message belongs to which mistake: 25 for a
    // library as destination, 22 for a folder, 23 for an unknown operation and 24 for a relative
    // path. The message arrives as a Pascal string in the buffer.
    EXPECT_EQ(ArchiveMemberFileOp(member.get(), library.get(), nullptr, text, kMemberCopyOut, &type), mgArgErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text) + 1, text[0]), "message 25");
    EXPECT_EQ(ArchiveMemberFileOp(member.get(), folder.get(), nullptr, text, kMemberCopyOut, &type), mgArgErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text) + 1, text[0]), "message 22");
    EXPECT_EQ(ArchiveMemberFileOp(member.get(), nullptr, nullptr, text, 3, &type), mgArgErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text) + 1, text[0]), "message 23");

    // The requests above have changed the message, so it is set afresh; the old handle is freed
    // first because the fixture owns just the current one.
    DSDisposeHandle(reinterpret_cast<UHandle>(m_message));
    m_message = NewLStr("untouched");
    OwnedPath relative = Owned(1, {"lib.zbl", "b.vi"});
    MgErr result = -1;
    EXPECT_EQ(Run(kLibraryGetInfo, relative.get(), nullptr, nullptr, &result), mgArgErr);
    // A relative path is turned down before any work: the error argument gets mgArgErr, yet the
    // return value is mgNoErr and the message is left alone.
    EXPECT_EQ(result, mgNoErr);
    EXPECT_EQ(Text(m_message), "untouched");
    EXPECT_EQ(ArchiveMemberFileOp(relative.get(), nullptr, nullptr, text, kMemberRemove, &type), mgArgErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text) + 1, text[0]), "message 24");
}

TEST_F(LibrarynTest, PathsAreClassifiedByWhatExistsAtThemAndTheirFolders) {
    std::ofstream(HostOf("out/file.txt")) << "x";
    fs::create_directories(HostOf("folder"));
    // This file holds one letter and no archive, so its row can only be recognised as a library by
    // its name.
    std::ofstream(HostOf("other.zbl")) << "x";
    // Names ending in ".zbl" are libraries.
    unsigned char table[16] = {0, 0, 0, 1, 0, 0, 0, 0, 'Z', 'B', 'A', 'R', 'z', 'b', 'l', 0};
    UHandle extensions = DSNewHandle(sizeof table);
    std::memcpy(*extensions, table, sizeof table);
    // The extension table is shared by the process, so it is taken out again at the end of the
    // test.
    SetRezExtensions(extensions, nullptr);
    struct Case {
        std::vector<std::string> source, dest;
        MgErr err;
        uint8_t sourceKind, destKind;
    };
    // What exists decides between the kinds: the missing "new" gives kPathNewFolderFile, and the
    // missing "new.zbl" gives kPathNewLibMember because its name marks a library. A second path
    // into the source's own library is told apart as kPathSameLibMember.
    Case const cases[] = {
        {{"lib.zbl", "b.vi"}, {"out", "b.vi"}, mgNoErr, kPathMember, kPathPlainFile},
        {{"lib.zbl", "b.vi"}, {"lib.zbl", "z.vi"}, mgNoErr, kPathMember, kPathSameLibMember},
        {{"lib.zbl", "b.vi"}, {"other.zbl", "z.vi"}, mgNoErr, kPathMember, kPathMember},
        {{"lib.zbl", "b.vi"}, {"new", "b.vi"}, mgNoErr, kPathMember, kPathNewFolderFile},
        {{"lib.zbl", "b.vi"}, {"new.zbl", "b.vi"}, mgNoErr, kPathMember, kPathNewLibMember},
        {{"out", "file.txt"}, {"lib.zbl", "f.txt"}, mgNoErr, kPathPlainFile, kPathMember},
        {{"out", "absent.txt"}, {"out", "x"}, mgArgErr, 0, 0},
        {{"lib.zbl", "b.vi"}, {"folder"}, mgArgErr, 0, 0},
    };
    for (Case const& c : cases) {
        OwnedPath source = UnderRoot(c.source);
        OwnedPath dest = UnderRoot(c.dest);
        // The kinds start at 9, so the rows that fail also prove that both are set to 0 and not
        // merely left alone.
        uint8_t sk = 9, dk = 9;
        std::string const what = c.source.back() + " -> " + c.dest.back();
        EXPECT_EQ(LibraryClassifyPaths(source.get(), dest.get(), &sk, &dk), c.err) << what;
        EXPECT_EQ(sk, c.sourceKind) << what;
        EXPECT_EQ(dk, c.destKind) << what;
    }
    SetRezExtensions(nullptr, nullptr);
}

TEST_F(LibrarynTest, VersionWordsStoredInTheOtherByteOrderReadInTheirOwn) {
    struct Case {
        uint32_t stored, reported;
    };
    // Two rows are turned round: 0x00800008 has the bytes 00 80 00 08 and reads 0x08008000, and
    // 0x00200001 reads 0x01002000. The word 0x02802008 stays as stored although its reverse is the
    // word of the first row, so a word is not turned just because its reverse would also make a
    // version.
    Case const cases[] = {
        {0x08208002, 0x08208002}, {0x00800008, 0x08008000}, {0x02802008, 0x02802008},
        {0x10006000, 0x10006000}, {0x01002000, 0x01002000},
        {0x00200001, 0x01002000}, {0x11008000, 0x11008000}, {0x08203000, 0x08203000}, {0x00000000, 0x00000000},
        {0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (Case const& c : cases)
        EXPECT_EQ(NormalizeVersionWord(c.stored), c.reported) << std::hex << c.stored;
}

TEST_F(LibrarynTest, RemovingAFileFallsBackToTheMemberOfItsName) {
    std::ofstream(HostOf("gone.txt")) << "x";
    OwnedPath file = PathOf("gone.txt");
    EXPECT_EQ(FRemoveOrArchiveMember(file.get()), mgNoErr);
    EXPECT_FALSE(fs::exists(HostOf("gone.txt")));
    OwnedPath member = MemberPath("lib.zbl", "a.txt");
    // The refusal is the proof that the fallback ran: no plain file exists at this path, and
    // mgNotSupported is what removing a library member gives.
    EXPECT_EQ(FRemoveOrArchiveMember(member.get()), mgNotSupported);
    OwnedPath neither = MemberPath("lib.zbl", "none.txt");
    // With neither a file nor a member of that name there is no removal to refuse, so the error
    // must be a different one; which one is left open.
    EXPECT_NE(FRemoveOrArchiveMember(neither.get()), mgNotSupported);
}

}  // namespace
}  // namespace archivetest
