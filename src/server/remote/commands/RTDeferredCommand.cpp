/*
 * Carries out host commands once they reach the user-interface thread. RTEmbDeferredCommandAction
 * first deals with the next header read, then sorts by op-code: the resets go to ResetAndAnswer,
 * the quit to WQuit, and the rest to OnVI if the VI is still valid. VI and protocol travel as
 * plain integers, so the VI is checked with IsValidVI before use, and the protocol with
 * IsValidRTProtocol before an acknowledgement or a channel lookup.
 */
#include "server/remote/commands/RTDeferredCommand.h"

#include <algorithm>
#include <string>

#include "context/execbehavior/RTOpCodes.h"
#include "context/execbehavior/RTProtocol.h"
#include "editor/events/ModuleEntry.h"
#include "editor/vistate/VIExecStates.h"
#include "editor/vistate/VIStateNotices.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/kernel/ExecContextCommands.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/RunQueue.h"
#include "exec/sched/VIEntryRecord.h"
#include "linker/vihooks/VITestSet.h"
#include "manager/report/DebugStream.h"
#include "server/remote/commands/RTCommandHooks.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/download/RTStateSenders.h"
#include "server/remote/paneldata/RTVINotices.h"
#include "server/remote/paneldata/RTVISenders.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/rtprotocolsupp";

// kOpDoResetCommand resets the VI through its context, kOpDoReset its data
// space; either answers with its acknowledgement and the VI's state.
void ResetAndAnswer(RTProtocol* protocol, VirtualInstrument* vi, int32_t opCode, uint32_t value, uint32_t seq) {
    // A VI that is gone still gets an answer, so the host is not left waiting: error 1, a null
    // link object, and the host's own value and sequence number.
    bool const known = IsValidVI(vi) != 0;
    MgErr err = mgNoErr;
    if (!known) {
        DebugStream report(kSource, __LINE__, _rcsid_, kDPrintf);
        report << "Reset Fails:ref = ";
        if (opCode == kOpDoResetCommand)
            report << DbgFmtPtr(nullptr);
        else
            report << 0;
        report << " not in memory. Remote ref = " << static_cast<long>(value);
        err = 1;
    } else if (opCode == kOpDoResetCommand) {
        err = ExecDoResetCommand(vi);
    } else {
        // err stays mgNoErr on this branch, so kOpDoReset of a VI in memory is acknowledged as a
        // success.
        ExecReset(vi->GetDataBlock(), 0);
    }
    // Tested after the reset, not before it: the VI is reset even when the protocol is gone, and
    // just the acknowledgement and the state are dropped.
    if (!IsValidRTProtocol(protocol))
        return;
    uint32_t const reply = opCode == kOpDoResetCommand ? kOpDoResetCommandAck : kOpDoResetAck;
    PostAckToHost(protocol, known ? vi->GetLinkObj() : nullptr, value, reply, err, seq, 0);
    if (known)
        RTSendVIStateInfo(vi);
}

// The VI and its channel's reserved counts moved by the delta, each kept at
// 0 or more.
void AddToReservedCount(RTProtocol* protocol, VirtualInstrument* vi, int32_t delta) {
    // Added and clamped as int32_t before the cast to 16 bits: a count of 1 with a delta of -3
    // gives 0, where casting -2 would store 65534.
    int32_t const count = std::max(0, int32_t{vi->GetReserveCount()} + delta);
    vi->SetReserveCount(static_cast<uint16_t>(count));
    auto const channelOf = GetRTChannelHooks().ezbChannel;
    void* const linkObj = vi->GetLinkObj();
    // Without a valid protocol, a link object or the channel hook there is no channel to update,
    // but the VI's own count has already moved.
    ChanInfo* const chan = IsValidRTProtocol(protocol) && linkObj && channelOf
                               ? FindVIChannel(protocol, channelOf(linkObj))
                               : nullptr;
    // The channel's count moves from its own value and is not copied from the VI's, so the two may
    // differ: VI 2 and channel 0 with a delta of -1 become 1 and 0.
    if (chan)
        chan->reservedCount = static_cast<int16_t>(std::max(0, chan->reservedCount + delta));
    unsigned char const* const name = vi->Identity().GetQualifiedPName();
    // The name is a length byte followed by its characters; a null name is logged as empty text.
    std::string const text(name ? reinterpret_cast<char const*>(name + 1) : "", name ? name[0] : 0);
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << text.c_str() << "'s ReservedCount =" << count;
}

