/*
 * Tells the host and the remote debugger that a node finished during a step, in two halves. The
 * request half reads none of the step's data: it posts the arguments as words, once for each
 * listener that is there. The send half takes the same words back, sends the wanted probe values
 * and then queues the step message, so the values go ahead of it. The element travels between the
 * halves as an address and is read only in the second.
 */
#include "server/remote/paneldata/RTMultiDebugStep.h"

#include "context/execbehavior/RTOpCodes.h"
#include "editor/base/MainEventServices.h"
#include "editor/events/InternalMessages.h"
#include "exec/code/VIDebugHooks.h"
#include "exec/code/VIRunSteps.h"
#include "exec/dataspace/DataSpace.h"
#include "manager/app/ZBCodeABI.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/connections/RTRemoteVIEvent.h"
#include "server/remote/paneldata/RTVISenders.h"
#include "vi/VirtualInstrument.h"

namespace {

// The internal op-code of the step for the remote debugger.
constexpr intptr_t kDebuggerStepOp = 68;

// Cuts to 32 bits and widens without sign, so the upper half of a 64-bit word is 0: -1 becomes
// 0xFFFFFFFF, not all ones.
uintptr_t Word(intptr_t w) {
    return static_cast<uint32_t>(static_cast<int32_t>(w));
}

// Word 0 is the message, word 1 the op-code, word 2 the link object, words 3 to 7 the five
// arguments and word 8 the protocol.
MgErr Post(intptr_t op, void* linkObj, intptr_t const (&args)[5], void* protocol) {
    intptr_t const words[] = {kMsgSendToHost, op,      reinterpret_cast<intptr_t>(linkObj),
                              args[0],        args[1], args[2],
                              args[3],        args[4], reinterpret_cast<intptr_t>(protocol)};
    return RTPostZBEvent(words);
}

bool OnHostChannel(VirtualInstrument* vi) {
    void* const linkObj = vi->GetLinkObj();
    auto const channel = GetRTChannelHooks().ezbChannel;
    return linkObj && channel && channel(linkObj);
}

}  // namespace

MgErr RequestMultiDebugStep(VirtualInstrument* vi, int32_t startNode, int32_t nodeCount, QElement* element,
                            int32_t flag1, int32_t flag2) {
    if (!vi || (flag1 == 0 && flag2 == 0))
        return mgNoErr;
    void* const linkObj = vi->GetLinkObj();
    intptr_t const args[5] = {startNode, nodeCount, reinterpret_cast<intptr_t>(element), flag1, flag2};
    MgErr err = mgNoErr;
    if (RTConnection* const conn = RTServingConnection(vi); conn && OnHostChannel(vi))
        err = Post(kOpDoMultiDebugStep, linkObj, args, conn->m_zbCntxPtr);
    auto const debugger = GetMainEventServices().rdFindVIConnection;
    DataSpace* ds = nullptr;
    if (debugger && debugger(linkObj, &ds)) {
        // Posted even when the host's post failed. Results 0 then 5 give 5, and 5 then 7 give 5.
        MgErr const posted = Post(kDebuggerStepOp, linkObj, args, nullptr);
        if (err == mgNoErr)
            err = posted;
    }
    return err;
}

MgErr SendMultiDebugStep(VirtualInstrument* vi, intptr_t startNode, intptr_t nodeCount, intptr_t element,
                         intptr_t flag1, intptr_t flag2) {
    if (!vi || !OnHostChannel(vi))
        return mgNoErr;
    DataSpace* const ds = vi->GetDataBlock();
    DSHeader* const h = ds ? ds->Header() : nullptr;
    // Once through the data space's lock: a thread that holds it, still
    // in the step, is done with it first.
    if (flag2 && h) {
        DSRightsHold const pass(h);
    }
    // The probes of the stepped nodes show their values before the step.
    if (flag1)
        for (intptr_t probe = startNode, end = SteppedProbesEnd(h, startNode, nodeCount); probe < end; ++probe)
            RTSendVIMessage(vi, kOpAutoProbeVal, {{1, Word(probe)}}, true);
    uintptr_t index = 0;
    uintptr_t node[2] = {0, 0};
    auto* const qe = reinterpret_cast<QElement*>(element);
    // Only an element of the VI's present data space has its index and highlight entry read; for
    // another one the three words stay 0.
    if (qe && ds && qe->ds == ds->Header()) {
        index = Word(qe->index);
        if (uint32_t const* const entry = HiliteEntry(qe)) {
            node[0] = entry[1];
            node[1] = entry[2];
        }
    }
    return RTSendVIMessage(vi, kOpDoMultiDebugStep,
                           {{1, Word(flag1)}, {2, Word(flag2)}, {3, index}, {4, node[0]}, {5, node[1]}}, false);
}
