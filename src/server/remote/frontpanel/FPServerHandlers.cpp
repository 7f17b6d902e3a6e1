/*
 * Decides whether a client may perform a control-only message, and acts on its download
 * acknowledgements and panel closes. After a good acknowledgement the connection becomes an
 * observer of the VI, then gets its values and last its state; after a bad one its reference is
 * dropped. The gate later looks up the controlling observer in the same list, under the same lock.
 */
#include "server/remote/frontpanel/FPServerHandlers.h"

#include <mutex>

#include "exec/dataspace/DataSpace.h"
#include "exec/dataspace/PanelFlags.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/report/DebugStream.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/panel/PanelHooks.h"
#include "server/remote/frontpanel/FPConnection.h"
#include "server/remote/frontpanel/FPPControl.h"
#include "server/remote/frontpanel/RDProtocolGlobals.h"
#include "server/remote/paneldata/RTPanelData.h"
#include "server/vis/refs/VIRef.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/FPProtocol";


using Hold = std::lock_guard<std::recursive_mutex>;

DSHeader* HeaderOf(VirtualInstrument* vi) {
    DataSpace* const ds = vi ? vi->GetDataBlock() : nullptr;
    return ds ? ds->Header() : nullptr;
}

MgErr SendFor(FPServerConnection* conn, uint32_t opCode, uint32_t ref, uintptr_t p0) {
    FPMsgInfo msg;
    conn->InitMsgInfo(&msg, opCode, 0, ref);
    msg.params[0] = p0;
    return conn->SendPacket(&msg, 0);
}

// Adds the connection as a remote observer of the VI, once: a repeated acknowledgement finds the
// entry and changes nothing.
void Observe(FPServerConnection* conn, VirtualInstrument* vi, FPPacketHeader const& header) {
    uint32_t const ref = header.w[kFPWordViRef];
    Hold hold(ObserversListRights());
    if (FindRemoteFPObserver(vi, conn)) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "Already added to VI's FP Observer List";
        return;
    }
    // Only the sub-panel acknowledgement carries an owner, in argument 1; for the others it is 0.
    VIReference_t const owner = header.OpCode() == kFPClientSubPanelDownloadAck ? header.Arg(1) : 0;
    if (AddRemoteFPObserver(vi, conn, static_cast<int32_t>(ref), static_cast<int32_t>(ref), owner) != mgNoErr)
        return;
    if (!GetLocalFPObserver(vi))
        if (FPObserver* const local = NewLocalFPObserver(vi)) {
            // The server's own observer takes default control only when no observer controls the
            // VI, which is checked after the remote one was added.
            if (!FPPFirstControllingObserver(vi))
                local->status = kFPObsDefaultControl;
            SetLocalFPObserver(vi, local);
        }
}

}  // namespace

// A control-only message whose reference no longer resolves is refused, as is one for a VI that
// nobody controls.
bool FPPControllerAllows(FPServerConnection* conn, uint32_t opCode, uint32_t ref) {
    FPOpInfo const* const info = FPOpCodeInfo(opCode);
    if (!info || !info->controllerOnly)
        return true;
    VirtualInstrument* const vi = PanelResolveVIRef(ref);
    if (!vi)
        return false;
    // Held until the comparison is done, so the controller cannot be taken off the list in
    // between.
    Hold hold(ObserversListRights());
    FPObserver* const controller = FPPFirstControllingObserver(vi);
    return controller && controller->GetConnection() == conn;
}

void FPPDownloadAck(FPServerConnection* conn, FPPacketHeader const& header) {
    uint32_t const op = header.OpCode();
    uint32_t const ref = header.w[kFPWordViRef];
    VirtualInstrument* const vi = PanelResolveVIRef(ref);
    DSHeader* const ds = HeaderOf(vi);
    int32_t const clientError = header.Error();
    // The VI may have gone while the client was building its panel, so a good acknowledgement can
    // end here too, with errorCode logged as 0.
    if (clientError != 0 || !ds || !IsValidDataSpace(ds)) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "Server::CommandAction: for kFPClientDownloadVIAck, received errorCode = " << clientError;
        conn->DeleteVIRef(ref);
        VIRefRelease(ref);
        // Only the client's own error closes a debugging connection. A vanished data space does
        // not, nor does any error in kFPClientDbgDownloadVIAck.
        if (conn->remoteDebug && op != kFPClientDbgDownloadVIAck && clientError != 0)
            conn->Close(clientError);
    } else {
        Observe(conn, vi, header);
        if (DataSpace* const space = vi->GetDataBlock(); space && space->Header()->frontPanel)
            DSAttachFrontPanel(space, space->Header()->frontPanel, 0, 0);
        // A panel client gets values in any case, a debugging client only for a VI with a front
        // panel.
        bool const values = !conn->remoteDebug || ds->frontPanel;
        MgErr err = mgNoErr;
        for (int32_t i = 0; values && err == mgNoErr && i < ds->dcoCount; ++i)
            err = SendFor(conn, kFPServerDCOUpdate, ref, static_cast<uintptr_t>(i));
        // The state follows only when no value message failed.
        if (err == mgNoErr)
            FPPSendVIState(conn, ref);
    }
    // Reached after success and failure alike, so the waiting asynchronous reference is finished
    // either way.
    if (op == kFPClientSubVIDownloadAck && header.Arg(0) != 0)
        FPPFinishAsyncRef(conn, header.Arg(0));
}

void FPPClientClosePanel(FPServerConnection* conn, uint32_t ref) {
    VirtualInstrument* const vi = PanelResolveVIRef(ref);
    // A reference that is not in this connection's own list is ignored, so a client cannot close
    // another client's panel.
    if (!vi || conn->FindVIRefRecListEntryIdx(ref) < 0)
        return;
    FPPCloseClientVIRefOf(conn, vi, ref);
}

MgErr FPPSendVIState(FPServerConnection* conn, uint32_t ref) {
    return SendFor(conn, kFPServerVIState, ref, 0);
}
