// The letter-case repair of a path that names a member of a VI-library
// archive: the member's own spelling, read from the archive's listing,
// replaces the asked one.
#include "editor/archive/ArchiveWriteSupport.h"

#include "context/dirchain/ShellServices.h"
#include "editor/archive/ArchiveAdd.h"
#include "editor/archive/ArchiveServices.h"
#include "linker/locate/PathCase.h"

namespace ZB_FILE_LOCAL {

using archivetest::ArchiveWriteTest;
using archivetest::Code;
using archivetest::HandleOf;
using archivetest::Pattern;
using archivetest::PStr;

// Runs FixPathCase against a real archive, /c/r/lib.zbl, holding the members "sub.vi" and
// "Notes.txt". SetUp installs the archive hooks that the repair lists the members through, and
// TearDown puts the earlier ones back.
class ArchivePathCase : public ArchiveWriteTest {
protected:
    void SetUp() override {
        ArchiveWriteTest::SetUp();
        // The copy has to be taken before InstallArchiveServices changes the shared hooks; taken
        // after it, TearDown would restore the installed hooks and leak them into later tests.
        m_saved = GetShellServices();
        InstallArchiveServices();
        RsrcFile_t* ref = CreateOpen("lib.zbl");
        ASSERT_NE(ref, nullptr);
        for (char const* member : {"sub.vi", "Notes.txt"}) {
            ASSERT_EQ(ArchiveAddMemoryFile(ref, HandleOf(Pattern(40)), 1, 1, PStr(member).data(), Code("TEXT"), 0,
                                           nullptr, 1, 0),
                      mgNoErr);
        }
        ASSERT_EQ(RCloseFile(ref), mgNoErr);
    }
    void TearDown() override {
        GetShellServices() = m_saved;
        ArchiveWriteTest::TearDown();
    }

    ShellServices m_saved;
};

TEST_F(ArchivePathCase, AMemberTakesTheSpellingItHasInTheArchive) {
    struct Case {
        std::vector<std::string> asked;
        bool repaired;
        std::vector<std::string> result;
    };
    // The second row shows that folders are repaired along with the member: "R" becomes "r" and
    // "SUB.VI" becomes "sub.vi". A name that is already exact still counts as repaired, while an
    // unlisted member gives false and leaves the path as asked.
    Case const cases[] = {
        {{"c", "r", "lib.zbl", "Sub.vi"}, true, {"c", "r", "lib.zbl", "sub.vi"}},
        {{"c", "R", "lib.zbl", "SUB.VI"}, true, {"c", "r", "lib.zbl", "sub.vi"}},
        {{"c", "r", "lib.zbl", "notes.TXT"}, true, {"c", "r", "lib.zbl", "Notes.txt"}},
        {{"c", "r", "lib.zbl", "sub.vi"}, true, {"c", "r", "lib.zbl", "sub.vi"}},
        {{"c", "r", "lib.zbl", "none.vi"}, false, {"c", "r", "lib.zbl", "none.vi"}},
        // A member has no members of its own.
        {{"c", "r", "lib.zbl", "sub.vi", "x.vi"}, false, {"c", "r", "lib.zbl", "sub.vi", "x.vi"}},
    };
    for (Case const& c : cases) {
        OwnedPath path(NewPath(0, {}));
        for (std::string const& n : c.asked)
            ASSERT_EQ(FAppendName(path.get(), PStr(n).data()), mgNoErr);
        SCOPED_TRACE(Text(path.get()));
        // The rows share one report list, so a match reported for an earlier row would break the
        // rows that expect none.
        m_reports.clear();
        EXPECT_EQ(FixPathCase(path.get()), c.repaired);
        EXPECT_EQ(Names(path.get()), c.result);
        EXPECT_EQ(m_reports.contains("case insensitive match! "), c.repaired);
    }
}

TEST_F(ArchivePathCase, WithoutArchiveServicesAMemberIsNotRepaired) {
    // This undoes the installation done by SetUp. The listing hook is then cleared explicitly,
    // because the saved set may already have held one; the archive itself stays on disk.
    GetShellServices() = m_saved;
    GetShellServices().archiveListDir = nullptr;
    OwnedPath path = MemberPath("lib.zbl", "Sub.vi");
    EXPECT_FALSE(FixPathCase(path.get()));
    EXPECT_EQ(Names(path.get()), (std::vector<std::string>{"c", "r", "lib.zbl", "Sub.vi"}));
}

}  // namespace ZB_FILE_LOCAL
