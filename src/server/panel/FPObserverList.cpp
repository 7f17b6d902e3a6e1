/*
 * Keeps a VI's panel observers as a singly linked list whose head is held by the VI and whose
 * links are the observers' own next fields. New observers go in at the front, so lookups meet the
 * latest one first. One recursive lock serves the lists of all VIs, and the changing calls nest
 * inside each other under it. Status reports read the local observer under that lock and send
 * through the panel hooks. InstallFPObserverServices puts the factories and the remote-panel query
 * where other modules call them.
 */
#include "server/panel/FPObserverList.h"

#include <new>

#include "context/app/ZBContext.h"
#include "context/execbehavior/ExecBehaviorServices.h"
#include "editor/base/MainEventServices.h"
#include "manager/report/DebugStream.h"
#include "panel/fpdata/FPDataHooks.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverWalk.h"
#include "server/panel/PanelHooks.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

char const kSource[] = "server/panel/FPObserverList";

using Hold = std::lock_guard<std::recursive_mutex>;

FPObserver* MakeLocalObserver() {
    return new (std::nothrow) LocalFPObserver;
}

FPObserver* MakeEmbeddedObserver(RTEmbConnection* conn, VirtualInstrument* vi) {
    return new (std::nothrow) RZBEmbeddedFPObserver(conn, vi);
}

}  // namespace

// Recursive because locked calls nest: SetLocalFPObserver holds it while RemoveLocalFPObserver and
// AddFPObserver take it again.
std::recursive_mutex& ObserversListRights() {
    static std::recursive_mutex rights;
    return rights;
}

void AddFPObserver(VirtualInstrument* vi, FPObserver* obs) {
    if (!vi || !obs)
        return;
    Hold hold(ObserversListRights());
    obs->next = vi->GetLocalObserver();
    vi->SetLocalObserver(obs);
}

MgErr AddRemoteFPObserver(VirtualInstrument* vi, Connection* conn, int32_t viRefC, int32_t viRefS,
                          VIReference_t subPanelOwnerVIRef) {
    auto* obs = new (std::nothrow) RemoteFPObserver(conn);
    if (!obs)
        return mFullErr;
    // The fields are filled before AddFPObserver links the observer, so a thread walking the list
    // under the lock never meets a half-made one.
    obs->viRefC = viRefC;
    obs->viRefS = viRefS;
    obs->controlDeadline = kFPObsNoDeadline;
    obs->SetFPObserverStatus(kFPObsNoControl);
    if (subPanelOwnerVIRef) {
        obs->subPanelOwner = PanelResolveVIRef(subPanelOwnerVIRef);
        if (!obs->subPanelOwner)
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
                << "AddRemoteFPObserver: subPanelOwnerVIRef did not resolve";
        obs->subPanelObserver = 1;
    }
    AddFPObserver(vi, obs);
    ReportLocalFPObserverStatus(vi);
    // For a clone, the source VI gets a report of its own, built from the source's observer list.
    if (VirtualInstrument* source = vi ? vi->CloneSource() : nullptr)
        ReportLocalFPObserverStatus(source);
    return mgNoErr;
}

FPObserver* FindRemoteFPObserver(VirtualInstrument* vi, Connection* conn) {
    // The kind is tested first, so GetConnection is asked only of remote-panel observers.
    return FindFPObserver(vi,
                          [conn](FPObserver* o) { return o->IsRemotePanelObserver() && o->GetConnection() == conn; });
}

FPObserver* GetLocalFPObserver(VirtualInstrument* vi) {
    return FindFPObserver(vi, [](FPObserver* o) { return o->IsLocalPanelObserver(); });
}

FPObserver* FPPFirstControllingObserver(VirtualInstrument* vi) {
    return FindFPObserver(vi, [](FPObserver* o) { return o->Answers(); });
}

void RemoveAllFPObservers(VirtualInstrument* vi) {
    if (!vi)
        return;
    Hold hold(ObserversListRights());
    FPObserver* o = vi->GetLocalObserver();
    // The list is emptied before the first DeleteSelf, so code reached from a deletion finds no
    // observers on the VI.
    vi->SetLocalObserver(nullptr);
    while (o) {
        // The link is read first because o may be gone after DeleteSelf.
        FPObserver* const next = o->next;
        o->next = nullptr;
        o->DeleteSelf();
        o = next;
    }
}

void RemoveLocalFPObserver(VirtualInstrument* vi) {
    if (!vi)
        return;
    Hold hold(ObserversListRights());
    if (FPObserver* local = UnlinkFPObserver(vi, [](FPObserver* o) { return o->IsLocalPanelObserver(); }))
        local->DeleteSelf();
}

void SetLocalFPObserver(VirtualInstrument* vi, FPObserver* obs) {
    if (!vi)
        return;
    Hold hold(ObserversListRights());
    // Setting the observer that is already in place must stop here: going on would delete obs and
    // then link the deleted object.
    if (obs && GetLocalFPObserver(vi) == obs)
        return;
    // With R1, L1, R2 in the list and L2 given, L1 is deleted and the result is L2, R1, R2. A null
    // obs only removes the old local observer, since AddFPObserver ignores null.
    RemoveLocalFPObserver(vi);
    AddFPObserver(vi, obs);
}

FPObserver* NewLocalFPObserver(VirtualInstrument* vi) {
    ZBContext* const context = vi ? vi->GetContext() : nullptr;
    TargetExecBehavior* const behavior = context ? context->GetExecBehavior() : nullptr;
    // The result is not linked to the VI here, and the fallback factory gives null when memory
    // runs out.
    return behavior ? behavior->GenerateLocalFPObserver(vi) : MakeLocalObserver();
}

bool VIHasRemotePanelObserver(VirtualInstrument* vi) {
    Hold hold(ObserversListRights());
    return FindFPObserver(vi, [](FPObserver* o) { return o->IsRemotePanelObserver(); }) != nullptr;
}

void ReportLocalFPObserverStatus(VirtualInstrument* vi) {
    ZBContext* const context = vi ? vi->GetContext() : nullptr;
    if (RTEmbConnection* const conn = context ? context->GetRTProtocolConnection() : nullptr)
        ReportLocalFPObserverStatus(conn, vi);
}

void ReportLocalFPObserverStatus(RTEmbConnection* conn, VirtualInstrument* vi) {
    int32_t status = 0;
    {
        Hold hold(ObserversListRights());
        FPObserver* const local = GetLocalFPObserver(vi);
        if (!local)
            return;
        // Only the value leaves the locked block, because the observer may be deleted once the
        // lock is released; the send then runs without the lock.
        status = local->Status();
    }
    SendFPObserverStatus(conn, vi, status, VIHasRemotePanelObserver(vi) ? 1 : 0);
}

void InstallFPObserverServices() {
    ExecBehaviorServices& services = GetExecBehaviorServices();
    services.newLocalFPObserver = MakeLocalObserver;
    services.newEmbeddedFPObserver = MakeEmbeddedObserver;
    GetMainEventServices().viHasRemotePanelObserver = VIHasRemotePanelObserver;
    gFPDataHooks.viHasRemotePanelObserver.store(VIHasRemotePanelObserver);
}
