// The help path of a VI as the VI server sets it.
#pragma once

#include "manager/report/MgErr.h"

struct Path_t;

// Leaves an absolute path alone. Another path is tried as a pseudo path on an
// absolute copy; when that does not resolve, the path itself is marked
// absolute. 0, or the error of making the copy.
MgErr EvalHelpPath(Path_t** path);
