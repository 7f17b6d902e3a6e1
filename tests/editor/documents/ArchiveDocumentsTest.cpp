// The main event procedure's archive listing and member test, as installed
// by the start-up.
#include <gtest/gtest.h>

#include <string>

#include "editor/archive/ArchiveDirectory.h"
#include "editor/archive/ArchiveTestSupport.h"
#include "editor/base/MainEventServices.h"
#include "editor/documents/ArchiveDocuments.h"

namespace archivetest {
namespace {

// Checks the archive services that InstallArchiveDocumentServices puts into the main event table,
// calling them through that table as the event procedure would. SetUp writes app.zlib with three
// members in an order that is neither sorted nor top-level first, so the listing has to arrange
// them itself.
class ArchiveDocuments : public ArchiveTest {
protected:
    void SetUp() override {
        ArchiveTest::SetUp();
        // Copied before the installation, so TearDown can restore the table whole.
        m_saved = GetMainEventServices();
        InstallArchiveDocumentServices();
        WriteArchive("app.zlib", {{10, kVIFileType, "b.vi"}, {11, kVIFileType, "Top.vi", 0x10}, {12, kCtlFileType, "a.ctl"}});
    }
    void TearDown() override {
        GetMainEventServices() = m_saved;
        ArchiveTest::TearDown();
    }
    MainEventServices m_saved;
};

TEST_F(ArchiveDocuments, ListsMembersTopLevelFirstWithTheirTypes) {
    OwnedPath path = PathOf("app.zlib");
    RsrcFile_t* archive = nullptr;
    ASSERT_EQ(OpenArchive(path.get(), &archive, 1), mgNoErr);
    UHandle listing = nullptr;
    ASSERT_EQ(GetMainEventServices().archiveListDir(archive, 2, &listing), mgNoErr);
    ASSERT_NE(listing, nullptr);
    // The handle is a bare array without a count; the number of members is its size divided by
    // that of one ArchiveMember.
    ASSERT_EQ(DSGetHandleSize(listing), 3 * sizeof(ArchiveMember));
    auto const* members = reinterpret_cast<ArchiveMember const*>(*listing);
    auto name = [&](int i) { return std::string(reinterpret_cast<char const*>(members[i].name + 1), members[i].name[0]); };
    // Written as b.vi, Top.vi, a.ctl; listed with the top-level member first and the others by
    // name.
    EXPECT_EQ(name(0), "Top.vi");
    EXPECT_NE(members[0].flags & ArchiveMember::kTopLevel, 0u);
    EXPECT_EQ(members[0].type, kVIFileType);
    EXPECT_EQ(name(1), "a.ctl");
    EXPECT_EQ(members[1].type, kCtlFileType);
    EXPECT_EQ(members[1].flags & ArchiveMember::kTopLevel, 0u);
    EXPECT_EQ(name(2), "b.vi");
    // The listing belongs to the caller and is released apart from the archive.
    DSDisposeHandle(listing);
    CloseArchive(archive);
}

TEST_F(ArchiveDocuments, TellsAMemberPathFromOthers) {
    uint32_t type = 0;
    OwnedPath member = MemberPath("app.zlib", "a.ctl");
    EXPECT_EQ(GetMainEventServices().fileInArchive(member.get(), &type), mgNoErr);
    EXPECT_EQ(type, kCtlFileType);
    OwnedPath absent = MemberPath("app.zlib", "c.vi");
    EXPECT_NE(GetMainEventServices().fileInArchive(absent.get(), &type), mgNoErr);
    // The path of the archive itself names no member, so it is refused like an absent one.
    OwnedPath plain = PathOf("app.zlib");
    EXPECT_NE(GetMainEventServices().fileInArchive(plain.get(), &type), mgNoErr);
}

}  // namespace
}  // namespace archivetest
