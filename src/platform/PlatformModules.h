// Loaded modules and the system symbol table, over the host's dynamic loader.
//
// A module is the program itself or a shared library. The system symbol
// table holds the symbols of the modules loaded through VxLoadLibraryFromPath,
// the latest load first, and then every symbol the program and its libraries
// export (the program must be linked to export its symbols).
#pragma once

#include <cstdint>

#include "platform/PlatformStatus.h"

struct PlatformModule;
typedef PlatformModule* MODULE_ID;
struct PlatformSymbolTable;
typedef PlatformSymbolTable* SYMTAB_ID;
typedef uint8_t SYM_TYPE;

inline constexpr SYM_TYPE SYM_GLOBAL = 0x1;  // the type of every symbol found here

extern "C" {

extern SYMTAB_ID const sysSymTbl;

// The loaded module whose file is named so, by path or by file name alone;
// null (S_moduleLib_MODULE_NOT_FOUND) when none is loaded.
MODULE_ID moduleFindByName(char const* name);

// The loaded module that holds the address; null when none does.
MODULE_ID moduleFindByAddress(void const* address);

// Looks the name up; on success stores its address in *value and SYM_GLOBAL in
// *type (when type is not null). ERROR with S_symLib_SYMBOL_NOT_FOUND.
STATUS symFindByName(SYMTAB_ID table, char const* name, char** value, SYM_TYPE* type);

// Looks the name up in that module alone (a module loaded through
// VxLoadLibraryFromPath); ERROR with S_symLib_SYMBOL_NOT_FOUND when it does
// not export the name, S_objLib_OBJ_ID_ERROR for a null module or output.
STATUS moduleSymFind(MODULE_ID module, char const* name, char** value);

// Loads the shared library at path (a bare file name is searched for as the
// host's loader does) and adds its symbols to the system symbol table; null
// with S_moduleLib_MODULE_NOT_FOUND when it cannot be loaded. Loading a loaded
// library again counts once more. The flags are accepted and not used here.
MODULE_ID VxLoadLibraryFromPath(char const* path, int32_t flags);

// Undoes one VxLoadLibraryFromPath of the module; the library goes away after
// the last. ERROR (S_objLib_OBJ_ID_ERROR) for a module not loaded through it.
// The flags are accepted and not used here.
STATUS VxFreeLibrary(MODULE_ID module, int32_t flags);

}  // extern "C"
