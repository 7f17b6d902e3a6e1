// The data-connection library, loaded by its module name on first use and
// bound by symbol, once for the process; terminated and unloaded at shutdown.
#pragma once

#include "execsupp/sharewire/SharewireInterfaces.h"
#include "manager/report/MgErr.h"

struct SharewireEntryPoints {
    QLSWCreateInstanceProc createInstance = nullptr;
    QLSetZBClassCreatorProc setClassCreator = nullptr;
    QLSWTerminateAppProc terminateApp = nullptr;
    QLGetModuleInfoProc getModuleInfo = nullptr;  // optional
};

// Loads the library when it is not loaded and binds QLSetZBClassCreator,
// QLSWCreateInstance and QLSWTerminateApp in that order when they are not
// bound, then QLGetModuleInfo when found; the entry points in *out. The
// error of the load or of the first missing entry point (nothing bound).
MgErr SharewireBindLibrary(SharewireEntryPoints* out);

// Calls QLSWTerminateApp once when the library was bound, then unloads it;
// a later use loads it again.
void SharewireTerminateLibrary();
