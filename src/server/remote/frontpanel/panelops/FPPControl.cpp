/*
 * Moves control of a panel between remote clients and the local panel, and tears down a client's
 * observer and reference. Closing a reference leads through FPPRemoveRemoteObserver, which first
 * releases control, then unlinks the observer, then restores the run mode. The observer list is
 * shared state: its lock is held for short lookups and changes and dropped before messages are
 * sent, so values needed for a send are copied out first. The local observer remembers whether the
 * VI was in run mode before the first client came.
 */
#include "server/remote/frontpanel/panelops/FPPControl.h"

#include <mutex>
#include <vector>

#include "editor/vistate/VIExecStates.h"
#include "exec/dataspace/PanelFlags.h"
#include "linker/vihooks/VITestSet.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/panel/FPObserverWalk.h"
#include "server/remote/frontpanel/admission/FPAdmission.h"
#include "server/remote/frontpanel/panelops/FPClientClones.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/panelops/FPPVINotices.h"
#include "server/remote/frontpanel/panelops/FPPVIQueries.h"
#include "server/vis/refs/VIRef.h"
#include "vi/VirtualInstrument.h"

namespace {

using Hold = std::lock_guard<std::recursive_mutex>;

// Bit 23 of the instrument-state word: the VI is kept in run mode.
constexpr uint32_t kInstrRunMode = kInstrModeBeforeSwitch;
// Execution-state bits 1, 2 and 3: the VI runs, is reserved or paused.
constexpr uint32_t kExecActiveBits = 0xE;

unsigned char const* NameOf(VirtualInstrument* vi) {
    return vi->Identity().GetSimpleName();
}

MgErr SendPlain(FPConnection* conn, uint32_t opCode, uint32_t viRefC, uint32_t viRefS) {
    FPMsgInfo msg;
    conn->InitMsgInfo(&msg, opCode, viRefC, viRefS);
    return conn->SendPacket(&msg, 0);
}

void SetRunModeOf(VirtualInstrument* vi) {
    // Only the first client records the earlier mode. A later one would find the bit already set
    // and save 1, and the VI would then stay in run mode after the last client left. So this has
    // to run before the new client's observer is linked.
    if (!VIHasRemotePanelObserver(vi)) {
        Hold hold(ObserversListRights());
        if (FPObserver* const local = GetLocalFPObserver(vi))
            local->savedRunMode = (vi->GetVIInstrState() & kInstrRunMode) ? 1 : 0;
        vi->SetVIInstrState(vi->GetVIInstrState() | kInstrRunMode);
    }
    if (vi->GetVIInstrState() & kInstrEditMode)
        vistate::SwitchModes(vi);
}

// Undoes SetRunModeOf once no remote client is left. A VI in edit mode, one without a local
// observer, and one that was in run mode beforehand stay as they are.
void RestoreRunModeOf(VirtualInstrument* vi) {
    if (VIHasRemotePanelObserver(vi) || (vi->GetVIInstrState() & kInstrEditMode))
        return;
    {
        Hold hold(ObserversListRights());
        FPObserver* const local = GetLocalFPObserver(vi);
        if (!local || local->savedRunMode)
            return;
    }
    // An active VI only loses the bit and is not switched. State 0x2 masked with 0xE is non-zero,
    // so just the bit is cleared; state 0x1 gives 0, so the modes are switched.
    if (vi->GetExecState() & kExecActiveBits)
        vi->SetVIInstrState(vi->GetVIInstrState() & ~kInstrRunMode);
    else
        vistate::SwitchModes(vi);
}

// The VI and, for a clone, the VI it was cloned from.
template <class Fn>
void OnVIAndSource(VirtualInstrument* vi, Fn fn) {
    if (!vi)
        return;
    fn(vi);
    if (VirtualInstrument* const source = vi->CloneSource())
        fn(source);
}

// The remote-panel observer of conn for the server's viRefS and, when not
// 0, the client's viRefC.
auto RemoteOf(FPConnection* conn, uint32_t viRefC, uint32_t viRefS) {
    // Captured by value, because the returned predicate outlives these parameters.
    return [=](FPObserver* o) {
        return o->IsRemotePanelObserver() && o->GetConnection() == conn &&
               static_cast<uint32_t>(o->GetVIRefS()) == viRefS &&
               (!viRefC || static_cast<uint32_t>(o->GetVIRefC()) == viRefC);
    };
}

// A copy of what closing a panel needs, so that the closing, which unlinks observers, does not
// walk the list it is changing.
struct ClientPanel {
    FPServerConnection* conn;
    VIReference_t ref;
};

// The server connections showing the VI, read under the list's lock.
std::vector<ClientPanel> ClientPanels(VirtualInstrument* vi) {
    std::vector<ClientPanel> panels;
    Hold hold(ObserversListRights());
    for (FPObserver* o = vi->GetLocalObserver(); o; o = o->next)
        if (auto* const conn = dynamic_cast<FPServerConnection*>(o->GetConnection());
            conn && o->IsRemotePanelObserver())
            panels.push_back({conn, static_cast<VIReference_t>(o->GetVIRefS())});
    return panels;
}

// A subpanel's observer going: the owner's observer on the same connection
// forgets the subpanel's VI, which it would otherwise go on passing its
// status to after the VI is gone. Under the list's lock.
void LeaveOwnerPanel(FPObserver* observer, FPConnection* conn, VirtualInstrument* vi) {
    auto* const remote = dynamic_cast<RemoteFPObserver*>(observer);
    // The owner may have gone before its subpanel, so it is checked for validity before its
    // observers are searched.
    if (!remote || !remote->subPanelObserver || !IsValidVI(remote->subPanelOwner))
        return;
    if (FPObserver* const owner = FindRemoteFPObserver(remote->subPanelOwner, conn))
        owner->RemoveSubPanelVI(vi);
}

void CloseClientPanels(VirtualInstrument* vi) {
    for (ClientPanel const& p : ClientPanels(vi)) {
        // The message goes first, while the connection still holds the reference it names.
        SendPlain(p.conn, kFPServerClosePanel, 0, p.ref);
        FPPCloseClientVIRefOf(p.conn, vi, p.ref);
    }
}

}  // namespace

