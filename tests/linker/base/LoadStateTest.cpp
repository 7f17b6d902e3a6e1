// The load state of one load: its fields when made, the stack of nested
// loads, the flags of refee loads and the files it owns.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "context/dirchain/ShellServices.h"
#include "linker/LinkGraphFixture.h"
#include "linker/base/LoadState.h"
#include "manager/path/PathText.h"
#include "platform/HostRootSandbox.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// Checks the load state that stands for one running load. TempLoadState makes a state from an
// identity and flags, puts it into gLoadState with a link to the previous one, and undoes both
// when its scope ends, so nesting follows the C++ blocks of a test. The tests read the fields of a
// new state, follow that stack, and check what is released with a state: its archive cache hold
// and its temporary files. Globals such as gUnattended and the shell services are changed on the
// way and have to be put back.
OwnedPath PathFrom(std::string const& text) {
    Path_t** path = nullptr;
    EXPECT_EQ(FTextToPath(text.c_str(), static_cast<int32_t>(text.size()), &path), mgNoErr);
    return OwnedPath(path);
}

class LoadStateTest : public LinkGraphTest {
protected:
    void TearDown() override {
        // gUnattended is global and one test sets it to 1; left set, it would add a flag to each
        // load state made afterwards.
        gUnattended = 0;
        LinkGraphTest::TearDown();
    }
};

TEST_F(LoadStateTest, ANewLoadStateStartsFromTheIdentity) {
    OwnedPath path = PathFrom("/c/vis/Main.vi");
    TempLoadState temp(Ident("Main.vi", A(), path.get()), 0x10);
    LoadState* ls = temp.get();
    EXPECT_EQ(gLoadState, ls);
    EXPECT_EQ(ls->Flags(), 0x10u);
    EXPECT_EQ(ls->Spare(), 0);
    EXPECT_EQ(ls->Cancelled(), 0);
    EXPECT_EQ(ls->Context(), A());
    // The folder is the identity's path without its last segment, so "/c/vis/Main.vi" leaves "c"
    // and "vis".
    EXPECT_EQ(Names(ls->Folder()), (std::vector<std::string>{"c", "vis"}));
    EXPECT_EQ(ls->SearchResult(), kSearchNotYet);
    EXPECT_EQ(ls->CurResFile(), nullptr);
    EXPECT_EQ(ls->CurVIPath(), nullptr);
    EXPECT_EQ(ls->PerCallList(), nullptr);
    EXPECT_EQ(ls->ProgressToken(), 0u);
    // -1 says that the list has not read its switch yet, which it does at the first AddFile.
    EXPECT_EQ(ls->MissingFiles().RecordSwitch(), -1);
    EXPECT_EQ(ls->FailedFiles().Size(), 0);
    EXPECT_TRUE(ls->Replacements().empty());
    EXPECT_TRUE(ls->FoundFolders().empty());
    // Without a path the folder is empty.
    TempLoadState bare(Ident("Bare.vi", A()), 0);
    // Code that uses the folder gets an empty path and not a null one when the identity has no
    // path.
    ASSERT_NE(bare.get()->Folder(), nullptr);
    EXPECT_TRUE(Names(bare.get()->Folder()).empty());
}

TEST_F(LoadStateTest, NestedLoadStatesRestoreTheOuterOneAndFinallyNull) {
    ASSERT_EQ(gLoadState, nullptr);
    {
        TempLoadState outer(Ident("Outer.vi", A()), 1);
        EXPECT_EQ(outer.get()->Previous(), nullptr);
        {
            TempLoadState inner(Ident("Inner.vi", B()), 2);
            EXPECT_EQ(gLoadState, inner.get());
            EXPECT_EQ(inner.get()->Previous(), outer.get());
            EXPECT_EQ(inner.get()->Context(), B());
        }
        EXPECT_EQ(gLoadState, outer.get());
        EXPECT_EQ(gLoadState->Flags(), 1u);
    }
    EXPECT_EQ(gLoadState, nullptr);
}

TEST_F(LoadStateTest, AnUnattendedApplicationMakesEveryLoadUnattended) {
    TempLoadState attended(Ident("A.vi", A()), 0x80);
    EXPECT_EQ(attended.get()->Flags(), 0x80u);
    // Set while the first state is alive: the flag goes into states as they are made, so only the
    // next one gets it.
    gUnattended = 1;
    TempLoadState unattended(Ident("U.vi", A()), 0x80);
    // 0x80 as asked for, joined with the unattended bit 0x4, gives 0x84.
    EXPECT_EQ(unattended.get()->Flags(), 0x84u);
}

