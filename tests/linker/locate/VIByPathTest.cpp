// Finding a VI in memory or loading it by path: the search results, the
// failed-file list, the loader's answers and the global load state around
// LoadVIByPath.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/dirchain/ShellServices.h"
#include "linker/base/LoadState.h"
#include "linker/locate/VIByPath.h"
#include "linker/locate/VILoadHooks.h"
#include "linker/vilife/VILifeFixture.h"
#include "manager/path/PathText.h"
#include "manager/resfile/ResourceManager.h"
#include "support/CapturedReports.h"
#include "support/RsrcTestSupport.h"

namespace ZB_FILE_LOCAL {

// Runs FindOrLoadVIByPath and LoadVIByPath against a scripted search and a scripted loader, so
// that no VI file has to exist. A test fills s_script, the hooks installed by SetUp answer from it
// and note what they were asked, and the test then checks those notes with the error, the VI and
// the load state. VIs that count as already in memory come from LoadedAt. The script and the hook
// table are global, so SetUp resets the first and TearDown empties the hooks it installed.
OwnedPath PathFrom(std::string const& text) {
    Path_t** path = nullptr;
    EXPECT_EQ(FTextToPath(text.c_str(), static_cast<int32_t>(text.size()), &path), mgNoErr);
    return OwnedPath(path);
}

// What the hooks were asked and answer.
struct LoaderScript {
    int32_t searchResult = kSearchNotYet;
    // Left empty, the identity keeps the path it was asked with.
    std::string foundAt;  // the path the search moves the identity to
    int searches = 0;
    int loads = 0;
    MgErr loadErr = mgNoErr;
    // What the scripted loader hands back as its result, null unless a test sets it.
    VirtualInstrument* made = nullptr;
    // Copied during the load, because LoadVIByPath puts the flags back before it returns.
    uint32_t flagsSeen = 0;
    LoadState* lsSeen = nullptr;
    bool cancelDuringLoad = false;
    std::vector<int32_t> deferCalls;
    std::vector<int32_t> templateModes;
    // Answered by the mode getter and changed by the setter, so a mode set during a call is seen
    // by later reads in that call.
    int32_t templateMode = 0;
};
// Kept at namespace scope because the hooks take no context argument through which a test could
// pass its own data.
LoaderScript s_script;

// Moves the identity first and then gives the scripted answer. The file pointer is left untouched,
// so this search can report a file as found without ever opening one.
int32_t ScriptedSearch(LinkIdentity* id, uint32_t, LoadState*, RsrcFile_t**) {
    ++s_script.searches;
    if (!s_script.foundAt.empty()) {
        OwnedPath moved = PathFrom(s_script.foundAt);
        EXPECT_EQ(id->SetPath(moved.get(), 0, LinkIdentity::kNotArchiveMember), mgNoErr);
    }
    return s_script.searchResult;
}

// Notes flags and state while the load is still running. It stores the scripted VI whatever error
// it returns, which lets a test combine a VI with a failure or a cancellation.
MgErr ScriptedLoad(LinkIdentity const&, RsrcFile_t**, LoadState* ls, VirtualInstrument** vi, int32_t) {
    ++s_script.loads;
    s_script.flagsSeen = ls->Flags();
    s_script.lsSeen = ls;
    if (s_script.cancelDuringLoad)
        ls->SetCancelled(1);
    *vi = s_script.made;
    return s_script.loadErr;
}

class VIByPathTest : public VILifeTest {
protected:
    void SetUp() override {
        VILifeTest::SetUp();
        // Reset before the hooks go in, so that no count or answer is carried over from an earlier
        // test.
        s_script = LoaderScript();
        gVILoadHooks.findVIFile.store(ScriptedSearch);
        gVILoadHooks.loadInstrument.store(ScriptedLoad);
        gVILoadHooks.deferVICalls.store([](int32_t begin) { s_script.deferCalls.push_back(begin); });
        gVILoadHooks.getTemplateMode.store([] { return s_script.templateMode; });
        gVILoadHooks.setTemplateMode.store([](int32_t mode) {
            s_script.templateModes.push_back(mode);
            s_script.templateMode = mode;
        });
    }
    void TearDown() override {
        // Cleared before the base class tears down, so its clean-up does not reach the scripted
        // functions.
        gVILoadHooks.findVIFile.store(nullptr);
        gVILoadHooks.loadInstrument.store(nullptr);
        gVILoadHooks.deferVICalls.store(nullptr);
        gVILoadHooks.getTemplateMode.store(nullptr);
        gVILoadHooks.setTemplateMode.store(nullptr);
        VILifeTest::TearDown();
    }

