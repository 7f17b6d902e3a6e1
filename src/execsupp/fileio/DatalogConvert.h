// The conversion of a datalog of an older format: the records are written
// in the current format into a new file of the datalog's folder, created
// for its owner only, which then replaces the old file by a rename. Until
// the rename succeeded the old file stays as it was.
#pragma once

#include <cstdint>

#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"

class ZBContext;

// Rewrites the datalog of the live refnum and opens it again with the access
// and deny mode, at record 0: 1125 for a file that is not old, the file
// manager's and the reader's errors. On a failure the refnum's stream is
// still the old file's.
MgErr DatalogConvert(uint32_t refnum, int16_t access, int16_t deny, ZBContext* context);

// The rename over the old file; tests put a failing one in place (null
// restores the real one).
using DatalogRenameProc = MgErr (*)(Path_t** from, Path_t** to);
void SetDatalogRenameProcForTest(DatalogRenameProc proc);
