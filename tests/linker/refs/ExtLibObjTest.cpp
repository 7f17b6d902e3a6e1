// Shared libraries named by VIs: found at the expected place, by the search
// and by name, only inside the driver folders; the function's address bound
// by the library reference and passed on to the function's referrers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "exec/extfunc/ExtFuncLinkerName.h"
#include "linker/locate/CodeLibraries.h"
#include "linker/locate/LocateFixture.h"
#include "linker/refs/ExtLibLocator.h"
#include "linker/refs/ExtLibObj.h"
#include "linker/savable/ExtFuncLinkObj.h"
#include "manager/app/ExternalCode.h"
#include "platform/PlatformModules.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

namespace fs = std::filesystem;

// The tests copy a real shared library into the fixture's folders and look it up by an identity
// made of a name and a path. The lower layer is the locator, which reports how the file was found
// and hands out the loaded handle; the upper one is the library object, which keeps that handle. A
// reference from a function's object to the library object then copies the handle and the symbol's
// address into the function. Files have to be placed before the lookup, and the tests vary the
// place, the name or the search path to see which lookups end in a loaded library.
constexpr char kLib[] = "zbextlibtest.so";
// An engine path, turned into a real folder through m_box. Its subfolders count as driver folders
// too, as the search test shows.
constexpr char kDriverDir[] = "/c/ql-rt/system";

// A referrer of the function that counts its patches.
class CountingRef : public TestLinkRef {
public:
    using TestLinkRef::TestLinkRef;
    // Counted before the base class runs, so a patch that fails is counted as well.
    MgErr PatchCore(LinkObj* refee) override {
        ++patches;
        return TestLinkRef::PatchCore(refee);
    }
    // Making the reference may already patch it, so tests compare with a value taken beforehand
    // and not with zero.
    int patches = 0;
};

class ExtLibObjTest : public LocateTest {
protected:
    void SetUp() override {
        LocateTest::SetUp();
        // Installed after the base set-up for each test, because the function loader has no other
        // way to the library objects.
        InstallExtLibHooks();
    }

    // The name can differ from kLib, so a test can place the same library under a name that no
    // other folder holds. Overwriting keeps a repeated placement from throwing.
    void PlaceLib(std::string const& folder, std::string const& name = kLib) {
        Folder(folder);
        fs::copy_file(ZB_EXTLIB_TEST_LIBRARY, m_box.Host(folder + "/" + name), fs::copy_options::overwrite_existing);
    }
    // The cast relies on FindOrLoadExtLib returning library objects; a null result stays null, and
    // the reason is then in err.
    ExtLibObj* Load(LinkIdentity const& id, MgErr* err, LoadState* ls = nullptr) {
        return static_cast<ExtLibObj*>(FindOrLoadExtLib(err, id, ls));
    }
    // The function's object, with the library's path, under a linker name.
    ExtFuncLinkObj* Function(std::string const& function, int32_t callConv, ExtLibObj* lib) {
        unsigned char name[256] = {};
        // The calling convention reaches the function's object through this name alone, as the
        // constructor below is not given it. The same function with conventions 0 and 1 therefore
        // makes two objects with different identities.
        EXPECT_EQ(MakeExtFuncLinkerName(name, lib->Identity().GetSimpleName(), PStrOf(function).data(), false, callConv),
                  mgNoErr);
        auto* obj = new ExtFuncLinkObj(LinkIdentity(name, A(), lib->Identity().GetPath(), LinkIdentity::kArchiveUnknown), 0);
        EXPECT_EQ(LinkObj::CompleteCreation(obj, nullptr), mgNoErr);
        return obj;
    }
    // Gives null for a symbol that is not found, so value is not used after a failed lookup.
    static void* Symbol(MODULE_ID lib, char const* name) {
        char* value = nullptr;
        return moduleSymFind(lib, name, &value) == OK ? value : nullptr;
    }
};

TEST_F(ExtLibObjTest, FoundAtTheExpectedPlace) {
    PlaceLib(kDriverDir);
    ExtLibLocator locator(Id(kLib, std::string(kDriverDir) + "/" + kLib), nullptr);
    EXPECT_EQ(locator.LocateFile(), mgNoErr);
    EXPECT_EQ(locator.LocaterResults(), kLocateFoundInPlace);
    MODULE_ID const lib = locator.GetLib();
    ASSERT_NE(lib, nullptr);
    EXPECT_NE(Symbol(lib, "ExtLibTestFunction"), nullptr);
    // The first GetLib hands the handle over and the locator forgets it. The taker then has to
    // unload it, as the next line does.
    EXPECT_EQ(locator.GetLib(), nullptr);
    UnloadExternalLibrary(lib);

    // err starts as nonzero so that the check below proves the load wrote mgNoErr.
    MgErr err = 1;
    ExtLibObj* obj = Load(Id(kLib, std::string(kDriverDir) + "/" + kLib), &err);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(err, mgNoErr);
    EXPECT_EQ(obj->GetType(), kLinkObjExtLib);
    EXPECT_TRUE(obj->InheritsFrom(kLinkObjBase));
    EXPECT_NE(obj->GetLibHandle(), nullptr);
}

