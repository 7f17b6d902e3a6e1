// External code: code resources and driver code prepared from modules or
// linked in memory, shared libraries loaded by path and their entry points
// bound, the engine's own module, and the check that a library is one of the
// maker's own.
//
// Modules on this host are shared libraries: a code resource named N is the
// module file "N.so" (kExtCodeModuleSuffix), found where the host's loader
// looks for libraries.
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/HookCensus.h"
#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"
#include "platform/PlatformModules.h"

inline constexpr char kExtCodeModuleSuffix[] = ".so";

// The header every piece of external code defines as "ZBSBHead". The code
// owns the first three words, the version and the word after the entry; the
// engine fills the others. Drivers carry 'DRVR' in the magic word, and the
// device manager keeps its table and open count in the last two.
struct ExtCodeHeader {
    uint32_t code0;
    uint32_t code4;
    uint32_t magic;
    int32_t version;  // 3 or less: a main routine "ZBSBMain"; 4 or more: "gZBExtCodeDispatchTable"
    void* entry;
    uint32_t code20;
    uintptr_t reserved24;
    Path_t** temporaryFile;  // removed and its path freed with a loaded module
    void* dataOrModule;     // linked: the data area; loaded: the module
    uintptr_t reserved36;
    void* textArea;  // linked: the text area; loaded: null
    void* driverTable;
    int32_t driverOpenCount;
};

static_assert(sizeof(void*) != 4 || (offsetof(ExtCodeHeader, entry) == 16 &&
                                     offsetof(ExtCodeHeader, textArea) == 40 &&
                                     offsetof(ExtCodeHeader, driverOpenCount) == 48),
              "the header's layout is shared with external code");

enum {
    kExtCodeSymbolNotFound = 15,
    kExtCodeBadVersion = 86
};

// The challenge a library answers to prove it is one of the maker's own.
struct QLChallenge {
    uint32_t word[3];
};

// The validation's generator, shared by the engine and the maker's libraries.
inline uint32_t QLValidationStep(uint32_t x) {
    return x * 1664525u + 1013904223u;
}

// A module handle as the validation carries it: 32 bits.
inline uint32_t QLFoldHandle(void const* module) {
    auto h = reinterpret_cast<uintptr_t>(module);
    if constexpr (sizeof h > 4)
        return static_cast<uint32_t>(h) ^ static_cast<uint32_t>(static_cast<uint64_t>(h) >> 32);
    else
        return static_cast<uint32_t>(h);
}

// What a library's "ValidateQLLibrary" does with the challenge, given its own module handle.
inline void QLAnswerChallenge(QLChallenge* c, void const* ownModule) {
    uint32_t seed = c->word[1];
    uint32_t next = QLValidationStep(seed);
    c->word[1] = next;
    c->word[2] ^= QLValidationStep(next) ^ QLFoldHandle(ownModule);
}

typedef void (*ValidateQLLibraryProc)(QLChallenge* challenge);

// "AllowUndefinedSymbols": the linking path skips symbols it cannot resolve.
extern int32_t gAllowUndefinedSymbols;
// The engine's own module, found by ExtCodeInit.
extern MODULE_ID gZBHandle;
// Whether libraries may be unloaded now; without it they may.
extern HookSlot<bool (*)()> gExtCodeUnloadingAllowedHook;

// A name that comes from outside (a device or code-resource name) may only
// name a file in a folder the engine chooses: not empty, no separators, not
// "." or "..", no NUL byte.
bool IsPlainFileName(unsigned char const* pstr);
// Whether the library name (a Pascal string) is the program's own, which
// LoadExternalLibrary hands out as the program itself.
bool NamesTheProgram(unsigned char const* pstr);
// The program's own library: LoadExternalLibrary of its name.
MgErr LoadProgramLibrary(MODULE_ID* library);

extern "C" {

MgErr ExtCodeInit(int32_t arg);
MgErr PrepExternalCode(void const* image, int32_t size, ExtCodeHeader** header, unsigned char const* name,
                       int32_t unused);
MgErr PrepELFSharedLibResource(void const* image, int32_t size, ExtCodeHeader** header,
                               unsigned char const* name);
// On a host that is not a 32-bit PowerPC a well-formed image cannot run: 53.
MgErr PrepElfResource(unsigned char const* image, int32_t size, ExtCodeHeader** header);
void ReleaseExternalCode(ExtCodeHeader* header);

// "Zembrol" gives the program's own module. An absolute engine path loads the file there and a
// plain file name the one in the resource folder, each by its full host path: a library is
// never one the host loader finds by its search. 7 when no library loads.
MgErr LoadExternalLibrary(char const* path, MODULE_ID* library, uint8_t* flag, int32_t unused);
// As LoadExternalLibrary with the path's text; 2 when there is no text for it.
MgErr LoadExternalLibraryFromPath(Path_t** path, MODULE_ID* library, uint8_t* flag, int32_t unused);
// The library of that file name in the resource folder, loaded as
// LoadExternalLibrary loads it; 1 for a name that is not a plain file name,
// else the error of building its path or of the load.
MgErr LoadResourceDirLibrary(char const* name, MODULE_ID* library);
// The name in that library alone (in the program's module, among the system's names); 0 without
// a library, 15 when it does not hold the name.
MgErr FindExternalSymbol(char const* name, MODULE_ID const* library, void** entry);
void UnloadExternalLibrary(MODULE_ID library);
MODULE_ID ValidateExternalLibrary(MODULE_ID library);
MgErr GetLibraryExportNames(char const* library, UHandle* names, UHandle* handles);
void SetContextForFetchDll(void* context);
MgErr ExtCodeSaveState(void);
void ExtCodeRestoreState(void);

}  // extern "C"
