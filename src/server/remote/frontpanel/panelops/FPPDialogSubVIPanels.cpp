/*
 * Decides what a remote client is told when a called VI's panel opens or closes, and whether the
 * call's queue element waits for the client's answer. Opening enters through SuspendForDialog,
 * which looks up the controlling connection; FPPSendOpenSubVIMsgToController then picks a route
 * from the observer that client already has on the VI. Opening and closing share SendWaiting,
 * which ties the element to a pending reference, and both report through resume who queues the
 * element. The VI reference taken in OpenOnClient outlives that call and is released on the close
 * path, so the two must stay paired.
 */
#include "server/remote/frontpanel/panelops/FPPDialogSubVIPanels.h"

#include <mutex>
#include <new>
#include <vector>

#include "editor/base/MainEventServices.h"
#include "exec/dataspace/DataSpace.h"
#include "server/panel/FPAsyncRef.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/panelops/FPPClientDisconnect.h"
#include "server/remote/frontpanel/panelops/FPPControl.h"
#include "server/remote/frontpanel/panelops/FPPDCOValues.h"
#include "server/remote/frontpanel/panelops/FPPVIQueries.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIRefOpen.h"
#include "vi/VirtualInstrument.h"

namespace {

constexpr uint32_t kFPServerSetControlModal = 36;
constexpr uint32_t kFPServerCloseSubVI = 37;
constexpr uint32_t kFPServerDbgOpenSubVIPanel = 90;
constexpr uint32_t kFPServerSubVINotShown = 92;
constexpr uint32_t kSubVIRefOptions = 4096;

// The client-side reference goes out as 0, and P0 and P1 are the only words filled in here; the
// others keep what InitMsgInfo gave them.
MgErr Send(FPServerConnection* conn, uint32_t op, uint32_t viRefS, uintptr_t p0, uintptr_t p1) {
    FPMsgInfo msg;
    conn->InitMsgInfo(&msg, op, 0, viRefS);
    msg.params[0] = p0;
    msg.params[1] = p1;
    return conn->SendPacket(&msg, 0);
}

// Sends op with a new pending reference that queues the element on the
// client's answer; a refused send keeps nothing of it.
MgErr SendWaiting(FPServerConnection* conn, uint32_t op, uint32_t viRefS, VirtualInstrument* vi, QElement* element,
                  uintptr_t p1, bool* taken) {
    *taken = false;
    // Without an element there is nothing to wait for: the message still goes out, with 0 in P0,
    // and taken stays false even when the send succeeds.
    auto* const ref = element ? new (std::nothrow) FPSubVIAsyncRef(element) : nullptr;
    if (element && !ref)
        return mFullErr;
    if (ref)
        ref->SetVI(vi);
    // Read before the send so that the failure branch below can put it back once the reference is
    // deleted.
    uint8_t const state = element ? element->state : 0;
    // The cast to FPAsyncRef* comes before the one to an integer because a pointer that travels as
    // a plain word must be read back as the same type; a derived pointer could have a different
    // address from its base.
    MgErr const err = Send(conn, op, viRefS, reinterpret_cast<uintptr_t>(static_cast<FPAsyncRef*>(ref)), p1);
    if (err == mgNoErr) {
        *taken = ref != nullptr;
    } else if (ref) {
        // The refused message left the reference with this function, so it is freed here. The
        // state is restored after the delete, not before, so that nothing the delete does to the
        // element persists and the caller can queue it as it was.
        delete ref;
        element->state = state;
    }
    return err;
}

// Handles a client that has no observer on the VI yet. An instance VI or a clone is only reported
// as not shown, and an idle VI (state 0) sends nothing; in both cases resume keeps the 1 its
// caller set, so the call does not wait.
MgErr OpenOnClient(VirtualInstrument* vi, FPServerConnection* conn, QElement* element, int32_t wait,
                   int32_t* resume) {
    if (vi->IsInstanceVI() || vi->IsClone())
        return Send(conn, kFPServerSubVINotShown, 0, 0, 0);
    if (vi->GetExecState() == 0)
        return mgNoErr;
    VIReference_t ref = 0;
    if (MgErr const err = GetVIRefForVI(vi, &ref, kSubVIRefOptions, nullptr))
        return err;
    // From here there are two things to undo, the reference itself and its entry on the
    // connection. A failed AddVIRef releases just the first; a failed send below undoes both. On
    // success both stay for the close path.
    if (MgErr const err = conn->AddVIRef(ref, vi->Identity().GetQualifiedPName(), 0)) {
        VIRefRelease(ref);
        return err;
    }
    // Paired with FPPRestoreRunMode below, which is reached whether or not the send succeeds; a
    // new early return between the two would break the pair.
    FPPSetRemoteRunMode(conn, vi);
    bool taken = false;
    MgErr const err = SendWaiting(conn, kFPServerOpenSubVI, ref, vi, element, wait != 0 ? 1 : 0, &taken);
    if (err != mgNoErr) {
        conn->DeleteVIRef(ref);
        VIRefRelease(ref);
    }
    if (taken)
        *resume = 0;
    FPPRestoreRunMode(conn, vi);
    return err;
}

// A debugging client that controls the panel opens it: every object value,
// then kFPServerDbgOpenSubVIPanel with the reference its answer finishes.
MgErr OpenOnDebugger(VirtualInstrument* vi, FPServerConnection* conn, FPObserver* observer, QElement* element,
                     int32_t wait, int32_t* resume) {
    // The client already holds a reference for this panel, so the observer's is used and no new
    // one is taken or released here.
    auto const ref = static_cast<uint32_t>(observer->GetVIRefS());
    DataSpace* const ds = vi->GetDataBlock();
    if (MgErr const err = FPPSendDCOValues(conn, ds ? ds->Header() : nullptr, ref))
        return err;
    bool taken = false;
    MgErr const err = SendWaiting(conn, kFPServerDbgOpenSubVIPanel, ref, vi, element, wait != 0 ? 1 : 0, &taken);
    if (taken)
        *resume = 0;
    return err;
}

// The client shows the panel already: it gets control unless another
// client holds it.
MgErr GiveControl(VirtualInstrument* vi, FPServerConnection* conn, FPObserver* observer, int32_t wait) {
    // Three cases: nobody controls the panel, and the client gets control; the local observer
    // does, and control moves from it to the client; another remote client does, and nothing is
    // sent or changed.
    FPObserver* const first = FPPFirstControllingObserver(vi);
    FPObserver* const local = GetLocalFPObserver(vi);
    bool const localHeld = first && first == local;
    if (first && !localHeld)
        return mgNoErr;
    MgErr err = Send(conn, kFPServerSetControlStatus, 0, kFPObsControl, 0);
    if (err == mgNoErr) {
        observer->SetFPObserverStatus(kFPObsControl);
        if (wait)
            err = Send(conn, kFPServerSetControlModal, 0, 0, 0);
    }
    // The local observer gives up control only after the sends have succeeded, so a client that
    // could not be told does not cost the host its panel.
    if (err == mgNoErr && localHeld)
        local->SetFPObserverStatus(kFPObsNoControl);
    return err;
}

// A copy of what the close loop needs from an observer, since that loop removes observers while it
// runs.
struct ShownOn {
    FPServerConnection* conn;
    VIReference_t ref;
    bool controls;
};

// Collects under the list lock and returns after releasing it, so the caller's sends and removals
// neither run under this lock nor disturb the walk. Observers without a server connection or with
// a server reference of 0 are left out.
std::vector<ShownOn> ClientsShowing(VirtualInstrument* vi) {
    std::vector<ShownOn> out;
    std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
    for (FPObserver* o = vi->GetLocalObserver(); o; o = o->next) {
        auto* const conn = o->IsRemotePanelObserver() ? dynamic_cast<FPServerConnection*>(o->GetConnection()) : nullptr;
        if (conn && o->GetVIRefS() != 0)
            out.push_back({conn, static_cast<VIReference_t>(o->GetVIRefS()), o->Answers()});
    }
    return out;
}

// The controlling client is looked up on ownerVI when there is one, because the panel being opened
// need not have an observer yet. If no server connection controls that VI, *resume is left as the
// caller set it.
void SuspendForDialog(VirtualInstrument* vi, VirtualInstrument* ownerVI, QElement* element, intptr_t wait,
                      int32_t* resume) {
    Connection* conn = nullptr;
    FindControllingRemoteObserver(ownerVI ? ownerVI : vi, &conn);
    if (auto* const server = dynamic_cast<FPServerConnection*>(conn))
        FPPSendOpenSubVIMsgToController(vi, server, element, static_cast<int32_t>(wait), resume);
}

}  // namespace

