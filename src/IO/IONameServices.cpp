#include "IO/IONameServices.h"

#include "IO/TagDriverTable.h"
#include "IO/tags/TagListDepot.h"
#include "IO/tags/TagRights.h"
#include "editor/base/MainEventServices.h"
#include "objmgr/sessions/RefObjRegistry.h"

MgErr InitIONames() {
    if (MgErr err = CreateTagRights())
        return err;
    RefObjMutex();
    AllowBuiltInTagDriverDirs();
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
}
