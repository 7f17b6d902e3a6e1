// Datagram and multicast endpoints: UDP endpoints of the socket layer (made
// by NCConnect2 without a remote address, or by NCMulticastConnect), their
// receives with the sender's address and their sends to an address.
#pragma once

#include <cstdint>

#include "manager/net/TCPConnections.h"

extern "C" {

// count: in the buffer's size, out the bytes received when the receive
// completed at once. A pending receive completes with kind 5.
MgErr NCReadFrom(MagicCookie_t conn, void* buffer, int32_t* count, int32_t timeout, NCCompletionProc proc,
                 uintptr_t arg, NetAddr* from);
// Sends one datagram at once; the time-out, procedure and argument are not used.
MgErr NCWriteTo(MagicCookie_t conn, void const* buffer, int32_t count, int32_t timeout, NCCompletionProc proc,
                uintptr_t arg, NetAddr const* to);
// A UDP endpoint bound to localAddr that joins the group (when given) on
// any interface and sends to groups with the time-to-live (when given).
MgErr NCMulticastConnect(NetAddr const* localAddr, uint32_t const* group, uint16_t const* ttl, MagicCookie_t* conn,
                         int32_t ioThread);

}  // extern "C"

// True for 224.0.0.0 to 239.255.255.255.
bool NCIsMulticastAddress(uint32_t ip);
