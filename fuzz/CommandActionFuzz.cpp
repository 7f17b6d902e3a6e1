// Runs the dispatch of a front-panel server connection over arbitrary
// messages of an admitted client. Input: a mode byte (bit 0: a
// remote-debugging connection, bit 1: reads complete later, bit 2: so do
// writes, bit 3: writes fail), then the messages. A panel connection first
// reads a valid open, which admits it; a debugging connection, whose open
// asks for a debugging server, starts admitted. Every packet written is a
// whole header with the tail it announces, and the connection is gone once
// the stream ends.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FPFuzzHarness.h"
#include "server/web/WebServer.h"

namespace {

// kFPClientOpen of protocol 15 from an engine of the accepted range.
std::vector<uint8_t> ValidOpen() {
    std::vector<uint8_t> open(kFPPacketHeaderSize + 5, 0);
    SetALong(&open[4 * kFPWordArg0], 0x08208002);
    SetALong(&open[4 * (kFPWordArg0 + 2)], static_cast<int32_t>(kFPProtocolVersion));
    SetALong(&open[4 * kFPWordTailLength], 5);
    open[kFPPacketHeaderSize] = 4;
    for (int i = 0; i < 4; ++i)
        open[kFPPacketHeaderSize + 1 + static_cast<size_t>(i)] = static_cast<uint8_t>("fuzz"[i]);
    return open;
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    // The web server's access list admits every address by default.
    static bool const started = [] {
        gWeb.settings.tcpAccessText = {"+*"};
        return Start() && WebServerCompileTcpAccess() == mgNoErr;
    }();
    Check(started);
    if (size == 0 || size > 0x20000)
        return 0;
    bool const debugging = data[0] & 1;
    std::vector<uint8_t> stream{data[0]};
    if (!debugging) {
        std::vector<uint8_t> const open = ValidOpen();
        stream.insert(stream.end(), open.begin(), open.end());
    }
    stream.insert(stream.end(), data + 1, data + size);
    FuzzPendingSocket socket;
    socket.Feed(stream.data(), stream.size());
    gSocket = &socket;
    unsigned char const name[] = "\4fuzz";
    if (debugging) {
        FPServerConnection* const conn = NewFPServerConnection(name, 0x7F000001, 1, kSocket, true);
        Check(conn != nullptr);
        conn->state = kConnIdle;
        conn->admitted = true;
        FPReadPendingMsges(conn);
    } else {
        FPPTakeOverConnection(nullptr, kSocket, name, 0x7F000001, 1);
    }
    std::vector<MagicCookie_t> const ids = FPConnectionIDs();
    Check(ids.size() <= 1);
    if (!ids.empty())
        RunUntilGone(socket, ids[0], [&](FPServerConnection* conn) {
            // The open admits a panel client before the input's messages (a
            // debugging client's own open may refuse it again).
            if (!debugging && conn->receivedMsgs.size() == 1)
                Check(conn->admitted);
        });
    Check(FPConnectionIDs().empty());
    gSocket = nullptr;
    return 0;
}
