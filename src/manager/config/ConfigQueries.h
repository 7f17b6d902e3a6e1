// The configuration-query entries. They forward to a configuration-query
// library that this target never loads, so each reports that it is not
// supported and returns 1.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

struct Path_t;

extern "C" {

MgErr CfqGetCurrentConfiguration(void* config);
MgErr CfqIsCurrentConfigCurrent(void);
MgErr CfqGetU32Attrib(void* object, uint32_t attribute, uint32_t* value);
MgErr CfqGetCStringAttrib(void* object, uint32_t attribute, char* value, int32_t size);
MgErr CfqGetAllVirtualChannels(void* config, void* filter, void* channels, int32_t* count);
MgErr CfqGetAllVirtualChannelsEx(void* config, void* filter, void* extended, void* channels, int32_t* count);

// The library's default path: the first path given is kept, later ones are
// ignored until it is cleared.
void CfqSetDefaultPath(Path_t** path);
void CfqClearDefaultPath(void);

}  // extern "C"
