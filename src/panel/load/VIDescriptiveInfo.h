// The descriptive resources of a loaded VI read into it: description, help
// path and tag, the examples flag, the title and the second connector-pane
// type.
#pragma once

#include "manager/report/MgErr.h"

class VirtualInstrument;

extern "C" {

// Reads from the VI's own resource file, else from its file opened by
// identity and closed again. 0 without reading when the VI's documentation
// is held in memory already. Missing resources leave their fields empty.
// 7 for a VI without a path (reported) or a file that does not open, 1
// without a VI; a read error of the other resources is returned, that of
// the second type also sets gZBLoadErrorCode to 12.
MgErr LoadVIDescriptiveInfo(VirtualInstrument* vi);

}  // extern "C"
