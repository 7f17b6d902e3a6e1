// Registered refnum kinds: the generic managers and classes, their records
// with inherited values, the library paths, and the loading of driver
// libraries from allowed folders only, counted by the loader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "manager/app/ExternalCode.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathText.h"
#include "manager/text/StringLStr.h"
#include "objmgr/core/GenericRefObject.h"
#include "objmgr/core/OMInterface.h"
#include "objmgr/generic/OMRCGenClassMgr.h"
#include "objmgr/generic/OMRCGenEvent.h"
#include "objmgr/generic/RCGenPaths.h"
#include "objmgr/sessions/GenericSessions.h"
#include "objmgr/support/ObjMgrTestSupport.h"
#include "platform/PlatformFiles.h"
#include "support/PathTestSupport.h"
#include "support/SocketTestSupport.h"
#include "support/TestConfig.h"
#include "typedesc/refnum/TDUserDefinedRIDo.h"

namespace ZB_FILE_LOCAL {

namespace fs = std::filesystem;

constexpr char kLibFile[] = "drv.so";

TDROMId UDId(char const* kindName, char const* cls, int32_t kind = 21) {
    return TDROMId(TDUserDefinedRIDoKind::New(static_cast<uint32_t>(kind), kindName, cls));
}

std::string NormalisedDir(char const* text) {
    AutoPath p;
    EXPECT_EQ(mgNoErr, BuildPathFromText(p.Var(), nullptr, text, nullptr));
    char* t = nullptr;
    EXPECT_EQ(mgNoErr, PathToTextNoLeadingSlash(p.Get(), &t));
    std::string s = t ? t : "<none>";
    DSDisposePtr(reinterpret_cast<UPtr>(t));
    return s;
}

// The collection with the fixed managers, a host root in a fresh folder and
// the test driver copied to the folders a test names.
class RCGenTest : public ObjMgrTest {
protected:
    void SetUp() override {
        ObjMgrTest::SetUp();
        m_root = fs::temp_directory_path() / ("zb-rcgen-" + std::to_string(::getpid()));
        fs::create_directories(m_root);
        PlatformSetHostRoot(m_root.c_str());
    }
    void TearDown() override {
        ObjMgrTest::TearDown();
        PlatformSetHostRoot(nullptr);
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    // The driver under the host root as folder/file.
    void PlaceDriver(std::string const& folder, std::string const& file = kLibFile) {
        fs::path const dir = m_root / folder;
        fs::create_directories(dir);
        fs::copy_file(ZB_RCGEN_TEST_DRIVER, dir / file, fs::copy_options::overwrite_existing);
    }
    std::string HostFile(std::string const& folder, std::string const& file = kLibFile) const {
        return (m_root / folder / file).string();
    }
    // A manager of the kind name joined to the collection.
    OMRCGenClassMgr* AddGenMgr(char const* kindName, RCGenValues const& values = {},
                               RCGenLibraryOrigin origin = RCGenLibraryOrigin::kCode, int32_t kind = 21) {
        auto* mgr = new OMRCGenClassMgr(UDId(kindName, nullptr, kind), kindName, kind, values, origin);
        EXPECT_EQ(mgNotSupported, g_ObjectMgrs->AddManager(mgr));
        return mgr;
    }
    static RCGenValues Library(char const* name, char const* open = "RCGenDrvOpen") {
        RCGenValues v;
        v.Text(RCGenText::kLibraryName) = name;
        v.Text(RCGenText::kOpenProc) = open;
        return v;
    }
    // Calls the open entry point the record hands out; -1 without one.
    static int32_t CallOpen(RCGenSessionInfo& r) {
        void* proc = nullptr;
        EXPECT_EQ(mgNoErr, r.GetProc(kRCGenOpenProc, &proc));
        return proc ? reinterpret_cast<int32_t (*)()>(proc)() : -1;
    }
    static std::string LoadedFile(RCGenSessionInfo& r) {
        void* proc = nullptr;
        if (r.FindProc("RCGenDrvFile", &proc) != mgNoErr || !proc)
            return "<none>";
        return reinterpret_cast<char const* (*)()>(proc)();
    }

    fs::path m_root;
    TestConfig m_config;
};

TEST_F(RCGenTest, KindsAndKindNames) {
    OMRCGenClassMgr* mgr = AddGenMgr("DrvKind");
    struct {
        short kind;
        bool equal;
    } const kinds[] = {{20, true}, {21, true}, {29, true}, {2000, true}, {28, false}, {14, false}};
    for (auto const& k : kinds)
        EXPECT_EQ(k.equal, mgr->EqualsKind(k.kind)) << k.kind;
    EXPECT_TRUE(mgr->MayHaveClasses());
    EXPECT_TRUE(mgr->EqualsKind(UDId("DrvKind", "A")));
    EXPECT_FALSE(mgr->EqualsKind(UDId("drvkind", "A")));
    EXPECT_FALSE(mgr->EqualsKind(UDId("DrvKind", "A", 29)));
    EXPECT_EQ(mgr, g_ObjectMgrs->FindManager(UDId("DrvKind", "A")));
    EXPECT_EQ(mgNotSupported, mgr->Init());
    EXPECT_EQ(mgNoErr, mgr->CreateCacheForId(UDId("DrvKind", "B")));
    EXPECT_EQ(nullptr, mgr->GetClass(UDId("DrvKind", "B"), nullptr, nullptr));
    EXPECT_FALSE(mgr->ProviderReady());
    EXPECT_TRUE(mgr->ProviderExists(UDId("DrvKind", "A")));
    EXPECT_TRUE(mgr->ProviderReady());
    EXPECT_STREQ("DrvKind", mgr->GetKindDisplayName());

    OMRCGenClassMgr* ioNames = AddGenMgr("IONames", {}, RCGenLibraryOrigin::kCode, 2000);
    EXPECT_FALSE(ioNames->MayHaveClasses());
    OMRCGenClassMgr bare;
    EXPECT_EQ(21, bare.GetKind());
    EXPECT_EQ(nullptr, bare.GetKindName());
}

TEST_F(RCGenTest, ClassesAreAddedOnceAndComparedStrictly) {
    OMRCGenClassMgr* mgr = AddGenMgr("DrvKind");
    TDROMId const id = UDId("DrvKind", "Scope");
    ASSERT_EQ(mgNoErr, mgr->AddClass(id, U("Scope"), U("Scope"), U("Scope")));
    EXPECT_EQ(mgNoErr, mgr->AddClass(UDId("DrvKind", "Scope"), U("x"), U("x"), U("x")));
    ASSERT_EQ(1, mgr->ClassCount());
    auto* cls = dynamic_cast<OMRCGenClass*>(mgr->ClassAt(0));
    ASSERT_NE(nullptr, cls);
    EXPECT_FALSE(cls->IsConfigured());
    EXPECT_EQ("Scope", PText(cls->GetName()));
    EXPECT_EQ(mgArgErr, mgr->AddClass(UDId("Other", "Scope"), U("a"), U("a"), U("a")));
    EXPECT_EQ(1, mgr->ClassCount());

    ASSERT_EQ(mgNoErr, mgr->AddClass(UDId("DrvKind", "Base"), U("Base"), U("Base"), U("Base")));
    ASSERT_EQ(mgNoErr, mgr->AddClass(UDId("DrvKind", "Root"), U("Root"), U("Root"), U("Root")));
    ASSERT_EQ(mgNoErr, mgr->AddParentById(UDId("DrvKind", "Base"), UDId("DrvKind", "Root"), 0));
    ASSERT_EQ(mgNoErr, mgr->AddParentById(id, UDId("DrvKind", "Base"), 0));
    EXPECT_TRUE(mgr->IsParent(UDId("DrvKind", "Root"), id));
    EXPECT_TRUE(mgr->IsParent(UDId("DrvKind", "Base"), id));
    EXPECT_FALSE(mgr->IsParent(id, UDId("DrvKind", "Root")));
    EXPECT_FALSE(mgr->IsParent(TDROMId(), id));

    ASSERT_EQ(mgNoErr, cls->SetDisplayName("Oscilloscope"));
    EXPECT_STREQ("Oscilloscope", cls->GetDisplayName());
    EXPECT_EQ("Oscilloscope", PText(cls->GetNames()->First()));
    EXPECT_EQ("Scope", PText(cls->GetName()));
    cls->SetFlags(0x9);
    EXPECT_EQ(1, cls->GetFlagBit3());
    EXPECT_EQ(0x9, cls->GetFlags());
}

TEST_F(RCGenTest, ConfigureInheritsOverridesAndRunsOnce) {
    RCGenValues lib = Library("drv.dll");
    lib.Text(RCGenText::kCloseProc) = "MgrClose";
    int32_t const mgrOpenOption = 5;
    lib.Word(RCGenWord::kOpenOption) = &mgrOpenOption;
    OMRCGenClassMgr* mgr = AddGenMgr("DrvKind", lib);
    ASSERT_EQ(mgNoErr, mgr->SetLibraryDir("lib\\..\\drivers"));
    TDROMId const id = UDId("DrvKind", "Scope");
    ASSERT_EQ(mgNoErr, mgr->AddClass(id, U("Scope"), U("Scope"), U("Scope")));
    auto* cls = dynamic_cast<OMRCGenClass*>(mgr->ClassAt(0));
    ASSERT_NE(nullptr, cls);

    RCGenValues own;
    own.Text(RCGenText::kOpenProc) = "ClassOpen";
    int32_t const zero = 0;
    own.Word(RCGenWord::kCallOption) = &zero;
    int32_t const kind = 29;
    ASSERT_EQ(mgNoErr, cls->Configure(id, own, &kind));
    RCGenSessionInfo& r = cls->GetSessionInfo();
    EXPECT_STREQ("ClassOpen", r.Text(RCGenText::kOpenProc));
    EXPECT_STREQ("MgrClose", r.Text(RCGenText::kCloseProc));
    EXPECT_STREQ("drv.dll", r.Text(RCGenText::kLibraryName));
    EXPECT_EQ(nullptr, r.Text(RCGenText::kSaveProc));
    EXPECT_EQ(0, r.Word(RCGenWord::kCallOption));
    EXPECT_EQ(5, r.Word(RCGenWord::kOpenOption));
    EXPECT_EQ(1, r.Word(RCGenWord::kKindWordA));
    EXPECT_EQ(1, r.Word(RCGenWord::kKindWordB));
    EXPECT_EQ(4, r.Word(RCGenWord::kKindWordC));
    EXPECT_EQ(1, r.Word(RCGenWord::kEventCallConv));
    EXPECT_EQ(29, cls->GetKind());
    EXPECT_EQ((std::vector<std::string>{"drivers", "drv.dll"}), Names(r.LibraryPath()));

    RCGenValues again;
    again.Text(RCGenText::kOpenProc) = "Later";
    EXPECT_EQ(mgNoErr, cls->Configure(id, again, nullptr));
    EXPECT_STREQ("ClassOpen", cls->GetSessionInfo().Text(RCGenText::kOpenProc));
    EXPECT_EQ(29, cls->GetKind());

    ASSERT_EQ(mgNoErr, cls->UpdateSessionProcs("NewOpen", nullptr, 2, -1, nullptr, "CtxOpen"));
    ASSERT_EQ(mgNoErr, cls->UpdateDataProcs("Save", nullptr, "Restore", 3, 4, nullptr, "Copy", nullptr));
    EXPECT_STREQ("NewOpen", r.Text(RCGenText::kOpenProc));
    EXPECT_STREQ("MgrClose", r.Text(RCGenText::kCloseProc));
    EXPECT_STREQ("CtxOpen", r.Text(RCGenText::kContextOpenProc));
    EXPECT_STREQ("Restore", r.Text(RCGenText::kRestoreProc));
    EXPECT_EQ(3, r.Word(RCGenWord::kCallOption));
    EXPECT_EQ(4, r.Word(RCGenWord::kOpenOption));
}

TEST_F(RCGenTest, TheFlatInterfaceReadsTheKindRecords) {
    RCGenValues values;
    int32_t const a = 7, c = 0;
    values.Word(RCGenWord::kKindWordA) = &a;
    values.Word(RCGenWord::kKindWordC) = &c;
    values.Text(RCGenText::kPaletteName) = "Drivers Palette";
    auto* mgr = new OMRCGenClassMgr(UDId("DrvKind", nullptr), "DrvKind", 21, values, RCGenLibraryOrigin::kCode,
                                    "kind text");
    EXPECT_EQ(mgNotSupported, g_ObjectMgrs->AddManager(mgr));
    TDROMId const noClass = UDId("DrvKind", "None");
    EXPECT_EQ(7, OMGetUDKindWordA(noClass));
    EXPECT_EQ(1, OMGetUDKindWordB(noClass));
    EXPECT_EQ(0, OMGetUDKindWordC(noClass));
    EXPECT_STREQ("DrvKind", OMGetKindName(noClass));
    EXPECT_EQ(nullptr, OMGetKindName(UDId("Unknown", "None")));
    char* text = reinterpret_cast<char*>(DSNewPtr(4));
    ASSERT_EQ(mgNoErr, OMGetKindText(noClass, &text));
    EXPECT_STREQ("kind text", text);
    ASSERT_EQ(mgNoErr, OMGetKindText(UDId("Unknown", "None"), &text));
    EXPECT_EQ(nullptr, text);
    EXPECT_EQ(mgArgErr, OMGetKindText(noClass, nullptr));

    TDROMId const id = UDId("DrvKind", "Scope");
    ASSERT_EQ(mgNoErr, mgr->AddClass(id, U("Scope"), U("Scope"), U("Scope")));
    auto* cls = dynamic_cast<OMRCGenClass*>(mgr->ClassAt(0));
    ASSERT_NE(nullptr, cls);
    int32_t const b = 9;
    RCGenValues own;
    own.Word(RCGenWord::kKindWordB) = &b;
    ASSERT_EQ(mgNoErr, cls->Configure(id, own, nullptr));
    EXPECT_EQ(7, OMGetUDKindWordA(id));
    EXPECT_EQ(9, OMGetUDKindWordB(id));
    EXPECT_EQ(9, OMGetUDKindWordB(UDId("DrvKind", "scope"))) << "class names ignore case";
    EXPECT_EQ(1, OMGetUDKindWordB(UDId("DrvKind", "Other")));
    EXPECT_EQ(nullptr, OMGetGenClassDisplayText(id));
    ASSERT_EQ(mgNoErr, cls->SetDisplayName("Oscilloscope"));
    EXPECT_STREQ("Oscilloscope", OMGetGenClassDisplayText(id));
    EXPECT_FALSE(OMUDClassHasFlagBit3(id));
    cls->SetFlags(0x8);
    EXPECT_TRUE(OMUDClassHasFlagBit3(id));
    EXPECT_FALSE(OMUDClassHasFlagBit3(VisaId("Scope")));
}

TEST_F(RCGenTest, ConfigureWithoutAGenericManagerIsRefused) {
    OMRefHolder<OMRCGenClass> const cls(new OMRCGenClass);
    EXPECT_EQ(bogusError, cls->Configure(UDId("Nobody", "X"), {}, nullptr));
    EXPECT_EQ(bogusError, cls->Configure(VisaId("Instr"), {}, nullptr));
    EXPECT_FALSE(cls->IsConfigured());
    EXPECT_TRUE(m_reports.contains("OMRCGenClass: class does not belong to any generic class manager."));
}

TEST_F(RCGenTest, PathsFromText) {
    struct {
        char const* text;
        char const* name;
        std::vector<std::string> names;
    } const cases[] = {
        {"<vilib>:/sub", nullptr, {"<vilib>", "sub"}},
        {"lib\\..\\drivers", "x.dll", {"drivers", "x.dll"}},
        {"lib/../drivers", nullptr, {"drivers"}},
        {"/a//b/", nullptr, {"a", "b"}},
        {"../../a", nullptr, {"a"}},
        {"a:/b", nullptr, {"a:", "b"}},
        {"", "only", {"only"}},
        {nullptr, nullptr, {}},
    };
    for (auto const& c : cases) {
        AutoPath p;
        ASSERT_EQ(mgNoErr, BuildPathFromText(p.Var(), nullptr, c.text, c.name)) << (c.text ? c.text : "null");
        EXPECT_TRUE(FIsAbsPath(p.Get()));
        EXPECT_EQ(c.names, Names(p.Get())) << (c.text ? c.text : "null");
    }
    OwnedPath base(NewPath(fAbsPath, {"c", "vis", "main.vi"}));
    AutoPath p;
    ASSERT_EQ(mgNoErr, BuildPathFromText(p.Var(), base.get(), "sub", "lib.so"));
    EXPECT_EQ((std::vector<std::string>{"c", "vis", "sub", "lib.so"}), Names(p.Get()));
    ASSERT_EQ(mgNoErr, BuildPathFromText(p.Var(), base.get(), "<vilib>", nullptr));
    EXPECT_EQ((std::vector<std::string>{"<vilib>"}), Names(p.Get()));

    std::string const tooLong = "a/" + std::string(256, 'x');
    EXPECT_EQ(mgArgErr, BuildPathFromText(p.Var(), nullptr, tooLong.c_str(), nullptr));
    EXPECT_EQ(nullptr, p.Get());
    EXPECT_EQ(3, NextPathSeparator("abc/d", 0));
    EXPECT_EQ(5, NextPathSeparator("abc\\d", 4));

    EXPECT_EQ("drivers", NormalisedDir("lib\\..\\drivers"));
    EXPECT_EQ("drivers", NormalisedDir("lib/../drivers"));
    EXPECT_EQ("drivers", NormalisedDir("/drivers"));
    EXPECT_EQ("/", NormalisedDir(""));
    char* untouched = nullptr;
    EXPECT_EQ(mgNoErr, PathToTextNoLeadingSlash(nullptr, &untouched));
    EXPECT_EQ(nullptr, untouched);
}

// A text of as many components as a path holds builds; one more is refused
// and leaves no path.
TEST_F(RCGenTest, PathsHoldAsManyComponentsAsAPath) {
    std::string text;
    for (int32_t i = 0; i + 1 < kMaxPathComponents; ++i)
        text += i % 2 ? "a/" : "b\\";
    AutoPath p;
    ASSERT_EQ(mgNoErr, BuildPathFromText(p.Var(), nullptr, text.c_str(), "lib.so"));
    EXPECT_EQ(kMaxPathComponents, FDepth(p.Get()));
    unsigned char name[256];
    ASSERT_EQ(mgNoErr, FNthName(p.Get(), 0, name));
    EXPECT_EQ("b", std::string(reinterpret_cast<char const*>(name + 1), name[0]));
    ASSERT_EQ(mgNoErr, FNamePtr(p.Get(), name));
    EXPECT_EQ("lib.so", std::string(reinterpret_cast<char const*>(name + 1), name[0]));
    text += "c";
    EXPECT_EQ(mgArgErr, BuildPathFromText(p.Var(), nullptr, text.c_str(), "lib.so"));
    EXPECT_EQ(nullptr, p.Get());
    OwnedPath base(NewPath(fAbsPath, {"c", "lib.so"}));
    EXPECT_EQ(mgArgErr, BuildPathFromText(p.Var(), base.get(), text.c_str(), nullptr)) << "with the base's folder";
}

TEST_F(RCGenTest, LibraryNamesTakeTheHostSuffix) {
    struct {
        std::string name;
        std::string expected;
        MgErr err;
    } const cases[] = {
        {"drv.dll", "drv.so", mgNoErr},        {"DRV.DLL", "DRV.so", mgNoErr},
        {"drv.framework", "drv.so", mgNoErr},  {"drv.*", "drv.so", mgNoErr},
        {"drv.SO", "drv.so", mgNoErr},         {"drv", "drv", mgNoErr},
        {"drv.out", "drv.out", mgNoErr},       {std::string(252, 'a') + ".so", std::string(252, 'a') + ".so", mFullErr},
        {std::string(255, 'a'), std::string(255, 'a'), mFullErr},
        {std::string(251, 'a') + ".dll", std::string(251, 'a') + ".so", mgNoErr},
    };
    for (auto const& c : cases) {
        std::vector<unsigned char> p = PStrOf(c.name);
        p.resize(256);
        EXPECT_EQ(c.err, RCGenSetLibExtension(p.data())) << c.name;
        EXPECT_EQ(c.expected, PText(p.data())) << c.name;
    }
}

TEST_F(RCGenTest, EntryPointsWithoutANameOrLibrary) {
    PlaceDriver("drivers");
    OMRCGenClassMgr* mgr = AddGenMgr("DrvKind", Library("drv.dll"));
    ASSERT_EQ(mgNoErr, mgr->SetLibraryDir("drivers"));
    RCGenSessionInfo& r = mgr->GetSessionInfo();
    for (int32_t slot : {9, 12, -1, int32_t{kRCGenCloseProc}}) {
        void* proc = &r;
        EXPECT_EQ(mgNoErr, r.GetProc(slot, &proc)) << slot;
        EXPECT_EQ(nullptr, proc) << slot;
    }
    EXPECT_EQ(nullptr, r.LibHandle());
    EXPECT_EQ(mgNoErr, r.GetProc(kRCGenOpenProc, nullptr));
    EXPECT_EQ(mgArgErr, r.LoadLibrary(nullptr));

    RCGenSessionInfo nameless;
    RCGenValues v;
    v.Text(RCGenText::kOpenProc) = "RCGenDrvOpen";
    ASSERT_EQ(mgNoErr, nameless.Set(v, "drivers"));
    void* proc = &v;
    EXPECT_EQ(fnfErr, nameless.GetProc(kRCGenOpenProc, &proc));
    EXPECT_EQ(nullptr, proc);
    EXPECT_EQ(mgNoErr, nameless.GetProc(kRCGenCloseProc, &proc));

    void* missing = &v;
    EXPECT_EQ(kExtCodeSymbolNotFound, r.FindProc("NoSuchEntry", &missing));
    EXPECT_EQ(nullptr, missing);
}

TEST_F(RCGenTest, DriversLoadFromTheirRegisteredFolderOncePerRecord) {
    PlaceDriver("drivers");
    for (char const* dir : {"lib\\..\\drivers", "lib/../drivers"}) {
        SCOPED_TRACE(dir);
        {
            OMRCGenClassMgr mgr(UDId("DrvKind", nullptr), "DrvKind", 21, Library("drv.dll"));
            ASSERT_EQ(mgNoErr, mgr.SetLibraryDir(dir));
            EXPECT_STREQ("drivers", mgr.GetLibraryDir());
            RCGenSessionInfo record;
            ASSERT_EQ(mgNoErr, record.Set(Library("drv.dll"), mgr.GetLibraryDir()));
            EXPECT_EQ(1, CallOpen(record));
            EXPECT_EQ(2, CallOpen(record));
            EXPECT_EQ(HostFile("drivers"), LoadedFile(record));
            EXPECT_NE(nullptr, moduleFindByName(HostFile("drivers").c_str()));
            {
                RCGenSessionInfo second;
                ASSERT_EQ(mgNoErr, second.Set(Library("drv.dll"), "drivers"));
                EXPECT_EQ(3, CallOpen(second)) << "one library, loaded twice";
                EXPECT_EQ(record.LibHandle(), second.LibHandle());
            }
            EXPECT_NE(nullptr, moduleFindByName(HostFile("drivers").c_str())) << "the first record still holds it";
        }
        EXPECT_EQ(nullptr, moduleFindByName(HostFile("drivers").c_str())) << "unloaded with the records";
    }
}

TEST_F(RCGenTest, AMissingLibraryGivesNullEntryPoints) {
    OMRCGenClassMgr* mgr = AddGenMgr("DrvKind", Library("absent.dll"));
    ASSERT_EQ(mgNoErr, mgr->SetLibraryDir("drivers"));
    RCGenSessionInfo& r = mgr->GetSessionInfo();
    ASSERT_EQ(mgNoErr, r.Set({}, mgr->GetLibraryDir()));
    EXPECT_EQ(-1, CallOpen(r));
    MODULE_ID handle = reinterpret_cast<MODULE_ID>(&r);
    EXPECT_EQ(mgNoErr, r.LoadLibrary(&handle));
    EXPECT_EQ(nullptr, handle);

    RCGenSessionInfo dotted;
    ASSERT_EQ(mgNoErr, dotted.Set(Library(".drv.dll"), "drivers"));
    PlaceDriver("drivers");
    EXPECT_EQ(1, CallOpen(dotted)) << "the name without its leading dot";
}

TEST_F(RCGenTest, LibrariesOutsideTheAllowedFoldersAreRefused) {
    PlaceDriver("drivers");
    PlaceDriver("elsewhere");
    OMRCGenClassMgr* mgr = AddGenMgr("DrvKind", Library("drv.dll"));
    ASSERT_EQ(mgNoErr, mgr->SetLibraryDir("drivers"));
    for (char const* dir : {"/elsewhere", "drivers/../elsewhere", "drivers\\..\\..\\elsewhere"}) {
        SCOPED_TRACE(dir);
        m_reports.clear();
        RCGenSessionInfo record;
        ASSERT_EQ(mgNoErr, record.Set(Library("drv.dll"), dir));
        EXPECT_EQ(-1, CallOpen(record));
        EXPECT_EQ(nullptr, moduleFindByName(HostFile("elsewhere").c_str()));
        EXPECT_EQ(1u, m_reports.count(kDWarnInternal));
    }
    RCGenSessionInfo inside;
    ASSERT_EQ(mgNoErr, inside.Set(Library("drv.dll"), "drivers/sub/.."));
    EXPECT_EQ(1, CallOpen(inside));
}

TEST_F(RCGenTest, LibrariesNamedByOutsideDataLoadOnlyFromTheDriverFolder) {
    PlaceDriver("coderegistered");
    OMRCGenClassMgr* code = AddGenMgr("CodeKind", Library("drv.dll"));
    ASSERT_EQ(mgNoErr, code->SetLibraryDir("coderegistered"));

    OMRCGenClassMgr* outside = AddGenMgr("FlatKind", Library("drv.dll"), RCGenLibraryOrigin::kOutsideData);
    ASSERT_EQ(mgNoErr, outside->SetLibraryDir("flatgiven"));
    PlaceDriver("flatgiven");
    ASSERT_EQ(mgNoErr, outside->GetSessionInfo().Set({}, "coderegistered"));
    EXPECT_EQ(-1, CallOpen(outside->GetSessionInfo()));
    {
        RCGenSessionInfo flat(RCGenLibraryOrigin::kOutsideData);
        ASSERT_EQ(mgNoErr, flat.Set(Library("drv.dll"), "flatgiven"));
        EXPECT_EQ(-1, CallOpen(flat)) << "a folder that outside data gave adds nothing";
    }
    RCGenSessionInfo byCode;
    ASSERT_EQ(mgNoErr, byCode.Set(Library("drv.dll"), "flatgiven"));
    EXPECT_EQ(-1, CallOpen(byCode));

    PlaceDriver("drvfolder");
    m_config.SetPath("GenericDriverDir", "/drvfolder");
    for (char const* dir : {"drvfolder", "", "/drvfolder/x/.."}) {
        SCOPED_TRACE(dir);
        RCGenSessionInfo flat(RCGenLibraryOrigin::kOutsideData);
        ASSERT_EQ(mgNoErr, flat.Set(Library("drv.dll"), dir));
        EXPECT_GT(CallOpen(flat), 0);
        EXPECT_EQ(HostFile("drvfolder"), LoadedFile(flat));
    }
    RCGenSessionInfo flat(RCGenLibraryOrigin::kOutsideData);
    ASSERT_EQ(mgNoErr, flat.Set(Library("drv.dll"), "coderegistered"));
    EXPECT_EQ(-1, CallOpen(flat)) << "a folder only code registrations gave";
}

TEST_F(RCGenTest, FilterCallsPassTheTargetAddressOutsideFilteringMode) {
    PlaceDriver("drivers");
    OMRCGenClassMgr* mgr = AddGenMgr("DrvKind", Library("drv.dll"));
    ASSERT_EQ(mgNoErr, mgr->SetLibraryDir("drivers"));
    // The address of the target comes through the network layer.
    ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
    ASSERT_EQ(InitOccurrences(), mgNoErr);
    NCPreInit();
    ASSERT_EQ(NCInit(), mgNoErr);
    struct NetworkLayer {
        ~NetworkLayer() {
            NCUninit();
            EndOccurrences();
        }
    } const network;
    GetObjMgrServices().objectTargetURL = [](void const* object, std::string* url) {
        *url = object ? "zb://10.1.2.3:3363/target" : "";
        return object != nullptr;
    };
    int a = 0, b = 0, c = 0, object = 0;
    struct {
        char const* mode;
        char const* proc;
        void const* object;
        int32_t result;
        uint32_t address;
    } const cases[] = {
        {"filtering", "RCGenDrvFilter3", nullptr, 3, 0xFFFFFFFFu},
        {"filtering", "RCGenDrvFilter3", &object, 3, 0xFFFFFFFFu},
        {"matching", "RCGenDrvFilter4", &object, 4, 0x0A010203u},
    };
    for (auto const& k : cases) {
        SCOPED_TRACE(k.mode);
        RCGenFilterInfo const filter(k.mode, k.proc);
        RCGenValues v = Library("drv.dll");
        v.filter = &filter;
        RCGenSessionInfo record;
        ASSERT_EQ(mgNoErr, record.Set(v, "drivers"));
        ASSERT_NE(nullptr, record.Filter());
        EXPECT_EQ(k.result, record.Filter()->Call(k.object, &a, &b, &c));
        void* last = nullptr;
        ASSERT_EQ(mgNoErr, record.FindProc("RCGenDrvLastFilter", &last));
        void* args[3] = {};
        uint32_t address = 0;
        reinterpret_cast<void (*)(void**, uint32_t*)>(last)(args, &address);
        EXPECT_EQ(&a, args[0]);
        EXPECT_EQ(&b, args[1]);
        EXPECT_EQ(&c, args[2]);
        EXPECT_EQ(k.address, address);
    }
    RCGenFilterInfo const other("matching", "RCGenDrvFilter4");
    RCGenValues v = Library("drv.dll");
    v.filter = &other;
    RCGenSessionInfo record;
    ASSERT_EQ(mgNoErr, record.Set(v, "drivers"));
    EXPECT_EQ(0, record.Filter()->Call(nullptr, &a, &b, &c)) << "no object, no call";
    EXPECT_EQ(0, record.Filter()->Call(&object, nullptr, &b, &c)) << "no first argument, no call";
    RCGenSessionInfo plain;
    ASSERT_EQ(mgNoErr, plain.Set(Library("drv.dll"), "drivers"));
    EXPECT_EQ(nullptr, plain.Filter());
}

TEST_F(RCGenTest, EventsFireOnlyForARegisteredSession) {
    OMRefHolder<OMRCGenEvent> const event(new OMRCGenEvent("Data Ready", nullptr, 5, nullptr));
    EXPECT_EQ("Data Ready", PText(event->Name()));
    EXPECT_EQ(5, event->Code());
    EXPECT_EQ(5 | 0x40000000, event->PostedCode());
    EXPECT_EQ(0x40000000, event->WordB());
    EXPECT_EQ(nullptr, event->ParamList());
    EXPECT_EQ(nullptr, event->Description());

    TDRCluster cluster{TDImpPtr()};
    EXPECT_EQ(mgArgErr, event->GetParamType(nullptr));
    EXPECT_EQ(mFullErr, event->GetParamType(&cluster));
    EXPECT_EQ(mFullErr, event->Fire(7, UDId("DrvKind", "Scope"), nullptr));
    EXPECT_EQ(mgArgErr, event->SetParamType(TDR()));
    ASSERT_EQ(mgNoErr, event->SetParamType(TDRCluster()));
    EXPECT_EQ(mgNoErr, event->GetParamType(&cluster));
    EXPECT_NE(nullptr, cluster.GetTDImpPtr());

    static int32_t s_asked[3];
    GetObjMgrServices().eventRegistered = [](int32_t kind, int32_t code, uint32_t session) {
        s_asked[0] = kind;
        s_asked[1] = code;
        s_asked[2] = static_cast<int32_t>(session);
        return false;
    };
    EXPECT_EQ(mgArgErr, event->Fire(7, UDId("DrvKind", "Scope"), nullptr));
    EXPECT_EQ(21, s_asked[0]);
    EXPECT_EQ(5 | 0x40000000, s_asked[1]);
    EXPECT_EQ(7, s_asked[2]);

    OMRCGenClassMgr* mgr = AddGenMgr("DrvKind");
    TDROMId const id = UDId("DrvKind", "Scope");
    ASSERT_EQ(mgNoErr, mgr->AddClass(id, U("Scope"), U("Scope"), U("Scope")));
    ASSERT_EQ(mgNoErr, mgr->ClassAt(0)->AddEvent(event.get()));
    GetObjMgrServices().fireEvent = [](OMEvent*, uint32_t, TDROMId const&, void*) { return MgErr{99}; };
    std::vector<unsigned char> kind = PStrOf("DrvKind"), cls = PStrOf("Scope");
    LStrHandle kindName = nullptr, className = nullptr;
    ASSERT_EQ(mgNoErr, PToLHStr(kind.data(), &kindName));
    ASSERT_EQ(mgNoErr, PToLHStr(cls.data(), &className));
    s_asked[2] = 0;
    EXPECT_EQ(mgArgErr, OMEventFired2(8, 21, kindName, className, 5, nullptr)) << "the event's own firing";
    EXPECT_EQ(8, s_asked[2]);
    DSDisposeHandle(reinterpret_cast<UHandle>(kindName));
    DSDisposeHandle(reinterpret_cast<UHandle>(className));

    OMRefHolder<OMRCGenEvent> const described(
        new OMRCGenEvent(nullptr, "why", 1, DSNewPtr(8)));
    EXPECT_EQ("", PText(described->Name()));
    EXPECT_STREQ("why", described->Description());
}

TEST_F(RCGenTest, ReleasedEventRegistrationsReachTheLibrarysUnregistration) {
    PlaceDriver("drivers");
    int32_t const three = 1, two = 0;
    struct {
        char const* name;
        char const* entry;
        int32_t const* callConv;
        uint32_t* session;
        MgErr result;
        std::vector<int32_t> seen;
    } rows[] = {
        {"three arguments by default", "RCGenDrvUnreg3", nullptr, nullptr, 30, {3, 77, 5, 0}},
        {"three arguments", "RCGenDrvUnreg3", &three, nullptr, 30, {3, 77, 5, 0}},
        {"two arguments", "RCGenDrvUnreg2", &two, nullptr, 20, {2, 77, 5, -1}},
    };
    uint32_t word = 77;
    int n = 0;
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string const kind = "UnregKind" + std::to_string(n++);
        RCGenValues v = Library("drv.dll");
        v.Text(RCGenText::kEventUnregProc) = row.entry;
        v.Word(RCGenWord::kEventCallConv) = row.callConv;
        OMRCGenClassMgr* mgr = AddGenMgr(kind.c_str(), v);
        ASSERT_EQ(mgNoErr, mgr->SetLibraryDir("drivers"));
        GenericRefObject entry;
        entry.session = &word;
        entry.objectId = UDId(kind.c_str(), "Scope");
        EXPECT_EQ(row.result, OMUnregisterUDEvents(&entry, 5, 0));
        void* last = nullptr;
        ASSERT_EQ(mgNoErr, mgr->GetSessionInfo().FindProc("RCGenDrvLastUnreg", &last));
        ASSERT_NE(nullptr, last);
        std::vector<int32_t> seen(4);
        reinterpret_cast<void (*)(int32_t*)>(last)(seen.data());
        EXPECT_EQ(row.seen, seen);
        entry.session = nullptr;
        EXPECT_EQ(row.result, mgr->UnregisterEvents(nullptr, entry.objectId, 6, 1));
        reinterpret_cast<void (*)(int32_t*)>(last)(seen.data());
        EXPECT_EQ(0, seen[1]) << "no session block gives session word 0";
        EXPECT_EQ(6, seen[2]);
    }

