#include "manager/app/ExternalCode.h"

#include <cstring>
#include <string>

#include "manager/app/ElfLinker.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/files/FileFolders.h"
#include "manager/files/SpecialFolders.h"
#include "manager/memory/MGAppInterface.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathText.h"
#include "manager/report/DebugStream.h"
#include "manager/report/ProcessorGlue.h"
#include "manager/text/ZbString.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformFiles.h"

static const char _rcsid_[] = "";

int32_t gAllowUndefinedSymbols = 0;
MODULE_ID gZBHandle = nullptr;
HookSlot<bool (*)()> gExtCodeUnloadingAllowedHook{"ExternalCode.extCodeUnloadingAllowed"};

namespace {

constexpr char kModule[] = "manager/extcode";
constexpr int32_t kLoadFlags = 8;
constexpr char kProgramName[] = "Zembrol";
constexpr uint32_t kChallengeMarker = 0xA5;
constexpr int32_t kLatestVersion = 4;

// Linked code runs only on the processor it was compiled for.
#if defined(__powerpc__) && !defined(__powerpc64__)
constexpr bool kRunsPowerPCCode = true;
#else
constexpr bool kRunsPowerPCCode = false;
#endif

// "AllowUndefinedSymbols": the variable keeps its value when the key is not set.
void ReadAllowUndefinedSymbols(int32_t* value) {
    CfgGetDefault(kCfgBoolean, reinterpret_cast<unsigned char const*>("\x15" "AllowUndefinedSymbols"), value);
}

bool LibraryUnloadAllowed() {
    auto const allowed = gExtCodeUnloadingAllowedHook.load(std::memory_order_acquire);
    return !allowed || allowed();
}

DebugStream Report(int line, _DebugOutputLevel level = kDPrintf) {
    return DebugStream(kModule, line, _rcsid_, level);
}

void ReportLoadError(int line) {
    Report(line) << "Load Error: " << static_cast<int>(errnoGet());
}

// An address of the module, when the symbol lies in it.
void* FindInModule(char const* name, MODULE_ID module) {
    char* value = nullptr;
    if (symFindByName(sysSymTbl, name, &value, nullptr) != OK || moduleFindByAddress(value) != module)
        return nullptr;
    return value;
}

uint32_t SystemSymbol(char const* name, void*) {
    char* value = nullptr;
    if (symFindByName(sysSymTbl, name, &value, nullptr) != OK)
        return 0;
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value));
}

uint32_t TargetAddress(void const* p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

char const* AfterLast(char const* path, char const* separators) {
    char const* name = path;
    for (char const* p = path; *p; ++p)
        if (std::strchr(separators, *p))
            name = p + 1;
    return name;
}

// A relative name: a plain file name in the resource folder, else no library.
MgErr LoadPlainNamedLibrary(char const* name, MODULE_ID* library) {
    MgErr const err = LoadResourceDirLibrary(name, library);
    return err == mgArgErr ? fnfErr : err;
}

// The program's names are the system's; any other library answers for itself alone, not for
// the libraries it uses.
bool SymbolOf(MODULE_ID library, char const* name, char** value) {
    if (library == gZBHandle)
        return symFindByName(sysSymTbl, name, value, nullptr) == OK;
    return moduleSymFind(library, name, value) == OK && moduleFindByAddress(*value) == library;
}

// A loaded module's temporary file goes with it; one that stays is reported.
void RemoveTemporaryFile(Path_t** file) {
    if (!file)
        return;
    if (MgErr err = FRemove(file)) {
        UHandle text = PathToCString(file);
        Report(__LINE__) << "ReleaseExternalCode: FRemove returns " << err << " for \""
                         << (text ? reinterpret_cast<char const*>(*text) : "") << "\"";
        DSDisposeHandle(text);
    }
    FDestroyPath(&file);
}

void FreeModule(MODULE_ID module) {
    if (LibraryUnloadAllowed())
        VxFreeLibrary(module, 0);
    else
        Report(__LINE__) << "DLL unloading inhibited.";
}

// Issues a challenge from a generator seeded with the calendar time and
// checks a library's answer against the library's handle.
class tModuleValidator {
public:
    tModuleValidator() {
        PlatformTimeSpec now{};
        PlatformClockGetTime(&now);
        m_state = static_cast<uint32_t>(now.seconds) ^ static_cast<uint32_t>(now.nanoseconds) ^ tickGet();
    }

    QLChallenge Challenge() {
        m_first = (Next() & ~0xFFu) | kChallengeMarker;
        m_seed = Next();
        m_mask = Next();
        return QLChallenge{{m_first, m_seed, m_mask}};
    }

    bool Accepts(QLChallenge const& answer, MODULE_ID library) const {
        uint32_t next = QLValidationStep(m_seed);
        if ((answer.word[0] & 0xFF) != kChallengeMarker || answer.word[0] != m_first || answer.word[1] != next)
            return false;
        return (answer.word[2] ^ m_mask ^ QLValidationStep(next)) == QLFoldHandle(library);
    }

private:
    uint32_t Next() { return m_state = QLValidationStep(m_state); }

    uint32_t m_state;
    uint32_t m_first = 0;
    uint32_t m_seed = 0;
    uint32_t m_mask = 0;
};

}  // namespace

