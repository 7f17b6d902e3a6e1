// The data operations the descriptors reach through their services, and
// those compiled code reaches through the generated-code callback table.
#pragma once

#include "manager/report/MgErr.h"

// Installs the string, substring and path copies, the variant objects, the
// measurement-data classes and the dynamic-data conversion in the
// descriptors' services. Call it at start-up, before descriptor operations
// run.
void InstallDataTDServices();

// Installs the string, substring and path copies in their slots of the
// generated-code callback table; 1 when the table keeps no such slot.
MgErr InstallDataGenCallbacks();
