// The socket-layer calls of web connections, in one table so that a test or
// fuzz target can run connections over a stream of its own.
#pragma once

#include "manager/net/TCPConnections.h"

struct WebSocketCalls {
    MgErr (*read)(MagicCookie_t conn, void* buffer, int32_t* count, int32_t timeout, NCCompletionProc proc,
                  uintptr_t arg, int32_t mode) = NCRead2;
    MgErr (*write)(MagicCookie_t conn, void const* buffer, int32_t* count, int32_t timeout, NCCompletionProc proc,
                   uintptr_t arg) = NCWrite2;
    MgErr (*sendFile)(MagicCookie_t conn, void const* head, int32_t headCount, struct PlatformFile* file,
                      int64_t offset, int32_t* count, int32_t timeout, NCCompletionProc proc,
                      uintptr_t arg) = NCSendFile;
    MgErr (*close)(MagicCookie_t conn) = NCClose;
};

WebSocketCalls& GetWebSocketCalls();
