/*
 * Moves control of a VI's panel between the observers in its list, with the observers' list rights
 * held. A client's request is refused, granted at once or queued; queueing marks the requester
 * kFPObsAsking and may start the controller's time. A give-up hands control to the next in line,
 * and the deadline check makes remote controllers whose time is over give up. StartControlTime
 * puts a VI into gTimedVIs, and the check drops it once no deadline runs there.
 */
#include "server/remote/frontpanel/control/FPControl.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

#include "editor/base/ExecRecordAccess.h"
#include "linker/vihooks/VITestSet.h"
#include "manager/report/DebugStream.h"
#include "server/base/TcpAccessList.h"
#include "server/base/VIAccessList.h"
#include "server/panel/FPAsyncRefList.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/remote/frontpanel/admission/FPAdmission.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/debug/FPDebugTransfer.h"
#include "server/remote/frontpanel/panelops/FPPControl.h"
#include "server/remote/frontpanel/panelops/FPPVIQueries.h"
#include "server/remote/frontpanel/connection/FPProtocolGlobals.h"
#include "server/web/WebServer.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/FPProtocol";
// Also serves the deadline check as "no deadline found", being larger than any other minimum.
constexpr uint32_t kNoLimit = 0xFFFFFFFFu;

using Hold = std::lock_guard<std::recursive_mutex>;

// The VIs whose controllers have a deadline.
std::vector<VirtualInstrument*> gTimedVIs;

unsigned char const* VIName(VirtualInstrument* vi) {
    return vi->Identity().GetQualifiedPName();
}

// Null in gives null out, which the give-up relies on when the client has no observer.
RemoteFPObserver* AsRemote(FPObserver* o) {
    return o && o->IsRemotePanelObserver() ? static_cast<RemoteFPObserver*>(o) : nullptr;
}


MgErr SendReply(RemoteFPObserver* observer, uint32_t reply) {
    auto* const conn = dynamic_cast<FPConnection*>(observer->GetConnection());
    if (!conn)
        return mgArgErr;
    FPMsgInfo msg;
    conn->InitMsgInfo(&msg, kFPServerControlRequestReply, static_cast<uint32_t>(observer->viRefC),
                      static_cast<uint32_t>(observer->viRefS));
    msg.params[0] = reply;
    return conn->SendPacket(&msg, 0);
}

// The controller's time starts: its deadline, its client told, the timer.
void StartControlTime(FPObserver* controller, VirtualInstrument* vi, uint32_t limit) {
    // The sum may wrap past 32 bits; the check compares by difference, so a wrapped deadline still
    // works.
    controller->controlDeadline = FPPControlNow() + limit;
    if (RemoteFPObserver* const remote = AsRemote(controller))
        FPServerSendControlTime(remote, limit);
    if (std::find(gTimedVIs.begin(), gTimedVIs.end(), vi) == gTimedVIs.end())
        gTimedVIs.push_back(vi);
    // Comes last: with the timer already armed this checks the deadlines at once, and that check
    // must find the VI listed and its deadline set.
    gFP.StartControlTimer(limit);
}

// The observer takes control and its client is told.
MgErr Grant(FPObserver* observer, VirtualInstrument* vi) {
    // No time limit starts here. A controller's time runs only from the moment somebody else wants
    // control.
    auto* const conn = dynamic_cast<FPConnection*>(observer->GetConnection());
    if (!conn)
        return mgArgErr;
    observer->SetFPObserverStatus(kFPObsControl);
    return FPPSendControlGranted(conn, static_cast<uint32_t>(observer->GetVIRefC()),
                                 static_cast<uint32_t>(observer->GetVIRefS()), vi);
}

bool IsDebugClient(FPObserver* o) {
    // An observer without a connection counts as no debugging client.
    auto* const conn = dynamic_cast<FPConnection*>(o->GetConnection());
    return conn && conn->remoteDebug;
}

FPObserver* FirstWith(VirtualInstrument* vi, int32_t status) {
    for (FPObserver* o = vi->GetLocalObserver(); o; o = o->next)
        if (o->Status() == status)
            return o;
    return nullptr;
}

}  // namespace

uint32_t FPPControlNow() {
    // A steady clock, so that setting the system time moves no deadline. With controlSecondMs
    // 1000, 5400 ms read as 5.
    auto const ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    // At least 1, or the division below could be by zero.
    int32_t const second = std::max<int32_t>(1, GetFPSettings().controlSecondMs);
    return static_cast<uint32_t>(ms / second);
}

uint32_t FPPVIControlTimeLimit(VirtualInstrument* vi) {
    return ZBSVIAccessTimeLimit(gWeb.viAccess, const_cast<unsigned char*>(VIName(vi)), vi->Identity().GetPath());
}