    // A VI at the engine path, with its link object, on its test set.
    VirtualInstrument* LoadedAt(std::string const& name, std::string const& path) {
        OwnedPath p = PathFrom(path);
        VirtualInstrument* vi = NewVIOfType(VirtualInstrument::kStandardVI, Ident(name, A(), p.get()));
        MgErr err = mgNoErr;
        // The VI also gets a link object under its own identity, in addition to its place in the
        // test set.
        EXPECT_NE(NewVILinkObj(&err, nullptr, vi, kVIFileKind, vi->Identity()), nullptr);
        AddToTestSet(vi);
        return vi;
    }
};

// A relative path, no path and a path of type fNotAPath all give fnfErr before the search hook is
// reached, which the count of 0 at the end confirms.
TEST_F(VIByPathTest, PathsThatAreNotAbsoluteAreNotFound) {
    TempLoadState temp(Ident("Main.vi", A()), 0);
    struct Case {
        char const* label;
        int type;  // -1: no path
    };
    for (Case c : {Case{"relative", fRelPath}, Case{"none", -1}, Case{"not a path", fNotAPath}}) {
        SCOPED_TRACE(c.label);
        OwnedPath path(c.type < 0 ? nullptr : NewPath(c.type, {"vis", "Sub.vi"}));
        LinkIdentity id = Ident("Sub.vi", A(), path.get());
        // Any address other than null will do: it is there to show that the call clears the result
        // even when it fails early.
        VirtualInstrument* vi = reinterpret_cast<VirtualInstrument*>(&temp);
        EXPECT_EQ(FindOrLoadVIByPath(&id, kVIFileType, temp.get(), &vi, nullptr, 0), fnfErr);
        EXPECT_EQ(vi, nullptr);
        EXPECT_EQ(temp.get()->SearchResult(), 0);
    }
    EXPECT_EQ(s_script.searches, 0);
}

// Four search answers that must not lead to a load. Cancelling and declining share an error and
// differ in the cancelled mark they leave.
TEST_F(VIByPathTest, ASearchThatFindsNothingOrIsDeclinedEndsTheLookUp) {
    struct Case {
        int32_t result;
        MgErr err;
        int32_t cancelled;
    };
    OwnedPath path = PathFrom("/c/vis/Sub.vi");
    for (Case c : {Case{kSearchNotYet, fnfErr, 7}, Case{3, fnfErr, 7}, Case{kSearchCancelled, kLoadDeclinedErr, 1},
                   Case{kSearchDeclined, kLoadDeclinedErr, 0}}) {
        SCOPED_TRACE(c.result);
        TempLoadState temp(Ident("Main.vi", A()), 0);
        // Starting from 7 tells three outcomes apart: 7 means the mark was left alone, 1 that it
        // was set, 0 that it was cleared.
        temp.get()->SetCancelled(7);
        s_script.searchResult = c.result;
        LinkIdentity id = Ident("Sub.vi", A(), path.get());
        EXPECT_EQ(FindOrLoadVIByPath(&id, kVIFileType, temp.get(), nullptr, nullptr, 0), c.err);
        // The hook's answer is stored as it came, even the 3, which is handled as not found.
        EXPECT_EQ(temp.get()->SearchResult(), c.result);
        EXPECT_EQ(temp.get()->Cancelled(), c.cancelled);
    }
    EXPECT_EQ(s_script.loads, 0);
}

TEST_F(VIByPathTest, APathThatFailedEarlierInTheLoadIsNotLoadedAgain) {
    OwnedPath path = PathFrom("/c/vis/Bad.vi");
    TempLoadState temp(Ident("Main.vi", A()), 0);
    s_script.searchResult = kSearchFoundAtPath;
    // The path is put on the failed list by hand. The search still says the file is there, so the
    // list alone keeps the loader from being called.
    temp.get()->FailedFiles().AddFile(path.get());
    LinkIdentity id = Ident("Bad.vi", A(), path.get());
    EXPECT_EQ(FindOrLoadVIByPath(&id, kVIFileType, temp.get(), nullptr, nullptr, 0), kLoadFailedBeforeErr);
    EXPECT_EQ(s_script.loads, 0);
}

// The search answers kSearchFoundAtPath both times, yet the load state ends differently. Once a VI
// in memory is matched, the result depends on its own path: it lives in /c/vis, so asking for
// /c/other/Sub.vi gives kSearchFoundElsewhere.
TEST_F(VIByPathTest, AVIInMemoryIsFoundAtItsPathOrElsewhere) {
    VirtualInstrument* vi = LoadedAt("Sub.vi", "/c/vis/Sub.vi");
    s_script.searchResult = kSearchFoundAtPath;
    struct Case {
        char const* asked;
        int32_t result;
    };
    for (Case c : {Case{"/c/vis/Sub.vi", kSearchFoundAtPath}, Case{"/c/other/Sub.vi", kSearchFoundElsewhere}}) {
        SCOPED_TRACE(c.asked);
        TempLoadState temp(Ident("Main.vi", A()), 0);
        OwnedPath path = PathFrom(c.asked);
        LinkIdentity id = Ident("Sub.vi", A(), path.get());
        VirtualInstrument* found = nullptr;
        EXPECT_EQ(FindOrLoadVIByPath(&id, kVIFileType, temp.get(), &found, nullptr, 0), mgNoErr);
        EXPECT_EQ(found, vi);
        EXPECT_EQ(temp.get()->SearchResult(), c.result);
    }
    EXPECT_EQ(s_script.loads, 0);
}

// The reverse of the case before: the search says elsewhere but moves the identity to
// /c/lib/Sub.vi, which is where the VI in memory lies. The comparison uses the moved path, so the
// final result is kSearchFoundAtPath.
TEST_F(VIByPathTest, TheSearchMayMoveTheIdentityToWhereTheFileIs) {
    VirtualInstrument* vi = LoadedAt("Sub.vi", "/c/lib/Sub.vi");
    s_script.searchResult = kSearchFoundElsewhere;
    s_script.foundAt = "/c/lib/Sub.vi";
    TempLoadState temp(Ident("Main.vi", A()), 0);
    OwnedPath path = PathFrom("/c/vis/Sub.vi");
    LinkIdentity id = Ident("Sub.vi", A(), path.get());
    VirtualInstrument* found = nullptr;
    EXPECT_EQ(FindOrLoadVIByPath(&id, kVIFileType, temp.get(), &found, nullptr, 0), mgNoErr);
    EXPECT_EQ(found, vi);
    EXPECT_EQ(temp.get()->SearchResult(), kSearchFoundAtPath);
    // The caller's own identity was changed, so after the call it names the place of the file and
    // no longer the place first asked for.
    EXPECT_EQ(Names(id.GetPath()), (std::vector<std::string>{"c", "lib", "Sub.vi"}));
}

TEST_F(VIByPathTest, ALoadErrorMarksThePathAsFailed) {
    OwnedPath path = PathFrom("/c/vis/Sub.vi");
    TempLoadState temp(Ident("Main.vi", A()), kLoadKeepResFile);
    // The file the caller opened; it stays open under the keep flag.
    RsrcFile_t* const file = reinterpret_cast<RsrcFile_t*>(&temp);
    // An arbitrary loader error, which must reach the caller unchanged.
    s_script.loadErr = 53;
    LinkIdentity id = Ident("Sub.vi", A(), path.get());
    VirtualInstrument* vi = nullptr;
    CapturedReports reports;
    // Passing an open file skips the search and goes straight to the loader, as the counts below
    // show.
    EXPECT_EQ(FindOrLoadVIByPath(&id, kVIFileType, temp.get(), &vi, file, 0), 53);
    EXPECT_FALSE(reports.contains("why are we using this combination"));
    EXPECT_EQ(s_script.loads, 1);
    EXPECT_EQ(s_script.searches, 0);
    EXPECT_EQ(temp.get()->SearchResult(), kSearchFoundElsewhere);
    EXPECT_TRUE(temp.get()->FailedFiles().Contains(path.get()));
    // The same request again stops at the failed list: the error changes from 53 to
    // kLoadFailedBeforeErr and the load count stays at 1.
    EXPECT_EQ(FindOrLoadVIByPath(&id, kVIFileType, temp.get(), &vi, file, 0), kLoadFailedBeforeErr);
    EXPECT_EQ(s_script.loads, 1);
}

TEST_F(VIByPathTest, WithoutTheLoaderALoadFails) {
    // An empty hook must give an error of its own instead of a call through null. The next SetUp
    // installs the scripted loader again.
    gVILoadHooks.loadInstrument.store(nullptr);
    OwnedPath path = PathFrom("/c/vis/Sub.vi");
    TempLoadState temp(Ident("Main.vi", A()), kLoadKeepResFile);
    LinkIdentity id = Ident("Sub.vi", A(), path.get());
    VirtualInstrument* vi = nullptr;
    EXPECT_EQ(FindOrLoadVIByPath(&id, kVIFileType, temp.get(), &vi, reinterpret_cast<RsrcFile_t*>(&temp), 0),
              kLoaderMissingErr);
    EXPECT_EQ(vi, nullptr);
}

// Two calls run inside an existing load state with flags 0x123. The loader has to see the flags of
// the call, and afterwards the outer state must be current again with 0x123, whether the call
// failed or succeeded.
TEST_F(VIByPathTest, LoadVIByPathKeepsTheGlobalLoadStateAndRestoresItsFlags) {
    OwnedPath path = PathFrom("/c/vis/New.vi");
    s_script.searchResult = kSearchFoundAtPath;
    // The loader's VI bears another name than the one asked for. With the same name it would be
    // found in memory and the loader would not run.
    s_script.made = LoadedAt("Made.vi", "/c/vis/Made.vi");
    TempLoadState outer(Ident("Main.vi", A()), 0x123);
    VirtualInstrument* vi = nullptr;
    // Start values the call would not leave by chance, so that the checks prove both outputs were
    // written on failure.
    int32_t foundAtPath = -1;
    MgErr err = 99;
    // The search found the file but opened nothing: nothing to load.
    EXPECT_FALSE(LoadVIByPath(Ident("New.vi", A(), path.get()), &vi, 0x456, &foundAtPath, &err, nullptr, 0));
    EXPECT_EQ(err, fnfErr);
    EXPECT_EQ(foundAtPath, 0);
    EXPECT_EQ(gLoadState, outer.get());
    EXPECT_EQ(outer.get()->Flags(), 0x123u);
    // With an open file the loader runs under the outer state with the flags given.
    EXPECT_TRUE(LoadVIByPath(Ident("New.vi", A(), path.get()), &vi, 0x456 | kLoadKeepResFile, &foundAtPath, &err,
                             reinterpret_cast<RsrcFile_t*>(&outer), 0));
    EXPECT_EQ(vi, s_script.made);
    EXPECT_EQ(err, mgNoErr);
    // The loader got the outer state itself, not a fresh one made for the call.
    EXPECT_EQ(s_script.lsSeen, outer.get());
    EXPECT_EQ(s_script.flagsSeen, 0x456u | kLoadKeepResFile);
    EXPECT_EQ(outer.get()->Flags(), 0x123u);
    // Each call starts deferring with 1 and ends it with 0, and the pair is complete for the
    // failed call too.
    EXPECT_EQ(s_script.deferCalls, (std::vector<int32_t>{1, 0, 1, 0}));
}

// With no current load state the call supplies one for the loader and leaves the global pointer
// null afterwards. The outputs for the place and the error are optional and are passed as null
// here.
TEST_F(VIByPathTest, LoadVIByPathWithoutALoadStateMakesOne) {
    OwnedPath path = PathFrom("/c/vis/New.vi");
    s_script.made = LoadedAt("Made.vi", "/c/vis/Made.vi");
    VirtualInstrument* vi = nullptr;
    EXPECT_TRUE(LoadVIByPath(Ident("New.vi", A(), path.get()), &vi, kLoadKeepResFile, nullptr, nullptr,
                             reinterpret_cast<RsrcFile_t*>(&vi), 0));
    // Compared as an address and not followed, since the state belonged to the call that has
    // ended. The flags were copied while it was alive.
    ASSERT_NE(s_script.lsSeen, nullptr);
    EXPECT_EQ(s_script.flagsSeen, kLoadKeepResFile);
    EXPECT_EQ(gLoadState, nullptr);
}

// The loader itself succeeds, but the load was cancelled meanwhile. The call then returns false
// with a null VI and no error, so a caller has to look at the return value and not at the error
// alone.
TEST_F(VIByPathTest, ACancelledLoadDisposesOfTheVIItProduced) {
    OwnedPath path = PathFrom("/c/vis/Made.vi");
    s_script.made = LoadedAt("Made2.vi", "/c/vis/Made2.vi");
    s_script.cancelDuringLoad = true;
    // A value other than null, so that the check below shows the result being cleared.
    VirtualInstrument* vi = reinterpret_cast<VirtualInstrument*>(&path);
    MgErr err = 99;
    EXPECT_FALSE(LoadVIByPath(Ident("Made.vi", A(), path.get()), &vi, kLoadKeepResFile, nullptr, &err,
                              reinterpret_cast<RsrcFile_t*>(&vi), 0));
    EXPECT_EQ(vi, nullptr);
    EXPECT_EQ(err, mgNoErr);
    // The VI is gone from memory as well, not merely withheld from the caller. The pointer in
    // s_script.made must not be used after this.
    EXPECT_EQ(FindRealVIByLinkIdentity(Ident("Made2.vi", A())), nullptr);
}

// LoadVIByPath matches a VI in memory by its name: the path asked for is in /c/x, the VI lies in
// /c/vis, and the call still reports it as found at its path without searching.
TEST_F(VIByPathTest, AVIInMemoryIsFoundAtPathAndKeepsItsFlagsUnlessAsked) {
    VirtualInstrument* vi = LoadedAt("Here.vi", "/c/vis/Here.vi");
    // Set by hand, so that the first call can show the bit surviving and the second, with
    // kLoadClearVIFlag800, can show it removed.
    vi->SetVIFlags2(vi->GetVIFlags2() | 0x800);
    VirtualInstrument* found = nullptr;
    int32_t foundAtPath = 0;
    OwnedPath elsewhere = PathFrom("/c/x/Here.vi");
    EXPECT_TRUE(LoadVIByPath(Ident("Here.vi", A(), elsewhere.get()), &found, 0, &foundAtPath, nullptr, nullptr, 0));
    EXPECT_EQ(found, vi);
    EXPECT_EQ(foundAtPath, 1);
    EXPECT_EQ(s_script.searches, 0);
    EXPECT_NE(vi->GetVIFlags2() & 0x800, 0u);
    // This identity has no path at all, which is enough for a VI already in memory.
    EXPECT_TRUE(LoadVIByPath(Ident("Here.vi", A()), &found, static_cast<int32_t>(kLoadClearVIFlag800), nullptr,
                             nullptr, nullptr, 0));
    EXPECT_EQ(vi->GetVIFlags2() & 0x800, 0u);
}

TEST_F(VIByPathTest, ATemplateLoadedWhileTemplatesAreAskedForIsMarkedOpened) {
    OwnedPath path = PathFrom("/c/vis/T.vit");
    s_script.made = LoadedAt("Made.vit", "/c/vis/Made.vit");
    // The mode stays 3 as read, so that only the marking shows (the renaming
    // of the context's templates follows a mode of 2).
    gVILoadHooks.getTemplateMode.store([] { return int32_t{3}; });
    VirtualInstrument* vi = nullptr;
    EXPECT_TRUE(LoadVIByPath(Ident("T.vit", A(), path.get()), &vi, kLoadKeepResFile, nullptr, nullptr,
                             reinterpret_cast<RsrcFile_t*>(&vi), 0));
    EXPECT_TRUE(s_script.templateModes.empty()) << "not a template";
    s_script.made = LoadedAt("Made2.vit", "/c/vis/Made2.vit");
    // The marking goes by this flag and not by the name: the first VI also ends in .vit but lacks
    // the flag, and no mode was set for it.
    s_script.made->SetVIFlags2(s_script.made->GetVIFlags2() | VirtualInstrument::kTemplate);
    OwnedPath other = PathFrom("/c/vis/T2.vit");
    EXPECT_TRUE(LoadVIByPath(Ident("T2.vit", A(), other.get()), &vi, kLoadKeepResFile, nullptr, nullptr,
                             reinterpret_cast<RsrcFile_t*>(&vi), 0));
    // A single change to mode 2, made by the second load.
    EXPECT_EQ(s_script.templateModes, (std::vector<int32_t>{2}));
}

// The alert text comes from a resource list, so the test builds a small resource file in memory
// and lets the shell services hand it out as the application's file.
TEST_F(VIByPathTest, OpeningATemplateInMemoryAsAVIIsAlerted) {
    ASSERT_EQ(InitResourceManager(), mgNoErr);
    // String list 14545 of the engine's resources, string 13 the alert.
    std::string list = {0, 13};
    for (int i = 1; i <= 13; ++i) {
        std::string const text = i == 13 ? "a template" : "s" + std::to_string(i);
        // Puts the length byte in front of the text: "s1" is added as 2, 's', '1'. The fillers s1
        // to s12 push the alert to place 13.
        list += static_cast<char>(text.size()) + text;
    }
    ImageSpec layout;
    layout.res = {TestRes(FourCC("STR#"), 14545, list)};
    // Static so that the lambda below can return it without a capture. The list of alerts is
    // static for the same reason.
    static RsrcFile_t* s_appRes = nullptr;
    UHandle image = HandleOf(layout.Build().bytes);
    ASSERT_EQ(ROpenFileRefnum(nullptr, 1, &s_appRes, nullptr, nullptr, image), mgNoErr);
    ShellServices& shell = GetShellServices();
    // The shell services are shared by the whole program, so the earlier getter is kept and put
    // back at the end.
    auto const savedRes = shell.appResFile;
    shell.appResFile = [] { return s_appRes; };
    static std::vector<std::pair<int32_t, std::string>> s_alerts;
    // A static list outlives the test, so a repeated run would otherwise start with old entries.
    s_alerts.clear();
    gVILoadHooks.oneButtonAlert.store([](int32_t code, unsigned char const* text) {
        s_alerts.emplace_back(code, FromPStr(text));
    });
    VirtualInstrument* tmpl = LoadedAt("T.vit", "/c/vis/T.vit");
    tmpl->SetVIFlags2(tmpl->GetVIFlags2() | VirtualInstrument::kTemplate);
    VirtualInstrument* vi = nullptr;
    struct Case {
        int32_t flags;
        int32_t mode;
        bool alerted;
    };
    // The alert needs flag bit 1 together with template mode 0. Mode 1 silences it, and so does
    // leaving out the flag.
    for (Case c : {Case{1, 0, true}, Case{1, 1, false}, Case{0, 0, false}}) {
        SCOPED_TRACE(c.flags * 10 + c.mode);
        s_alerts.clear();
        s_script.templateMode = c.mode;
        // The alert does not stop the call: in all three cases it succeeds with the template
        // itself.
        EXPECT_TRUE(LoadVIByPath(Ident("T.vit", A()), &vi, c.flags, nullptr, nullptr, nullptr, 0));
        EXPECT_EQ(vi, tmpl);
        std::vector<std::pair<int32_t, std::string>> const expected =
            c.alerted ? std::vector<std::pair<int32_t, std::string>>{{53, "a template"}}
                      : std::vector<std::pair<int32_t, std::string>>{};
        EXPECT_EQ(s_alerts, expected);
    }
    // TearDown does not cover this hook, so it is cleared here.
    gVILoadHooks.oneButtonAlert.store(nullptr);
    // The getter is put back before the file is closed, so the shell no longer hands out s_appRes
    // when it goes away.
    shell.appResFile = savedRes;
    RCloseFile(s_appRes);
}

// Unlike the tests that pass a made-up pointer under the keep flag, this one needs a real resource
// file, because without the flag the call closes it.
TEST_F(VIByPathTest, AnOpenFileWithoutTheKeepFlagIsQuestionedAndClosed) {
    ASSERT_EQ(InitResourceManager(), mgNoErr);
    ImageSpec layout;
    layout.res = {TestRes(FourCC("LVSR"), 10, "record")};
    RsrcFile_t* file = nullptr;
    UHandle image = HandleOf(layout.Build().bytes);
    ASSERT_EQ(ROpenFileRefnum(nullptr, 1, &file, nullptr, nullptr, image), mgNoErr);
    TempLoadState temp(Ident("Main.vi", A()), 0);
    // Makes the file the load's current one, so that closing it must also clear the pointer the
    // load state holds.
    temp.get()->SetCurResFile(file, nullptr);
    VirtualInstrument* vi = LoadedAt("Sub.vi", "/c/vis/Sub.vi");
    OwnedPath path = PathFrom("/c/vis/Sub.vi");
    LinkIdentity id = Ident("Sub.vi", A(), path.get());
    CapturedReports reports;
    VirtualInstrument* found = nullptr;
    // The VI is already in memory, so the call succeeds in spite of the warning about the open
    // file.
    EXPECT_EQ(FindOrLoadVIByPath(&id, kVIFileType, temp.get(), &found, file, 0), mgNoErr);
    EXPECT_TRUE(reports.contains("why are we using this combination"));
    EXPECT_EQ(reports.count(kDWarn), 1u);
    EXPECT_EQ(found, vi);
    // Closed as the load's file: the load state forgets it.
    EXPECT_EQ(temp.get()->CurResFile(), nullptr);
}

}  // namespace ZB_FILE_LOCAL
