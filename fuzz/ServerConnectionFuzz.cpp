// Runs a VI-server connection over an arbitrary byte stream through a fake
// socket layer. Input: a mode byte (bit 0: greetings allowed, bit 1: reads
// complete later through the read callback, bit 2: so do writes, bit 3:
// writes fail, bit 4: the server's trace is on), then the stream the peer
// sends. Once the stream ends the connection is gone, and what it wrote is
// whole frames back to back.
#include <cstddef>
#include <cstdint>

#include "ServerFuzzSocket.h"
#include "server/base/ServerLog.h"
#include "server/tcp/connection/TSReadMachine.h"

namespace {

bool Start() {
    EnsureZoneAndQuietReports();
    return StartFuzzSockets();
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static bool const started = Start();
    if (!started || size == 0 || size > 0x20000)
        return 0;
    FuzzSocket socket;
    socket.Feed(data, size);
    FuzzSocket::current = &socket;
    gTSIncommingConnsAllowed = data[0] & 1;
    gTS.trace = (data[0] & 16) != 0;
    ServerConnection* const c =
        TSNewServerConnection(nullptr, reinterpret_cast<unsigned char const*>("\x04" "fuzz"), 0x7F000001, 1, 0);
    Check(c != nullptr);
    MagicCookie_t const cookie = c->conn;
    TSStartHeaderRead(c);
    // Writes first, so that a close waiting on its goodbye goes before the
    // stream's end is read.
    while (TSFindConnection(cookie) && socket.Pending())
        socket.CompleteOne();
    Check(TSRegistryCount() == 0);
    socket.CheckFramesOut();
    FuzzSocket::current = nullptr;
    gTS.trace = 0;
    return 0;
}
