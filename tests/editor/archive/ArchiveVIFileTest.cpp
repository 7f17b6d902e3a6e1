// A VI that is a member of a VI-library archive is read and opened through
// the archive operations the start-up installs for the loader.
#include <gtest/gtest.h>

#include "editor/archive/ArchiveData.h"
#include "editor/archive/ArchiveDirectory.h"
#include "editor/archive/ArchiveServices.h"
#include "editor/archive/ArchiveTestSupport.h"
#include "panel/load/VIFileInfo.h"
#include "panel/load/VIFileLocate.h"
#include "vi/LinkIdentity.h"

namespace archivetest {
namespace {

// The first four bytes of the save record built in SetUp spell this value, most significant byte
// first: 08 20 80 02.
constexpr uint32_t kVersion = 0x08208002;

// Each test starts with lib.llb holding one uncompressed member, "m.vi", that is itself a complete
// resource file with a save record and a title. The hooks are installed first, since the VI
// readers reach the member through them.
class ArchiveVIFile : public ArchiveTest {
protected:
    void SetUp() override {
        ArchiveTest::SetUp();
        InstallArchiveServices();
        // The other 108 bytes of the record stay zero; only the version at its start is filled in.
        Bytes record(112);
        record[0] = 0x08;
        record[1] = 0x20;
        record[2] = 0x80;
        record[3] = 0x02;
        // The member is first written as a file of its own and read back as bytes, because the
        // archive stores the whole file image as one resource.
        WriteResFile("member.tmp", {{Code("ZBSR"), 0, record, ""}, {Code("TITL"), 0, PStr("Member"), ""}},
                     Code("ZBIN"));
        std::ifstream in(HostOf("member.tmp"), std::ios::binary);
        Bytes const image((std::istreambuf_iterator<char>(in)), {});
        in.close();
        std::filesystem::remove(HostOf("member.tmp"));
        // The id 6 ties the directory entry to its data resource; the two must agree for the
        // member's bytes to be found.
        WriteArchive("lib.llb", {{6, kVIFileType, "m.vi"}}, {{kUncompDataType, 6, image, "m.vi"}});
    }
};

TEST_F(ArchiveVIFile, TheDescriptiveReadersReadTheMember) {
    OwnedPath path = MemberPath("lib.llb", "m.vi");
    int32_t version = 0;
    ASSERT_EQ(ReadVIFileVersion(path.get(), &version, nullptr), mgNoErr);
    EXPECT_EQ(static_cast<uint32_t>(version), kVersion);
    unsigned char title[256] = {};
    ASSERT_EQ(ReadVIFileDescription(path.get(), title, nullptr, nullptr, nullptr), mgNoErr);
    // The title is a Pascal string: byte 0 is the length and the text starts at byte 1.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Member");
    // Reading must leave no archive open in the cache, after success as well.
    EXPECT_EQ(ArchiveCacheOpenCount(), 0);
}

TEST_F(ArchiveVIFile, AMemberIdentityIsLocatedAndOpenedThroughTheArchive) {
    OwnedPath path = MemberPath("lib.llb", "m.vi");
    LinkIdentity id(path.get(), nullptr, LinkIdentity::kArchiveMember);
    uint32_t type = 0;
    EXPECT_EQ(LocateVIFile(&id, kFileTypeAnyVI, &type), mgNoErr);
    EXPECT_EQ(type, kVIFileType);
    RsrcFile_t* file = nullptr;
    // The result is a kind of opening and not an MgErr, so it is compared with kOpenedVIFile.
    ASSERT_EQ(OpenVIResFileByIdentity(&id, &file), kOpenedVIFile);
    UHandle h = nullptr;
    EXPECT_EQ(RGet(file, Code("TITL"), 0, &h), mgNoErr);
    RCloseFile(file);

    OwnedPath absent = MemberPath("lib.llb", "none.vi");
    LinkIdentity none(absent.get(), nullptr, LinkIdentity::kArchiveMember);
    // The same missing member is reported in two ways: opening says kVIFileNotOpened, while
    // locating gives fnfErr.
    EXPECT_EQ(OpenVIResFileByIdentity(&none, &file), kVIFileNotOpened);
    EXPECT_EQ(LocateVIFile(&none, kFileTypeAnyVI, &type), fnfErr);
}

// A member holding neither a save record nor a 'ZBIN' resource has the
// version its directory entry keeps.
TEST_F(ArchiveVIFile, AMemberWithoutAVersionOfItsOwnHasItsEntrysVersion) {
    Bytes const image = MemberImage({1, 2, 3});
    // The last field of the entry is the version, the only place in this archive that holds one.
    // The id 3 again joins the entry to its data.
    WriteArchive("bare.llb", {{3, kVIFileType, "bare.vi", 0, kVersion}}, {{kUncompDataType, 3, image, "bare.vi"}});
    struct Case {
        char const* member;
        MgErr err;
        uint32_t version;
        // The second row asks in capitals and must get the same answer, so the fallback to the
        // entry also ignores letter case.
        char const* text;
    } const cases[] = {{"bare.vi", mgNoErr, kVersion, "8.2"}, {"BARE.VI", mgNoErr, kVersion, "8.2"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.member);
        OwnedPath path = MemberPath("bare.llb", c.member);
        int32_t version = 0;
        // The reader makes the string and the caller disposes of it, once per row.
        LStrHandle text = nullptr;
        ASSERT_EQ(ReadVIFileVersion(path.get(), &version, &text), c.err);
        EXPECT_EQ(static_cast<uint32_t>(version), c.version);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char const*>((*text)->str), size_t((*text)->cnt)), c.text);
        DSDisposeHandle(reinterpret_cast<UHandle>(text));
        EXPECT_EQ(ArchiveCacheOpenCount(), 0);
    }
}

TEST_F(ArchiveVIFile, TheArchiveItselfIsNoVIFile) {
    OwnedPath path = PathOf("lib.llb");
    LinkIdentity id(path.get(), nullptr, LinkIdentity::kNotArchiveMember);
    // The type is not wanted here, and a null pointer for it is accepted.
    EXPECT_EQ(LocateVIFile(&id, kFileTypeAnyVI, nullptr), kWrongFileTypeErr);
}

}  // namespace
}  // namespace archivetest
