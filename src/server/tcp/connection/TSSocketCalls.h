// The socket-layer calls of VI-server connections, in one table so that a
// test or fuzz target can run connections over a stream of its own.
#pragma once

#include "manager/net/TCPConnections.h"

struct TSSocketCalls {
    MgErr (*read)(MagicCookie_t conn, void* buffer, int32_t* count, int32_t timeout, NCCompletionProc proc,
                  uintptr_t arg, int32_t mode) = NCRead2;
    MgErr (*write)(MagicCookie_t conn, void const* buffer, int32_t* count, int32_t timeout, NCCompletionProc proc,
                   uintptr_t arg) = NCWrite2;
    MgErr (*setNoDelay)(MagicCookie_t conn, int32_t get, int32_t* value) = NCSetTCPNoDelay;
};

TSSocketCalls& GetTSSocketCalls();
