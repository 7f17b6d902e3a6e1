// The path an Open VI Reference node opens: a relative path is taken from
// the calling VI's folder, or from the application's folder when the VI was
// never saved.
#pragma once

#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"

class VirtualInstrument;

// *out a new path (null on an error): an absolute path as it is, a relative
// one added to the caller's folder.
MgErr ResolveVIPath(VirtualInstrument const* caller, Path_t** path, Path_t*** out);