MgErr FPPSendControlGranted(FPConnection* conn, uint32_t viRefC, uint32_t viRefS, VirtualInstrument* vi) {
    FPMsgInfo msg;
    conn->InitMsgInfo(&msg, kFPServerControlRequestReply, viRefC, viRefS);
    msg.params[0] = kFPObsControl;
    msg.params[1] = 0;
    MgErr const err = conn->SendPacket(&msg, 0);
    // Logged whether or not the send succeeded; the caller learns of a failure from the result.
    FPPLogAccess(conn, vi ? NameOf(vi) : nullptr, kFPLogControlGranted, 0, nullptr);
    return err;
}

void FPPReleaseControl(VirtualInstrument* vi, int32_t keepLocal, int32_t notify) {
    if (!vi)
        return;
    FPObserver* const local = GetLocalFPObserver(vi);
    if (local && local->Status() == kFPObsControl)
        return;
    Connection* held = nullptr;
    FPObserver* const controller = FindControllingRemoteObserver(vi, &held);
    // Null when no client controls the panel; the code below then still offers control to a
    // waiting client or the local panel.
    if (auto* const conn = dynamic_cast<FPConnection*>(held)) {
        // The observer is done with before the send, which may close the
        // connection and take its observers with it.
        uint32_t const viRefC = static_cast<uint32_t>(controller->GetVIRefC());
        uint32_t const viRefS = static_cast<uint32_t>(controller->GetVIRefS());
        {
            Hold hold(ObserversListRights());
            // With notify 0 the controller keeps its status and is sent nothing; only its tracking
            // object is cleared.
            if (notify)
                controller->SetFPObserverStatus(kFPObsNoControl);
            controller->SetTrackingBoolObj(nullptr, 0, 0);
        }
        if (notify)
            SendPlain(conn, kFPServerControlRevoked, viRefC, viRefS);
        if (auto* const server = dynamic_cast<FPServerConnection*>(conn))
            server->AsyncRefs().FinishAll(nullptr);
    }
    // A non-zero keepLocal skips the waiting clients, so control goes to the local panel even if
    // one has asked.
    FPObserver* const next = keepLocal ? nullptr : FPPFindNextControlRequester(vi);
    auto* const nextConn = next ? dynamic_cast<FPConnection*>(next->GetConnection()) : nullptr;
    if (nextConn) {
        next->SetFPObserverStatus(kFPObsControl);
        FPPSendControlGranted(nextConn, static_cast<uint32_t>(next->GetVIRefC()),
                              static_cast<uint32_t>(next->GetVIRefS()), vi);
        if (local)
            local->SetFPObserverStatus(kFPObsNoControl);
    } else if (local) {
        local->AcceptControlRight(keepLocal);
    }
    FPPLogAccess(nullptr, NameOf(vi), kFPLogControlRegained, 0, nullptr);
}

