// The covers of the diagram's TCP functions: open a connection, create a
// listener and wait on it, read, write and close. Connections run their
// completions on the socket monitor thread; a pending operation answers 55
// and its completion records the result in the block and puts the waiting
// VI back on its run queue. Every connection and listener opened here is
// closed when the VI that opened it is cleaned up, unless the diagram closed
// it first.
#pragma once

#include <cstdint>

#include "server/net/SocketCoverBlocks.h"

extern "C" {

// Opens a connection to the address ("host", or "host::service" with the
// service's port from that host's service locator) and remote port, from
// local port *localPort (0 when null); block->conn and *conn get it.
MgErr TCPOpenConCover(TCPCoverBlock* block, int32_t timeoutMs, uint16_t const* localPort, uint16_t const* remotePort,
                      MagicCookie_t* conn, LStrHandle address);
// A listener on the port and local address (0 when null); a null listener
// variable is reported and answers 0.
MgErr TCPCreateListenCover(uint16_t const* port, uint32_t const* netAddress, MagicCookie_t* listener,
                           uint16_t* actualPort);
MgErr TCPWaitListenCover(TCPWaitBlock* block);
// After a pending wait completed: looks up the peer's host name when the
// wait asked for it (the completion, on the socket monitor thread, left the
// address dotted) and registers the clean-up of the connection it accepted;
// the wait's result.
MgErr TCPFinishWait(TCPWaitBlock* block);
// Reads up to bytesToRead bytes (mode 0 to 3) into the block's string; 0
// bytes gives a null string, a negative count a null string and 1.
MgErr TCPReadCover(MagicCookie_t conn, int32_t bytesToRead, int32_t timeoutMs, TCPCoverBlock* block, int32_t mode);
// Writes the string, with withCount 1 after its count as 4 big-endian bytes;
// the block's count gets the bytes written.
MgErr TCPWriteCover(MagicCookie_t conn, LStrHandle data, int32_t timeoutMs, TCPCoverBlock* block, int32_t withCount);
MgErr TCPCloseConCover(MagicCookie_t conn);

}  // extern "C"
