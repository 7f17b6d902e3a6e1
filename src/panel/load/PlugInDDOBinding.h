// Plug-in display objects: compiled code calls through the engine into a
// display object's code in an external library, bound on the first call.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

// The library's binding entry point: handed the application name, its
// version word, 0, the address of the word that receives the display
// object's code entry point and that word's size.
typedef MgErr (*PlugInDDOBindProc)(char const* application, uint32_t version, int32_t reserved, void** codeEntry,
                                   int32_t entrySize);
// The display object's code entry point.
typedef MgErr (*PlugInDDOCodeProc)(uintptr_t a8, DSHeader* ds, uintptr_t a2, uintptr_t a3, uintptr_t a4,
                                   uintptr_t a5, uintptr_t a9);

inline constexpr uint32_t kPlugInDDOVersion = 0x08208002;

extern "C" {
// The names (PlugInDDONames) lie at namesOffset of the data space, the
// binding (PlugInDDOBinding) at bindingOffset. The first call binds: the
// library path names an engine file, loaded from under the host root. Then
// the code entry point runs and its result is returned; without one, the
// error of the first try, on every call. 1 for offsets that are negative or
// not aligned for their records.
MgErr PlugInDDOGenCodeCallBack(DSHeader* ds, uintptr_t a1, uintptr_t a2, uintptr_t a3, uintptr_t a4, uintptr_t a5,
                               int32_t namesOffset, int32_t bindingOffset, uintptr_t a8, uintptr_t a9);
}
