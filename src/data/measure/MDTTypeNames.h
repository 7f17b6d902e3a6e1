// The display names of the measurement-data flavors: string list 18500 of
// the engine's resource file, item = flavor. The layer that opens the
// engine's resource file installs its accessor.
#pragma once

#include <cstdint>

#include "manager/resfile/ResourceManager.h"

inline constexpr int32_t kMDTTypeNameList = 18500;

using MDTResFileProc = RsrcFile_t* (*)();
// Null uninstalls it; the names are then empty.
void SetMDTResFile(MDTResFileProc proc);

// The flavor's name as a Pascal string into a 256-byte buffer; empty when the
// list or item is missing. A flavor outside 1 to 20 is reported and gets the
// empty name.
void MDTTypeNameFromFlavor(int32_t flavor, unsigned char* name);
