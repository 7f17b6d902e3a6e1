// The engine-wide settings of the VI server over TCP whose defaults are the
// safe form.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"

// "server.tcp.foreignRefsAllowed" (default false): a release or request may
// name references this connection does not hold.
bool TSForeignRefsAllowed();
// "server.tcp.maxBodyBytes" (default 64 MiB, at most 2 GiB - 1): a larger
// body is skipped and answered as one that cannot be stored.
uint32_t TSMaxBodyBytes();
// "server.tcp.credentialsHash": unset, every peer is accepted; else the
// credentials (null: none) must match its salted SHA-256.
bool TSCredentialsAccepted(LStrHandle credentials);
// "server.tcp.maxConnections" (default 64, at least 1): the server
// connections of the engine beyond which a new peer is closed after accept.
int32_t TSMaxConnections();
// "server.tcp.greetingTimeoutMs" (default 10 s, at least 1 ms): a peer that
// has not greeted within it is closed.
int32_t TSGreetingTimeoutMs();
// "server.tcp.idleTimeoutMs" (default 5 min, at least 1 ms): a greeted peer
// whose next message has not come whole within it (a client pings while it
// waits) is closed.
int32_t TSIdleTimeoutMs();

// The settings a server connection reads once, when it is made, and keeps
// for its life: its messages do not read the configuration again.
struct TSConnectionSettings {
    int32_t greetingTimeoutMs;
    int32_t idleTimeoutMs;
    uint32_t maxBodyBytes;
    bool foreignRefsAllowed;
};
TSConnectionSettings TSReadConnectionSettings();
