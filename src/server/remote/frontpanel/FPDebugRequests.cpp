/*
 * Performs a debugging client's request on the VI named in its packet and replies over the same
 * connection. FPPDebugRequest resolves the reference once through LiveDS, and the state, flag and
 * panel requests touch the VI only when that gave a live data space. Replies are built by Send
 * from the request, so they carry its VI reference.
 */
#include "server/remote/frontpanel/FPDebugRequests.h"

#include "exec/code/NodeDebugFlags.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/dataspace/PanelFlags.h"
#include "exec/sched/VIExecState.h"
#include "manager/app/ZBCodeABI.h"
#include "server/panel/PanelHooks.h"
#include "server/remote/frontpanel/FPConnection.h"
#include "server/remote/paneldata/RTPanelData.h"
#include "vi/VirtualInstrument.h"

namespace {

enum : uint32_t {
    kFPServerAddHiliteVI = 69,
    kFPSetVIState = 72,
    kFPSetDSNodeDBGFlags = 73,
    kFPExecOpenFP = 83,
    kFPClientDbgMsg104 = 104,
    kFPSetVIStateAck = 100,
    kFPSetDSNodeDBGFlagsAck = 101,
    kFPExecOpenFPAck = 107,
};

// The result for a VI whose data space is gone.
constexpr MgErr kGone = 1;

// With answer set, refSeqNo takes the request's sequence number so that the client can pair the
// two: request 12 gets a reply with refSeqNo 12. Without it the message is a plain notice and
// result is ignored.
MgErr Send(FPServerConnection* conn, uint32_t opCode, FPPacketHeader const& request, MgErr result, bool answer) {
    FPMsgInfo msg;
    conn->InitMsgInfo(&msg, opCode, 0, request.w[kFPWordViRef]);
    if (answer) {
        msg.refSeqNo = request.SeqNo();
        msg.error = result;
    }
    return conn->SendPacket(&msg, 0);
}

MgErr Answer(FPServerConnection* conn, uint32_t opCode, FPPacketHeader const& request, MgErr result) {
    return Send(conn, opCode, request, result, true);
}

// The live data space of the request's VI, or null.
DSHeader* LiveDS(FPPacketHeader const& request, VirtualInstrument** vi) {
    *vi = PanelResolveVIRef(request.w[kFPWordViRef]);
    // A returned header means that *vi is set too. After a null return *vi may still be a VI, so
    // callers test the header and not vi.
    DataSpace* const ds = *vi ? (*vi)->GetDataBlock() : nullptr;
    DSHeader* const h = ds ? ds->Header() : nullptr;
    return h && IsValidDataSpace(h) ? h : nullptr;
}

// Attaches the panel before its values go out, one message per index from 0 to dcoCount - 1. The
// first failed send ends the loop and becomes the result: with dcoCount 3 and a failure at index
// 1, index 2 is not sent.
MgErr OpenPanel(FPServerConnection* conn, VirtualInstrument* vi, DSHeader* h, FPPacketHeader const& request) {
    DataSpace* const ds = vi->GetDataBlock();
    h->panelActive = 1;
    DSAttachFrontPanel(ds, h->frontPanel, 0, 0);
    MgErr first = mgNoErr;
    for (int32_t i = 0; first == mgNoErr && i < h->dcoCount; ++i) {
        FPMsgInfo msg;
        conn->InitMsgInfo(&msg, kFPServerDCOUpdate, 0, request.w[kFPWordViRef]);
        msg.params[0] = static_cast<uintptr_t>(i);
        first = conn->SendPacket(&msg, 0);
    }
    return first;
}

}  // namespace

bool FPPDebugRequest(FPServerConnection* conn, FPPacketHeader const& request) {
    VirtualInstrument* vi = nullptr;
    DSHeader* const ds = LiveDS(request, &vi);
    switch (request.OpCode()) {
    case kFPSetVIState:
        if (ds) {
            vi->SetVIInstrState(request.Arg(0));
            SetVINeedsState(vi, request.Arg(1));
        }
        // The acknowledgement goes out for a missing VI as well, with kGone as its error.
        Answer(conn, kFPSetVIStateAck, request, ds ? mgNoErr : kGone);
        return true;
    case kFPSetDSNodeDBGFlags:
        if (ds)
            SetDSNodeDebugFlags(ds, static_cast<int32_t>(request.Arg(0)), static_cast<uint8_t>(request.Arg(1)),
                                static_cast<int32_t>(request.Arg(2)));
        // The answer carries the request's own error word, also for a VI
        // that is gone.
        Answer(conn, kFPSetDSNodeDBGFlagsAck, request, request.Error());
        return true;
    case kFPExecOpenFP:
        // OpenPanel runs while the arguments are evaluated, so the value messages are handed to
        // the connection before the acknowledgement.
        Answer(conn, kFPExecOpenFPAck, request, ds ? OpenPanel(conn, vi, ds, request) : kGone);
        return true;
    case kFPClientDbgMsg104:
        // A request that arrives with an error closes the connection with that error and still
        // counts as performed.
        if (request.Error() != 0) {
            conn->Close(request.Error());
            return true;
        }
        // The second notice follows only when the first was accepted.
        if (Send(conn, kFPServerDbgVIState, request, mgNoErr, false) == mgNoErr)
            Send(conn, kFPServerAddHiliteVI, request, mgNoErr, false);
        return true;
    default:
        return false;
    }
}
