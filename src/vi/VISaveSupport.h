// What the loader, the archive writer and the front-panel protocol use of
// saving VIs; the engine saves no VI file itself on this target.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class VirtualInstrument;
struct RsrcFile_t;

// Nonzero: the archive writer saves a VI back into the file it came from.
extern int32_t gSaveBackIntoOriginalFile;

// Removes the resource when the file has it: 0 also when it has none; the
// error of the look-up or of the removal otherwise.
MgErr RemoveResourceIfPresent(RsrcFile_t* file, uint32_t type, int32_t id);
// Nothing to prepare on this target: 0.
MgErr SaveVIPrepare(VirtualInstrument* vi, int32_t version);
// 0 into *result; 0.
MgErr SaveVIPrepareResult(VirtualInstrument* vi, int32_t version, int32_t* result);
// Bit 0x40 clear.
bool IsSaveFlag6Clear(uint32_t flags);
