// A node finished while a VI is stepped: the host debugging the VI
// (kOpDoMultiDebugStep) and the remote debugger controlling its panel
// (kFPServerDoMultiDebugStep) are told on the user-interface thread.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class VirtualInstrument;
struct QElement;

// Execution threads: with both flags 0 nothing. Posts internal op-code
// 1171 with the VI's link object, the five words and the protocol when the
// VI's context serves a host that has the VI on a channel, and internal
// op-code 68 without a protocol when a remote debugger controls the VI's
// panel. The first nonzero posting result.
MgErr RequestMultiDebugStep(VirtualInstrument* vi, int32_t startNode, int32_t nodeCount, QElement* element,
                            int32_t flag1, int32_t flag2);

// The user-interface half of 1171: queues kOpDoMultiDebugStep for a VI on a
// host channel with flag 1, flag 2, the element's index and two words of
// its node record in the VI's highlight list (the rest 0); nothing for a
// VI without one. With flag 2 it first waits for the data space's lock to
// be free; with flag 1, positive nodes and probes hooked to the data space,
// the host showing the panel is first sent the values of the probes of the
// nodes from startNode on (kOpAutoProbeVal).
MgErr SendMultiDebugStep(VirtualInstrument* vi, intptr_t startNode, intptr_t nodeCount, intptr_t element,
                         intptr_t flag1, intptr_t flag2);
