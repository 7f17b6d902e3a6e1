#include "diagram/calls/CallsServices.h"

MgErr InstallDiagramCallsServices() {
    return mgNoErr;
}
