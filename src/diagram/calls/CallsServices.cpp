#include "diagram/calls/CallsServices.h"

#include "diagram/calls/CallByRefServices.h"

MgErr InstallDiagramCallsServices() {
    if (MgErr const err = InstallCallByRefServices())
        return err;
    return mgNoErr;
}
