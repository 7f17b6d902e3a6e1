// A new archive: its directory and palette-menu resources byte by byte, the
// whole file as written, and the refusals of ArchiveCreate.
#include "editor/archive/ArchiveWriteSupport.h"

#include "editor/archive/ArchiveDirectory.h"
#include "editor/archive/ArchiveList.h"
#include "editor/archive/ArchiveMembers.h"

namespace archivetest {
namespace {

// Makes new archives with ArchiveCreate and examines them three ways: resource by resource,
// through the archive cache, and as the raw bytes of the file. The resource checks say which part
// is wrong, while the comparison of the whole file also catches changes in layout that they would
// miss. The remaining tests cover a missing path and a file that is already there.
class ArchiveCreateTest : public ArchiveWriteTest {};

// The whole expected file as text, two lower-case hex digits for each byte in file order. Any
// change to what ArchiveCreate stores, or to how resource files are laid out, shows up here.
constexpr char kGoldenNewArchive[] =
    "525352430d0a00035a4241525a4d424c00000080000000e800000020000000600000003c000000006164697200000002"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "0000000400000000000000040000000000000004000000000000000400000000525352430d0a00035a4241525a4d424c"
    "00000080000000e8000000200000006000000000000000000000002000000034000000c0000000024144697200000000"
    "00000028504c4d32000000010000003c43505354000000010000006400000000ffffffff000000000000000000000000"
    "fffffffe00000000000000000000004000000000ffffffff00000010000000000000004800000000fffffffe00000008"
    "000000000000005000000000ffffffff0000001c0000000000000058000000000763746c4d656e750763746c4d656e75"
    "0b70616c657474654d656e750b70616c657474654d656e75";

TEST_F(ArchiveCreateTest, ANewArchiveHoldsAnEmptyDirectoryAndFourEmptyPaletteResources) {
    OwnedPath path = PathOf("new.zbl");
    ASSERT_EQ(ArchiveCreate(path.get(), PStr("new").data(), 0), mgNoErr);
    uint32_t type = 0, creator = 0;
    ASSERT_EQ(RGetResFileType(path.get(), &type, &creator), mgNoErr);
    EXPECT_EQ(type, Code("ZBAR"));
    EXPECT_EQ(creator, Code("ZMBL"));

    RsrcFile_t* ref = nullptr;
    ASSERT_EQ(ROpenFile(path.get(), 1, &ref, nullptr, nullptr), mgNoErr);
    // The header has version 2 at bytes 8 to 11 and a count of 0 at bytes 20 to 23. The resource
    // is 60 bytes long, so 36 more zeros follow the 24-byte header.
    Bytes directory = {0, 0, 0, 0, 'a', 'd', 'i', 'r', 0, 0, 0, 2};
    directory.resize(60, 0);
    EXPECT_EQ(Resource(ref, Code("ADir"), 0), directory);
    struct Expected {
        char const* type;
        int32_t id;
        char const* name;
    };
    for (Expected const& e : {Expected{"PLM2", -1, "paletteMenu"}, Expected{"CPST", -1, "paletteMenu"},
                              Expected{"PLM2", -2, "ctlMenu"}, Expected{"CPST", -2, "ctlMenu"}}) {
        uint32_t const code = Code(reinterpret_cast<char const(&)[5]>(*e.type));
        EXPECT_EQ(Resource(ref, code, e.id), Bytes(4, 0)) << e.type << e.id;
        EXPECT_EQ(ResourceName(ref, code, e.id), e.name) << e.type << e.id;
    }
    int32_t types = 0;
    ASSERT_EQ(RCountTypes(ref, &types), mgNoErr);
    // ADir, PLM2 and CPST: three types, so nothing of another type was added.
    EXPECT_EQ(types, 3);
    EXPECT_EQ(RCloseFile(ref), mgNoErr);

    // The cache takes it as an archive without members.
    RsrcFile_t* archive = nullptr;
    ASSERT_EQ(OpenArchive(path.get(), &archive, 1), mgNoErr);
    UHandle names = DSNewHandle(0);
    ASSERT_EQ(ArchiveListDir(archive, names, nullptr, nullptr, 0, 0, nullptr), mgNoErr);
    // Starts at -1, so that the 0 must have come from the list.
    int32_t count = -1;
    std::memcpy(&count, *names, sizeof count);
    EXPECT_EQ(count, 0);
    DSDisposeHandle(names);
    EXPECT_EQ(CloseArchive(archive), mgNoErr);
}

// The file as the resource-file layer writes it, so that archives made by
// tools stay the same from build to build.
TEST_F(ArchiveCreateTest, TheFileOfANewArchiveIsByteForByteTheSame) {
    OwnedPath path = PathOf("golden.zbl");
    // No name is given here, unlike in the test above.
    ASSERT_EQ(ArchiveCreate(path.get(), nullptr, 0), mgNoErr);
    Bytes const written = FileBytes(HostOf("golden.zbl"));
    std::string hex;
    for (uint8_t b : written) {
        static char const kDigits[] = "0123456789abcdef";
        // High half first: the byte 0x5A becomes "5a".
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    EXPECT_EQ(hex, kGoldenNewArchive);
}

TEST_F(ArchiveCreateTest, WithoutAPathItReportsAndGivesOne) {
    // The last argument allows replacing, but without a path the call still fails.
    EXPECT_EQ(ArchiveCreate(nullptr, nullptr, 1), mgArgErr);
    EXPECT_EQ(m_reports.last().text, "creat archive: no path?");
    EXPECT_EQ(m_reports.last().level, kDWarn);
}

TEST_F(ArchiveCreateTest, AnExistingFileIsReplacedOnlyWhenAsked) {
    // A resource file of type TEXT, so FIsArchive tells the old file from a new archive.
    WriteResFile("old.zbl", {{Code("TEST"), 1, {1, 2, 3}, ""}}, Code("TEXT"), Code("ZMBL"));
    OwnedPath path = PathOf("old.zbl");
    // With 0 the call answers 10 and the old file stays, as the next check shows. With 1 the same
    // path becomes an archive.
    EXPECT_EQ(ArchiveCreate(path.get(), nullptr, 0), 10);
    EXPECT_FALSE(FIsArchive(path.get(), nullptr));
    EXPECT_EQ(ArchiveCreate(path.get(), nullptr, 1), mgNoErr);
    EXPECT_TRUE(FIsArchive(path.get(), nullptr));
}

}  // namespace
}  // namespace archivetest
