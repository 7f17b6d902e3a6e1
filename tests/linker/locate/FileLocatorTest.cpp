// Where a locator looks and in which order: the built application's archive,
// the expected place with pseudo paths resolved up the directory chain, the
// library's folder, the VI search path with recursive entries and the
// folders found before; and what it records in its load state.

#include "linker/locate/LocateFixture.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// A base locator whose directory chain the test gives.
class ChainLocator : public FileLocator {
public:
    // The chain is borrowed and must outlive the locator. Null is allowed and leaves pseudo paths
    // to the marker table of LocateShell.
    ChainLocator(LinkIdentity const& id, LoadState* ls, DirChain* chain, int32_t archives = 0)
        : FileLocator(id, FourCharCode("VI* "), ls, archives), m_chain(chain) {}
    DirChain* GetDirChain() const override { return m_chain; }

private:
    DirChain* m_chain;
};

// What one locate gave, copied out so that it can be checked after the locator is gone.
struct Located {
    MgErr err;
    int32_t results;
    std::string path;
    int32_t archiveState;
};

// LocateFile has to run first, since the results may not be read before it. The path is filled in
// only on success, so a failed locate compares equal to an empty string.
Located Locate(FileLocator& locator) {
    MgErr const err = locator.LocateFile();
    LinkIdentity const& found = locator.Identity();
    int32_t const state = found.IsArchiveMember() ? LinkIdentity::kArchiveMember : LinkIdentity::kNotArchiveMember;
    return {err, locator.LocaterResults(), err ? std::string() : PathText(found.GetPath()), state};
}

class FileLocatorTest : public LocateTest {
protected:
    // Each call builds a new locator, so whatever one call passes on to the next goes through the
    // load state: folders found, names missing, replacements.
    Located Find(std::string const& name, std::string const& path, LoadState* ls, int32_t archives = 0,
                 DirChain* chain = nullptr) {
        ChainLocator locator(Id(name, path), ls, chain, archives);
        return Locate(locator);
    }
};

TEST_F(FileLocatorTest, TheExpectedPlaceComesBeforeTheSearchPath) {
    Put("/c/home/Sub.vi");
    Put("/c/lib/Sub.vi");
    // Both places hold the file, so the path in the result shows which was tried first.
    SearchPath({"/c/lib"});
    TempLoadState temp(Id("Top.vi", "/c/home/Top.vi"), 0);
    Located const r = Find("Sub.vi", "/c/home/Sub.vi", temp.get());
    EXPECT_EQ(r.err, mgNoErr);
    EXPECT_EQ(r.results, kLocateFoundInPlace);
    EXPECT_EQ(r.path, "/c/home/Sub.vi");
    // Found where it was asked for: nothing replaced, no folder recorded.
    EXPECT_TRUE(temp.get()->Replacements().empty());
    EXPECT_TRUE(temp.get()->FoundFolders().empty());
}

TEST_F(FileLocatorTest, TheBuiltApplicationsArchiveComesFirst) {
    Put("/c/home/Sub.vi");
    Archive("/c/app/App.exe", {"Sub.vi"});
    constexpr int32_t kAppRefnum = 77;
    // The archive is faked twice: the file on disk lists its members by line for the existence
    // test, and this table lists them by refnum for the entry look-up. Both must name Sub.vi.
    LocateShell::AppArchives()[kAppRefnum] = {"Sub.vi"};
    OwnedPath app = EnginePath("/c/app/App.exe");
    ASSERT_EQ(A()->SetDefaultDirPathAndRF(app.get(), kAppRefnum), mgNoErr);
    TempLoadState temp(Id("Top.vi", "/c/home/Top.vi"), 0);
    Located const r = Find("Sub.vi", "/c/home/Sub.vi", temp.get(), 1);
    EXPECT_EQ(r.err, mgNoErr);
    EXPECT_EQ(r.results, kLocateFoundInPlace);
    // A member's path is the archive's path with the member's name appended, and it wins although
    // /c/home/Sub.vi exists as well.
    EXPECT_EQ(r.path, "/c/app/App.exe/Sub.vi");
    EXPECT_EQ(r.archiveState, LinkIdentity::kArchiveMember);
    // A name the archive lacks is looked for at its path.
    Put("/c/home/Other.vi");
    EXPECT_EQ(Find("Other.vi", "/c/home/Other.vi", temp.get(), 1).path, "/c/home/Other.vi");
    // Takes back the default directory and refnum set on the context above.
    ASSERT_EQ(A()->SetDefaultDirPathAndRF(nullptr, 0), mgNoErr);
}

