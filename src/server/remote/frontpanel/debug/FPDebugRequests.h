// Requests of a remote-debugging client on a VI of its connection, each
// answered with its acknowledgement: the node flag table both ways, the
// VI's state, node debug flags, the highlight list, the release of a
// single-stepped element, the after-probe state, the caller to step out
// into, the panel opened with its values, and the VI's debugging state.
// Every word taken from the tail is checked against its length first.
#pragma once

#include "server/remote/frontpanel/packet/FPPacket.h"

#include <cstdint>

class FPServerConnection;
class VirtualInstrument;
struct DSHeader;

// The live data space of the request's VI, or null: only a VI the client
// was given, so that it acts on no other instance's VIs. *vi is that VI
// (null when the connection was not given the reference).
DSHeader* FPPGivenLiveDS(FPServerConnection* conn, FPPacketHeader const& request, VirtualInstrument** vi);

// Performs the request (tail: its tailSize bytes, in wire order) when it is
// one of these: true, else false.
bool FPPDebugRequest(FPServerConnection* conn, FPPacketHeader const& request, uint8_t const* tail,
                     uint32_t tailSize);
