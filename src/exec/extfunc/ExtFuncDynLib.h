// The library of a call-library node whose path comes from the VI's data at
// run time. Such a library is outside code that the data names, so it loads
// only from the configured driver folders (the object managers' rule for
// libraries named by outside data, "GenericDriverDir").
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"

extern "C" {

// Binds the library at the path to the node whose name table lies at that
// byte offset from the data space's header (the data space found through the
// header's record, so a moved block is followed). The same path as the bound
// one does nothing. Another one: the bound library's second callback is
// called and the library unloaded; then, unless the path is null or empty,
// the path's library (this host's extension in place of its own) is loaded,
// the function, "SetZBRTTLSIndex" and the callbacks are resolved and the
// first callback is called with the instance data by address. 7 for a path
// outside the driver folders (reported, nothing loaded) or a library that
// does not load; 1 for a name table or record outside the data space; the
// error of a look-up or of the first callback (the library unloaded again).
MgErr ExtFuncDynLibWrapper(Path_t** path, DSHeader* ds, int32_t nameTableOffset);

}  // extern "C"

// Gives back what was bound into the record: the library's second callback
// is called when it has one, the library unloaded once and the path freed;
// the record is all 0 after. The callback's result, 0 when nothing was bound.
MgErr ReleaseBoundLibrary(DynLibRecord* record);
