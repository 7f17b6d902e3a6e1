#include "server/remote/commands/RTDeferredCommand.h"

#include "context/execbehavior/RTOpCodes.h"
#include "context/execbehavior/RTProtocol.h"
#include "editor/events/ModuleEntry.h"
#include "exec/kernel/ExecContextCommands.h"
#include "linker/vihooks/VITestSet.h"
#include "manager/report/DebugStream.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/download/RTStateSenders.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/rtprotocolsupp";

// kOpDoResetCommand resets the VI through its context, kOpDoReset its data
// space; either answers with its acknowledgement and the VI's state.
void ResetAndAnswer(RTProtocol* protocol, VirtualInstrument* vi, int32_t opCode, uint32_t value, uint32_t seq) {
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
        ExecReset(vi->GetDataBlock(), 0);
    }
    if (!IsValidRTProtocol(protocol))
        return;
    uint32_t const reply = opCode == kOpDoResetCommand ? kOpDoResetCommandAck : kOpDoResetAck;
    PostAckToHost(protocol, known ? vi->GetLinkObj() : nullptr, value, reply, err, seq, 0);
    if (known)
        RTSendVIStateInfo(vi);
}

}  // namespace

void RTEmbDeferredCommandAction(intptr_t opCode, intptr_t vi, intptr_t value, intptr_t answeredSeq, intptr_t,
                                intptr_t, intptr_t restart, intptr_t protocol) {
    auto* const p = reinterpret_cast<RTProtocol*>(protocol);
    if (restart)
        RTPostNextRead(p);
    else if (p)
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "Not posting message to read, Read must be pending";
    auto const seq = static_cast<uint32_t>(answeredSeq);
    switch (static_cast<int32_t>(opCode)) {
    case kOpDoResetCommand:
    case kOpDoReset:
        ResetAndAnswer(p, reinterpret_cast<VirtualInstrument*>(vi), static_cast<int32_t>(opCode),
                       static_cast<uint32_t>(value), seq);
        return;
    case kOpQuit:
        WQuit();
        return;
    default:
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "HandleRemoteVIEvent got unhandled opcode";
        return;
    }
}
