// The single-stepping hand-over that the host drives while it debugs a VI:
// the handler of kOpDeQNodeFlagEnQRunQ and the senders of kOpDelQEFromHiliteList
// and kOpDeQNodeFlagEnQRunQ that the execution system's stepping uses. The
// single-stepping queue of a data space belongs to the execution system,
// which installs its two operations at start-up.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

class RTProtocol;
class VirtualInstrument;

struct RTSingleStepHooks {
    // Under the data space's mutex: takes the element off the data space's
    // single-stepping queue when it is the queue's first; 1 taken, 0 not
    // the first, -1 no single-stepping queue. Without it: -1.
    HookSlot<int32_t (*)(DSHeader* ds, QElement* element)> deQSingleStepFirst{
        "RTSingleStepHooks.deQSingleStepFirst"};
    // EmptySSQIntoRunQ: every element of the VI's single-stepping queue
    // onto its run queue, under the data space's mutex. Without it: nothing.
    HookSlot<void (*)(VirtualInstrument* vi)> emptySSQIntoRunQ{"RTSingleStepHooks.emptySSQIntoRunQ"};
};

extern RTSingleStepHooks gRTSingleStepHooks;

// The result of a hand-over that found no such element or queue.
inline constexpr MgErr kRTSingleStepMissing = 16;

// kOpDeQNodeFlagEnQRunQ received on the protocol for the data space, with
// the request's 100-byte big-endian header: the element of index word 56,
// when it heads the single-stepping queue, goes to the run queue (for a
// protocol server); a protocol server answers kOpDeQNodeFlagEnQRunQAck.
// 0, or 16 (reported) without the element or the queue.
MgErr RTDeQNodeFlagEnQRunQ(RTProtocol* protocol, DSHeader* ds, unsigned char const* header);

// The senders: 1 without a data space, 0 and nothing sent unless the VI is
// connected to a host; the message is written at once.
MgErr RTSendDelQEFromHiliteList(DSHeader* ds, int32_t qIndex);
// The VI's current element, the node and, for a node other than 0, its
// entry of the node table.
MgErr RTSendDeQNodeFlagEnQRunQ(DSHeader* ds, int32_t qIndex, int32_t nodeIndex, uint32_t nodeEntry);

// EmptySSQIntoRunQ through the installed operation.
void RTEmptySSQIntoRunQ(VirtualInstrument* vi);
