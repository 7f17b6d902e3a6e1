/*
 * Carries out a client's run, abort, value and close requests on a VI. FPPPanelRequest first tells
 * its own operations from the rest, then looks up the VI and its live data space through the
 * connection. The close and the chart request are handled before the general test for a data
 * space, because a close has work to do without one. The remaining operations need it and are
 * dropped when it is missing.
 */
#include "server/remote/frontpanel/commands/FPPanelRequests.h"

#include "exec/code/CodeMessages.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/dataspace/PanelFlags.h"
#include "exec/kernel/ExecContextCommands.h"
#include "exec/sched/VIExecState.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vilife/VIPostedOps.h"
#include "panel/fpdata/TransferData.h"
#include "server/remote/frontpanel/commands/FPServerHandlers.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/debug/FPDebugRequests.h"
#include "server/remote/paneldata/RTPanelData.h"
#include "vi/VirtualInstrument.h"

namespace {

constexpr uint32_t kExecStateIdle = 1;

// Two conditions must hold: the execution state is exactly idle, and the instrument state does not
// carry the no-run flag.
bool MayRun(VirtualInstrument* vi) {
    return VIExecStateOf(vi) == kExecStateIdle && !(vi->GetVIInstrState() & kInstrStateNoRun);
}

// Idle, 5 or 13: set to run continuously, and run when it may; in any
// other state the mark is toggled.
void RunContinuously(VirtualInstrument* vi) {
    uint32_t const state = VIExecStateOf(vi);
    if (!IsIdleState(state)) {
        if (VIRunsContinuously(vi))
            VIClearFreeRun(vi);
        else
            VISetFreeRun(vi);
        return;
    }
    VISetFreeRun(vi);
    // The mark is set even when no run starts: in state 5 or 13 MayRun is false, so the VI is
    // marked and nothing more happens here.
    if (MayRun(vi))
        ExecDoRunCommand(vi, 1, 0, 0);
}

// The new value of a control: object h20, value length h24, h28 chart
// records, the tail the payload; a user's action, told to the host too.
void UserUpdate(FPServerConnection* conn, DSHeader* ds, FPPacketHeader const& request) {
    UserUpdateWords const words{static_cast<int32_t>(request.Arg(0)), static_cast<int32_t>(request.Arg(1)),
                                static_cast<int32_t>(request.Arg(2))};
    // This flag is global and stays 1 just for the update, which marks it as a user's action. A
    // return added between the two stores would leave it set.
    zb::fpdata::gUserAction.store(1);
    FinishUserUpdateDCODisplayCore(ds, words, conn->body, static_cast<int32_t>(conn->ReceivedTail().size()), true);
    zb::fpdata::gUserAction.store(0);
}

bool IsProbe(VirtualInstrument const* vi) {
    return vi->GetProbeRec() || vi->GetProbedDS();
}

// The close of a shown VI: on a panel connection as kFPClientCloseVI; a
// debugging client's probe is unhooked and purged, its other VIs' panels
// detached.
void CloseRemoteVI(FPServerConnection* conn, VirtualInstrument* vi, DSHeader* ds, uint32_t ref) {
    if (!conn->remoteDebug) {
        // Taken before vi is tested, so a panel connection's close goes through even when no VI
        // was found.
        FPPClientClosePanel(conn, ref);
        return;
    }
    if (!vi)
        return;
    if (IsProbe(vi)) {
        UnhookProbe(vi);
        PostPurgeVI(vi);
    } else if (ds) {
        ds->panelActive = 0;
        DSAttachFrontPanel(DataSpaceOf(ds), nullptr, 0, 0);
    }
}

}  // namespace

// True means the operation belongs here, not that it succeeded: the caller then acknowledges it
// and skips its own dispatch. An operation added to a switch below must also join this list, or it
// is turned away first.
bool FPPPanelRequest(FPServerConnection* conn, FPPacketHeader const& request) {
    uint32_t const op = request.OpCode();
    if (op != kFPClientRunVI && op != kFPClientRunVIContinuously && op != kFPClientAbortVI &&
        op != kFPClientDCOUpdate && op != kFPCodeSetAllDfltMsg && op != kFPClientSignalFPActivity &&
        op != kFPClientCloseRemoteVI && op != kFPClearChartHistory)
        return false;
    VirtualInstrument* vi = nullptr;
    DSHeader* const ds = FPPGivenLiveDS(conn, request, &vi);
    switch (op) {
    case kFPClientCloseRemoteVI:
        CloseRemoteVI(conn, vi, ds, request.w[kFPWordViRef]);
        return true;
    case kFPClearChartHistory:
        if (ds && HasFPObjectTable(ds))
            ClearChartHistory(ds, static_cast<int32_t>(request.Arg(0)), static_cast<int32_t>(request.Arg(1)));
        return true;
    default:
        break;
    }
    // Without a live data space the request is dropped, yet still reported as handled.
    if (!ds)
        return true;
    switch (op) {
    case kFPClientRunVI:
        if (MayRun(vi))
            ExecDoRunCommand(vi, 1, 0, 0);
        break;
    case kFPClientRunVIContinuously:
        RunContinuously(vi);
        break;
    case kFPClientAbortVI:
        // An idle VI has nothing to abort, so the reset is skipped.
        if (VIExecStateOf(vi) != kExecStateIdle)
            ExecResetVI(DataSpaceOf(ds), 1);
        break;
    case kFPClientDCOUpdate:
        UserUpdate(conn, ds, request);
        break;
    case kFPCodeSetAllDfltMsg:
        CallSetAllDfltsProc(DataSpaceOf(ds), static_cast<int32_t>(request.Arg(0)));
        break;
    case kFPClientSignalFPActivity:
        zb::fpdata::SignalFPActivity(ds);
        break;
    default:
        break;
    }
    return true;
}
