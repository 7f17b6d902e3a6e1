// A front-panel protocol client written from the wire format alone: the
// opening line through the web server, 52-byte big-endian headers with
// tails, its own sequence numbers, an acknowledgement every 5 received
// messages (when on), keep-alive acknowledgements, and waits by op-code or
// answered sequence number, each with a deadline. Every received frame is
// kept. One client belongs to one thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "wire/StreamSocket.h"
#include "wire/WireBytes.h"

namespace wire {

inline constexpr std::size_t kFPPHeaderBytes = 52;
inline constexpr uint32_t kFPPOpClientOpen = 0;
inline constexpr uint32_t kFPPOpServerOpenReply = 15;
inline constexpr uint32_t kFPPOpServerClose = 16;
inline constexpr uint32_t kFPPOpAckWindow = 31;
inline constexpr uint32_t kFPPOpServerClosePanel = 56;
inline constexpr uint32_t kFPPOpClientVIStateRequest = 113;
inline constexpr uint32_t kFPPOpServerPing = 116;

struct FPPFrame {
    // viRef, seqNo, opCode, refSeqNo, error, arg0 .. arg6, tailLength.
    std::array<uint32_t, 13> words{};
    Bytes tail;
    int64_t atMs = 0;  // steady milliseconds of its arrival
    uint32_t ViRef() const { return words[0]; }
    uint32_t SeqNo() const { return words[1]; }
    uint32_t OpCode() const { return words[2]; }
    uint32_t RefSeqNo() const { return words[3]; }
    int32_t Error() const { return static_cast<int32_t>(words[4]); }
    uint32_t Arg(int i) const { return words[5 + static_cast<std::size_t>(i)]; }
};

// A message the client sent: its op-code and size in bytes.
struct FPPSent {
    uint32_t opCode;
    uint32_t bytes;
};

// The bytes of one message.
Bytes FPPEncode(std::array<uint32_t, 13> words, Bytes const& tail);

class FPPClient {
public:
    // Connects, sends the opening line and waits for "HTTP/1.0 200 FPP_OK".
    bool Open(uint32_t ipv4, uint16_t port, int timeoutMs);
    // Connects without the opening line, as a debugging client of the
    // remote-debugging server does.
    bool Connect(uint32_t ipv4, uint16_t port, int timeoutMs) { return m_socket.Connect(ipv4, port, timeoutMs); }
    bool IsOpen() const { return m_socket.IsOpen() && !m_socket.PeerClosed(); }
    bool PeerClosed() const { return m_socket.PeerClosed(); }
    void Close() { m_socket.Close(); }

    // Sends a message with the next sequence number; words 5 .. 11 from args.
    bool Send(uint32_t opCode, std::vector<uint32_t> const& args = {}, Bytes const& tail = {}, uint32_t refSeqNo = 0,
              uint32_t viRef = 0, int32_t error = 0);
    // Sends bytes as they are (a header of its own, a cut message).
    bool SendRaw(Bytes const& bytes) { return m_socket.SendAll(bytes.data(), bytes.size()); }
    // kFPClientOpen: protocol version 15 in word 28, the name in the tail.
    bool SendOpen(std::string const& name, uint32_t protocolVersion = 15);
    // kFPAckWindow for the latest sequence number received.
    bool SendKeepAlive();

    // Reads until pred holds for a received frame (new or old), the peer
    // closes, or the deadline: the frame, or null.
    FPPFrame const* Await(std::function<bool(FPPFrame const&)> const& pred, int timeoutMs);
    FPPFrame const* AwaitOp(uint32_t opCode, int timeoutMs);
    FPPFrame const* AwaitRefSeq(uint32_t refSeqNo, int timeoutMs);
    // Reads until the peer closes or the deadline: whether it closed.
    bool AwaitPeerClose(int timeoutMs);
    // Reads what comes for that long.
    void Drain(int ms);

    std::vector<FPPFrame> const& frames() const { return m_frames; }
    // What Send sent, in order.
    std::vector<FPPSent> const& sent() const { return m_sent; }
    // Acknowledges every 5 received messages (on by default).
    bool autoAck = true;
    uint32_t nextSeqNo = 0;

private:
    // Reads once until the deadline; false when nothing more can come.
    bool ReadMore(int64_t deadlineMs);
    void TakeFrames();

    StreamSocket m_socket;
    Bytes m_pending;
    std::vector<FPPFrame> m_frames;
    std::vector<FPPSent> m_sent;
    uint32_t m_highestReceived = 0;
    uint32_t m_lastAcked = 0;
};

}  // namespace wire
