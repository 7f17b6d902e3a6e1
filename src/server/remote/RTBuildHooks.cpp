#include "server/remote/RTBuildHooks.h"

#include "linker/linkclass/VILinkObj.h"
#include "server/remote/RTVIImage.h"

RTBuildHooks& GetRTBuildHooks() {
    static RTBuildHooks hooks;
    return hooks;
}

void InstallMessageBuildServices() {
    GetRTBuildHooks().linkObjVI = [](void* linkObj) { return static_cast<VILinkObj*>(linkObj)->GetVI(); };
    InstallVIImageServices();
}
