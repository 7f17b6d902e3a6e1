#include "server/remote/frontpanel/debug/FPDebugRequests.h"

#include "diagram/calls/ProbeServices.h"
#include "exec/code/NodeDebugFlags.h"
#include "exec/code/VIDebugHooks.h"
#include "exec/code/VIRunSteps.h"
#include "exec/dataspace/SingleStepQueue.h"
#include "exec/sched/RunQueue.h"
#include "exec/sched/VIEntryRecord.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/dataspace/PanelFlags.h"
#include "exec/sched/ExecProbeSupport.h"
#include "exec/sched/VIExecState.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "server/panel/PanelHooks.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/panelops/FPPDCOValues.h"
#include "server/remote/frontpanel/panelops/FPPDialogSenders.h"
#include "server/remote/paneldata/RTPanelData.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/FPProtocol";

// The result for a VI whose data space is gone.
constexpr MgErr kGone = 1;
constexpr MgErr kMismatch = 42;
// The single-stepping release's record and the word of its element.
constexpr uint32_t kStepRecordSize = 56;
constexpr uint32_t kStepRecordIndex = 20;
constexpr uint32_t kKeepsHiliteList = 0x80;

void Report(_DebugOutputLevel level, char const* text, int64_t value = 0, bool withValue = false) {
    DebugStream s(kSource, __LINE__, _rcsid_, level);
    s << text;
    if (withValue)
        s << value;
}

// The client's node flag table into the data space's: the same number of
// entries, or 42 and the table unchanged.
MgErr DetachDSNodeFlags(DSHeader* ds, uint8_t const* tail, uint32_t n) {
    if (!ds)
        return kGone;
    if (!ds->tableA) {
        if (n > 3)
            Report(kDWarn, "FPConnection::DetachDSNodeFlags: nHiliteTableEntries is not 0 but hiliteTablePtr is NULL!");
        return n == 0 ? mgNoErr : kMismatch;
    }
    if (n % 4 != 0 || n / 4 != static_cast<uint32_t>(ds->tableACount)) {
        Report(kDWarn, "# of NodeFlag not correct!");
        return kMismatch;
    }
    {
        DSRightsHold rights(ds);
        auto* const table = static_cast<uint32_t*>(ds->tableA);
        for (uint32_t i = 0; i < n / 4; ++i)
            table[i] = static_cast<uint32_t>(GetALong(tail + 4 * i));
    }
    // The panel flags follow the table's first node entry.
    DSRecomputePanelFlags(DataSpaceOf(ds));
    return mgNoErr;
}

// The element of tail word 20 leaves the highlight list.
MgErr DelFromHiliteList(DSHeader* ds, uint8_t const* tail, uint32_t n) {
    if (!ds || n < kStepRecordIndex + 4)
        return kGone;
    auto const index = static_cast<int32_t>(GetALong(tail + kStepRecordIndex));
    DSRightsHold rights(ds);
    QElement* const element = QEFromIdx(ds, index);
    if (!element) {
        Report(kDWarn, "QE not found, qeIndex = ", index, true);
        return kGone;
    }
    HiliteRemove(ds, element);
    return mgNoErr;
}

// Every element leaves the highlight list, unless the VI keeps it (0x80).
MgErr EmptyHiliteList(DSHeader* ds, VirtualInstrument* vi) {
    if (!ds)
        return kGone;
    if (vi->GetVIFlags() & kKeepsHiliteList)
        return mgNoErr;
    DSRightsHold rights(ds);
    // Bounded by the list's entries, so that a damaged chain ends.
    for (int64_t left = int64_t{ds->cloneCount} + 3; left > 0 && HilitePop(ds) != 0; --left) {
    }
    HiliteFree(ds);
    return mgNoErr;
}

// The element of the record goes on its run queue when it heads the
// single-stepping queue; any other stays queued (0).
MgErr ReleaseSingleStep(DSHeader* ds, uint8_t const* tail, uint32_t n) {
    if (n < kStepRecordSize)
        return kGone;
    if (!ds)
        return kMismatch;
    auto const index = static_cast<int32_t>(GetALong(tail + kStepRecordIndex));
    QElement* const element = QEFromIdx(ds, index);
    int32_t const taken = element ? DSSingleStepTakeFirst(ds, element) : -1;
    if (taken < 0) {
        Report(kDPrintf, "Wrong qIndex or No Single stepping Que !!!");
        return kMismatch;
    }
    if (taken > 0)
        EnQRunQ(element);
    return mgNoErr;
}

// Bit 0 of the request turns the VI's after-probe copies on (the answer is
// the enabling's result) or off.
MgErr SetAfterProbesState(DSHeader* ds, VirtualInstrument* vi, uint32_t state) {
    if (!ds)
        return kGone;
    if (state & 1)
        return EnableAfterProbes(vi);
    return DisableAfterProbes(vi);
}

