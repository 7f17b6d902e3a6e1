#include "server/remote/frontpanel/commands/FPDownloadAck.h"

#include <mutex>

#include "context/app/ContextServices.h"
#include "context/app/ZBContext.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/dataspace/PanelFlags.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/report/DebugStream.h"
#include "server/panel/FPObjRefMappings.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/panel/PanelHooks.h"
#include "server/panel/RZBObjectReferenceMapping.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/debug/FPDebugTransfer.h"
#include "server/remote/frontpanel/commands/FPServerHandlers.h"
#include "server/remote/frontpanel/debug/RDProtocolGlobals.h"
#include "server/remote/frontpanel/panelops/FPPControl.h"
#include "server/remote/frontpanel/panelops/FPPDCOValues.h"
#include "server/remote/paneldata/RTPanelData.h"
#include "server/vis/dispatch/ZBObjRef.h"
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

// The VI keeps a local observer: created with status when it has none.
void EnsureLocalObserver(VirtualInstrument* vi, int32_t status) {
    if (GetLocalFPObserver(vi))
        return;
    if (FPObserver* const local = NewLocalFPObserver(vi)) {
        local->status = status;
        SetLocalFPObserver(vi, local);
    }
}

// The client observes the VI; false when it did already or could not.
bool Observe(FPServerConnection* conn, VirtualInstrument* vi, FPPacketHeader const& header) {
    uint32_t const ref = header.w[kFPWordViRef];
    Hold hold(ObserversListRights());
    if (FindRemoteFPObserver(vi, conn)) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "Already added to VI's FP Observer List";
        return false;
    }
    VIReference_t const owner = header.OpCode() == kFPClientSubPanelDownloadAck ? header.Arg(1) : 0;
    if (AddRemoteFPObserver(vi, conn, static_cast<int32_t>(ref), static_cast<int32_t>(ref), owner) != mgNoErr)
        return false;
    EnsureLocalObserver(vi, FPPFirstControllingObserver(vi) ? kFPObsNoControl : kFPObsDefaultControl);
    return true;
}

// A subpanel's VI sits in the panel of its owner, when the client shows it.
void JoinOwnerPanel(FPServerConnection* conn, VirtualInstrument* vi, VIReference_t ownerRef) {
    VirtualInstrument* const owner = ownerRef ? PanelResolveVIRef(ownerRef) : nullptr;
    if (!owner)
        return;
    Hold hold(ObserversListRights());
    if (FPObserver* const observer = FindRemoteFPObserver(owner, conn))
        observer->AddSubPanelVI(vi);
}

// Every published object reference of the VI, into the connection's mapping.
void MapObjectReferences(FPServerConnection* conn, VirtualInstrument* vi) {
    RZBObjectReferenceMapping* const process = FPProcessMapping();
    for (int32_t i = 0; process && i < process->NElts(); ++i) {
        ZBObjReferenceInfo const* const info = process->GetNthElt(i);
        if (!info)
            continue;
        ZBObjRef* object = nullptr;
        if (ZBObjRefResolve(info->local, &object) != mgNoErr || !object) {
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
                << "FPServerConnection::CommandAction: local objRef in gObjRefMapping does not resolve!";
            continue;
        }
        if (object->GetOwnerVI() == vi)
            FPAddToConnection(conn, *info);
    }
}

void Failed(FPServerConnection* conn, VirtualInstrument* vi, FPPacketHeader const& header) {
    uint32_t const ref = header.w[kFPWordViRef];
    int32_t const clientError = header.Error();
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
        << "Server::CommandAction: for kFPClientDownloadVIAck, received errorCode = " << clientError;
    // The client lets go of the VI whole: an observer an earlier
    // acknowledgement made, the clone made for it and the run mode go with
    // the reference, which the close no longer finds.
    if (vi) {
        FPPCloseClientVIRefOf(conn, vi, ref);
    } else {
        conn->DeleteVIRef(ref);
        VIRefRelease(ref);
    }
    if (header.OpCode() == kFPClientDbgDownloadVIAck)
        FPPEndDbgTransfer(conn, ref);
    // The debugging acknowledgement's error does not end the connection.
    if (conn->remoteDebug && header.OpCode() != kFPClientDbgDownloadVIAck && clientError != 0)
        conn->Close(clientError);
}

// What a debugging client is sent once it built a VI: the whole debugging
// state when the server took more than one client since it started; else,
// in an engine hosted as a client library, a request for its node flags;
// else the whole state when the context's conception flag 0x100 asks for
// it, and the request otherwise.
uint32_t DebugStateOp(FPServerConnection const* conn) {
    RDProtocolGlobals const* const server = RDServerOf(conn->rdContext);
    if (server && server->GetAcceptedCount() > 1)
        return kFPServerDbgVIStateFull;
    auto const hosted = GetContextServices().isHostedClient;
    if (hosted && hosted())
        return kFPReqNodeFlags;
    return conn->rdContext && conn->rdContext->HasConceptionFlag0x100() ? kFPServerDbgVIStateFull : kFPReqNodeFlags;
}

MgErr Built(FPServerConnection* conn, VirtualInstrument* vi, DSHeader* ds, FPPacketHeader const& header) {
    uint32_t const op = header.OpCode();
    uint32_t const ref = header.w[kFPWordViRef];
    if (Observe(conn, vi, header) && ds->frontPanel)
        DSAttachFrontPanel(DataSpaceOf(ds), ds->frontPanel, 0, 0);
    if (conn->remoteDebug && op != kFPClientSubVIDownloadAck) {
        {
            Hold hold(ObserversListRights());
            EnsureLocalObserver(vi, kFPObsControl);
        }
        FPMsgInfo msg;
        conn->InitMsgInfo(&msg, DebugStateOp(conn), 0, ref);
        conn->SendPacket(&msg, 0);
    }
    if (op == kFPClientSubPanelDownloadAck)
        JoinOwnerPanel(conn, vi, header.Arg(1));
    MgErr err = !conn->remoteDebug || ds->frontPanel ? FPPSendDCOValues(conn, ds, ref) : mgNoErr;
    if (err == mgNoErr)
        err = FPPSendVIState(conn, ref);
    if (err == mgNoErr)
        MapObjectReferences(conn, vi);
    // The acknowledgement of the VI a debugging transfer waits on carries it
    // on: to the clones, or, for a clone's, to its end.
    if (op == kFPClientDbgDownloadVIAck)
        FPPEndDbgTransfer(conn, ref);
    else if (conn->remoteDebug && op != kFPClientSubVIDownloadAck)
        FPPContinueDbgTransfer(conn, ref);
    return err;
}

}  // namespace

void FPPDownloadAck(FPServerConnection* conn, FPPacketHeader const& header) {
    uint32_t const ref = header.w[kFPWordViRef];
    // Only a reference the connection was given: a client neither observes
    // nor releases another's VI.
    VirtualInstrument* const vi = conn->GivenVI(ref);
    DSHeader* const ds = HeaderOf(vi);
    if (conn->FindVIRefRecListEntryIdx(ref) < 0)
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn)
            << "Server::CommandAction: acknowledgement for VI reference " << ref << " the client was not given";
    else if (header.Error() != 0 || !ds || !IsValidDataSpace(ds))
        Failed(conn, vi, header);
    else
        Built(conn, vi, ds, header);
    if (header.OpCode() == kFPClientSubVIDownloadAck && header.Arg(0) != 0)
        FPPFinishAsyncRef(conn, header.Arg(0));
}
