// Requests on the VI of the request's channel. Without the VI the action is
// skipped; the acknowledgement, if any, carries the table's error for that.
#include <mutex>

#include "context/execbehavior/RTOpCodes.h"
#include "context/execbehavior/RTProtocol.h"
#include "diagram/calls/DSNodeDebugFlags.h"
#include "editor/base/ExecRecordAccess.h"
#include "exec/code/CodeMessages.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/kernel/ExecContextCommands.h"
#include "exec/sched/ExecProbeSupport.h"
#include "exec/sched/VIExecState.h"
#include "panel/fpdata/TransferData.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/remote/commands/RTCommandHooks.h"
#include "server/remote/commands/RTCommandRequests.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTSingleStep.h"
#include "server/remote/packets/HTPPacket.h"
#include "server/remote/paneldata/RTPanelData.h"
#include "vi/VirtualInstrument.h"

namespace {

constexpr MgErr kNoVIErr = 1026;
constexpr MgErr kVIStateErr = 1000;
constexpr MgErr kNoDisplayErr = 1004;
constexpr MgErr kNoChannelErr = 1011;
constexpr uint32_t kExecNibble = 0xF;
constexpr uint32_t kExecNibbleFreeRunRefused = 4;

RTCommandHooks const& Hooks() {
    return GetRTCommandHooks();
}

int32_t Param(RTCommandArgs const& args, size_t offset) {
    return static_cast<int32_t>(args.Word(offset));
}

// Acknowledges with the VI's link object: the action's error, or noVIError
// without the VI.
int32_t AckOnVI(RTCommandArgs const& args, MgErr noVIError, MgErr (*action)(RTCommandArgs const& args)) {
    MgErr const err = args.vi ? action(args) : noVIError;
    RTAckRequest(args, args.linkObj, args.HostChannel(), err);
    return 1;
}

// Runs the action when there is a VI; no answer.
int32_t OnVI(RTCommandArgs const& args, void (*action)(RTCommandArgs const& args)) {
    if (args.vi)
        action(args);
    return 1;
}

template <class... A, class... P>
void Call(void (*hook)(A...), P... args) {
    if (hook)
        hook(args...);
}

uint32_t ExecNibble(VirtualInstrument const* vi) {
    return vi->GetExecState() & kExecNibble;
}

MgErr SetFreeRunIfAllowed(RTCommandArgs const& args, void (*set)(VirtualInstrument* vi)) {
    uint32_t const nibble = ExecNibble(args.vi);
    if (nibble == 0 || nibble == kExecNibbleFreeRunRefused)
        return kVIStateErr;
    set(args.vi);
    return mgNoErr;
}

struct DSByteRequest {
    int32_t opCode;
    RTDSByte which;
    size_t offset;
    bool setsInstrState;  // word 36 is the VI's instrument-state word too
};

constexpr DSByteRequest kDSByteRequests[] = {
    {kOpDSWindowStatus, RTDSByte::windowOpen, 55, false},
    {kOpSetLoggingFlag, RTDSByte::logging, 41, true},
    {kOpSetviWindowFlag, RTDSByte::window, 47, false},
    {kOpSetviSuspendFlag, RTDSByte::suspend, 49, false},
};

}  // namespace

int32_t RTSetUpdateMode(RTEmbConnection*, RTCommandArgs const& args) {
    MgErr err = mgNoErr;
    if (!args.vi)
        err = kNoDisplayErr;
    else if (!args.channel)
        err = kNoChannelErr;
    else if (args.OpCode() == kOpContinuousUpdate)
        args.channel->flags |= kChanRemoteDebug;
    else
        args.channel->flags &= ~uint32_t{kChanRemoteDebug};
    RTAckRequest(args, args.linkObj, args.HostChannel(), err);
    return 1;
}

int32_t RTGetDCOVal(RTEmbConnection*, RTCommandArgs const& args) {
    return OnVI(args, [](RTCommandArgs const& a) { Call(Hooks().scheduleDCOUpdate, a.vi, Param(a, kHTPParams)); });
}

int32_t RTCodeDCODfltMsg(RTEmbConnection* conn, RTCommandArgs const& args) {
    if (args.vi && !(args.vi->GetVIFlags3() & VirtualInstrument::kRemoteVI))
        Call(Hooks().setDCODefault, args.ds, Param(args, kHTPParams));
    return RTGetDCOVal(conn, args);
}

int32_t RTDSFPHeapStatus(RTEmbConnection* conn, RTCommandArgs const& args) {
    // The dispatch finds a VI only through its channel, which keeps the
    // host's heap number.
    if (args.vi && args.ds) {
        uint32_t const heap = args.Word(kHTPParams);
        if (heap)
            RTSendForRequest(conn, args, kOpVIStateInfo, args.linkObj);
        Call(Hooks().setDataSpaceByte, args.ds, RTDSByte::windowOpen, args.Byte(55));
        if (args.channel)
            args.channel->words[2] = heap;
        Call(Hooks().attachFPHeap, args.ds, heap);
    }
    RTAckRequest(args, args.linkObj, args.HostChannel(), mgNoErr);
    if (args.vi)
        ReportLocalFPObserverStatus(conn, args.vi);
    return 1;
}

