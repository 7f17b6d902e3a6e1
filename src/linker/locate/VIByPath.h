// Finding a VI in memory or loading it by path under a load state, and
// closing the resource file of a load.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class LinkIdentity;
class LoadState;
class VirtualInstrument;
struct RsrcFile_t;

// The file type of VIs.
inline constexpr uint32_t kVIFileType = 0x56492A20;  // 'VI* '
// Error codes of a load beside 7 (not found).
inline constexpr MgErr kLoadDeclinedErr = 43;
inline constexpr MgErr kLoadFailedBeforeErr = 74;

// Finds the VI of the identity in memory or loads it: a file search (none
// when file is given, which the load then reads), the failed-file list, the
// VI in memory, else the loader. The search result goes to the load state.
// vi and file may be null; value goes to the loader.
MgErr FindOrLoadVIByPath(LinkIdentity* id, uint32_t fileType, LoadState* ls, VirtualInstrument** vi,
                         RsrcFile_t* file, int32_t value);

// Opens the VI of the identity under the global load state (its flags set to
// flags for the call) or a new one. foundAtPath (may be null) is 1 when the
// VI was in memory or found at its path; err (may be null) gets the error.
// True when *vi holds a VI at the end.
bool LoadVIByPath(LinkIdentity const& id, VirtualInstrument** vi, int32_t flags, int32_t* foundAtPath, MgErr* err,
                  RsrcFile_t* file, int32_t value);

// Closes the load's resource file, drops it from the VI (may be null) and
// clears the global load state's current file and VI path.
void CloseLoadResFile(VirtualInstrument* vi, RsrcFile_t* file);

// True when a VI, data-space or heap link object of the VI's own identity
// refers to the VI's link object.
bool IsReferencedBySameIdentity(VirtualInstrument* vi);