    m_reports.clear();
    GenericRefObject entry;
    EXPECT_EQ(mgArgErr, OMUnregisterUDEvents(nullptr, 5, 0));
    EXPECT_EQ(mgArgErr, OMUnregisterUDEvents(&entry, 5, 0)) << "no id";
    entry.objectId = VisaId("Instr");
    EXPECT_EQ(mgArgErr, OMUnregisterUDEvents(&entry, 5, 0)) << "no user-defined kind";
    entry.objectId = UDId("NoSuchKind", "Scope");
    EXPECT_EQ(kOMNoManager, OMUnregisterUDEvents(&entry, 5, 0));
    EXPECT_EQ(0u, m_reports.count());

    struct {
        char const* name;
        TDROMId id;
        char const* report;
    } const quiet[] = {
        {"no id", TDROMId(), nullptr},
        {"no user-defined kind", VisaId("Instr"), "Events are not valid for this refnum type"},
        {"neither class nor manager", UDId("NoSuchKind", "Scope"),
         "There is not enough information to complete event unregistration."},
    };
    for (auto const& row : quiet) {
        SCOPED_TRACE(row.name);
        m_reports.clear();
        EXPECT_EQ(mgNoErr, GMUnregisterEvents(&word, row.id, 5, 0));
        ASSERT_EQ(row.report ? 1u : 0u, m_reports.count());
        if (row.report) {
            EXPECT_EQ(row.report, m_reports.last().text);
            EXPECT_EQ(kDWarn, m_reports.last().level);
        }
    }
    OMRCGenClassMgr* none = AddGenMgr("NoEntryKind", Library("drv.dll"));
    EXPECT_EQ(mgNoErr, none->UnregisterEvents(&word, UDId("NoEntryKind", "Scope"), 5, 0)) << "no entry point named";
}

}  // namespace ZB_FILE_LOCAL