void FPPRemoveRemoteObserver(VirtualInstrument* vi, FPConnection* conn, uint32_t viRefC, uint32_t viRefS,
                             int32_t notify) {
    if (!vi)
        return;
    bool controls = false;
    {
        Hold hold(ObserversListRights());
        FPObserver* const found = FindFPObserver(vi, RemoteOf(conn, viRefC, viRefS));
        // Remembered here because the observer must not be used once the lock is dropped; the
        // unlinking below searches for it afresh.
        controls = found && found->Answers();
        if (found)
            LeaveOwnerPanel(found, conn, vi);
    }
    // Comes before the unlinking, since the release finds the controller, and the references to
    // notify it with, through its observer. It sends messages, so it runs between the two locked
    // sections.
    if (controls && VIIsServedLocally(vi))
        FPPReleaseControl(vi, 0, notify);
    FPObserver* gone = nullptr;
    {
        Hold hold(ObserversListRights());
        // Null when the observer is already gone, for instance because the send above closed the
        // connection.
        gone = UnlinkFPObserver(vi, RemoteOf(conn, viRefC, viRefS));
    }
    if (gone)
        gone->DeleteSelf();
    if (!VIHasRemotePanelObserver(vi))
        DSAttachFrontPanel(vi->GetDataBlock(), vi->GetPanelHeap(), 0, 0);
    // Has to follow the unlinking: while this client's observer is still listed, the run mode
    // would not be restored.
    if (conn && conn->IsServer())
        FPPRestoreRunMode(conn, vi);
}

MgErr FPPCloseClientVIRef(FPServerConnection* conn, VIReference_t ref) {
    if (!conn)
        return mgArgErr;
    VIRef* const record = ResolveVIRef(ref);
    if (!record || !record->vi) {
        // A reference that no longer resolves still leaves the connection's list, but without a VI
        // there is no observer to remove.
        conn->DeleteVIRef(ref);
        return kFPErrVIRefDoesNotResolve;
    }
    return FPPCloseClientVIRefOf(conn, record->vi, ref);
}

MgErr FPPCloseClientVIRefOf(FPServerConnection* conn, VirtualInstrument* vi, VIReference_t ref) {
    conn->DeleteVIRef(ref);
    // A client reference of 0 matches any, so the server reference and the connection alone pick
    // the observer.
    FPPRemoveRemoteObserver(vi, conn, 0, ref, 1);
    // Before the release, which may purge the clone's source and with it
    // the clone.
    FPPDisposeCloneWhenUnobserved(vi);
    return VIRefRelease(ref);
}

MgErr FPPCloseVIRemotePanels(VirtualInstrument* vi) {
    if (!vi)
        return mgNoErr;
    // Clients of a reentrant VI show clones rather than the VI itself, so its own observers alone
    // would miss them.
    if (vi->HasClones()) {
        VIList const clones = *vi->Clones();
        for (int32_t i = 0; i < clones.Size(); ++i)
            CloseClientPanels(clones[i]);
    }
    CloseClientPanels(vi);
    return mgNoErr;
}

void FPPSetRemoteRunMode(FPConnection*, VirtualInstrument* vi) {
    // The VI and its source are handled separately, each with its own local observer and saved
    // mode.
    OnVIAndSource(vi, SetRunModeOf);
}

void FPPRestoreRunMode(FPConnection*, VirtualInstrument* vi) {
    OnVIAndSource(vi, RestoreRunModeOf);
}
