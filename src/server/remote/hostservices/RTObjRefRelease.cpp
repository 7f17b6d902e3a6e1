#include "server/remote/hostservices/RTObjRefRelease.h"

#include "server/panel/RZBObjectReferenceMapping.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/vis/dispatch/ObjRefHooks.h"
#include "vi/VirtualInstrument.h"

void ReleaseRemoteObjRef(ZBObjReference_t ref) {
    std::lock_guard<std::mutex> const hold(EZBObjRefMappingLock());
    if (gEZBObjRefMapping)
        gEZBObjRefMapping->Delete(ref);
}

void AddRemoteObjRef(VirtualInstrument* vi, int32_t uid, int32_t classId, int32_t index, int32_t subKind,
                     ZBObjReference_t ref) {
    if (!RTServingConnection(vi))
        return;
    ZBObjReferenceInfo const info{ref, 0, vi->GetDataBlock(), {uid, classId, index}, 0, subKind};
    std::lock_guard<std::mutex> const hold(EZBObjRefMappingLock());
    if (gEZBObjRefMapping)
        gEZBObjRefMapping->Add(info);
}

VIReference_t RemoteVIRefOf(VIReference_t ref) {
    std::lock_guard<std::mutex> const hold(EZBObjRefMappingLock());
    return gEZBObjRefMapping ? gEZBObjRefMapping->RemoteVIRef(ref) : 0;
}

void InstallObjRefReleaseServices() {
    ObjRefHooks& hooks = GetObjRefHooks();
    hooks.rtRemoveObjRefMapping.store(ReleaseRemoteObjRef);
    hooks.rtAddObjRefMapping.store(AddRemoteObjRef);
    hooks.rtRemoteVIRef.store(RemoteVIRefOf);
}
