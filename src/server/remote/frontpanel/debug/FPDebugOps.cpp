/*
 * Turns a debugging event of the execution system into messages for one client. The event's data
 * space is mapped to the client's reference of its VI, and without such a reference nothing is
 * sent. A breakpoint sends two messages, a multi-step sends probe values and then its step record.
 * InstallFPDebugOps puts the sender into the main event services, through which it is called.
 */
#include "server/remote/frontpanel/debug/FPDebugOps.h"

#include "diagram/calls/DebugNotices.h"
#include "editor/base/MainEventServices.h"
#include "exec/code/VIDebugHooks.h"
#include "exec/dataspace/DataSpace.h"
#include "manager/app/ZBCodeABI.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/panelops/FPPDialogSenders.h"
#include "server/remote/paneldata/RTPanelData.h"
#include "vi/VirtualInstrument.h"

namespace {

constexpr uint32_t kFPServerAutoProbeVal = 74;

// The words fill the parameters from 0 on, in the order given.
MgErr Send(FPServerConnection* conn, uint32_t opCode, uint32_t ref, std::initializer_list<uintptr_t> words) {
    FPMsgInfo msg;
    conn->InitMsgInfo(&msg, opCode, 0, ref);
    int32_t i = 0;
    for (uintptr_t w : words)
        msg.params[i++] = w;
    return conn->SendPacket(&msg, 0);
}

// The stored values of probes first .. first + count - 1, each while the
// panel stays attached; no probe lies past the last node.
void AutoProbeValues(FPServerConnection* conn, uint32_t ref, DSHeader* h, intptr_t first, intptr_t count) {
    intptr_t const end = SteppedProbesEnd(h, first, count);
    // The attached state is read again before each probe, so a panel that detaches midway ends the
    // run.
    for (intptr_t probe = first; probe < end && h->panelActive; ++probe)
        Send(conn, kFPServerAutoProbeVal, ref, {static_cast<uintptr_t>(probe)});
}

MgErr MultiStep(FPServerConnection* conn, uint32_t ref, DSHeader* h, intptr_t first, intptr_t count,
                QElement* element, intptr_t c, intptr_t d) {
    // The values go ahead of the step record, so the client has them when it handles the step.
    if (c != 0)
        AutoProbeValues(conn, ref, h, first, count);
    FPMsgInfo msg;
    conn->InitMsgInfo(&msg, kFPServerDoMultiDebugStep, 0, ref);
    msg.params[2] = static_cast<uint32_t>(c);
    msg.params[3] = static_cast<uint32_t>(d);
    // An element of another data space would give an index with no meaning for this VI, so its
    // words are left out.
    if (element && element->ds == h) {
        msg.params[5] = static_cast<uint32_t>(element->index);
        if (uint32_t const* const entry = HiliteEntry(element)) {
            msg.params[6] = entry[1];
            msg.params[7] = entry[2];
        }
    }
    return conn->SendPacket(&msg, 0);
}

}  // namespace

bool FPServerSendDebugOp(FPServerConnection* conn, intptr_t op, DataSpace* ds, intptr_t a3, intptr_t a4, intptr_t a5,
                         intptr_t a6, intptr_t a7) {
    DSHeader* const h = ds ? ds->Header() : nullptr;
    // The header is checked before its VI is read, as the data space may already be gone.
    if (!conn || !h || !IsValidDataSpace(h))
        return false;
    uint32_t const ref = FPPFindVIRefOfVI(conn, static_cast<VirtualInstrument*>(h->vi));
    if (!ref)
        return false;
    switch (op) {
    case kFPServerShowBreakObj:
        // The breakpoint goes only after the state was sent. The casts keep the low 32 bits: -1
        // travels as 0xFFFFFFFF, not sign-extended to 64 bits.
        return Send(conn, kFPServerDbgVIState, ref, {}) == mgNoErr &&
               Send(conn, kFPServerShowBreakObj, ref,
                    {static_cast<uint32_t>(a3), static_cast<uint32_t>(a4), static_cast<uint32_t>(a5)}) == mgNoErr;
    case kFPServerDoMultiDebugStep:
        // Here a5 carries a pointer, unlike the breakpoint's a5, which is a plain word.
        return MultiStep(conn, ref, h, a3, a4, reinterpret_cast<QElement*>(a5), a6, a7) == mgNoErr;
    default:
        return false;
    }
}

void InstallFPDebugOps() {
    GetMainEventServices().fpServerSendDebugOp = [](ProtocolConnection* connection, intptr_t op, DataSpace* ds,
                                                    intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6, intptr_t a7) {
        auto* const conn = reinterpret_cast<FPServerConnection*>(connection);
        return FPServerSendDebugOp(conn, op, ds, a3, a4, a5, a6, a7);
    };
}