TEST_F(ExtLibObjTest, FoundByTheSearchInsideTheDriverFolders) {
    PlaceLib(std::string(kDriverDir) + "/drivers");
    SearchPath({std::string(kDriverDir) + "/drivers"});
    // The expected place does not exist, so the locate goes on to the search path.
    ExtLibLocator locator(Id(kLib, std::string("/c/nowhere/") + kLib), nullptr);
    EXPECT_EQ(locator.LocateFile(), mgNoErr);
    EXPECT_EQ(locator.LocaterResults(), kLocateFoundBySearch);
    // The locator's identity has moved on to the path where the file was found, which is what a
    // library object made from it would carry.
    EXPECT_EQ(PathText(locator.Identity().GetPath()), std::string(kDriverDir) + "/drivers/" + kLib);
    EXPECT_NE(locator.GetLib(), nullptr);
}

TEST_F(ExtLibObjTest, FoundByNameInTheDriverFolder) {
    PlaceLib(kDriverDir);
    MgErr err = 1;
    // No search path is set and the given folder does not exist, so the name alone leads to the
    // driver folder. The object carries the found path and not the one asked for.
    ExtLibObj* obj = Load(Id(kLib, std::string("/c/nowhere/") + kLib), &err);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(err, mgNoErr);
    EXPECT_NE(obj->GetLibHandle(), nullptr);
    EXPECT_EQ(PathText(obj->Identity().GetPath()), std::string(kDriverDir) + "/" + kLib);
}

TEST_F(ExtLibObjTest, APathOfOneComponentIsNotLoadedByName) {
    PlaceLib(kDriverDir);
    // The library lies in the driver folder and the same name under /c/nowhere is found there by
    // the test above. The single difference is that this path has one component, which rules out
    // the lookup by name.
    ExtLibLocator locator(Id(kLib, std::string("/") + kLib), nullptr);
    // Not found anywhere: the prompt, which cannot be shown, ends the locate.
    EXPECT_EQ(locator.LocateFile(), kLocateNeedsPromptErr);
    EXPECT_EQ(locator.LocaterResults(), kLocateNotFound);
    EXPECT_EQ(locator.GetLib(), nullptr);
}

// Outside every driver folder a candidate counts as not found.
TEST_F(ExtLibObjTest, ACandidateOutsideTheDriverFoldersIsNotFound) {
    // The library is present in both folders, so a result of fnfErr comes from the folder rule and
    // not from a missing file.
    PlaceLib("/c/elsewhere");
    PlaceLib(kDriverDir);
    // The third path starts with the driver folder's text but leads to /c/elsewhere once the ".."
    // is applied, so comparing the beginning of the path is not enough. The fourth has a good path
    // and is refused because its name contains a folder.
    struct Case {
        char const* name;
        char const* path;
        MgErr err;
    } const cases[] = {
        {kLib, "/c/elsewhere/zbextlibtest.so", fnfErr},
        {kLib, "/c/ql-rt/system/zbextlibtest.so", mgNoErr},
        {kLib, "/c/ql-rt/system/../elsewhere/zbextlibtest.so", fnfErr},
        {"sub/zbextlibtest.so", "/c/ql-rt/system/zbextlibtest.so", fnfErr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.path);
        ExtLibLocator locator(Id(c.name, c.path), nullptr);
        EXPECT_EQ(locator.CheckFile(0), c.err);
        EXPECT_EQ(locator.GetLib() != nullptr, c.err == mgNoErr);
    }
}

