// The covers of the diagram's UDP functions: open a plain or a multicast
// endpoint, read one datagram, send one. Endpoints run their completions on
// the socket monitor thread and are closed when the VI that opened them is
// cleaned up, unless the diagram closed them first (TCPCloseConCover or
// NCClose).
#pragma once

#include <cstdint>

#include "server/net/SocketCoverBlocks.h"

extern "C" {

// An endpoint bound to the local address and port; *actualPort gets the port.
MgErr UDPOpenCover(NetAddr const* local, MagicCookie_t* conn, uint16_t* actualPort);
// local is the first field of a UDPMulticastOpenRecord. A group outside
// 224.0.0.0/4 gives 110.
MgErr UDPMOpenCover(NetAddr const* local, MagicCookie_t* conn);
// Reads one datagram of at most maxSize bytes into the block's string; a
// negative size gives 1 and an empty string.
MgErr UDPReadCover(UDPReadBlock* block, MagicCookie_t conn, int32_t maxSize, int32_t timeoutMs);
// Sends the string (a null string: an empty datagram) to the address.
MgErr UDPWriteCover(NetAddr const* remote, MagicCookie_t conn, LStrHandle data);

}  // extern "C"
