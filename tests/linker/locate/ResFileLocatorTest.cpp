// Resource-format files count only under the qualified name stored in them,
// or, relaxed, under a one-segment request.

#include "linker/locate/LocateFixture.h"
#include "linker/locate/ResFileLocator.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// Writes resource files with a chosen list of stored library names, then points a ResFileLocator
// at them and compares its error, the identity it ends with and the file it hands out. ResFile
// makes the files and Qualified the identity asked for. The flags of the temporary load state and
// the fixture's search path decide which look-up rule applies. LocateFile has to run before
// Identity and GetFile are read, because it settles both the name and the open file.
constexpr uint32_t kLibNames = 0x4C49424E;  // 'LIBN'

class ResFileLocatorTest : public LocateTest {
protected:
    // A resource file at the path whose 'LIBN' names the libraries (none:
    // no such resource).
    void ResFile(std::string const& enginePath, std::vector<std::string> const& libraries, bool withNames = true) {
        // The parent folder has to exist before the file can be created in it.
        Folder(std::filesystem::path(enginePath).parent_path().string());
        OwnedPath path = EnginePath(enginePath);
        // The second code, 'ZBIN', is the type the locators in these tests are asked for.
        ASSERT_EQ(RCreateFile(path.get(), 1, FourCharCode("ZMBR"), FourCharCode("ZBIN"), 0666), mgNoErr);
        RsrcFile_t* rf = nullptr;
        ASSERT_EQ(ROpenFile(path.get(), 0, &rf, nullptr, nullptr), mgNoErr);
        if (withNames) {
            // The data is a four-byte count with the high byte first, then each name as a length
            // byte and its characters. One library "Lib.lvlib" gives 0 0 0 1, then 9 and nine
            // characters. Count and lengths are cut to one byte, so both must stay within 255. An
            // empty list still yields a resource, of four zero bytes.
            std::vector<unsigned char> data = {0, 0, 0, static_cast<unsigned char>(libraries.size())};
            for (std::string const& l : libraries) {
                data.push_back(static_cast<unsigned char>(l.size()));
                data.insert(data.end(), l.begin(), l.end());
            }
            UHandle h = DSNewHandle(static_cast<uint32_t>(data.size()));
            std::memcpy(*h, data.data(), data.size());
            ASSERT_EQ(RAdd(h, rf, kLibNames, 128, nullptr), mgNoErr);
        }
        ASSERT_EQ(RCloseFile(rf), mgNoErr);
    }
    // Names run from the library down to the file: {"Lib.lvlib", "Mine.vi"} becomes
    // Lib.lvlib:Mine.vi. The identity does not say whether its path lies in an archive, which is
    // left for the locator to settle.
    LinkIdentity Qualified(std::vector<std::string> const& names, std::string const& path) {
        CPStrList list;
        for (std::string const& n : names)
            list.Insert(PStrOf(n).data(), -1);
        OwnedPath p = EnginePath(path);
        return LinkIdentity(list, A(), p.get(), LinkIdentity::kArchiveUnknown);
    }
    // Copies by the stored count, since an LStr carries its length and need not end in a zero
    // byte.
    static std::string QualifiedName(LinkIdentity const& id) {
        LStr const* q = id.GetQualifiedName();
        return std::string(reinterpret_cast<char const*>(q->str), static_cast<size_t>(q->cnt));
    }
};