// Nor is it found through the locate: at its place, on the search path, or
// under a name that would leave the folder; no library is loaded.
TEST_F(ExtLibObjTest, LibrariesOutsideTheDriverFoldersAreNotLoaded) {
    PlaceLib("/c/elsewhere", "zbextlibother.so");
    PlaceLib("/c/elsewhere/sub", "zbextlibother.so");
    SearchPath({"/c/elsewhere/sub"});
    // The cases try the three ways in turn: the expected place, the search path, and the name
    // joined to the driver folder. In the last, "../../elsewhere/zbextlibother.so" from
    // /c/ql-rt/system goes up to /c and down to /c/elsewhere, where the file does exist.
    struct Case {
        char const* name;
        char const* path;
    } const cases[] = {
        {"zbextlibother.so", "/c/elsewhere/zbextlibother.so"},
        {"zbextlibother.so", "/c/nowhere/zbextlibother.so"},
        {"../../elsewhere/zbextlibother.so", "/c/ql-rt/system/x"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.path);
        MgErr err = 0;
        EXPECT_EQ(Load(Id(c.name, c.path), &err), nullptr);
        EXPECT_EQ(err, kLocateNeedsPromptErr);
    }
}

// A library the load already missed is not looked for again.
TEST_F(ExtLibObjTest, ALibraryOnTheMissingListIsNotLookedForAgain) {
    TempLoadState temp(Id("Top.vi", "/c/home/Top.vi"), 0);
    MgErr err = 0;
    EXPECT_EQ(Load(Id(kLib, std::string("/c/nowhere/") + kLib), &err, temp.get()), nullptr);
    EXPECT_EQ(err, kLocateNeedsPromptErr);
    // The library is now where the lookup by name would find it, so the second failure can come
    // only from the list kept in the load state. Its error is fnfErr because no locate runs and no
    // prompt is reached.
    PlaceLib(kDriverDir);
    EXPECT_EQ(Load(Id(kLib, std::string("/c/nowhere/") + kLib), &err, temp.get()), nullptr);
    EXPECT_EQ(err, fnfErr);
}

TEST_F(ExtLibObjTest, AFileThatDoesNotLoadGives43) {
    // The file exists in an allowed folder but is no library. The load error does not reach the
    // caller: the locate goes on and ends at the prompt, as it does for a file that is absent.
    Put(std::string(kDriverDir) + "/broken.so", "not a library");
    MgErr err = 0;
    EXPECT_EQ(Load(Id("broken.so", std::string(kDriverDir) + "/broken.so"), &err), nullptr);
    EXPECT_EQ(err, kLocateNeedsPromptErr);
}

TEST_F(ExtLibObjTest, AnIgnoringTargetGetsAnObjectWithoutLibrary) {
    TargetedContext ignoring(new IgnoringUnresolvedTarget);
    MgErr err = 1;
    ExtLibObj* obj = Load(Id("missing.so", "/c/nowhere/missing.so", ignoring), &err);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(err, mgNoErr);
    // Success and a non-null object do not imply a loaded library here, so code that needs the
    // library has to test the handle.
    EXPECT_EQ(obj->GetLibHandle(), nullptr);
    EXPECT_EQ(FromPStr(obj->Identity().GetSimpleName()), "missing.so");
    // The object is removed while the context named in its identity still exists; that context
    // ends with the test body.
    obj->RemoveNoRecurse();
}

TEST_F(ExtLibObjTest, AWildcardedNameIsReportedAndLookedUp) {
    CapturedReports reports;
    MgErr err = 0;
    // The warning does not stop the lookup, which runs on to the prompt and gives that error
    // instead of one for the name.
    EXPECT_EQ(Load(Id("zbextlibtest.*", "/c/nowhere/zbextlibtest.*"), &err), nullptr);
    EXPECT_EQ(err, kLocateNeedsPromptErr);
    EXPECT_TRUE(reports.contains("Wildcarded names are not supported in ExtLibObj"));
    EXPECT_EQ(reports.count(kDWarn), 1u);
}

