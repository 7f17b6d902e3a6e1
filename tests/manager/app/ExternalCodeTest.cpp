// External code: the engine's own module, libraries loaded by name, bound
// and unloaded, the library check, code resources from modules and linked
// in memory, and the names accepted from outside.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "ElfTestImage.h"
#include "manager/app/ExternalCode.h"
#include "manager/files/SpecialFolders.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathText.h"
#include "platform/HostRootSandbox.h"
#include "support/CapturedReports.h"
#include "support/ProcessZone.h"
#include "support/WindowTestSupport.h"

namespace ZB_FILE_LOCAL {

constexpr char kTestModule[] = "zbextcodetest";

std::vector<uint8_t> PStr(std::string const& s) {
    std::vector<uint8_t> p(s.size() + 1, static_cast<uint8_t>(s.size()));
    for (std::size_t i = 0; i < s.size(); ++i)
        p[i + 1] = static_cast<uint8_t>(s[i]);
    return p;
}

class ExtCodeTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        SetMGApp(&m_app);
        ASSERT_EQ(mgNoErr, ExtCodeInit(0));
        gAllowUndefinedSymbols = 0;
        m_library = Place("zbextcodetest.so");
    }
    void TearDown() override { SetMGApp(nullptr); }

    // A copy of the host library in the resource folder under the file name; its engine path.
    std::string Place(std::string const& file, char const* hostLibrary = ZB_MANAGER_TEST_LIBRARY) {
        AutoPath folder(FEmptyPath(nullptr));
        EXPECT_EQ(mgNoErr, FResDir(folder.Get()));
        std::string const engine = PathTextString(folder.Get()) + "/" + file;
        std::filesystem::create_directories(m_box.Host(engine).parent_path());
        std::filesystem::copy_file(hostLibrary, m_box.Host(engine),
                                   std::filesystem::copy_options::overwrite_existing);
        return engine;
    }

    MODULE_ID LoadTestLibrary() {
        MODULE_ID library = nullptr;
        EXPECT_EQ(mgNoErr, LoadExternalLibrary(m_library.c_str(), &library, nullptr, 0));
        return library;
    }

    template <typename Proc>
    Proc Bind(MODULE_ID library, char const* name) {
        void* entry = nullptr;
        EXPECT_EQ(mgNoErr, FindExternalSymbol(name, &library, &entry)) << name;
        return reinterpret_cast<Proc>(entry);
    }

    TestMGApp m_app;
    HostRootSandbox m_box;
    std::string m_library;
};

void OwnRoutine() {}

TEST_F(ExtCodeTest, InitFindsTheEnginesOwnModule) {
    ASSERT_NE(nullptr, gZBHandle);
    EXPECT_EQ(moduleFindByAddress(reinterpret_cast<void const*>(&OwnRoutine)), gZBHandle);
    MODULE_ID library = nullptr;
    uint8_t flag = 9;
    EXPECT_EQ(mgNoErr, LoadExternalLibrary("Zembrol", &library, &flag, 0));
    EXPECT_EQ(gZBHandle, library);
    EXPECT_EQ(0, flag);
    // A nonzero argument does nothing.
    gZBHandle = nullptr;
    EXPECT_EQ(mgNoErr, ExtCodeInit(1));
    EXPECT_EQ(nullptr, gZBHandle);
}

// Only the program's exact name names it; its library is the program.
TEST_F(ExtCodeTest, OnlyTheExactNameNamesTheProgram) {
    EXPECT_TRUE(NamesTheProgram(reinterpret_cast<unsigned char const*>("\x07Zembrol")));
    for (char const* other : {"\x07zembrol", "\x0AZembrol.so", "\x06Zembro", "\x08ZembrolX", ""})
        EXPECT_FALSE(NamesTheProgram(reinterpret_cast<unsigned char const*>(other))) << static_cast<int>(other[0]);
    EXPECT_FALSE(NamesTheProgram(nullptr));
    MODULE_ID library = nullptr;
    EXPECT_EQ(mgNoErr, LoadProgramLibrary(&library));
    EXPECT_EQ(gZBHandle, library);
}

