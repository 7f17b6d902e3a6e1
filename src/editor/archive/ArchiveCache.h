// The archive cache: the one archive kept open between the many short visits
// of a load, with a count of its users and a count of holds that keep it
// open while nobody uses it. Every entry may be called from any thread.
#pragma once

#include <cstdint>

#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"

struct RsrcFile_t;

// Read at start-up from "gCachedArc.extreme" (default true); nothing here
// consults it.
extern bool gCachedArcExtreme;

extern "C" {

// Opens the archive at the path read-only (mode 1; any other mode is 53 and
// leaves refOut alone) or reuses the cached one. 1 for a file that is not an
// archive or has no directory, 1438 for a directory too new, 7 for a folder.
MgErr OpenArchive(Path_t** path, RsrcFile_t** refOut, int32_t mode);
// Ends one use of the refnum; the file closes with its last user unless it is
// the cached archive and a hold remains.
MgErr CloseArchive(RsrcFile_t* ref);
// Holds on (nonzero) registers the release as a cleanup of the calling VI's
// data space; off removes it. The cleanup table's answer.
int32_t RTSetArchiveCache(int32_t on);
// Frees what the archive code keeps for the life of the engine.
MgErr CleanUpArchive(void);

}  // extern "C"

void ArchiveCacheHold();
void ArchiveCacheRelease();
bool ArchiveCacheIsOn();
MgErr ArchiveCacheCleanup(unsigned char* unused);

// The open count of the cached archive (0 when none) and the hold count.
int32_t ArchiveCacheOpenCount();
int32_t ArchiveCacheHoldCount();