TEST_F(ExtLibObjTest, PatchBindsTheFunctionAndRepatchesItsReferrers) {
    PlaceLib(kDriverDir);
    MgErr err = 1;
    ExtLibObj* lib = Load(Id(kLib, std::string(kDriverDir) + "/" + kLib), &err);
    ASSERT_NE(lib, nullptr);
    ExtFuncLinkObj* function = Function("ExtLibTestFunction", 0, lib);
    TestLinkObj* vi = Make("caller.vi", A(), kLinkObjDataSpace);
    // The referrer is made before the library reference, so that there is someone to patch again
    // when the function's address arrives.
    auto* caller = new CountingRef(function->Identity(), vi);
    ASSERT_EQ(LinkRef::CompleteCreation(caller, nullptr, 0), mgNoErr);
    ASSERT_EQ(caller->GetRefee(), function);
    // Taken after the referrer has found the function, so that patches from its own making are not
    // counted as the repatch.
    int const before = caller->patches;

    LinkRef* ref = NewExtFuncToLibRef(&err, lib->Identity(), function);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(err, mgNoErr);
    EXPECT_EQ(ref->GetRefee(), lib);
    EXPECT_EQ(ref->GetRefer(), function);
    EXPECT_EQ(function->GetLibHandle(), reinterpret_cast<uintptr_t>(lib->GetLibHandle()));
    EXPECT_EQ(function->GetFuncAddr(), reinterpret_cast<uintptr_t>(Symbol(lib->GetLibHandle(), "ExtLibTestFunction")));
    // At least one more patch is asked for and not an exact number, so the binding may repatch its
    // referrers more than once.
    EXPECT_GT(caller->patches, before);
    EXPECT_FALSE(ref->Flags() & kLinkRefBad);

    MgErr saveErr = 0;
    // This reference is not written to a file: asking for its record gives null and mgArgErr.
    EXPECT_EQ(ref->CreateSaveInfo(&saveErr, 0), nullptr);
    EXPECT_EQ(saveErr, mgArgErr);
    EXPECT_TRUE(ref->DoesBadRefeeCauseBadRefer());
    EXPECT_EQ(ref->LinkObjMatch(vi, nullptr), kLinkRefNoMatch);

    // Unpatching clears the handle and the address together, so the function keeps no pointer into
    // a library it is no longer linked to.
    ref->Patch(nullptr);
    EXPECT_EQ(function->GetLibHandle(), 0u);
    EXPECT_EQ(function->GetFuncAddr(), 0u);
}

TEST_F(ExtLibObjTest, AnUnknownFunctionLeavesItsAddressZero) {
    PlaceLib(kDriverDir);
    MgErr err = 1;
    ExtLibObj* lib = Load(Id(kLib, std::string(kDriverDir) + "/" + kLib), &err);
    ASSERT_NE(lib, nullptr);
    ExtFuncLinkObj* function = Function("NoSuchFunction", 0, lib);
    CapturedReports reports;
    // A missing symbol does not fail the reference. The library's handle is bound and the address
    // stays zero, so whether the function can be called shows in the address and not in the
    // handle.
    ASSERT_NE(NewExtFuncToLibRef(&err, lib->Identity(), function), nullptr);
    EXPECT_EQ(function->GetLibHandle(), reinterpret_cast<uintptr_t>(lib->GetLibHandle()));
    EXPECT_EQ(function->GetFuncAddr(), 0u);
}

// The D convention validates the library first; this one does not answer
// the validation, so the reference is bad and nothing is bound.
TEST_F(ExtLibObjTest, TheDConventionWithAnInvalidLibrarySetsTheBadBit) {
    PlaceLib(kDriverDir);
    MgErr err = 1;
    ExtLibObj* lib = Load(Id(kLib, std::string(kDriverDir) + "/" + kLib), &err);
    ASSERT_NE(lib, nullptr);
    // The convention 1 is what asks for the validation; with 0 the same function of the same
    // library binds in the tests above.
    ExtFuncLinkObj* function = Function("ExtLibTestFunction", 1, lib);
    LinkRef* ref = NewExtFuncToLibRef(&err, lib->Identity(), function);
    ASSERT_NE(ref, nullptr);
    // The reference is still made and returned, and the failure is carried by its flag. Checking
    // the pointer alone would miss it.
    EXPECT_TRUE(ref->Flags() & kLinkRefBad);
    EXPECT_EQ(function->GetLibHandle(), 0u);
    EXPECT_EQ(function->GetFuncAddr(), 0u);
    EXPECT_FALSE(lib->HasDynFlags(kExtLibValidated));
}

// A failed validation unloads the library: a function bound to it before
// is unbound, so that no address into the unloaded library stays.
TEST_F(ExtLibObjTest, AFailedValidationUnbindsTheFunctionsBoundBefore) {
    PlaceLib(kDriverDir);
    MgErr err = 1;
    ExtLibObj* lib = Load(Id(kLib, std::string(kDriverDir) + "/" + kLib), &err);
    ASSERT_NE(lib, nullptr);
    // This function has to be bound before the validation fails, or there would be no address to
    // take back. Its convention is 0, so binding it does not validate the library.
    ExtFuncLinkObj* plain = Function("ExtLibTestFunction", 0, lib);
    ASSERT_NE(NewExtFuncToLibRef(&err, lib->Identity(), plain), nullptr);
    ASSERT_NE(plain->GetFuncAddr(), 0u);
    ExtFuncLinkObj* validated = Function("ExtLibTestFunction", 1, lib);
    ASSERT_NE(NewExtFuncToLibRef(&err, lib->Identity(), validated), nullptr);
    // The library object stays and only its handle is gone, which is why the function bound
    // earlier has to be reached and cleared through it.
    EXPECT_EQ(lib->GetLibHandle(), nullptr);
    EXPECT_EQ(plain->GetLibHandle(), 0u);
    EXPECT_EQ(plain->GetFuncAddr(), 0u);
}

