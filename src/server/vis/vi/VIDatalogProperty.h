// VI property 549: the path of the file a VI's front panel is logged to, for
// the VI kinds that keep a data-log record.
#pragma once

#include "manager/report/MgErr.h"

class VirtualInstrument;
struct Path_t;

// The record's path into the path variable; the empty path for other kinds
// and a VI without a record.
MgErr GetDatalogPathProperty(VirtualInstrument const* vi, void* data);
// Replaces the record's path with a copy and checks it (no dialog); on
// failure the old path comes back and the check's error is returned. The
// record's file is left as it is: nothing is logged on this target. 1 for other kinds or without a record. A change marks the VI
// modified.
MgErr SetDatalogPathProperty(VirtualInstrument* vi, Path_t** path);