void SrvrFPClientRequestControllerPriv(FPServerConnection* conn, VirtualInstrument* vi) {
    if (!vi || !VIDataSpace(vi)) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "FPServerConnection::SrvrFPClientRequestControllerPriv: Invalid DSHandle";
        return;
    }
    // Held to the end, so that the controller found below is still the controller when control is
    // granted or queued. The mutex is recursive, so the same thread may take it again further
    // down.
    Hold const hold(ObserversListRights());
    RemoteFPObserver* requester = nullptr;
    FPObserver* controller = nullptr;
    for (FPObserver* o = vi->GetLocalObserver(); o; o = o->next) {
        if (o->GetConnection() == conn && AsRemote(o))
            requester = AsRemote(o);
        if (o->Answers())
            controller = o;
    }
    if (!requester) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "FPServerConnection::SrvrFPClientRequestControllerPriv: no remote fpObserver found";
        return;
    }
    // The access list is not asked about a debugging client.
    if (!conn->remoteDebug && !ZBSTcpControlAllowed(gWeb.tcpAccess, conn->ipAddr, 1)) {
        SendReply(requester, kFPControlRefused);
        return;
    }
    // A client that already controls or already waits gets no reply and keeps its state.
    if (requester->Answers() || requester->Status() == kFPObsAsking)
        return;
    if (!controller) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "No controlling observer found when client requested control";
        Grant(requester, vi);
        return;
    }
    // A local panel that holds control merely by default yields at once; one that took control is
    // waited for like a remote controller.
    if (controller->IsLocalPanelObserver() && controller->Status() == kFPObsDefaultControl) {
        controller->GiveupControlRight();
        Grant(requester, vi);
        return;
    }
    // Only the first request starts the time. With a limit of 60 at clock 500 the deadline is 560,
    // and a second client asking at 530 leaves it there. A debugging controller is never timed.
    if (controller->Status() == kFPObsControl && controller->controlDeadline == kFPObsNoDeadline &&
        !IsDebugClient(controller)) {
        uint32_t const limit = FPPVIControlTimeLimit(vi);
        if (limit != kNoLimit)
            StartControlTime(controller, vi, limit);
    }
    SendReply(requester, kFPControlQueued);
    requester->SetFPObserverStatus(kFPObsAsking);
}

void FPPClientAcceptControl(FPServerConnection* conn, VirtualInstrument* vi, VIReference_t ref) {
    Hold const hold(ObserversListRights());
    FPObserver* const own = vi ? FindRemoteFPObserver(vi, conn) : nullptr;
    if (!own)
        return;
    // Stays without limit when nobody is asking; the next request then starts the time.
    uint32_t limit = kNoLimit;
    if (!conn->remoteDebug && FirstWith(vi, kFPObsAsking))
        limit = FPPVIControlTimeLimit(vi);
    if (limit != kNoLimit)
        StartControlTime(own, vi, limit);
    else
        own->controlDeadline = kFPObsNoDeadline;
    // A debugging client that takes the VI its transfer ends with ends it.
    if (conn->remoteDebug)
        FPPEndDbgTransfer(conn, ref);
}

void FPPClientGiveupControl(FPServerConnection* conn, VirtualInstrument* vi) {
    if (!vi)
        return;
    Hold const hold(ObserversListRights());
    FPObserver* const own = FindRemoteFPObserver(vi, conn);
    // Only the controller gives control up.
    if (own && !own->Answers())
        return;
    // Without an observer there is nothing to reset, but control is still passed on below.
    if (!own) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "Could not find the remote fp observer";
    } else {
        // Must precede the search for a successor, so that this observer no longer counts as
        // controller.
        own->SetFPObserverStatus(kFPObsNoControl);
        own->controlDeadline = kFPObsNoDeadline;
        conn->AsyncRefs().FinishAll(vi);
    }
    // Order of succession: a local panel that asks, then the next remote requester, then the local
    // panel unasked. With both a local and a remote observer asking, the remote one goes on
    // waiting.
    FPObserver* const local = GetLocalFPObserver(vi);
    if (local && local->Status() == kFPObsAsking) {
        local->AcceptControlRight(1);
    } else if (FPObserver* const next = FPPFindNextControlRequester(vi)) {
        Grant(next, vi);
    } else if (local) {
        local->AcceptControlRight(0);
        FPPLogAccess(conn, VIName(vi), kFPLogControlRegained, mgNoErr, nullptr);
        // The VIs in the client's subpanels go back to their local panels too.
        if (RemoteFPObserver* const remote = AsRemote(own))
            for (VirtualInstrument* const sub : remote->SubPanelVIs())
                if (FPObserver* const subLocal = IsValidVI(sub) ? GetLocalFPObserver(sub) : nullptr)
                    subLocal->SetFPObserverStatus(local->Status());
    }
}

void FPPCheckControlTimes() {
    uint32_t const now = FPPControlNow();
    uint32_t earliest = kNoLimit;
    std::vector<VirtualInstrument*> still;
    for (VirtualInstrument* const vi : gTimedVIs) {
        // The VI may have gone since it was listed, so it is tested before its observers are read.
        if (!IsValidVI(vi))
            continue;
        Hold const hold(ObserversListRights());
        bool timed = false;
        for (FPObserver* o = vi->GetLocalObserver(); o; o = o->next) {
            if (!AsRemote(o) || o->controlDeadline == kFPObsNoDeadline || !o->Answers())
                continue;
            // The signed difference survives a wrap of the clock: now 5 against deadline
            // 0xFFFFFFFE gives 7, expired, and now 100 against 130 gives -30, still running.
            if (static_cast<int32_t>(now - o->controlDeadline) >= 0) {
                // Cleared before the give-up, so that the observer no longer counts as timed,
                // whatever the give-up leads to.
                o->controlDeadline = kFPObsNoDeadline;
                o->GiveupControlRight();
                continue;
            }
            timed = true;
            earliest = std::min(earliest, o->controlDeadline - now);
        }
        if (timed)
            still.push_back(vi);
    }
    // The new list is in place before the timer is armed, since arming can run this check again.
    gTimedVIs = std::move(still);
    // Seconds left, not a clock value: at 100 with deadlines 112 and 130 the timer gets 12. With
    // no deadline left it stays off.
    if (earliest != kNoLimit)
        gFP.StartControlTimer(earliest);
}
