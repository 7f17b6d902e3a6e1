// The hooks of the hardware-configuration explorer. This target supports no
// configuration group but 0: the hooks answer so, and only the
// initialisation is called by the engine.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

// Does nothing; run by the I/O-name initialisation.
void OstrelInit();

extern "C" {
// Group 0: 0; any other reported, 1.
MgErr OstrelUpdateToCurrentConfig(int32_t group);
// Group 0: 1; any other reported, 1.
int32_t ZBOstrelIsCurrentConfigCurrent(int32_t group);
// Reported; *count 0 (when given) and 1.
MgErr OstrelGetNumItems(int32_t group, int32_t* count);
// 1 for a zero last argument; else 107, reported for a group other than 0.
MgErr OstrelGetItemInfo(int32_t group, int32_t a, int32_t b, void* info);
// *item 0 (when given), then 107, reported for a group other than 0.
MgErr OstrelGetItem(int32_t group, int32_t a, int32_t b, int32_t* item);
MgErr OstrelNewDialog();
MgErr GetTargetStringForAssistant();
}
