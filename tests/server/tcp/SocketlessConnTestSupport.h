// Connections made without a socket: while the scope lives their option
// call answers at once and never brings up the network layer, which a
// later test would find half started.
#pragma once

#include "server/tcp/connection/TSSocketCalls.h"

class SocketlessConnScope {
public:
    SocketlessConnScope() {
        GetTSSocketCalls().setNoDelay = [](MagicCookie_t, int32_t, int32_t*) { return MgErr{mgNoErr}; };
    }
    ~SocketlessConnScope() { GetTSSocketCalls() = m_calls; }
    SocketlessConnScope(SocketlessConnScope const&) = delete;
    SocketlessConnScope& operator=(SocketlessConnScope const&) = delete;

private:
    TSSocketCalls const m_calls = GetTSSocketCalls();
};