// The element of the caller that holds the paused VI's data space, or null
// for a VI not called (free, or held by its own top-level run).
QElement* CallerForStepOut(DSHeader* ds) {
    DSRightsHold rights(ds);
    QElement* const owner = ds->viEntry.owner;
    return owner && owner != &ds->topElement && owner->ds && owner->ds != ds ? owner : nullptr;
}

// The answer of kFPGetCallerForStepOut: P1 the node of the caller's call
// site, P3 the client's reference of the caller VI; both 0 without a caller
// (or for a proxy caller).
void AnswerCallerForStepOut(FPServerConnection* conn, FPPacketHeader const& request, DSHeader* ds) {
    FPMsgInfo msg;
    conn->InitMsgInfo(&msg, kFPGetCallerForStepOutAck, 0, request.w[kFPWordViRef]);
    msg.refSeqNo = request.SeqNo();
    QElement* const caller = ds ? CallerForStepOut(ds) : nullptr;
    auto* const callerVI = caller ? static_cast<VirtualInstrument*>(caller->ds->vi) : nullptr;
    // A proxy caller is not stepped out into.
    if (callerVI && callerVI->GetVIType() != VirtualInstrument::kPxCallerVI) {
        auto const* const site = static_cast<VICallSite const*>(caller->callSite);
        msg.params[1] = site ? static_cast<uint32_t>(site->node) : 0;
        msg.params[3] = FPPFindVIRefOfVI(conn, callerVI);
    }
    conn->SendPacket(&msg, 0);
}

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

MgErr OpenPanel(FPServerConnection* conn, VirtualInstrument* vi, DSHeader* h, FPPacketHeader const& request) {
    DataSpace* const ds = vi->GetDataBlock();
    h->panelActive = 1;
    DSAttachFrontPanel(ds, h->frontPanel, 0, 0);
    return FPPSendDCOValues(conn, h, request.w[kFPWordViRef]);
}

}  // namespace

DSHeader* FPPGivenLiveDS(FPServerConnection* conn, FPPacketHeader const& request, VirtualInstrument** vi) {
    *vi = conn->GivenVI(request.w[kFPWordViRef]);
    DataSpace* const ds = *vi ? (*vi)->GetDataBlock() : nullptr;
    DSHeader* const h = ds ? ds->Header() : nullptr;
    return h && IsValidDataSpace(h) ? h : nullptr;
}

bool FPPDebugRequest(FPServerConnection* conn, FPPacketHeader const& request, uint8_t const* tail,
                     uint32_t tailSize) {
    VirtualInstrument* vi = nullptr;
    DSHeader* const ds = FPPGivenLiveDS(conn, request, &vi);
    if (!tail)
        tailSize = 0;
    switch (request.OpCode()) {
    case kFPReqNodeFlags:
        Send(conn, kFPNodeFlag, request, mgNoErr, false);
        return true;
    case kFPNodeFlag:
        Answer(conn, kFPNodeFlagAck, request, DetachDSNodeFlags(ds, tail, tailSize));
        return true;
    case kFPDelQEFromHiliteList:
        Answer(conn, kFPDelQEFromHiliteListAck, request, DelFromHiliteList(ds, tail, tailSize));
        return true;
    case kFPEmptyHiliteList:
        Answer(conn, kFPEmptyHiliteListAck, request, EmptyHiliteList(ds, vi));
        return true;
    case kFPClientGetProbeValue: {
        FPMsgInfo msg;
        conn->InitMsgInfo(&msg, kFPServerProbeValue, 0, request.w[kFPWordViRef]);
        msg.refSeqNo = request.SeqNo();
        msg.params[0] = request.Arg(0);
        conn->SendPacket(&msg, 0);
        return true;
    }
    case kFPDeQSSQ:
        Answer(conn, kFPDeQSSQAck, request, ReleaseSingleStep(ds, tail, tailSize));
        return true;
    case kFPSetVIState:
        if (ds) {
            vi->SetVIInstrState(request.Arg(0));
            SetVINeedsState(vi, request.Arg(1));
        }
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
    case kFPSetDSNodeFlags:
        // The flags of a node named by its id need a node list by id, which
        // this engine's data spaces do not keep (their node flags go by
        // index, request 73): the client hears that, not a silence.
        Answer(conn, kFPSetDSNodeFlagsAck, request, mgNotSupported);
        return true;
    case kFPSetAfterProbesState:
        Answer(conn, kFPSetAfterProbesStateAck, request, SetAfterProbesState(ds, vi, request.Arg(0)));
        return true;
    case kFPGetCallerForStepOut:
        AnswerCallerForStepOut(conn, request, ds);
        return true;
    case kFPExecOpenFP:
        Answer(conn, kFPExecOpenFPAck, request, ds ? OpenPanel(conn, vi, ds, request) : kGone);
        return true;
    case kFPClientDbgMsg104:
        if (request.Error() != 0) {
            conn->Close(request.Error());
            return true;
        }
        if (Send(conn, kFPServerDbgVIState, request, mgNoErr, false) == mgNoErr)
            Send(conn, kFPServerAddHiliteVI, request, mgNoErr, false);
        return true;
    default:
        return false;
    }
}
