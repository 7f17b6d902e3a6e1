// Opened documents (what -18): a VI file, a VI-library archive whose
// top-level members are opened, or a template; the launch window.
#pragma once

#include <cstdint>

#include "manager/app/EventQueue.h"
#include "manager/report/MgErr.h"

class ZBContext;
struct Path_t;
struct Wind_t;

// Modifier bits of an open-document event.
enum : int32_t {
    kOpenDocRun = 0x1,
    kOpenDocAsTemplate = 0x8
};

// Template-loading state that the loader and the linker read: 0, 1 or 3.
extern int32_t gTemplate;
// The launch window; none on this target after start-up.
extern Wind_t** gLaunchWind;

// A relative path joined to the working directory (the process's current
// folder as an engine path), or to the library folder when no file is
// there; the joined path replaces *path. 7 with a report when the working
// directory is not available (outside the host root).
MgErr MakeDocumentPathAbsolute(Path_t*** path);
// The event owns its path (field 5), which is disposed of here.
void HandleOpenDocumentEvent(WEvent* event);
// Opens the file through the context; 7 for a file of no type, nothing for
// a run-time menu (1 when run was asked for).
MgErr OpenDocumentFile(Path_t** path, ZBContext* context, int32_t run);
// Opens the archive's top-level members with the mode as flags; with a bound
// resource file and no path, the bound file. Takes over *path.
MgErr OpenArchiveDocument(Path_t*** path, int32_t mode, ZBContext* context);
// The members would be chosen in a dialog: this target has none (43).
MgErr ChooseArchiveVIs(ZBContext* context, Path_t** path);
void DestroyLaunchWindow();
