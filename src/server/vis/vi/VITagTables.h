// The tag tables of VIs (methods 1033 to 1039): named variant values, each
// with a user tag and a persistence flag, made by the first _SetTag and
// dropped when the VI goes. Without a table every method finds nothing.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class VirtualInstrument;
struct ZBObjParamRec;

// Record 0 is whether an entry was found or changed; record 1 the name (or
// the names, a string array), 2 the value (or values), 3 the tag and 4 the
// persistence of _SetTag; _GetTag returns the value in 2 and the tag in 3.
MgErr VITagMethod(VirtualInstrument* vi, int32_t selector, int32_t n, ZBObjParamRec* params);
bool VIHasTagTable(VirtualInstrument const* vi);
void ForgetVITags(VirtualInstrument* vi);