int32_t RTSetDSByte(RTEmbConnection*, RTCommandArgs const& args) {
    for (DSByteRequest const& r : kDSByteRequests) {
        if (r.opCode != static_cast<int32_t>(args.OpCode()))
            continue;
        if (args.vi && r.setsInstrState)
            args.vi->SetVIInstrState(args.Word(kHTPParams));
        if (args.ds)
            Call(Hooks().setDataSpaceByte, args.ds, r.which, args.Byte(r.offset));
    }
    if (args.replyOpCode)
        RTAckRequest(args, args.linkObj, args.HostChannel(), mgNoErr);
    return 1;
}

int32_t RTSetVIState(RTEmbConnection*, RTCommandArgs const& args) {
    return AckOnVI(args, mgNoErr, [](RTCommandArgs const& a) {
        a.vi->SetVIInstrState(a.Word(kHTPParams));
        SetVINeedsState(a.vi, a.Word(kHTPParams + 4));
        return MgErr{mgNoErr};
    });
}

int32_t RTSetDSNodeDebugFlags(RTEmbConnection*, RTCommandArgs const& args) {
    return AckOnVI(args, mgNoErr, [](RTCommandArgs const& a) {
        if (a.ds)
            SetDSNodeDebugFlagsOfVI(a.ds->Header(), Param(a, kHTPParams), static_cast<uint8_t>(a.Word(kHTPParams + 4)),
                                    Param(a, kHTPParams + 8));
        return MgErr{mgNoErr};
    });
}

int32_t RTUpdateStepDebugFlags(RTEmbConnection*, RTCommandArgs const& args) {
    return AckOnVI(args, mgNoErr, [](RTCommandArgs const& a) {
        if (a.ds)
            a.ds->Header()->debugFlags = a.Byte(43);
        return MgErr{mgNoErr};
    });
}

int32_t RTDelQEFromHiliteList(RTEmbConnection*, RTCommandArgs const& args) {
    return AckOnVI(args, mgNoErr, [](RTCommandArgs const& a) {
        Call(Hooks().removeFromHiliteList, a.ds, Param(a, kHTPParams + 20));
        return MgErr{mgNoErr};
    });
}

int32_t RTCanGo(RTEmbConnection*, RTCommandArgs const& args) {
    return AckOnVI(args, kNoVIErr, [](RTCommandArgs const& a) {
        if (ExecNibble(a.vi) == 0)
            return kVIStateErr;
        auto const canGo = Hooks().canGo;
        return canGo ? canGo(a.vi, a.ds) : MgErr{mgNoErr};
    });
}

int32_t RTCallGoProc(RTEmbConnection*, RTCommandArgs const& args) {
    return AckOnVI(args, kNoVIErr, [](RTCommandArgs const& a) {
        Call(Hooks().callGoProc, a.ds, static_cast<int32_t>(static_cast<int16_t>(a.Half(48))));
        return MgErr{mgNoErr};
    });
}

int32_t RTSetVIFreeRun(RTEmbConnection*, RTCommandArgs const& args) {
    return AckOnVI(args, kNoVIErr, [](RTCommandArgs const& a) { return SetFreeRunIfAllowed(a, VISetFreeRun); });
}

int32_t RTSetVINoFreeRun(RTEmbConnection*, RTCommandArgs const& args) {
    return AckOnVI(args, kNoVIErr, [](RTCommandArgs const& a) { return SetFreeRunIfAllowed(a, VIClearFreeRun); });
}

int32_t RTResetVI(RTEmbConnection*, RTCommandArgs const& args) {
    return AckOnVI(args, kNoVIErr, [](RTCommandArgs const& a) { return a.ds ? ExecResetVI(a.ds, 1) : MgErr{mgNoErr}; });
}

int32_t RTResume(RTEmbConnection*, RTCommandArgs const& args) {
    return AckOnVI(args, kNoVIErr, [](RTCommandArgs const& a) {
        Call(Hooks().resumeVI, a.vi, a.ds);
        return MgErr{mgNoErr};
    });
}

int32_t RTEmptyHiliteList(RTEmbConnection*, RTCommandArgs const& args) {
    return AckOnVI(args, kNoVIErr, [](RTCommandArgs const& a) {
        Call(Hooks().disposeHiliteList, a.ds);
        return MgErr{mgNoErr};
    });
}

int32_t RTSetAfterProbesState(RTEmbConnection*, RTCommandArgs const& args) {
    return AckOnVI(args, kNoVIErr, [](RTCommandArgs const& a) {
        uint32_t const state = a.Word(kHTPParams);
        a.vi->SetVIInstrState(state);
        if (!(state & 1)) {
            auto const disable = Hooks().disableAfterProbes;
            return disable ? disable(a.vi) : MgErr{mgNoErr};
        }
        MgErr const err = EnableAfterProbes(a.vi);
        if (err)
            a.vi->SetVIInstrState(state & ~uint32_t{1});
        return err;
    });
}