TEST_F(FileLocatorTest, APseudoPathResolvesUpTheDirectoryChain) {
    Put("/c/root/lib/Sub.vi");
    Folder("/c/mid/lib");
    OwnedPath rootFolder = EnginePath("/c/root/lib");
    OwnedPath midFolder = EnginePath("/c/mid/lib");
    TestDirChain root(rootFolder.get(), nullptr);
    // The locator is given mid, whose folder exists but lacks the file. "/<vilib>/Sub.vi" becomes
    // /c/mid/lib/Sub.vi there, which fails, and then /c/root/lib/Sub.vi through the parent.
    TestDirChain mid(midFolder.get(), &root);
    TempLoadState temp(Id("Top.vi", "/c/home/Top.vi"), 0);
    Located const r = Find("Sub.vi", "/<vilib>/Sub.vi", temp.get(), 0, &mid);
    EXPECT_EQ(r.err, mgNoErr);
    EXPECT_EQ(r.results, kLocateFoundInPlace);
    EXPECT_EQ(r.path, "/c/root/lib/Sub.vi");
    // Without a chain the shell's table resolves it.
    LocateShell::Markers()["<vilib>"] = "/c/root/lib";
    EXPECT_EQ(Find("Sub.vi", "/<vilib>/Sub.vi", temp.get()).path, "/c/root/lib/Sub.vi");
}

