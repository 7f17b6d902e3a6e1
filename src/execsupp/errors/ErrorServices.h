// Start-up of the error clusters: their callback slots and the setters of
// the layers below.
#pragma once

#include "manager/report/MgErr.h"

// Slots 483 to 486, 714, 752 and 817 to 819; the setter and name reader of
// the OLE and .NET error clusters.
MgErr InstallErrorClusterServices();
