// Pseudo paths: absolute paths whose first element is a marker ("<vilib>",
// "<userlib>" ...) standing for a special folder, their resolution into real
// paths and the encoding of real paths into them.
//
// A saved tail may hold up-level elements: it is normalised, and a result that
// leaves the marker's folder, or whose canonical form lies outside the host
// root, is refused (the path becomes not-a-path).
#pragma once

#include <cstdint>

#include "editor/appres/SpecialDirs.h"
#include "manager/report/MgErr.h"

class DirChain;
struct Path_t;

struct PseudoPathRow {
    unsigned char const* marker;  // Pascal string; null in the closing row
    Path_t** markerPath;          // the marker's one-element path, made on first use
    FolderProc folder;
    int32_t kinds;                // the encoding's kind mask
};

// The table, ending with a row without a marker.
extern PseudoPathRow gPseudoPaths[];

// Absolute with at least one element; strict: the first element is
// "<foundvi>" or a marker of the table; loose: it begins with "<".
bool FIsPseudoPath(Path_t** path, bool strict);

// A pseudo path becomes the real path in place (not-a-path when its folder has
// none or it is refused): true. A path that is no pseudo path, or whose marker
// (any case) the table does not hold, stays: false.
bool FResolvePseudoPath(Path_t** path, DirChain const* chain);

// In place: a leading folder of a row sharing a bit with kinds becomes its
// marker, the folders of chain first and then, for kinds with bit 1, those of
// each of the other chains; else, when base shares its first element with the
// path, the path becomes relative to base. False when that fails.
bool FEncodePseudoPath(Path_t** path, Path_t** base, int32_t kinds, DirChain const* chain,
                       DirChain const* const* chains = nullptr, int32_t chainCount = 0);

// The forms the shell's services take: 0 for a resolved path, 1 for one that
// is no pseudo path or was refused; the marked path into out when a marker
// matched, out left alone otherwise.
MgErr ShellResolvePseudoPath(Path_t** path, DirChain const* chain);
MgErr ShellEncodePseudoPath(Path_t** path, Path_t** out, int32_t kinds, DirChain const* chain);

// Disposes the marker paths.
void UninitPseudoPaths();