TEST_F(FileLocatorTest, RecursiveSearchPathEntries) {
    struct Case {
        char const* what;
        std::vector<std::string> files;
        std::vector<std::pair<std::string, std::string>> links;  // link, target
        std::vector<std::string> archive;  // members of /c/s/a/pack.llb
        MgErr err;
        std::string path;
        int32_t archiveState;
        char const* report;
    };
    // In the ancestor case the link up leads to /c, where a Sub.vi does exist, so following it
    // would wrongly succeed. In the loop case p/q leads to r and r/t back to p, so a walk without
    // a stop would go on through p/q/t/q without end.
    Case const cases[] = {
        {"a plain file before folders", {"/c/s/a/Sub.vi", "/c/s/Sub.vi"}, {}, {}, 0, "/c/s/Sub.vi",
         LinkIdentity::kNotArchiveMember, nullptr},
        {"a file in a subfolder", {"/c/s/a/b/Sub.vi"}, {}, {}, 0, "/c/s/a/b/Sub.vi", LinkIdentity::kNotArchiveMember,
         nullptr},
        {"an archive member", {}, {}, {"Other.vi", "Sub.vi"}, 0, "/c/s/a/pack.llb/Sub.vi", LinkIdentity::kArchiveMember,
         nullptr},
        {"an ancestor link is not followed", {"/c/Sub.vi"}, {{"/c/s/a/up", "/c"}}, {}, kLocateNeedsPromptErr, "", 0,
         "not following ancestor dir link "},
        {"a loop of links ends", {}, {{"/c/s/p/q", "/c/s/r"}, {"/c/s/r/t", "/c/s/p"}}, {}, kLocateNeedsPromptErr, "", 0,
         nullptr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Files of the case before would otherwise be found again. This also removes the /c/tmp
        // that SetUp made, so it is created anew below.
        std::filesystem::remove_all(m_box.Host("/c"));
        Folder("/c/s/a");
        Folder("/c/tmp");
        for (std::string const& f : c.files)
            Put(f);
        for (auto const& [link, target] : c.links) {
            // The target is made before the link, so the link never points at nothing.
            Folder(target);
            Link(link, target);
        }
        if (!c.archive.empty())
            Archive("/c/s/a/pack.llb", c.archive);
        SearchPath({"/c/s/*"});
        CapturedReports reports;
        TempLoadState temp(Id("Top.vi", "/c/home/Top.vi"), 0);
        Located const r = Find("Sub.vi", "/c/home/Sub.vi", temp.get(), 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.path, c.path);
        // The archive state means something only for a file that was found; the 0 in the failing
        // rows is not compared.
        if (c.err == mgNoErr) {
            EXPECT_EQ(r.results, kLocateFoundBySearch);
            EXPECT_EQ(r.archiveState, c.archiveState);
        }
        if (c.report) {
            EXPECT_TRUE(reports.contains(c.report));
        }
    }
}

TEST_F(FileLocatorTest, AFoldersFoundEarlierAreSearchedAtTheFoundVIEntry) {
    Put("/c/first/A.vi");
    Put("/c/first/B.vi");
    Put("/c/other/B.vi");
    // The marker stands first, so SearchPath sets the found-VI index to 0 and folders found
    // earlier are searched before /c/other.
    SearchPath({"/<foundvi>", "/c/other", "/c/first"});
    {
        // A load state that has found nothing gives the marker entry no folders, so the search
        // falls through to /c/other.
        TempLoadState fresh(Id("Top.vi", "/c/home/Top.vi"), 0);
        EXPECT_EQ(Find("B.vi", "/c/home/B.vi", fresh.get()).path, "/c/other/B.vi");
    }
    TempLoadState temp(Id("Top.vi", "/c/home/Top.vi"), 0);
    Located const a = Find("A.vi", "/c/home/A.vi", temp.get());
    EXPECT_EQ(a.path, "/c/first/A.vi");
    ASSERT_EQ(temp.get()->FoundFolders().size(), 1u);
    EXPECT_EQ(PathText(temp.get()->FoundFolders()[0]), "/c/first");
    // The replacement of the identity asked for by the one found.
    ASSERT_EQ(temp.get()->Replacements().size(), 1u);
    EXPECT_EQ(PathText(temp.get()->Replacements()[0].second.GetPath()), "/c/first/A.vi");
    // The same question as above has a new answer: finding A.vi recorded /c/first, which is now
    // searched at entry 0, ahead of /c/other.
    EXPECT_EQ(Find("B.vi", "/c/home/B.vi", temp.get()).path, "/c/first/B.vi");
}

TEST_F(FileLocatorTest, ALibraryMemberIsLookedForBelowItsLibrary) {
    OwnedPath libPath = EnginePath("/c/libs/Lib.lvlib");
    // The library must be in memory with its path, because the member's search starts from the
    // folder that path names, /c/libs.
    ASSERT_EQ(LinkObj::CompleteCreation(new TestLibrary(Ident("Lib.lvlib", A(), libPath.get())), nullptr), mgNoErr);
    Put("/c/libs/sub/Mem.vi");
    Put("/c/other/Mem.vi");
    SearchPath({"/c/other"});
    CPStrList names;
    names.Insert(PStrOf("Lib.lvlib").data(), -1);
    names.Insert(PStrOf("Mem.vi").data(), -1);
    OwnedPath path = EnginePath("/c/home/Mem.vi");
    TempLoadState temp(Id("Top.vi", "/c/home/Top.vi"), 0);
    // Built by hand because the name needs two segments, library and member, where Id takes a
    // single string.
    ChainLocator member(LinkIdentity(names, A(), path.get(), LinkIdentity::kArchiveUnknown), temp.get(), nullptr);
    Located const r = Locate(member);
    EXPECT_EQ(r.err, mgNoErr);
    // The file lies one folder below the library's own, so the search there goes into subfolders,
    // and it comes before the search path.
    EXPECT_EQ(r.path, "/c/libs/sub/Mem.vi");
    // A one-segment name goes straight to the search path.
    EXPECT_EQ(Find("Mem.vi", "/c/home/Mem.vi", temp.get()).path, "/c/other/Mem.vi");
}

TEST_F(FileLocatorTest, ANameThatWasMissingIsNotSearchedAgain) {
    SearchPath({"/c/lib"});
    Folder("/c/lib");
    TempLoadState temp(Id("Top.vi", "/c/home/Top.vi"), 0);
    // Not found: the prompt that would follow answers 43, the name is recorded.
    Located const first = Find("Gone.vi", "/c/home/Gone.vi", temp.get());
    EXPECT_EQ(first.err, kLocateNeedsPromptErr);
    EXPECT_EQ(first.results, kLocateNotFound);
    // Missing files are kept by name alone. The path "/c/x" only serves to build an identity and
    // plays no part.
    EXPECT_TRUE(temp.get()->MissingFiles().Contains(Id("Gone.vi", "/c/x").GetName()));
    // Now in the search path, yet the second locate answers 7 at once.
    Put("/c/lib/Gone.vi");
    EXPECT_EQ(Find("Gone.vi", "/c/home/Gone.vi", temp.get()).err, fnfErr);
    // At the expected place it is still found.
    Put("/c/home/Gone.vi");
    // The expected place is tried before the list of missing names is consulted, so the record
    // blocks only the search.
    EXPECT_EQ(Find("Gone.vi", "/c/home/Gone.vi", temp.get()).err, mgNoErr);
}

TEST_F(FileLocatorTest, LoadFlagsLimitTheSearch) {
    Put("/c/lib/Sub.vi");
    SearchPath({"/c/lib"});
    {
        // No search: only the expected place, and nothing recorded missing.
        TempLoadState temp(Id("Top.vi", "/c/home/Top.vi"), static_cast<int32_t>(kLoadNoSearch));
        // The file is on the search path, so this failure shows that the path was not used.
        EXPECT_EQ(Find("Sub.vi", "/c/home/Sub.vi", temp.get()).err, kLocateNeedsPromptErr);
        EXPECT_FALSE(temp.get()->MissingFiles().Contains(Id("Sub.vi", "/c/x").GetName()));
    }
    // A quick look-up searches names known to be missing once more.
    TempLoadState temp(Id("Top.vi", "/c/home/Top.vi"), static_cast<int32_t>(kLoadQuickLookUp));
    // Entered by hand to stand for an earlier failed search. Without the quick look-up flag such a
    // name is answered with fnfErr, as the test before shows.
    temp.get()->MissingFiles().AddFile(Id("Sub.vi", "/c/x").GetName());
    EXPECT_EQ(Find("Sub.vi", "/c/home/Sub.vi", temp.get()).path, "/c/lib/Sub.vi");
}

TEST_F(FileLocatorTest, UnsafeNamesAreRefusedBeforeTheFileSystemIsAsked) {
    Put("/c/secret.vi");
    Put("/c/s/x/secret.vi");
    SearchPath({"/c/s/x", "/c/s/*"});
    // Joined to the folder /c/s, "../secret.vi" would reach /c/secret.vi and "x/secret.vi" would
    // reach /c/s/x/secret.vi, both of which exist. The name with a zero byte needs its length of
    // 3, or the string would end at "a".
    std::string const names[] = {std::string("../secret.vi"), "..", ".", std::string("a\0b", 3), "x/secret.vi"};
    for (std::string const& name : names) {
        SCOPED_TRACE(name);
        // The log is shared by all locators, so it is emptied to hold only the questions asked for
        // this name.
        LocateShell::Asked().clear();
        TempLoadState temp(Id("Top.vi", "/c/home/Top.vi"), 0);
        Located const r = Find(name, "/c/home/x.vi", temp.get(), 1);
        EXPECT_EQ(r.err, kLocateNeedsPromptErr);
        // The error alone would not tell a refusal from a failed look-up, so the log of paths
        // asked about is checked too.
        for (std::string const& asked : LocateShell::Asked())
            EXPECT_EQ(asked.find("secret"), std::string::npos) << asked;
    }
    // A path from a link record climbing out of its folder.
    struct Climb {
        std::initializer_list<std::string> components;
    };
    // An empty component means one level up. The first path goes up twice from /c/s/x, and all
    // three would end at /c/secret.vi, which exists.
    Climb const climbs[] = {{{"c", "s", "x", "", "", "secret.vi"}}, {{"c", "s", "..", "secret.vi"}},
                            {{"c", ".", "secret.vi"}}};
    for (Climb const& c : climbs) {
        LocateShell::Asked().clear();
        OwnedPath path(NewPath(fAbsPath, c.components));
        // With the search switched off only the expected place is left, so an empty log shows that
        // the path was turned down before any question was asked.
        TempLoadState temp(Id("Top.vi", "/c/home/Top.vi"), static_cast<int32_t>(kLoadNoSearch));
        ChainLocator locator(Ident("secret.vi", A(), path.get()), temp.get(), nullptr, 1);
        EXPECT_EQ(locator.LocateFile(), kLocateNeedsPromptErr);
        EXPECT_TRUE(LocateShell::Asked().empty());
    }
}

TEST_F(FileLocatorTest, ResultsAskedBeforeTheLocateAreReported) {
    CapturedReports reports;
    ChainLocator locator(Id("Sub.vi", "/c/home/Sub.vi"), nullptr, nullptr);
    // Reading too early is reported but still gives a defined answer, not found. The locator also
    // works without a load state here.
    EXPECT_EQ(locator.LocaterResults(), kLocateNotFound);
    EXPECT_TRUE(reports.contains("results read before file located"));
    // The base locator opens no dialog; it answers that a prompt is needed.
    EXPECT_EQ(locator.PromptForFile(), kLocateNeedsPromptErr);
}

TEST_F(FileLocatorTest, LookUpsAtTheExpectedPlaceOnly) {
    Put("/c/home/Sub.vi");
    Put("/c/lib/Lib.vi");
    SearchPath({"/c/lib"});
    LinkIdentity id = Id("Sub.vi", "/c/home/Sub.vi");
    EXPECT_EQ(LookForVIFile(id), mgNoErr);
    LinkIdentity lib = Id("Lib.vi", "/c/home/Lib.vi");
    // Lib.vi is on the search path, but this look-up does not go there.
    EXPECT_EQ(LookForVIFile(lib), fnfErr);
    OwnedPath path = EnginePath("/c/home/Sub.vi");
    EXPECT_EQ(LookForVIPath(path.get(), A()), mgNoErr);
    EXPECT_EQ(PathText(path.get()), "/c/home/Sub.vi");
    // The look-ups run outside a load and must leave none set as the current one.
    EXPECT_EQ(gLoadState, nullptr);
}

}  // namespace ZB_FILE_LOCAL