TEST_F(ExtCodeTest, TheProgramCannotBeNamedWithoutItsModule) {
    gZBHandle = nullptr;
    MODULE_ID library = nullptr;
    CapturedReports reports;
    EXPECT_EQ(mgNotSupported, LoadExternalLibrary("Zembrol", &library, nullptr, 0));
    EXPECT_TRUE(reports.contains("Can't open program handle \"Zembrol\""));
    EXPECT_EQ(nullptr, library);
}

TEST_F(ExtCodeTest, LibrariesAreLoadedAndTheirSymbolsBound) {
    MODULE_ID library = LoadTestLibrary();
    ASSERT_NE(nullptr, library);
    auto main = Bind<int32_t (*)(void)>(library, "ZBSBMain");
    ASSERT_NE(nullptr, main);
    EXPECT_EQ(42, main());
    EXPECT_EQ(library, moduleFindByAddress(reinterpret_cast<void const*>(main)));

    void* entry = reinterpret_cast<void*>(1);
    CapturedReports reports;
    EXPECT_EQ(kExtCodeSymbolNotFound, FindExternalSymbol("zbNoSuchRoutineAnywhere", &library, &entry));
    EXPECT_EQ(nullptr, entry);
    EXPECT_TRUE(reports.contains("Load Error: "));
    // No library: nothing is looked up.
    MODULE_ID none = nullptr;
    entry = reinterpret_cast<void*>(1);
    EXPECT_EQ(mgNoErr, FindExternalSymbol("ZBSBMain", &none, &entry));
    EXPECT_EQ(reinterpret_cast<void*>(1), entry);
    UnloadExternalLibrary(library);
}

TEST_F(ExtCodeTest, LibrariesAreLoadedByPath) {
    Path_t** path = nullptr;
    std::string const& text = m_library;
    ASSERT_EQ(mgNoErr, FTextToPath(text.c_str(), static_cast<int32_t>(text.size()), &path));
    MODULE_ID library = nullptr;
    uint8_t flag = 1;
    EXPECT_EQ(mgNoErr, LoadExternalLibraryFromPath(path, &library, &flag, 0));
    EXPECT_NE(nullptr, library);
    EXPECT_EQ(0, flag);
    UnloadExternalLibrary(library);
    FDestroyPath(&path);
    EXPECT_EQ(fnfErr, LoadExternalLibraryFromPath(nullptr, &library, &flag, 0));
}

TEST_F(ExtCodeTest, ResourceFolderLibrariesAreLoadedByPlainFileName) {
    std::string const file = m_library.substr(m_library.rfind('/') + 1);
    MODULE_ID library = nullptr;
    ASSERT_EQ(mgNoErr, LoadResourceDirLibrary(file.c_str(), &library));
    EXPECT_NE(nullptr, library);
    EXPECT_NE(nullptr, Bind<int32_t (*)(void)>(library, "ZBSBMain"));
    UnloadExternalLibrary(library);

    struct Case {
        std::string name;
        MgErr err;
    } const cases[] = {
        {"libzbNoSuchLibrary.so", fnfErr},
        {"", mgArgErr},
        {"..", mgArgErr},
        {"sub/" + file, mgArgErr},
        {"..\\" + file, mgArgErr},
        {std::string(256, 'x'), mgArgErr},
    };
    for (Case const& c : cases) {
        library = reinterpret_cast<MODULE_ID>(1);
        EXPECT_EQ(c.err, LoadResourceDirLibrary(c.name.c_str(), &library)) << c.name;
        EXPECT_EQ(nullptr, library) << c.name;
    }
    EXPECT_EQ(mgArgErr, LoadResourceDirLibrary(nullptr, &library));
    EXPECT_EQ(mgArgErr, LoadResourceDirLibrary(file.c_str(), nullptr));
}

