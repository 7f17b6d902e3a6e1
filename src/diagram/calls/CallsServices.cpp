/*
 * Runs the folder's installers in a fixed order; the first error ends start-up, so probes are
 * installed only after the other two have succeeded.
 */
#include "diagram/calls/CallsServices.h"

#include "diagram/calls/BreakpointServices.h"
#include "diagram/calls/CallByRefServices.h"
#include "diagram/calls/ProbeServices.h"

MgErr InstallDiagramCallsServices() {
    if (MgErr const err = InstallCallByRefServices())
        return err;
    if (MgErr const err = InstallBreakpointServices())
        return err;
    InstallProbeServices();
    return mgNoErr;
}