TEST_F(LoadStateTest, ARefeeLoadKeepsOnlyItsFlags) {
    // Starting with all bits set means that what is left afterwards is the mask itself.
    LoadState ls(0xFFFFFFFFu);
    ls.PrepareForRefeeLoad();
    EXPECT_EQ(ls.Flags(), kLoadRefeeFlagsKept);
    // Pins the mask as a number, so a change to the constant can't pass unnoticed through the
    // comparison above.
    EXPECT_EQ(ls.Flags(), 0x4BB6FEC4u);
}

TEST_F(LoadStateTest, AConditionalLoadStateIsMadeOnlyWhenAsked) {
    LinkIdentity const id = Ident("C.vi", A());
    {
        // The third argument asks for a state and the fourth forces one even inside another load.
        // Force alone makes nothing.
        ConditionalTempLoadState none(id, 0, false, true);
        EXPECT_EQ(none.get(), nullptr);
        EXPECT_EQ(gLoadState, nullptr);
        // No load is running here, so asking is enough without force.
        ConditionalTempLoadState made(id, 3, true, false);
        ASSERT_NE(made.get(), nullptr);
        EXPECT_EQ(gLoadState, made.get());
        // A load runs: only force makes another.
        ConditionalTempLoadState kept(id, 0, true, false);
        EXPECT_EQ(kept.get(), nullptr);
        ConditionalTempLoadState forced(id, 5, true, true);
        ASSERT_NE(forced.get(), nullptr);
        EXPECT_EQ(forced.get()->Previous(), made.get());
    }
    EXPECT_EQ(gLoadState, nullptr);
}

// Kept at file scope because the hooks below are lambdas without captures, and these can reach
// only variables of static duration.
int s_holds = 0;
bool s_cachingOn = false;

TEST_F(LoadStateTest, ALoadHoldsTheArchiveCacheOnlyWhenCachingIsOff) {
    ShellServices& shell = GetShellServices();
    ShellServices const saved = shell;
    shell.archiveCacheHold = [] { ++s_holds; };
    shell.archiveCacheRelease = [] { --s_holds; };
    // Caching counts as on while someone holds it, which is why the nested load below finds it on
    // already.
    shell.archiveCacheIsOn = [] { return s_cachingOn || s_holds > 0; };
    s_holds = 0;
    s_cachingOn = false;
    {
        TempLoadState outer(Ident("Outer.vi", A()), 0);
        EXPECT_TRUE(outer.get()->ArchiveHoldTaken());
        EXPECT_EQ(s_holds, 1);
        // The outer load's hold keeps caching on for the nested one.
        TempLoadState inner(Ident("Inner.vi", A()), 0);
        EXPECT_FALSE(inner.get()->ArchiveHoldTaken());
        EXPECT_EQ(s_holds, 1);
    }
    // One hold and one release. Had the inner state released a hold it never took, the count would
    // be -1.
    EXPECT_EQ(s_holds, 0);
    // With caching switched on from outside, even the outermost load takes no hold.
    s_cachingOn = true;
    {
        TempLoadState temp(Ident("Main.vi", A()), 0);
        EXPECT_FALSE(temp.get()->ArchiveHoldTaken());
        EXPECT_EQ(s_holds, 0);
    }
    EXPECT_EQ(s_holds, 0);
    shell = saved;
    // Without an archive cache nothing is held.
    TempLoadState bare(Ident("Bare.vi", A()), 0);
    EXPECT_FALSE(bare.get()->ArchiveHoldTaken());
}

TEST_F(LoadStateTest, TheTemporaryFilesOfALoadGoWithIt) {
    HostRootSandbox box;
    std::filesystem::create_directories(box.Host("/c/tmp"));
    std::filesystem::path const host = box.Host("/c/tmp/zbt1.xml");
    std::ofstream(host) << "<x/>";
    CapturedReports reports;
    {
        OwnedPath main = PathFrom("/c/vis/Main.vi");
        TempLoadState temp(Ident("Main.vi", A(), main.get()), 0);
        // Gives the state a failed path and a found folder as well, so that its end has more than
        // the temporary file to dispose of.
        temp.get()->FailedFiles().AddFile(main.get());
        AddFoundFolder(main.get());
        OwnedPath path = PathFrom("/c/tmp/zbt1.xml");
        // release() hands the path over to the state, so the test must not free it. The null path
        // below is refused with mgArgErr and leaves the count at 1.
        EXPECT_EQ(temp.get()->AddTempFile(path.release()), mgNoErr);
        EXPECT_EQ(temp.get()->AddTempFile(nullptr), mgArgErr);
        EXPECT_EQ(temp.get()->TempFiles().size(), 1u);
        // The file has to outlive the call and disappear only when the block, and with it the
        // state, ends.
        EXPECT_TRUE(std::filesystem::exists(host));
    }
    EXPECT_FALSE(std::filesystem::exists(host));
    // Everything the state owned went quietly.
    EXPECT_EQ(reports.count(), 0u);
}

}  // namespace ZB_FILE_LOCAL
