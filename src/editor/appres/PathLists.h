// Lists of paths (a handle object list of path handles, the list owning
// them), and the test that keeps a folder walk from going round a loop of
// links.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

struct Path_t;

// A copy of the path at the index, pinned to 0..count.
MgErr PathListInsert(UHandle list, Path_t** path, int32_t index);
// The destination becomes a copy of the source; after a failed copy it holds
// the paths copied so far.
MgErr PathListCopy(UHandle dst, UHandle src);
// Disposes every path and the list.
void PathListDispose(UHandle list);
// True when the counts or any pair of paths differ.
bool PathListDiffer(UHandle a, UHandle b);

// True when the folder is the path or a leading part of it (names compared
// ignoring case; both absolute).
bool FPathIsWithin(Path_t** path, Path_t** folder);

// True when the deepest part of the path that exists has no canonical form,
// as when a link there leads outside the host root.
bool FPathLeadsOutside(Path_t** path);

// True when folder + name (the folder alone without a name), links followed,
// is the folder or one of its ancestors of depth above 2, or holds one; also
// true when its canonical form cannot be had for anything but its absence
// (it may lead outside the host root).
bool FFolderLoops(Path_t** folder, unsigned char const* name);
