// Pseudo paths: which paths are ones, their resolution through the table, a
// chain and the load under way, saved tails that try to leave their folder,
// and the encoding of real paths with the round trip back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "context/dirchain/DirChain.h"
#include "editor/appres/SpecialFolderFixture.h"
#include "linker/base/LoadState.h"

namespace ZB_FILE_LOCAL {

// The tests hand hand-built paths to the resolver and the encoder of marker paths and compare the
// rewritten text. Resolve and Encode wrap the path, let the call change it in place and return the
// outcome together with the text afterwards, so one comparison covers both. The base fixture puts
// the application at "/c/ql-rt", so the expected folders lie there unless a chain or a load
// supplies another one. A true outcome does not mean a usable path: a refused path also gives
// true, with not-a-path as its text.
class PseudoPathTableTest : public SpecialFolderFixture {
protected:
    // The resolution of the path text, and the path after it.
    std::pair<bool, std::string> Resolve(Path_t** made, DirChain const* chain = nullptr) {
        AutoPath p(made);
        bool const resolved = FResolvePseudoPath(p.Get(), chain);
        return {resolved, Text(p.Get())};
    }
    std::pair<bool, std::string> Encode(Path_t** made, int32_t kinds, char const* base = nullptr,
                                        DirChain const* const* chains = nullptr, int32_t count = 0) {
        AutoPath p(made);
        AutoPath b(base ? FromText(base) : nullptr);
        bool const ok = FEncodePseudoPath(p.Get(), b.Get(), kinds, nullptr, chains, count);
        return {ok, Text(p.Get())};
    }
    static std::pair<bool, std::string> Is(bool resolved, std::string text) { return {resolved, std::move(text)}; }
};

// The strict check accepts a known marker only in its exact spelling, so "<VILIB>" fails it. The
// loose check also takes that spelling and the unknown "<other>". Both want an absolute path whose
// first element is the marker: the relative "<vilib>/x" fails either way.
TEST_F(PseudoPathTableTest, OnlyAbsolutePathsWithAMarkerArePseudoPaths) {
    struct Row {
        Path_t** path;
        bool strict;
        bool loose;
    };
    for (Row const& r : {
             Row{NewPath(fRelPath, {"<vilib>", "x"}), false, false},
             Row{NewPath(fAbsPath, {}), false, false},
             Row{NewPath(fAbsPath, {"c", "x"}), false, false},
             Row{NewPath(fAbsPath, {"<vilib>", "x"}), true, true},
             Row{NewPath(fAbsPath, {"<VILIB>"}), false, true},
             Row{NewPath(fAbsPath, {"<foundvi>"}), true, true},
             Row{NewPath(fAbsPath, {"<osdatadir>", "a"}), true, true},
             Row{NewPath(fAbsPath, {"<other>", "a"}), false, true},
         }) {
        SCOPED_TRACE(Text(r.path));
        EXPECT_EQ(FIsPseudoPath(r.path, true), r.strict);
        EXPECT_EQ(FIsPseudoPath(r.path, false), r.loose);
        // FDestroyPath takes the address of the pointer, and the row is const here, so a local
        // copy is passed.
        Path_t** p = r.path;
        FDestroyPath(&p);
    }
    EXPECT_FALSE(FIsPseudoPath(nullptr, false));
}

// The marker is replaced by its folder and the remaining elements follow: "<VILib>", "a", "b.vi"
// becomes "/c/ql-rt/vi.lib/a/b.vi". "<libdir>" adds no subfolder and gives the application folder
// itself.
TEST_F(PseudoPathTableTest, EveryMarkerResolvesInAnyCase) {
    struct Row {
        char const* marker;
        char const* folder;
    };
    for (Row const& r : {
             Row{"<menus>", "/c/ql-rt/menus"},
             Row{"<vilib>", "/c/ql-rt/vi.lib"},
             Row{"<VILib>", "/c/ql-rt/vi.lib"},
             Row{"<userlib>", "/c/ql-rt/user.lib"},
             Row{"<instrlib>", "/c/ql-rt/instr.lib"},
             Row{"<HELPDIR>", "/c/ql-rt/help"},
             Row{"<libdir>", "/c/ql-rt"},
             Row{"<osdatadir>", "/c/ql-rt/Zembrol Data"},
         }) {
        SCOPED_TRACE(r.marker);
        EXPECT_EQ(Resolve(NewPath(fAbsPath, {r.marker, "a", "b.vi"})), Is(true, std::string(r.folder) + "/a/b.vi"));
        // A marker without a tail must give the bare folder, with nothing appended.
        EXPECT_EQ(Resolve(NewPath(fAbsPath, {r.marker})), Is(true, r.folder));
    }
}

// A false outcome promises that the path was not touched, so a caller can go on with it as an
// ordinary path.
TEST_F(PseudoPathTableTest, AnythingElseIsLeftAsItIs) {
    EXPECT_EQ(Resolve(NewPath(fAbsPath, {"<nothing>", "x"})), Is(false, "/<nothing>/x"));
    EXPECT_EQ(Resolve(NewPath(fAbsPath, {"c", "x"})), Is(false, "/c/x"));
    EXPECT_EQ(Resolve(NewPath(fRelPath, {"<vilib>", "x"})), Is(false, "<vilib>/x"));
    // "<foundvi>" names the folders of a search, not a folder of the table.
    EXPECT_EQ(Resolve(NewPath(fAbsPath, {"<foundvi>", "x"})), Is(false, "/<foundvi>/x"));
    // This marker is left alone like an unknown one, but it also leaves a report.
    EXPECT_EQ(Resolve(NewPath(fAbsPath, {"<RTMenuDir>", "x"})), Is(false, "/<RTMenuDir>/x"));
    EXPECT_TRUE(m_reports.contains("RTMenuDir is referenced from a saved linkage"));
}

TEST_F(PseudoPathTableTest, TheTopVIMarkerNeedsALoadUnderWay) {
    // With no load under way the marker is still recognised, hence true, but it has no folder to
    // stand for and the path becomes not-a-path.
    EXPECT_EQ(Resolve(NewPath(fAbsPath, {"<topvi>", "sub.vi"})), Is(true, "(not a path)"));
    LoadState* const saved = gLoadState;
    LoadState load(0);
    load.SetFolder(FromText("/c/project"));
    // The marker takes its folder from the load this global points at. The load is a local object,
    // so the old pointer must be back before the function ends. The result is already text by then
    // and can be checked afterwards.
    gLoadState = &load;
    auto const during = Resolve(NewPath(fAbsPath, {"<topvi>", "sub.vi"}));
    gLoadState = saved;
    EXPECT_EQ(during, Is(true, "/c/project/sub.vi"));
}

// The chain's folder takes the place of "/c/ql-rt" before the marker's own subfolder is added:
// "/c/target", then "vi.lib", then "x.vi".
TEST_F(PseudoPathTableTest, AChainsLibraryFolderStandsForTheApplicationFolder) {
    AutoPath folder(FromText("/c/target"));
    LibDirChain chain(folder.Get());
    EXPECT_EQ(Resolve(NewPath(fAbsPath, {"<vilib>", "x.vi"}), &chain), Is(true, "/c/target/vi.lib/x.vi"));
    EXPECT_EQ(Resolve(NewPath(fAbsPath, {"<libdir>"}), &chain), Is(true, "/c/target"));
    // A chain without a folder leaves the application folder.
    LibDirChain empty(nullptr);
    EXPECT_EQ(Resolve(NewPath(fAbsPath, {"<vilib>", "x.vi"}), &empty), Is(true, "/c/ql-rt/vi.lib/x.vi"));
}

// An empty name in the list stands for one level up. In "a", "", "x" the step up only cancels "a",
// so the tail never leaves "vi.lib".
TEST_F(PseudoPathTableTest, ASavedTailStaysInsideItsFolder) {
    // Up-level elements that stay inside are taken back.
    EXPECT_EQ(Resolve(NewPath(fAbsPath, {"<vilib>", "a", "", "x"})), Is(true, "/c/ql-rt/vi.lib/x"));
    // "<vilib>/../../x" would name "/c/x".
    EXPECT_EQ(Resolve(NewPath(fAbsPath, {"<vilib>", "", "", "x"})), Is(true, "(not a path)"));
    // Here "a" absorbs the first step up and the second one leaves "vi.lib". The result would
    // still lie in the application folder, but leaving the marker's own folder is enough to be
    // refused.
    EXPECT_EQ(Resolve(NewPath(fAbsPath, {"<vilib>", "a", "", "", "x"})), Is(true, "(not a path)"));
    AutoPath p(NewPath(fAbsPath, {"<vilib>", "", "", "x"}));
    // The shell call reports as mgArgErr what FResolvePseudoPath reports as true with not-a-path.
    // The path is spoiled here too, so the escaping tail does not survive in it.
    EXPECT_EQ(ShellResolvePseudoPath(p.Get(), nullptr), mgArgErr);
    EXPECT_EQ(Text(p.Get()), "(not a path)");
}

TEST_F(PseudoPathTableTest, ALinkOutOfTheHostRootIsRefused) {
    // The name starts with the full name of the sandbox root, so a plain comparison of leading
    // characters would take this neighbour for a folder inside the root.
    std::filesystem::path const outside = m_root.Dir().string() + "-outside";
    std::filesystem::create_directories(outside / "secret");
    MakeFolder("/c/ql-rt/vi.lib");
    std::filesystem::create_directory_symlink(outside, m_root.Host("/c/ql-rt/vi.lib/out"));
    MakeFolder("/c/ql-rt/vi.lib/in/real");
    std::filesystem::create_directory_symlink(m_root.Host("/c/ql-rt/vi.lib/in/real"),
                                              m_root.Host("/c/ql-rt/vi.lib/inside"));
    auto const secret = Resolve(NewPath(fAbsPath, {"<vilib>", "out", "secret"}));
    // The elements behind the link do not exist, yet the path is refused as well: a missing file
    // must not hide that the link leads outside.
    auto const missing = Resolve(NewPath(fAbsPath, {"<vilib>", "out", "none", "x.vi"}));
    // The result keeps the link's name "inside" and is not rewritten to "in/real", and "x.vi" need
    // not exist.
    auto const kept = Resolve(NewPath(fAbsPath, {"<vilib>", "inside", "x.vi"}));
    // This folder lies beside the sandbox root and not in it, so the test removes it itself.
    std::filesystem::remove_all(outside);
    EXPECT_EQ(secret, Is(true, "(not a path)"));
    EXPECT_EQ(missing, Is(true, "(not a path)"));
    // A link that stays inside is followed as usual.
    EXPECT_EQ(kept, Is(true, "/c/ql-rt/vi.lib/inside/x.vi"));
}

// Folders are compared without regard to case, but element by element: "VI.LIB" matches, while
// "vi.lib.old" does not, although it begins with the same letters. The marker is written in lower
// case, and a path that matches no folder still gives true and stays as it was.
TEST_F(PseudoPathTableTest, EncodingPutsTheMarkerOfAKindInFront) {
    EXPECT_EQ(Encode(FromText("/c/ql-rt/vi.lib/a/b.vi"), 1), Is(true, "/<vilib>/a/b.vi"));
    EXPECT_EQ(Encode(FromText("/c/ql-rt/VI.LIB/a"), 1), Is(true, "/<vilib>/a"));
    EXPECT_EQ(Encode(FromText("/c/ql-rt/help"), 1), Is(true, "/<helpdir>"));
    EXPECT_EQ(Encode(FromText("/c/ql-rt/vi.lib.old/a"), 1), Is(true, "/c/ql-rt/vi.lib.old/a"));
    // Up-level elements are taken back before the folders are compared.
    EXPECT_EQ(Encode(NewPath(fAbsPath, {"c", "ql-rt", "x", "", "user.lib", "y"}), 1), Is(true, "/<userlib>/y"));
    // The rows of kind 0 never encode.
    EXPECT_EQ(Encode(FromText("/c/ql-rt/Zembrol Data/f"), 1), Is(true, "/c/ql-rt/Zembrol Data/f"));
}

TEST_F(PseudoPathTableTest, MaskZeroAppliesOnlyTheBaseRule) {
    EXPECT_EQ(Encode(FromText("/c/ql-rt/vi.lib/a"), 0), Is(true, "/c/ql-rt/vi.lib/a"));
    // Both paths share "/c/ql-rt", so one step up from "project" and then the rest gives
    // "../vi.lib/a".
    EXPECT_EQ(Encode(FromText("/c/ql-rt/vi.lib/a"), 0, "/c/ql-rt/project"), Is(true, "../vi.lib/a"));
    // When a marker and the base both apply, the marker wins.
    EXPECT_EQ(Encode(FromText("/c/ql-rt/vi.lib/a"), 1, "/c/ql-rt/project"), Is(true, "/<vilib>/a"));
    // A base that shares no first element leaves the path.
    EXPECT_EQ(Encode(FromText("/c/ql-rt/vi.lib/a"), 0, "/d/elsewhere"), Is(true, "/c/ql-rt/vi.lib/a"));
}

// "/c/other" is not the application folder, so only the chain passed in can match it. Mask 1 uses
// that chain, and mask 2 leaves the path as it is.
TEST_F(PseudoPathTableTest, TheOtherChainsAreTriedForKindOne) {
    AutoPath folder(FromText("/c/other"));
    LibDirChain chain(folder.Get());
    DirChain const* const chains[] = {&chain};
    EXPECT_EQ(Encode(FromText("/c/other/instr.lib/d.vi"), 1, nullptr, chains, 1), Is(true, "/<instrlib>/d.vi"));
    EXPECT_EQ(Encode(FromText("/c/other/instr.lib/d.vi"), 2, nullptr, chains, 1), Is(true, "/c/other/instr.lib/d.vi"));
}

TEST_F(PseudoPathTableTest, EncodedPathsResolveToWhereTheyWere) {
    for (char const* text : {"/c/ql-rt/vi.lib/a/b.vi", "/c/ql-rt/user.lib/u.vi", "/c/ql-rt/instr.lib",
                             "/c/ql-rt/menus/m/n/o", "/c/ql-rt/help/h.chm"}) {
        SCOPED_TRACE(text);
        AutoPath p(FromText(text));
        AutoPath marked(FEmptyPath(nullptr));
        // The checks that follow read the encoded path, so a failure ends the test here.
        ASSERT_EQ(ShellEncodePseudoPath(p.Get(), marked.Get(), 1, nullptr), mgNoErr);
        // The encoder must write the marker in the spelling that the strict check accepts.
        EXPECT_TRUE(FIsPseudoPath(marked.Get(), true));
        EXPECT_EQ(ShellResolvePseudoPath(marked.Get(), nullptr), mgNoErr);
        EXPECT_EQ(Text(marked.Get()), text);
    }
    // No marker: out is left alone.
    AutoPath p(FromText("/c/elsewhere/x"));
    AutoPath out(FromText("/kept"));
    // Finding no marker is no error, so the return value alone does not tell whether out was
    // written. The preset "/kept" shows that it was not.
    EXPECT_EQ(ShellEncodePseudoPath(p.Get(), out.Get(), 1, nullptr), mgNoErr);
    EXPECT_EQ(Text(out.Get()), "/kept");
}

TEST_F(PseudoPathTableTest, TheMarkerPathsAreMadeOnUseAndDisposed) {
    // Disposing first gives a known start, whatever earlier calls have already built.
    UninitPseudoPaths();
    EXPECT_EQ(gPseudoPaths[1].markerPath, nullptr);
    // Resolving one marker is what fills the row. Row 1 is the one for "<vilib>", as its text
    // below shows.
    EXPECT_TRUE(Resolve(NewPath(fAbsPath, {"<vilib>", "x"})).first);
    ASSERT_NE(gPseudoPaths[1].markerPath, nullptr);
    EXPECT_EQ(Text(gPseudoPaths[1].markerPath), "/<vilib>");
    UninitPseudoPaths();
    // The table ends at the row whose marker is null.
    for (PseudoPathRow const* row = gPseudoPaths; row->marker; ++row)
        EXPECT_EQ(row->markerPath, nullptr);
}

}  // namespace ZB_FILE_LOCAL
