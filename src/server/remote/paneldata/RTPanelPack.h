// The values of all front-panel data objects of a VI as one payload: int32
// N, then for each DCO i: int32 index (i), int32 length L and L bytes of
// its value flattened (flag 8192).
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

class VirtualInstrument;

// *h and *size the payload; no handle when the VI has no DCOs or no panel
// data, or (onlyIfNotDefault) when every value equals its default.
MgErr PackPanelData(VirtualInstrument* vi, UHandle* h, int32_t* size, bool onlyIfNotDefault);

// Reads length bytes of h into the data space's DCOs: direct into their
// values, else through their transfer buffers. 42 before anything is
// written when N or any length does not fit; an index that differs at DCO
// k gives 42 with DCOs 0 to k-1 updated.
MgErr UnpackPanelData(DSHeader* ds, UHandle h, int32_t length, bool direct);
