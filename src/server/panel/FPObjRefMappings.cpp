/*
 * Tracks which object references each server connection and the process as a whole have been
 * given. FPPublishObjRef enters a new reference in the process mapping and in those of the VI's
 * remote-panel observers, and FPForgetObjRef later removes it from all of them. Additions skip a
 * cookie that is already present. The table and changes to the process mapping are guarded by one
 * recursive lock, which lets these functions call each other while holding it.
 */
#include "server/panel/FPObjRefMappings.h"

#include <map>
#include <mutex>
#include <new>

#include "context/app/ZBContext.h"
#include "exec/sched/VICodeVIServices.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/panel/RZBObjectReferenceMapping.h"
#include "vi/VirtualInstrument.h"

namespace {

// The server connections' mappings, walked under the table's lock.
std::recursive_mutex gTableRights;
// The table borrows these pointers: unregistering erases the entry and does not delete the
// mapping. The process mapping below is created and deleted here.
std::map<Connection*, RZBObjectReferenceMapping*> gConnections;
RZBObjectReferenceMapping* gObjRefMapping = nullptr;

bool Holds(RZBObjectReferenceMapping const& m, ZBObjReference_t cookie) {
    return m.LastIndexOf(cookie) >= 0;
}

// A VI without a context or an execution behavior counts as locally executed.
bool RemotelyExecuted(VirtualInstrument* vi) {
    ZBContext* const context = vi->GetContext();
    TargetExecBehavior* const behavior = context ? context->GetExecBehavior() : nullptr;
    return behavior && behavior->IsRemoteExecution() != 0;
}

}  // namespace

void FPRegisterConnectionMapping(Connection* conn, RZBObjectReferenceMapping* mapping) {
    std::lock_guard<std::recursive_mutex> hold(gTableRights);
    // Registering a connection again replaces its earlier mapping.
    gConnections[conn] = mapping;
}

void FPUnregisterConnectionMapping(Connection* conn) {
    std::lock_guard<std::recursive_mutex> hold(gTableRights);
    gConnections.erase(conn);
}

RZBObjectReferenceMapping* FPConnectionMapping(Connection* conn) {
    std::lock_guard<std::recursive_mutex> hold(gTableRights);
    auto const it = gConnections.find(conn);
    return it == gConnections.end() ? nullptr : it->second;
}

RZBObjectReferenceMapping* FPProcessMapping() {
    return gObjRefMapping;
}

MgErr FPAddToConnection(Connection* conn, ZBObjReferenceInfo const& info) {
    // Held across lookup, duplicate check and Add, so the mapping cannot be unregistered and the
    // same cookie cannot be added in between. FPConnectionMapping takes the lock again, which
    // needs a recursive mutex.
    std::lock_guard<std::recursive_mutex> hold(gTableRights);
    RZBObjectReferenceMapping* const mapping = FPConnectionMapping(conn);
    if (!mapping)
        return mgArgErr;
    return Holds(*mapping, info.local) ? MgErr{mgNoErr} : static_cast<MgErr>(mapping->Add(info));
}

MgErr FPAddToProcess(ZBObjReferenceInfo const& info) {
    std::lock_guard<std::recursive_mutex> hold(gTableRights);
    if (gObjRefMapping && Holds(*gObjRefMapping, info.local))
        return mgNoErr;
    // Created on the first reference, and again on the next one after FPDisposeProcessMapping.
    if (!gObjRefMapping)
        gObjRefMapping = new (std::nothrow) RZBObjectReferenceMapping;
    if (!gObjRefMapping)
        return mFullErr;
    return static_cast<MgErr>(gObjRefMapping->Add(info));
}

void FPPublishObjRef(VirtualInstrument* vi, int32_t uid, int32_t classId, int32_t index, int32_t kind,
                     ZBObjReference_t cookie) {
    // References of remote-panel client VIs and of remotely executed VIs are not entered in any
    // mapping here.
    if (!vi || VICodeRemotePanelClient(vi) || RemotelyExecuted(vi))
        return;
    ZBObjReferenceInfo const info{cookie, 0, VICodeMainDataSpace(vi), {uid, classId, index}, 0, kind};
    FPAddToProcess(info);
    // Keeps the observer chain stable during the walk. FPAddToConnection takes the table lock
    // inside this one, so code holding the table lock must not then ask for the observers lock, or
    // two threads could deadlock.
    std::lock_guard<std::recursive_mutex> observers(ObserversListRights());
    for (FPObserver* o = vi->GetLocalObserver(); o; o = o->next)
        if (o->IsRemotePanelObserver())
            FPAddToConnection(o->GetConnection(), info);
}

MgErr FPForgetObjRef(ZBObjReference_t cookie) {
    std::lock_guard<std::recursive_mutex> hold(gTableRights);
    // Every element: a reference published when it was made and then
    // associated with a client's value is named twice.
    auto const forget = [cookie](RZBObjectReferenceMapping* mapping) {
        // The index is looked up again after each deletion because removal can shift the elements.
        // A cookie at 1 and 4 is deleted at 4, then at 1, and the following -1 ends the loop. A
        // null mapping starts at -1 and is left alone.
        for (int32_t at = mapping ? mapping->LastIndexOf(cookie) : -1; at >= 0; at = mapping->LastIndexOf(cookie))
            mapping->DeleteNth(at);
    };
    for (auto const& [conn, mapping] : gConnections)
        forget(mapping);
    forget(gObjRefMapping);
    return mgNoErr;
}

void FPDisposeProcessMapping() {
    std::lock_guard<std::recursive_mutex> hold(gTableRights);
    delete gObjRefMapping;
    // Cleared under the lock so that later calls see no mapping rather than a deleted one.
    gObjRefMapping = nullptr;
}
