#include "server/remote/hostservices/RTObjRefRelease.h"

#include "server/panel/RZBObjectReferenceMapping.h"
#include "server/vis/dispatch/ObjRefHooks.h"

void ReleaseRemoteObjRef(ZBObjReference_t ref) {
    std::lock_guard<std::mutex> const hold(EZBObjRefMappingLock());
    if (gEZBObjRefMapping)
        gEZBObjRefMapping->Delete(ref);
}

void InstallObjRefReleaseServices() {
    GetObjRefHooks().rtRemoveObjRefMapping.store(ReleaseRemoteObjRef);
}
