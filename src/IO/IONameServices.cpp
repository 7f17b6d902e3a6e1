/*
 * InstallIONameServices hands functions to the shell and the remote-target code without running
 * the start-up itself; InitIONames and ShutdownIONames do their work when the shell calls them
 * through those hooks.
 */
#include "IO/IONameServices.h"

#include "IO/OstrelHooks.h"
#include "IO/RemoteTagRecord.h"
#include "IO/TagDriverTable.h"
#include "IO/TargetTagServiceImp.h"
#include "IO/tags/TagListDepot.h"
#include "IO/tags/TagRights.h"
#include "IO/tags/TagTargetListeners.h"
#include "editor/base/MainEventServices.h"
#include "objmgr/sessions/RefObjRegistry.h"
#include "server/remote/commands/RTCommandHooks.h"
#include "server/remote/connections/RTCloseSteps.h"
#include "server/remote/messages/RTBuildHooks.h"

MgErr InitIONames() {
    // This is the one step whose failure stops the start-up: the steps below are then skipped and
    // the error goes back to the caller.
    if (MgErr err = CreateTagRights())
        return err;
    RefObjMutex();
    AllowBuiltInTagDriverDirs();
    OstrelInit();
    return mgNoErr;
}

void ShutdownIONames() {
    TagListDepot::Destroy();
    UnloadTagDriverModules();
}

void InstallIONameServices() {
    MainEventServices& services = GetMainEventServices();
    services.ioNameInit = InitIONames;
    services.ioNameShutdown = ShutdownIONames;
    InstallTargetTagServiceFactory(NewTargetTagServiceImp);
    gRTCloseHooks.notifyTagTargetState.store(NotifyTagTargetState);
    GetRTCommandHooks().readRemoteTagRecord = ReadRemoteTagRecord;
    GetRTBuildHooks().writeRemoteTagReply = WriteRemoteTagReply;
}
