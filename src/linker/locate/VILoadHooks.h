// What finding or loading a VI by path needs of the VI loader above the link
// graph: the loader itself, its file search, the deferral of VI calls, the
// template mode and the alert. The loader's layer installs them at start-up;
// until then each gives the answer stated with it. Tests replace them.
#pragma once

#include <cstdint>

#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

class LinkIdentity;
class LoadState;
class VirtualInstrument;
struct RsrcFile_t;

// The loader's answer while it is not installed: the load fails.
inline constexpr MgErr kLoaderMissingErr = 53;

struct VILoadHooks {
    // LoadInstrument: reads the VI of the open resource file into *vi under
    // the load state; sets *file to null when it closed the file. Without
    // it: 53 and no VI.
    HookSlot<MgErr (*)(LinkIdentity const& id, RsrcFile_t** file, LoadState* ls, VirtualInstrument** vi,
                       int32_t value)>
        loadInstrument{"VILoadHooks.loadInstrument"};
    // The file search for a VI identity of the file type: may change the
    // identity's path; answers the search result (1 found at the path, 2
    // elsewhere, 5 and 6 declined, else not found) and, when found, the
    // open resource file. Without it: 7, nothing found.
    HookSlot<int32_t (*)(LinkIdentity* id, uint32_t fileType, LoadState* ls, RsrcFile_t** file)> findVIFile{
        "VILoadHooks.findVIFile"};
    // DeferVICalls: begin 1 takes the guard, 0 releases it. Without it:
    // nothing.
    HookSlot<void (*)(int32_t begin)> deferVICalls{"VILoadHooks.deferVICalls"};
    // The template mode of documents being opened (0 none, 1 asked not as
    // a template, 2 a template opened, 3 open as template). Without them: 0,
    // and setting does nothing.
    HookSlot<int32_t (*)()> getTemplateMode{"VILoadHooks.getTemplateMode"};
    HookSlot<void (*)(int32_t mode)> setTemplateMode{"VILoadHooks.setTemplateMode"};
    // A one-button alert with the code and text. Without it: nothing shown.
    HookSlot<void (*)(int32_t code, unsigned char const* text)> oneButtonAlert{"VILoadHooks.oneButtonAlert"};
};

extern VILoadHooks gVILoadHooks;
