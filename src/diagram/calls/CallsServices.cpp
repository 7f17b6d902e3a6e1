#include "diagram/calls/CallsServices.h"

#include "diagram/calls/ProbeServices.h"

MgErr InstallDiagramCallsServices() {
    InstallProbeServices();
    return mgNoErr;
}
