// Start-up of the error clusters and error-code texts: their callback
// slots and the setters of the layers below.
#pragma once

#include "manager/report/MgErr.h"

// Slots 483 to 486, 714, 752 and 817 to 819; the setter and name reader of
// the OLE and .NET error clusters; the error-code lookup of the support
// library's bridges and the shutdown's release of the error-code texts.
MgErr InstallErrorClusterServices();
