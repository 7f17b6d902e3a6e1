// The records that compiled code lays down for the TCP and UDP covers of the
// diagram's network functions. Address fields are pointer-sized; the VI call
// that owns a block does not run while an operation on it is pending.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/net/TCPConnections.h"
#include "manager/report/LStr.h"

// Open, read, write and close of a TCP connection.
struct TCPCoverBlock {
    QElement* waitingElement;  // resumed when a pending operation completes
    MgErr error;               // the pending operation's result
    MagicCookie_t conn;        // open: the new connection
    void* data;                // read: an LStrHandle variable; write: the int32 byte count
};

// A wait on a listener.
struct TCPWaitBlock {
    QElement* waitingElement;
    MgErr error;
    MagicCookie_t conn;        // the accepted connection
    MagicCookie_t* connOut;    // the caller's connection variable
    uint16_t* remotePort;
    LStrHandle* remoteAddress; // null: not wanted
    MagicCookie_t listener;
    int32_t* timeout;          // null: no time-out
    int32_t byName;            // the remote address as a host name
};

// A read of one datagram.
struct UDPReadBlock {
    LStrHandle* data;
    uint32_t* remoteAddress;
    uint16_t* remotePort;
    MgErr error;
    QElement* waitingElement;
};

// A multicast open: the local address record and the two words after it
// (the cover is handed the address of its first field).
struct UDPMulticastOpenRecord {
    NetAddr local;
    uint32_t const* group;  // null: the endpoint only sends
    uint16_t const* ttl;    // the time-to-live of what it sends; null: it only receives
};