int32_t RTRetryCore(RTEmbConnection*, RTCommandArgs const& args) {
    return AckOnVI(args, mgNoErr, [](RTCommandArgs const& a) {
        Call(Hooks().retryVI, a.vi, a.ds);
        return MgErr{mgNoErr};
    });
}

int32_t RTSetOrClearVIFlags(RTEmbConnection*, RTCommandArgs const& args) {
    return AckOnVI(args, mgNoErr, [](RTCommandArgs const& a) {
        uint32_t const bits = a.Word(kHTPParams + 4);
        uint32_t const flags = a.vi->GetVIFlags();
        a.vi->SetVIFlags(a.Word(kHTPParams) ? (flags | bits) : (flags & ~bits));
        return MgErr{mgNoErr};
    });
}

int32_t RTDeQNodeFlagEnQRunQ(RTEmbConnection*, RTCommandArgs const& args) {
    RTDeQNodeFlagEnQRunQ(args.protocol, args.ds ? DataSpaceHeader(args.ds) : nullptr, args.header);
    return 1;
}

int32_t RTEmptySSQAndEnQRunQ(RTEmbConnection*, RTCommandArgs const& args) {
    return AckOnVI(args, mgNoErr, [](RTCommandArgs const& a) {
        Call(Hooks().emptySSQ, a.vi);
        return MgErr{mgNoErr};
    });
}

int32_t RTGetCallerForStepOut(RTEmbConnection* conn, RTCommandArgs const& args) {
    if (args.vi)
        RTSendForRequest(conn, args, kOpGetCallerForStepOutAck, args.linkObj);
    else
        RTAckRequest(args, nullptr, args.HostChannel(), mgArgErr);
    return 1;
}

int32_t RTSetPriority(RTEmbConnection*, RTCommandArgs const& args) {
    return AckOnVI(args, mgNoErr, [](RTCommandArgs const& a) {
        a.vi->SetPriority(static_cast<int16_t>(a.Half(48)));
        return MgErr{mgNoErr};
    });
}

int32_t RTFPDCOOpFlagsSet(RTEmbConnection*, RTCommandArgs const& args) {
    return OnVI(args, [](RTCommandArgs const& a) {
        DSHeader const* const h = a.ds ? a.ds->Header() : nullptr;
        uint32_t const index = a.Word(kHTPParams);
        if (!h || h->dcoTableOffset == 0 || h->dcoCount < 0 || index >= static_cast<uint32_t>(h->dcoCount))
            return;
        Call(Hooks().setDCOOpFlags, a.ds, static_cast<int32_t>(index), static_cast<uint8_t>(a.Word(kHTPParams + 4)),
             static_cast<uint8_t>(a.Word(kHTPParams + 8)));
    });
}

int32_t RTCodeSetAllDfltMsg(RTEmbConnection*, RTCommandArgs const& args) {
    return OnVI(args, [](RTCommandArgs const& a) {
        if (a.ds)
            CallSetAllDfltsProc(a.ds, Param(a, kHTPParams));
    });
}

int32_t RTSetPTabCallFlags(RTEmbConnection*, RTCommandArgs const& args) {
    return OnVI(args, [](RTCommandArgs const& a) {
        Call(Hooks().setPTabCallFlags, a.ds, Param(a, kHTPParams + 4), a.Word(kHTPParams));
    });
}

int32_t RTReqHiliteFlags(RTEmbConnection* conn, RTCommandArgs const& args) {
    if (args.vi)
        RTSendForRequest(conn, args, kOpRZBRetHiliteFlags, args.linkObj);
    return 1;
}

int32_t RTClearChartHistory(RTEmbConnection*, RTCommandArgs const& args) {
    return OnVI(args, [](RTCommandArgs const& a) {
        if (a.ds && HasFPObjectTable(a.ds->Header()))
            Call(Hooks().clearChartHistory, a.vi, Param(a, kHTPParams), Param(a, kHTPParams + 4));
    });
}

int32_t RTSignalFPActivity(RTEmbConnection*, RTCommandArgs const& args) {
    return OnVI(args, [](RTCommandArgs const& a) {
        if (a.ds)
            zb::fpdata::SignalFPActivity(a.ds->Header());
    });
}

int32_t RTControlVI(RTEmbConnection*, RTCommandArgs const& args) {
    return OnVI(args, [](RTCommandArgs const& a) {
        {
            std::lock_guard<std::recursive_mutex> hold(ObserversListRights());
            if (FPObserver* const observer = GetLocalFPObserver(a.vi))
                observer->SetFPObserverStatusInternal(1);
        }
        Call(Hooks().releaseControl, a.vi, a.Word(kHTPParams) != 4 ? 1 : 0, 1);
    });
}

int32_t RTRunSmartProbe(RTEmbConnection*, RTCommandArgs const& args) {
    return AckOnVI(args, kNoVIErr, [](RTCommandArgs const& a) {
        int32_t const probe = Param(a, kHTPParams);
        if (probe <= 0)
            return MgErr{mgArgErr};
        Call(Hooks().runSmartProbe, a.ds, probe);
        return MgErr{mgNoErr};
    });
}
