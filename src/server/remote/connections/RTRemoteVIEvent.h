// Requests that must run outside the read completion (resets, quit) go to
// the user-interface thread as a deferred VI event (window event kind 19),
// whose handler restarts the header reads when asked to.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class RTProtocol;
class VirtualInstrument;

// Posts window event kind -1000 to the application window with the nine
// data words (the internal message first).
MgErr RTPostZBEvent(intptr_t const (&words)[9]);

// The event carries the op-code, the VI, the value (a host channel), the
// answered sequence number, two words, the restart flag and the protocol.
// A failure to post is reported.
MgErr PostRemoteVIEvent(int32_t opCode, VirtualInstrument* vi, uint32_t value, uint32_t answeredSeq, intptr_t word1,
                        intptr_t word2, int32_t restart, RTProtocol* protocol);
