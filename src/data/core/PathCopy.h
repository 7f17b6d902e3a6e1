// The copy of path data into a path handle variable.
#pragma once

#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"

extern "C" {

// 1 for a null dst. A source path replaces the contents of *dst or is
// duplicated into a new handle; a null source makes *dst the not-a-path
// value (allocated when absent). 2 when memory is short, or the copy's error.
MgErr CopyPath(Path_t** src, Path_t*** dst);

}  // extern "C"
