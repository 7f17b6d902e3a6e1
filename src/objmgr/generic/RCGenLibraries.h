// Where the libraries of registered refnum kinds may come from, and their
// loading. A library loads only from inside a folder that a registration by
// compiled or external code gave, or from the configured driver folder
// ("GenericDriverDir", by default the engine's system folder); one named by
// outside data (flattened session data) only from the driver folder. A
// refused library is reported at level 2 and treated as one that cannot be
// loaded.
#pragma once

#include <cstdint>

#include "manager/app/ExternalCode.h"
#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"
#include "platform/PlatformModules.h"

enum class RCGenLibraryOrigin : int32_t { kCode = 0, kOutsideData = 1 };

// Gives the Pascal name of a driver's library this host's extension in place
// of a known one (any case; a name with the target's module extension ".out"
// keeps it); 2 when the name would reach 255 characters (the name unchanged).
MgErr RCGenSetLibExtension(unsigned char* name);

// Adds the folder (pseudo-path elements resolved) to those that code
// registrations gave; 1 for a path that is not absolute, 2 without memory.
MgErr RCGenAllowLibraryDir(Path_t** folder);
// The configured driver folder into folder (an existing path).
MgErr RCGenDriverDirPath(Path_t** folder);
// The folder lies inside (or is) an allowed folder for libraries of the origin.
bool RCGenLibraryDirAllowed(Path_t** folder, RCGenLibraryOrigin origin);

// Loads the library at the path (its last component the normalised name):
// by the path when it has more than one component, else or on failure by
// the name, then by the name without a leading ".", in each allowed folder.
// Null when none loads, or at once for a path outside the allowed folders.
MODULE_ID RCGenLoadLibrary(Path_t** path, RCGenLibraryOrigin origin);

// The external-call state around a call into a library, left on every way
// out of it.
class RCGenExtCodeCall {
public:
    RCGenExtCodeCall() { ExtCodeSaveState(); }
    ~RCGenExtCodeCall() { ExtCodeRestoreState(); }
    RCGenExtCodeCall(RCGenExtCodeCall const&) = delete;
    RCGenExtCodeCall& operator=(RCGenExtCodeCall const&) = delete;
};