TEST_F(ResFileLocatorTest, TheStoredNameDecides) {
    ResFile("/c/v/Sub.vi", {"Other.lvlib"});
    ResFile("/c/v/Mine.vi", {"Lib.lvlib"});
    ResFile("/c/v/Bare.vi", {}, false);
    struct Case {
        char const* what;
        std::vector<std::string> names;
        char const* path;
        uint32_t flags;
        MgErr err;
        // Null means that nothing may be found, and then neither the identity nor the file is
        // looked at.
        char const* found;  // qualified name found
        bool report;
    };
    // Sub.vi stores Other.lvlib. Asked for as plain "Sub.vi" it is accepted under its stored name,
    // with a report of the swap. Asked for as Lib.lvlib:Sub.vi it is refused, unless the quick
    // look-up flag relaxes the comparison. Bare.vi has no name resource and so keeps its simple
    // name.
    Case const cases[] = {
        {"one segment, relaxed at the place", {"Sub.vi"}, "/c/v/Sub.vi", 0, 0, "Other.lvlib:Sub.vi", true},
        {"the stored name matches", {"Lib.lvlib", "Mine.vi"}, "/c/v/Mine.vi", 0, 0, "Lib.lvlib:Mine.vi", false},
        {"two segments, another library", {"Lib.lvlib", "Sub.vi"}, "/c/v/Sub.vi", kLoadNoSearch,
         kLocateNeedsPromptErr, nullptr, false},
        {"two segments in a quick look-up", {"Lib.lvlib", "Sub.vi"}, "/c/v/Sub.vi", kLoadQuickLookUp, 0,
         "Other.lvlib:Sub.vi", true},
        {"no stored names", {"Bare.vi"}, "/c/v/Bare.vi", 0, 0, "Bare.vi", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        CapturedReports reports;
        TempLoadState temp(Id("Top.vi", "/c/v/Top.vi"), static_cast<int32_t>(c.flags));
        ResFileLocator locator(Qualified(c.names, c.path), FourCharCode("ZBIN"), temp.get());
        EXPECT_EQ(locator.LocateFile(), c.err);
        if (c.found) {
            EXPECT_EQ(QualifiedName(locator.Identity()), c.found);
            // GetFile hands over an open file, and closing it is up to the caller.
            RsrcFile_t* file = locator.GetFile();
            EXPECT_NE(file, nullptr);
            EXPECT_EQ(RCloseFile(file), mgNoErr);
        }
        EXPECT_EQ(reports.contains("Using "), c.report);
        if (c.report) {
            EXPECT_TRUE(reports.contains(" instead of "));
        }
    }
}

// Nothing lies at the path asked for, so the search path decides. /c/lib comes first, but its file
// stores Other.lvlib and is passed over, although the same mismatch is accepted when the file sits
// at the requested place.
TEST_F(ResFileLocatorTest, AnotherNameFoundBySearchIsRejected) {
    ResFile("/c/lib/Sub.vi", {"Other.lvlib"});
    // The empty list writes a name resource with a count of 0, so the file's qualified name is
    // just Sub.vi and it matches.
    ResFile("/c/lib2/Sub.vi", {});
    SearchPath({"/c/lib", "/c/lib2"});
    TempLoadState temp(Id("Top.vi", "/c/v/Top.vi"), 0);
    ResFileLocator locator(Qualified({"Sub.vi"}, "/c/v/Sub.vi"), FourCharCode("ZBIN"), temp.get());
    EXPECT_EQ(locator.LocateFile(), mgNoErr);
    EXPECT_EQ(PathText(locator.Identity().GetPath()), "/c/lib2/Sub.vi");
    // A file that is no resource file is not one either.
    Put("/c/text/Plain.vi", "not a resource file");
    SearchPath({"/c/text"});
    ResFileLocator plain(Qualified({"Plain.vi"}, "/c/v/Plain.vi"), FourCharCode("ZBIN"), temp.get());
    EXPECT_EQ(plain.LocateFile(), kLocateNeedsPromptErr);
}

// The request goes to pack.llb/Sub.vi while the resource file is laid down under pack.llb.d. The
// result takes the stored library name and still counts as an archive member.
TEST_F(ResFileLocatorTest, AnArchiveMemberIsOpenedThroughTheArchive) {
    Archive("/c/v/pack.llb", {"Sub.vi"});
    ResFile("/c/v/pack.llb.d/Sub.vi", {"Pack.lvlib"});
    TempLoadState temp(Id("Top.vi", "/c/v/Top.vi"), 0);
    OwnedPath member = EnginePath("/c/v/pack.llb/Sub.vi");
    LinkIdentity id(PStrOf("Sub.vi").data(), A(), member.get(), LinkIdentity::kArchiveMember);
    ResFileLocator locator(id, FourCharCode("ZBIN"), temp.get());
    EXPECT_EQ(locator.LocateFile(), mgNoErr);
    EXPECT_EQ(QualifiedName(locator.Identity()), "Pack.lvlib:Sub.vi");
    EXPECT_TRUE(locator.Identity().IsArchiveMember());
    // A member the archive lacks.
    OwnedPath absent = EnginePath("/c/v/pack.llb/Gone.vi");
    ResFileLocator gone(LinkIdentity(PStrOf("Gone.vi").data(), A(), absent.get(), LinkIdentity::kArchiveMember),
                        FourCharCode("ZBIN"), temp.get());
    EXPECT_EQ(gone.LocateFile(), kLocateNeedsPromptErr);
}

TEST_F(ResFileLocatorTest, TruncatedStoredNamesCountAsNone) {
    ResFile("/c/v/Cut.vi", {});
    OwnedPath path = EnginePath("/c/v/Cut.vi");
    RsrcFile_t* rf = nullptr;
    ASSERT_EQ(ROpenFile(path.get(), 0, &rf, nullptr, nullptr), mgNoErr);
    // The count claims nine names and the first length 40 bytes, yet a single byte follows. A
    // reader that trusted either number would run past the end.
    unsigned char const bad[] = {0, 0, 0, 9, 40, 'a'};
    UHandle h = DSNewHandle(sizeof bad);
    std::memcpy(*h, bad, sizeof bad);
    UHandle old = nullptr;
    ASSERT_EQ(RGetInd(rf, kLibNames, 1, &old), mgNoErr);
    // The sound resource written by ResFile goes first, so that the damaged one under the same id
    // 128 is the one read.
    ASSERT_EQ(RRemove(old, rf), mgNoErr);
    DSDisposeHandle(old);
    ASSERT_EQ(RAdd(h, rf, kLibNames, 128, nullptr), mgNoErr);
    LinkIdentity id = Qualified({"Cut.vi"}, "/c/v/Cut.vi");
    // The identity is updated in place. Damaged names give no error and leave it as the plain
    // Cut.vi.
    EXPECT_EQ(ReadLibraryQualifiedName(rf, &id), mgNoErr);
    EXPECT_EQ(QualifiedName(id), "Cut.vi");
    ASSERT_EQ(RCloseFile(rf), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
