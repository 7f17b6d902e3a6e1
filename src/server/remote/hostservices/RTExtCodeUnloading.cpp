#include "server/remote/hostservices/RTExtCodeUnloading.h"

#include "manager/app/ExternalCode.h"
#include "manager/config/ZBConfigSettings.h"

bool ExtCodeUnloadingAllowed() {
    return gZBConfigSettings.inhibitDLLUnload == 0;
}

void InstallExtCodeUnloadingServices() {
    gExtCodeUnloadingAllowedHook.store(ExtCodeUnloadingAllowed);
}