// The host finished the subVI service an element of the VI waited for: the
// element runs on, unless it is already on a queue or the data space has
// no element of that index.
void FinishSubVIService(VirtualInstrument* vi, intptr_t index) {
    DataSpace* const ds = vi->GetDataBlock();
    QElement* const element = ds ? QEFromIdx(ds->Header(), static_cast<int32_t>(index)) : nullptr;
    if (element && !ElementIsLinked(element))
        EnQRunQ(element);
}

// The VI's after-probes state the host set, told back to a serving host.
void SetAfterProbesState(VirtualInstrument* vi, intptr_t value) {
    auto const state = static_cast<uint32_t>(value);
    vi->SetVIInstrState(state);
    RTSendVIMessage(vi, kOpInvalAfterProbesButton, {{2, state}}, false);
}

// The rows on a VI in memory: the state notices the host is sent again, the
// suspended state and the reserved counts.
void OnVI(RTProtocol* protocol, int32_t opCode, VirtualInstrument* vi, intptr_t value) {
    switch (opCode) {
    // These op-codes need no action here. They are listed so that they do not reach the default
    // case and its warning.
    case kOpDrawReservedVI:
    case kOpDrawSetVIActive:
    case kOpSetVIRunning:
    case kOpExecOpenFP:
    case kOpExecCloseFP:
        return;
    case kOpSetVIRetryingAck:
        RTSendVIStateNotice(VINotice::kNoticeSetVIRetrying, vi, 0, 0);
        return;
    case kOpSetVIResumingAck:
        RTSendVIStateNotice(VINotice::kNoticeSetVIResuming, vi, 0, 0);
        return;
    case kOpDrawClearVIReserved:
        RTSendVIStateNotice(VINotice::kNoticeDrawClearVIReserved, vi, 0, 0);
        return;
    case kOpDrawSetVIBad:
        RTSendVIStateNotice(VINotice::kNoticeDrawSetVIBad, vi, 0, 0);
        // The hook is optional and runs after the notice has been sent.
        if (auto const reset = GetRTCommandHooks().panelsStateReset)
            reset(vi);
        return;
    case kOpDrawSetVIIdle:
        // Unlike the other notices here, the idle ones carry the event's value on.
        RTSendVIStateNotice(VINotice::kRTSendVIIdle, vi, value, 0);
        SendVINotice(VINotice::kFPPNotifyVIIdle, vi, value);
        return;
    case kOpSetVISuspended:
        vistate::VISetSuspended(vi);
        return;
    case kOpIncDecReservedCount:
        AddToReservedCount(protocol, vi, static_cast<int32_t>(value));
        return;
    case kOpSubFinishService:
        FinishSubVIService(vi, value);
        return;
    case kOpInvalAfterProbesButton:
        SetAfterProbesState(vi, value);
        return;
    default:
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "HandleRemoteVIEvent got unhandled opcode";
    }
}

}  // namespace

void RTEmbDeferredCommandAction(intptr_t opCode, intptr_t vi, intptr_t value, intptr_t answeredSeq, intptr_t,
                                intptr_t, intptr_t restart, intptr_t protocol) {
    auto* const p = reinterpret_cast<RTProtocol*>(protocol);
    // The next read is posted before the command runs, so a reset does not hold it back. Without
    // the restart flag the call just logs, as a second read must not be posted over a pending one.
    if (restart)
        RTPostNextRead(p);
    else if (p)
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "Not posting message to read, Read must be pending";
    auto const seq = static_cast<uint32_t>(answeredSeq);
    switch (static_cast<int32_t>(opCode)) {
    // The resets go on without a validity test because ResetAndAnswer makes its own and reports a
    // missing VI to the host. Under the default case, a command for such a VI is dropped silently.
    case kOpDoResetCommand:
    case kOpDoReset:
        ResetAndAnswer(p, reinterpret_cast<VirtualInstrument*>(vi), static_cast<int32_t>(opCode),
                       static_cast<uint32_t>(value), seq);
        return;
    case kOpQuit:
        WQuit();
        return;
    default:
        if (auto* const v = reinterpret_cast<VirtualInstrument*>(vi); IsValidVI(v))
            OnVI(p, static_cast<int32_t>(opCode), v, value);
        return;
    }
}
