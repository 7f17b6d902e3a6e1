#include "diagram/calls/CallsServices.h"

#include "diagram/calls/BreakpointServices.h"

MgErr InstallDiagramCallsServices() {
    if (MgErr const err = InstallBreakpointServices())
        return err;
    return mgNoErr;
}