// The function loader reaches the library objects through the hooks that
// the linker installs.
TEST_F(ExtLibObjTest, TheFunctionLoaderMakesTheLibraryThroughTheHooks) {
    PlaceLib(kDriverDir);
    unsigned char name[256] = {};
    ASSERT_EQ(MakeExtFuncLinkerName(name, PStrOf(kLib).data(), PStrOf("ExtLibTestFunction").data(), false, 0),
              mgNoErr);
    // The identity carries the path of a VI in the driver folder and not the library's, so the
    // loader has to work out the library from the name. No library object is made by the test
    // itself.
    OwnedPath where = EnginePath(std::string(kDriverDir) + "/caller.vi");
    LinkIdentity id(name, A(), where.get(), LinkIdentity::kArchiveUnknown);
    MgErr err = 1;
    auto* function = static_cast<ExtFuncLinkObj*>(LoadExtFuncLinkObj(&err, &id, nullptr));
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(err, mgNoErr);
    EXPECT_NE(function->GetLibHandle(), 0u);
    EXPECT_NE(function->GetFuncAddr(), 0u);
    // The one reference of the new function is the one to the library, made during the load
    // without a call to NewExtFuncToLibRef here.
    ASSERT_EQ(function->GetRefs().Size(), 1);
    LinkRef* const ref = function->GetRefs()[0];
    EXPECT_EQ(ref->GetType(), kLinkRefExtFuncToLib);
    auto* lib = static_cast<ExtLibObj*>(ref->GetRefee());
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(function->GetLibHandle(), reinterpret_cast<uintptr_t>(lib->GetLibHandle()));
}

// A call-library node of the engine's own library binds to the program,
// wherever the VI saw the library; another name is looked for as a file.
TEST_F(ExtLibObjTest, TheProgramsOwnNameIsTheProgram) {
    // The handle is a global that ExtCodeInit sets, so the value found here is put back at the end
    // for the tests that follow.
    MODULE_ID const before = gZBHandle;
    ASSERT_EQ(ExtCodeInit(0), mgNoErr);
    ASSERT_NE(gZBHandle, nullptr);
    // No file is placed for either path, so the result cannot come from the disk. The second path
    // has a single component, which stops the lookup by name for another library but does not
    // matter here.
    for (char const* path : {"/c/vis/Zembrol", "/Zembrol"}) {
        SCOPED_TRACE(path);
        ExtLibLocator locator(Id("Zembrol", path), nullptr);
        EXPECT_EQ(locator.LocateFile(), mgNoErr);
        EXPECT_EQ(locator.LocaterResults(), kLocateFoundInPlace);
        EXPECT_EQ(locator.GetLib(), gZBHandle);
    }
    MgErr err = 1;
    ExtLibObj* lib = Load(Id("Zembrol", "/c/vis/Zembrol"), &err);
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(err, mgNoErr);
    EXPECT_EQ(lib->GetLibHandle(), gZBHandle);
    ExtFuncLinkObj* function = Function("ExtCodeInit", 0, lib);
    ASSERT_NE(NewExtFuncToLibRef(&err, lib->Identity(), function), nullptr);
    // The address equals that of the function linked into this test program, which shows that the
    // handle stands for the running program and not for a second copy of it.
    EXPECT_EQ(function->GetFuncAddr(), reinterpret_cast<uintptr_t>(&ExtCodeInit));

    // With a suffix the name no longer equals the program's own, so it is looked for as a file and
    // not found.
    ExtLibLocator other(Id("Zembrol.so", "/c/vis/Zembrol.so"), nullptr);
    EXPECT_NE(other.LocateFile(), mgNoErr);
    EXPECT_EQ(other.GetLib(), nullptr);
    // The library object goes before the handle is restored, without unloading the program.
    for (LinkObj* obj : {static_cast<LinkObj*>(function), static_cast<LinkObj*>(lib)}) {
        obj->ClearDynFlags(kLinkObjIncomplete);
        obj->RemoveNoRecurse();
    }
    gZBHandle = before;
}

}  // namespace ZB_FILE_LOCAL
