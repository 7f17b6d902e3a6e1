// Services of the application shell that the context layer uses: the
// engine's own resource file, the library folder, pseudo paths and the
// internal debug commands. The shell installs them at start-up; until then
// each use gives the answer stated with it. Read while the layer runs, so
// install them before and leave them alone afterwards.
#pragma once

#include <cstdint>

#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

class DirChain;
class ZbVariant;
struct Path_t;
struct RsrcFile_t;

struct ShellServices {
    // The open resource file of the engine's own resources. Without it: none,
    // so every string list read from it is missing.
    RsrcFile_t* (*appResFile)() = nullptr;
    // The library folder of the engine into the path (no directory chain).
    // Without it: the application's folder.
    MgErr (*libDir)(Path_t** path) = nullptr;
    // Turns a pseudo path into a real path in place, relative to the chain:
    // 0 or the error that kept it from resolving. Without it: 53.
    MgErr (*resolvePseudoPath)(Path_t** path, DirChain const* chain) = nullptr;
    // Puts into out the path with a leading folder replaced by its marker
    // (markers of the kinds given). Without it: out is left alone.
    MgErr (*encodePseudoPath)(Path_t** path, Path_t** out, int32_t kinds, DirChain const* chain) = nullptr;
    // Runs the internal debug command of that name; a name no command bears
    // runs the no-op command. Without it: the no-op command, 0.
    MgErr (*executeNamedAction)(char const* name, ZbVariant* input, ZbVariant** output, int32_t flags) = nullptr;
};

ShellServices& GetShellServices();

// The entries of the installed table that no layer has filled, as "ShellServices.entry".
HookNames EmptyShellServices();