TEST_F(ExtCodeTest, AMissingLibraryIsNotLoaded) {
    MODULE_ID library = reinterpret_cast<MODULE_ID>(1);
    EXPECT_EQ(fnfErr, LoadExternalLibrary("/some/folder/libzbNoSuchLibrary.so", &library, nullptr, 0));
    EXPECT_EQ(nullptr, library);
    EXPECT_EQ(fnfErr, LoadExternalLibrary(nullptr, &library, nullptr, 0));
}

// The main routine's answer of a loaded library, read in it alone; -1 when it has none.
int32_t MainOf(MODULE_ID library) {
    char* main = nullptr;
    if (!library || moduleSymFind(library, "ZBSBMain", &main) != OK)
        return -1;
    return reinterpret_cast<int32_t (*)(void)>(main)();
}

std::string FolderOf(std::string const& path) {
    return path.substr(0, path.rfind('/'));
}
std::string FileOf(std::string const& path) {
    return path.substr(path.rfind('/') + 1);
}

// The variable set for the processes started while it lives, as it was afterwards.
class ScopedEnv {
public:
    ScopedEnv(char const* name, std::string const& value) : m_name(name) {
        if (char const* old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    char const* m_name;
    std::optional<std::string> m_old;
};

// Run in a process started with the planted library's folder on LD_LIBRARY_PATH: a bit for each
// load that took a library other than the resource folder's, or took one where it has none.
int LoadsFromTheLoadersSearch(std::function<std::string(std::string const&)> const& place) {
    std::string const file = FileOf(ZB_MANAGER_PLANTED_LIBRARY);
    int wrong = 0;
    MODULE_ID library = nullptr;
    if (LoadResourceDirLibrary(file.c_str(), &library) != fnfErr || library)
        wrong |= 1;
    if (LoadExternalLibrary(file.c_str(), &library, nullptr, 0) != fnfErr || library)
        wrong |= 2;
    std::string const engine = place(file);
    MODULE_ID loaded[3] = {};
    LoadResourceDirLibrary(file.c_str(), &loaded[0]);
    LoadExternalLibrary(file.c_str(), &loaded[1], nullptr, 0);
    LoadExternalLibrary(engine.c_str(), &loaded[2], nullptr, 0);
    for (int i = 0; i < 3; ++i) {
        if (MainOf(loaded[i]) != 42)
            wrong |= 4 << i;
        UnloadExternalLibrary(loaded[i]);
    }
    // The plant is there for the search to find: the checks above stood for something.
    MODULE_ID const searched = VxLoadLibraryFromPath(file.c_str(), 0);
    if (MainOf(searched) != 99)
        wrong |= 32;
    VxFreeLibrary(searched, 0);
    std::fprintf(stderr, "wrong loads: %d\n", wrong);
    return wrong;
}

// The loader reads LD_LIBRARY_PATH when a process starts: the check runs in a new one.
TEST_F(ExtCodeTest, ALibraryOnlyTheLoadersSearchFindsIsNeverLoaded) {
    if (std::getenv("ZB_EMULATED"))
        GTEST_SKIP() << "under the emulator a new process of the program cannot be started";
    ScopedEnv const path("LD_LIBRARY_PATH", FolderOf(ZB_MANAGER_PLANTED_LIBRARY));
    std::string const style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto const place = [this](std::string const& file) { return Place(file); };
    EXPECT_EXIT(std::_Exit(LoadsFromTheLoadersSearch(place)), testing::ExitedWithCode(0), "wrong loads: 0");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(ExtCodeTest, ASymbolIsLookedUpInTheGivenLibraryAlone) {
    MODULE_ID const genuine = LoadTestLibrary();
    MODULE_ID planted = nullptr;
    std::string const engine = Place(FileOf(ZB_MANAGER_PLANTED_LIBRARY), ZB_MANAGER_PLANTED_LIBRARY);
    ASSERT_EQ(mgNoErr, LoadExternalLibrary(engine.c_str(), &planted, nullptr, 0));
    // Both export the name: the later load does not answer for the earlier one.
    EXPECT_EQ(42, Bind<int32_t (*)(void)>(genuine, "ZBSBMain")());
    EXPECT_EQ(99, Bind<int32_t (*)(void)>(planted, "ZBSBMain")());
    // Names of the program, or of a library the library uses, are not the library's.
    CapturedReports reports;
    for (char const* name : {"ExtCodeInit", "malloc", "dlsym"}) {
        void* entry = reinterpret_cast<void*>(1);
        EXPECT_EQ(kExtCodeSymbolNotFound, FindExternalSymbol(name, &genuine, &entry)) << name;
        EXPECT_EQ(nullptr, entry) << name;
    }
    // The program's module answers with the system's names.
    MODULE_ID const program = gZBHandle;
    void* entry = nullptr;
    EXPECT_EQ(mgNoErr, FindExternalSymbol("ExtCodeInit", &program, &entry));
    EXPECT_EQ(reinterpret_cast<void*>(&ExtCodeInit), entry);
    UnloadExternalLibrary(planted);
    UnloadExternalLibrary(genuine);
}

TEST_F(ExtCodeTest, UnloadingTheProgramOrNothingDoesNothing) {
    CapturedReports reports;
    UnloadExternalLibrary(nullptr);
    UnloadExternalLibrary(gZBHandle);
    EXPECT_EQ(0u, reports.count());
    MODULE_ID library = nullptr;
    EXPECT_EQ(mgNoErr, LoadExternalLibrary("Zembrol", &library, nullptr, 0));
    EXPECT_EQ(gZBHandle, library);
}

TEST_F(ExtCodeTest, ALibraryThatAnswersTheChallengeIsAccepted) {
    MODULE_ID library = LoadTestLibrary();
    ASSERT_NE(nullptr, library);
    Bind<void (*)(int32_t)>(library, "zbExtCodeTestSetAnswer")(0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(library, ValidateExternalLibrary(library)) << i;
    UnloadExternalLibrary(library);
}

TEST_F(ExtCodeTest, ALibraryThatAnswersWronglyIsRefusedAndUnloaded) {
    for (int32_t mode : {1, 2}) {
        MODULE_ID library = LoadTestLibrary();
        ASSERT_EQ(library, LoadTestLibrary());
        Bind<void (*)(int32_t)>(library, "zbExtCodeTestSetAnswer")(mode);
        EXPECT_EQ(nullptr, ValidateExternalLibrary(library)) << mode;
        // One of the two loads is undone.
        EXPECT_EQ(OK, VxFreeLibrary(library, 0)) << mode;
        EXPECT_EQ(ERROR, VxFreeLibrary(library, 0)) << mode;
    }
}

TEST_F(ExtCodeTest, AModuleWithoutTheCheckIsRefused) {
    CapturedReports reports;
    EXPECT_EQ(nullptr, ValidateExternalLibrary(gZBHandle));
    EXPECT_EQ(nullptr, ValidateExternalLibrary(nullptr));
}

TEST_F(ExtCodeTest, ACodeResourceComesFromTheModuleOfItsName) {
    std::vector<uint8_t> name = PStr(kTestModule);
    ExtCodeHeader* header = nullptr;
    ASSERT_EQ(mgNoErr, PrepELFSharedLibResource("x", 1, &header, name.data()));
    ASSERT_NE(nullptr, header);
    auto library = static_cast<MODULE_ID>(header->dataOrModule);
    EXPECT_EQ(library, moduleFindByAddress(header));
    EXPECT_EQ(Bind<void*>(library, "ZBSBMain"), header->entry);
    EXPECT_EQ(42, reinterpret_cast<int32_t (*)(void)>(header->entry)());
    EXPECT_EQ(0u, header->reserved24);
    EXPECT_EQ(0u, header->reserved36);
    EXPECT_EQ(nullptr, header->textArea);
    EXPECT_EQ(nullptr, header->temporaryFile);

    Bind<void (*)(int32_t)>(library, "zbExtCodeTestSetVersion")(4);
    ExtCodeHeader* again = nullptr;
    ASSERT_EQ(mgNoErr, PrepExternalCode("x", 1, &again, name.data(), 0));
    EXPECT_EQ(header, again);
    EXPECT_EQ(Bind<void*>(library, "gZBExtCodeDispatchTable"), again->entry);
    ReleaseExternalCode(again);

    Bind<void (*)(int32_t)>(library, "zbExtCodeTestSetVersion")(5);
    EXPECT_EQ(kExtCodeBadVersion, PrepELFSharedLibResource("x", 1, &again, name.data()));
    EXPECT_EQ(nullptr, again);
    Bind<void (*)(int32_t)>(library, "zbExtCodeTestSetVersion")(3);
    ReleaseExternalCode(header);
}

TEST_F(ExtCodeTest, CodeResourceNamesMustBePlainFileNames) {
    for (char const* bad : {"", ".", "..", "../zbextcodetest", "sub/zbextcodetest", "sub\\zbextcodetest",
                            "zbNoSuchModule"}) {
        std::vector<uint8_t> name = PStr(bad);
        ExtCodeHeader* header = reinterpret_cast<ExtCodeHeader*>(1);
        CapturedReports reports;
        EXPECT_EQ(mgArgErr, PrepELFSharedLibResource("x", 1, &header, name.data())) << bad;
        EXPECT_EQ(nullptr, header) << bad;
        EXPECT_TRUE(reports.contains("Load Error: ")) << bad;
    }
}

TEST(ExtCodeNameTest, PlainFileNames) {
    struct Case {
        std::string name;
        bool plain;
    };
    Case const cases[] = {{"serial", true},   {"a..b", true},    {"...", true},  {".hidden", true},
                          {"", false},        {".", false},      {"..", false},  {"a/b", false},
                          {"/abs", false},    {"a\\b", false},   {std::string("a\0b", 3), false}};
    for (Case const& c : cases) {
        std::vector<uint8_t> p = PStr(c.name);
        EXPECT_EQ(c.plain, IsPlainFileName(p.data())) << c.name;
    }
    EXPECT_FALSE(IsPlainFileName(nullptr));
}

TEST_F(ExtCodeTest, PreparingNothingIsABadArgument) {
    ExtCodeHeader* header = nullptr;
    std::vector<uint8_t> name = PStr(kTestModule);
    EXPECT_EQ(mgArgErr, PrepExternalCode(nullptr, 10, &header, name.data(), 0));
    EXPECT_EQ(mgArgErr, PrepExternalCode("x", 0, &header, name.data(), 0));
}

std::vector<uint8_t> LinkableImage() {
    ElfTestImage image;
    uint32_t text = image.AddText({0x38, 0x60, 0x00, 0x2A, 0x4E, 0x80, 0x00, 0x20});
    std::vector<uint8_t> data = ElfTestImage::HeaderBytes(3);
    data.resize(56, 0);
    uint32_t section = image.AddData(data);
    image.AddSymbol("ZBSBHead", 0, 52, static_cast<uint16_t>(section));
    uint32_t main = image.AddSymbol("ZBSBMain", 0, 8, static_cast<uint16_t>(text));
    image.AddRela(section, 52, main, 1, 0);
    return image.Build();
}

TEST_F(ExtCodeTest, AnImageIsLinkedWhenNoModuleHasItsName) {
    std::vector<uint8_t> image = LinkableImage();
    std::vector<uint8_t> name = PStr("zbNoSuchModule");
    ExtCodeHeader* header = nullptr;
    CapturedReports reports;
    MgErr err = PrepExternalCode(image.data(), static_cast<int32_t>(image.size()), &header, name.data(), 0);
    EXPECT_TRUE(reports.contains("PrepELFSharedLibResource returns 1"));
    if (sizeof(void*) != 4 || std::endian::native != std::endian::big) {
        // Linked PowerPC code cannot run here.
        EXPECT_EQ(mgNotSupported, err);
        EXPECT_TRUE(reports.contains("PrepElfResource returns 53"));
        EXPECT_EQ(nullptr, header);
        return;
    }
    ASSERT_EQ(mgNoErr, err);
    ASSERT_NE(nullptr, header);
    EXPECT_EQ(header, header->dataOrModule);
    ASSERT_NE(nullptr, header->textArea);
    EXPECT_EQ(header->textArea, header->entry);
    EXPECT_EQ(0x3860002Au, ElfTestImage::Get32(static_cast<uint8_t*>(header->textArea)));
    // The word after the header points at the main routine.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(header->entry),
              ElfTestImage::Get32(reinterpret_cast<uint8_t*>(header) + 52));
    ReleaseExternalCode(header);
}

TEST_F(ExtCodeTest, AllowUndefinedSymbolsIsReadAtInit) {
    ElfTestImage image;
    uint32_t text = image.AddText({0x4E, 0x80, 0x00, 0x20});
    uint32_t data = image.AddData(ElfTestImage::HeaderBytes(3));
    image.AddSymbol("ZBSBHead", 0, 52, static_cast<uint16_t>(data));
    image.AddSymbol("ZBSBMain", 0, 4, static_cast<uint16_t>(text));
    uint32_t missing = image.AddSymbol("zbNoSuchRoutineAnywhere", 0, 0, 0);
    image.AddRela(data, 20, missing, 1, 0);
    std::vector<uint8_t> bytes = image.Build();
    ExtCodeHeader* header = nullptr;
    EXPECT_EQ(23, PrepElfResource(bytes.data(), static_cast<int32_t>(bytes.size()), &header));
    TestConfig config;
    config.SetBoolean("AllowUndefinedSymbols", true);
    ASSERT_EQ(mgNoErr, ExtCodeInit(0));
    EXPECT_EQ(1, gAllowUndefinedSymbols);
    MgErr err = PrepElfResource(bytes.data(), static_cast<int32_t>(bytes.size()), &header);
    if (sizeof(void*) != 4 || std::endian::native != std::endian::big) {
        EXPECT_EQ(mgNotSupported, err);
    } else {
        ASSERT_EQ(mgNoErr, err);
        ReleaseExternalCode(header);
    }
}

TEST_F(ExtCodeTest, AnImageThatIsNotLinkableIsRefused) {
    std::vector<uint8_t> image = LinkableImage();
    image[18] = 0x3E;  // another machine
    ExtCodeHeader* header = reinterpret_cast<ExtCodeHeader*>(1);
    EXPECT_EQ(23, PrepElfResource(image.data(), static_cast<int32_t>(image.size()), &header));
    EXPECT_EQ(nullptr, header);
    EXPECT_EQ(23, PrepElfResource(nullptr, 10, &header));
}

TEST_F(ExtCodeTest, ExportNamesAreNotListedOnThisHost) {
    UHandle names = reinterpret_cast<UHandle>(1), handles = reinterpret_cast<UHandle>(1);
    EXPECT_EQ(mgNoErr, GetLibraryExportNames(kTestModule, &names, &handles));
    EXPECT_EQ(nullptr, names);
    EXPECT_EQ(nullptr, handles);
    EXPECT_EQ(fnfErr, GetLibraryExportNames("", &names, &handles));
    EXPECT_EQ(mgNoErr, ExtCodeSaveState());
}

}  // namespace ZB_FILE_LOCAL
