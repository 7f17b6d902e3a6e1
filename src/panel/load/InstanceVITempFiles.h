// Temporary files of instance VIs: "instextr<process>_<n>.vi" in the
// temporary folder, each made new and owner-only, and removed at shutdown.
#pragma once

#include <cstdint>

#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"

// The highest number of a temporary instance-VI file made so far.
extern int32_t g_highestInstanceVITempFileNumber;

// The path of temporary file n into *slot (a path already there is
// reported and reused) and the file created there, new and owner-only: 10
// when anything is at the name already, 2 when the path cannot be made.
MgErr MakeInstanceVITempPath(Path_t*** slot, int32_t n);

extern "C" {

// Removes the temporary instance-VI files numbered 0 to the highest made,
// ignoring errors. Run once by the shutdown.
void RemoveInstanceVITempFiles(void);

}  // extern "C"
