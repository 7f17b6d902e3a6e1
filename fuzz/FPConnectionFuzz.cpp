// Runs a front-panel server connection over an arbitrary client stream
// through a fake socket layer: the header and tail reads, StandardizePacket
// and the dispatch, with the acknowledgements and replies written
// back. Input: a mode byte (bit 1: reads complete later, bit 2: so do
// writes, bit 3: writes fail), then the stream. Every message dispatched
// is a whole header with the tail it announced, every written packet is a
// whole header, and the connection is gone once the stream ends.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FPFuzzHarness.h"

namespace {

// The messages dispatched since the last call, as the stream has them; at
// is where the next one starts in the stream.
void VerifyDispatched(FPServerConnection const* conn, uint8_t const* stream, size_t size, size_t* seen, size_t* at) {
    for (; *seen < conn->receivedMsgs.size(); ++*seen) {
        FPReceivedMsg const& msg = conn->receivedMsgs[*seen];
        Check(size - *at >= kFPPacketHeaderSize);
        for (int32_t w = 0; w < kFPHeaderWords; ++w)
            Check(msg.header.w[w] == static_cast<uint32_t>(GetALong(stream + *at + 4 * static_cast<size_t>(w))));
        *at += kFPPacketHeaderSize + msg.tail.size();
        Check(msg.tail.size() == msg.header.TailLength() && *at <= size);
    }
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static bool const started = Start();
    Check(started);
    if (size == 0 || size > 0x20000)
        return 0;
    FuzzPendingSocket socket;
    socket.Feed(data, size);
    gSocket = &socket;
    unsigned char const name[] = "\4fuzz";
    FPPTakeOverConnection(nullptr, kSocket, name, 0x7F000001, 1);
    std::vector<MagicCookie_t> const ids = FPConnectionIDs();
    Check(ids.size() <= 1);
    size_t seen = 0;
    size_t at = 0;
    if (!ids.empty())
        // Inputs are too short to overflow the record.
        RunUntilGone(socket, ids[0], [&](FPServerConnection* conn) {
            VerifyDispatched(conn, data + 1, size - 1, &seen, &at);
        });
    Check(FPConnectionIDs().empty());
    gSocket = nullptr;
    return 0;
}
