/*
 * Ties the C interface to the application server's start and stop through a hook in the main event
 * services.
 */
#include "server/cintf/CInterfaceServices.h"

#include "editor/base/MainEventServices.h"
#include "server/cintf/CIntCalls.h"
#include "server/cintf/CIntTypeForms.h"
#include "server/cintf/ZBCInterface.h"
#include "server/vis/VIServerStart.h"

extern "C" {

MgErr InitCIntToVIServer(void) {
    CIntCallsStart();
    return mgNoErr;
}

void UnInitCIntToVIServer(void) {
    // Calls are stopped before the flat copies they may hand out are freed.
    CIntCallsStop();
    CIntTypeFormsClear();
}

}  // extern "C"

MgErr CIntAppServerStartStop(int32_t init) {
    MgErr const err = AppServerStartStop(init);
    if (init)
        return err ? err : InitCIntToVIServer();
    // Runs even if stopping the server failed; that error is still returned.
    UnInitCIntToVIServer();
    return err;
}

void InstallCInterfaceServices() {
    GetMainEventServices().appServerInit = CIntAppServerStartStop;
}