// resume becomes 1 before the arguments are checked, and only a successful waiting send turns it
// to 0. Each error return therefore leaves the element for the caller to queue.
MgErr FPPSendOpenSubVIMsgToController(VirtualInstrument* vi, FPServerConnection* conn, QElement* element,
                                      int32_t wait, int32_t* resume) {
    *resume = 1;
    if (!vi || !conn)
        return mgArgErr;
    FPObserver* observer = nullptr;
    {
        std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
        observer = FindRemoteFPObserver(vi, conn);
    }
    if (!observer)
        return OpenOnClient(vi, conn, element, wait, resume);
    // A panel the client controls already stays as it is; a debugging
    // client is asked to open it, with its values first.
    if (observer->Answers())
        return conn->remoteDebug ? OpenOnDebugger(vi, conn, observer, element, wait, resume) : mgNoErr;
    return GiveControl(vi, conn, observer, wait);
}

MgErr FPPSendCloseSubVIMsgToController(VirtualInstrument* vi, QElement* element, int32_t* resume) {
    *resume = element ? 1 : 0;
    if (!vi)
        return mgArgErr;
    MgErr err = mgNoErr;
    bool debugging = false;
    // A failed send does not end the loop, so the remaining clients are still told and cleaned up.
    for (ShownOn const& shown : ClientsShowing(vi)) {
        // A debugging connection keeps its reference and observer; it is just sent the close
        // message.
        if (shown.conn->remoteDebug) {
            debugging = true;
        } else {
            shown.conn->DeleteVIRef(shown.ref);
            FPPRemoveRemoteObserver(vi, shown.conn, 0, shown.ref, 1);
            FPPDropObjRefsOfVI(shown.conn, vi,
                               "FPPSendCloseSubVIMsgToController: local objRef in objRefMapping does not resolve!");
            // Must come before the close message is sent: that message carries the same reference
            // and would otherwise be dropped from the queue with the older ones.
            shown.conn->writeQueue.RemoveVIRef(shown.ref, 1);
        }
        bool taken = false;
        // The element waits only on a client that controls the panel; one that merely watches gets
        // the plain message and cannot hold the call.
        err = shown.controls ? SendWaiting(shown.conn, kFPServerCloseSubVI, shown.ref, vi, element, 0, &taken)
                             : Send(shown.conn, kFPServerCloseSubVI, shown.ref, 0, 0);
        if (taken)
            *resume = 0;
        // Releases the reference that OpenOnClient took, after its last use in the send above.
        if (!shown.conn->remoteDebug)
            VIRefRelease(shown.ref);
    }
    // Gives the local observer back the default control that GiveControl may have taken from it.
    // This is skipped while a debugging client was among those showing the panel, and when the
    // local observer already has control.
    if (!debugging)
        if (FPObserver* const local = GetLocalFPObserver(vi); local && local->Status() != kFPObsControl)
            local->SetFPObserverStatus(kFPObsDefaultControl);
    return err;
}

void InstallFPPSubVIPanels() {
    MainEventServices& me = GetMainEventServices();
    me.fppSuspendForDialog = SuspendForDialog;
    // The send's error is dropped here; the event procedure learns the outcome through resume
    // alone.
    me.fppResumeFromDialog = [](VirtualInstrument* vi, QElement* element, int32_t* resume) {
        FPPSendCloseSubVIMsgToController(vi, element, resume);
    };
}