bool NamesTheProgram(unsigned char const* pstr) {
    size_t const n = sizeof kProgramName - 1;
    return pstr && pstr[0] == n && std::memcmp(pstr + 1, kProgramName, n) == 0;
}

MgErr LoadProgramLibrary(MODULE_ID* library) {
    return LoadExternalLibrary(kProgramName, library, nullptr, 0);
}

bool IsPlainFileName(unsigned char const* pstr) {
    if (!pstr || pstr[0] == 0)
        return false;
    auto const* text = reinterpret_cast<char const*>(pstr + 1);
    size_t n = pstr[0];
    if ((n == 1 && text[0] == '.') || (n == 2 && text[0] == '.' && text[1] == '.'))
        return false;
    for (size_t i = 0; i < n; ++i)
        if (text[i] == '/' || text[i] == '\\' || text[i] == 0)
            return false;
    return true;
}

extern "C" {

MgErr ExtCodeInit(int32_t arg) {
    if (arg != 0)
        return mgNoErr;
    ReadAllowUndefinedSymbols(&gAllowUndefinedSymbols);
    // The engine is linked into one module, so any of its routines names it.
    gZBHandle = moduleFindByAddress(reinterpret_cast<void const*>(&ExtCodeInit));
    if (!gZBHandle) {
        ZBMGAppInterface* app = GetMGApp();
        char const* file = app ? app->GetAppFileName() : nullptr;
        if (file)
            gZBHandle = moduleFindByName(AfterLast(file, "/\\"));
    }
    if (!gZBHandle)
        Report(__LINE__, kDWarn) << "ZB's MODULE ID is NULL.  ZB Callbacks may not function correctly.";
    return mgNoErr;
}

MgErr PrepExternalCode(void const* image, int32_t size, ExtCodeHeader** header, unsigned char const* name,
                       int32_t) {
    if (!image || size == 0)
        return mgArgErr;
    MgErr err = PrepELFSharedLibResource(image, size, header, name);
    if (!err)
        return mgNoErr;
    Report(__LINE__) << "PrepELFSharedLibResource returns " << err;
    err = PrepElfResource(static_cast<unsigned char const*>(image), size, header);
    if (!err)
        return mgNoErr;
    Report(__LINE__) << "PrepElfResource returns " << err;
    return err;
}

MgErr PrepELFSharedLibResource(void const*, int32_t, ExtCodeHeader** header, unsigned char const* name) {
    if (header)
        *header = nullptr;
    if (!header || !IsPlainFileName(name)) {
        ReportLoadError(__LINE__);
        return mgArgErr;
    }
    char file[256 + sizeof kExtCodeModuleSuffix];
    std::memcpy(file, name + 1, name[0]);
    std::memcpy(file + name[0], kExtCodeModuleSuffix, sizeof kExtCodeModuleSuffix);
    MODULE_ID module = VxLoadLibraryFromPath(file, kLoadFlags);
    if (!module) {
        ReportLoadError(__LINE__);
        return mgArgErr;
    }
    // The symbol table is shared by every module: the names must be this module's.
    auto* h = static_cast<ExtCodeHeader*>(FindInModule("ZBSBHead", module));
    MgErr err = mgArgErr;
    if (!h) {
        ReportLoadError(__LINE__);
    } else if (h->version > kLatestVersion) {
        err = kExtCodeBadVersion;
    } else if (void* entry = FindInModule(h->version == kLatestVersion ? "gZBExtCodeDispatchTable" : "ZBSBMain",
                                          module)) {
        h->entry = entry;
        h->reserved24 = 0;
        h->reserved36 = 0;
        h->temporaryFile = nullptr;
        h->dataOrModule = module;
        h->textArea = nullptr;
        *header = h;
        return mgNoErr;
    } else {
        ReportLoadError(__LINE__);
    }
    FreeModule(module);
    return err;
}

MgErr PrepElfResource(unsigned char const* image, int32_t size, ExtCodeHeader** header) {
    if (header)
        *header = nullptr;
    if (!header || !image || size <= 0)
        return kElfNotLoadable;
    ElfLinker linker(image, static_cast<uint32_t>(size), SystemSymbol, nullptr, gAllowUndefinedSymbols != 0);
    MgErr err = linker.Prepare();
    if (!err)
        err = linker.Allocate();
    if (!err)
        err = linker.Link(TargetAddress(linker.Data()), TargetAddress(linker.Text()));
    if (err)
        return err;
    if constexpr (!kRunsPowerPCCode) {
        Report(__LINE__) << "PrepElfResource: PowerPC code cannot run on this host";
        return mgNotSupported;
    }
    uint8_t* bytes = linker.Header().bytes;
    if (reinterpret_cast<uintptr_t>(bytes) % alignof(ExtCodeHeader) != 0) {
        Report(__LINE__) << "PrepElfResource: misaligned ZBSBHead";
        return kElfNotLoadable;
    }
    FlushCodeCache(linker.Data(), linker.DataSize());
    FlushCodeCache(linker.Text(), linker.TextSize());
    auto* h = reinterpret_cast<ExtCodeHeader*>(bytes);
    h->entry = linker.Entry().bytes;
    h->reserved24 = 0;
    h->reserved36 = 0;
    h->temporaryFile = nullptr;
    h->dataOrModule = linker.Data();
    h->textArea = linker.Text();
    linker.ReleaseAreas();
    *header = h;
    return mgNoErr;
}

void ReleaseExternalCode(ExtCodeHeader* header) {
    if (!header)
        return;
    // The header lies in the memory being released: read it first.
    void* data = header->dataOrModule;
    void* text = header->textArea;
    Path_t** temporaryFile = header->temporaryFile;
    if (text) {
        DSDisposePtr(static_cast<UPtr>(data));
        DSDisposePtr(static_cast<UPtr>(text));
        return;
    }
    if (!LibraryUnloadAllowed())
        Report(__LINE__) << "DLL unloading inhibited.";
    else if (VxFreeLibrary(static_cast<MODULE_ID>(data), 0) != OK)
        Report(__LINE__) << "ReleaseExternalCode: ERROR " << static_cast<int>(errnoGet());
    RemoveTemporaryFile(temporaryFile);
}

MgErr LoadExternalLibrary(char const* path, MODULE_ID* library, uint8_t* flag, int32_t) {
    if (flag)
        *flag = 0;
    if (!library)
        return mgArgErr;
    *library = nullptr;
    if (!path)
        return fnfErr;
    if (std::strcmp(path, kProgramName) == 0) {
        if (!gZBHandle) {
            Report(__LINE__) << "Can't open program handle \"" << kProgramName << "\"";
            return mgNotSupported;
        }
        *library = gZBHandle;
        return mgNoErr;
    }
    if (path[0] != '/')
        return LoadPlainNamedLibrary(path, library);
    // The host file of the engine path, named in full: the loader does not search.
    std::string host;
    if (PlatformMapPath(path, &host) != 0)
        return fnfErr;
    *library = VxLoadLibraryFromPath(host.c_str(), kLoadFlags);
    return *library ? mgNoErr : fnfErr;
}

MgErr LoadExternalLibraryFromPath(Path_t** path, MODULE_ID* library, uint8_t* flag, int32_t unused) {
    if (flag)
        *flag = 0;
    UHandle text = PathToCString(path);
    if (!text) {
        if (library)
            *library = nullptr;
        return mFullErr;
    }
    MgErr err = LoadExternalLibrary(reinterpret_cast<char const*>(*text), library, flag, unused);
    DSDisposeHandle(text);
    return err;
}

MgErr LoadResourceDirLibrary(char const* name, MODULE_ID* library) {
    if (!library)
        return mgArgErr;
    *library = nullptr;
    unsigned char pname[256];
    if (!name || std::strlen(name) > 255)
        return mgArgErr;
    CToPStr(name, pname);
    if (!IsPlainFileName(pname))
        return mgArgErr;
    AutoPath file(FEmptyPath(nullptr));
    if (!file.Get())
        return mFullErr;
    MgErr err = FResDir(file.Get());
    if (!err)
        err = FAppendName(file.Get(), pname);
    return err ? err : LoadExternalLibraryFromPath(file.Get(), library, nullptr, 0);
}

MgErr FindExternalSymbol(char const* name, MODULE_ID const* library, void** entry) {
    if (!library || !*library)
        return mgNoErr;
    char* value = nullptr;
    if (name && entry && SymbolOf(*library, name, &value)) {
        *entry = value;
        return mgNoErr;
    }
    ReportLoadError(__LINE__);
    if (entry)
        *entry = nullptr;
    return kExtCodeSymbolNotFound;
}

void UnloadExternalLibrary(MODULE_ID library) {
    if (!library || library == gZBHandle || !LibraryUnloadAllowed())
        return;
    if (VxFreeLibrary(library, 1) != OK)
        Report(__LINE__) << "error unloading module\n";
}

MODULE_ID ValidateExternalLibrary(MODULE_ID library) {
    void* entry = nullptr;
    // Only the library's own answer counts.
    if (FindExternalSymbol("ValidateQLLibrary", &library, &entry) == mgNoErr && entry &&
        moduleFindByAddress(entry) == library) {
        tModuleValidator validator;
        QLChallenge challenge = validator.Challenge();
        reinterpret_cast<ValidateQLLibraryProc>(entry)(&challenge);
        if (validator.Accepts(challenge, library))
            return library;
    }
    UnloadExternalLibrary(library);
    return nullptr;
}

MgErr GetLibraryExportNames(char const* library, UHandle* names, UHandle* handles) {
    if (names)
        *names = nullptr;
    if (handles)
        *handles = nullptr;
    return !library || !*library ? fnfErr : mgNoErr;
}

void SetContextForFetchDll(void*) {}

MgErr ExtCodeSaveState(void) {
    return mgNoErr;
}

void ExtCodeRestoreState(void) {}

}  // extern "C"
