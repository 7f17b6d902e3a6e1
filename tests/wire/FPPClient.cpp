/*
 * Speaks the client side of the panel protocol over one stream socket. Bytes read from the socket
 * gather in m_pending, and TakeFrames cuts whole frames from them into m_frames, where the waiting
 * methods search. Frames are handled only while a caller is inside Open or one of the waits, so
 * acknowledgements also go out only then. Open must succeed before frames are exchanged through
 * the web server, because it strips the status line that precedes the first frame.
 */
#include "wire/FPPClient.h"

#include <algorithm>

namespace wire {

namespace {

constexpr char kOpening[] = "FPP /Zembrol.FrontPanelProtocol HTTP/1.0\r\n\r\n";
constexpr char kAccepted[] = "HTTP/1.0 200 FPP_OK\r\n\r\n";
constexpr uint32_t kAckEvery = 5;
// Cap on one frame's tail, far above what the tests send.
constexpr uint32_t kMaxTail = 1u << 26;

}  // namespace

// Word 12 is overwritten with the real tail size, so whatever the caller left there does not
// matter.
Bytes FPPEncode(std::array<uint32_t, 13> words, Bytes const& tail) {
    words[12] = static_cast<uint32_t>(tail.size());
    Writer w;
    for (uint32_t v : words)
        w.U32(v);
    w.Raw(tail);
    return w.bytes();
}

bool FPPClient::Open(uint32_t ipv4, uint16_t port, int timeoutMs) {
    int64_t const deadline = SteadyNowMs() + timeoutMs;
    if (!m_socket.Connect(ipv4, port, timeoutMs))
        return false;
    if (!m_socket.SendAll(reinterpret_cast<uint8_t const*>(kOpening), sizeof kOpening - 1))
        return false;
    std::size_t const n = sizeof kAccepted - 1;
    while (m_pending.size() < n)
        if (!m_socket.ReadSome(m_pending, deadline))
            return false;
    if (!std::equal(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(n), kAccepted))
        return false;
    // Only the status line is removed. Frames may have arrived in the same read, so they are taken
    // at once instead of waiting for more bytes.
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(n));
    TakeFrames();
    return true;
}

bool FPPClient::Send(uint32_t opCode, std::vector<uint32_t> const& args, Bytes const& tail, uint32_t refSeqNo,
                     uint32_t viRef, int32_t error) {
    std::array<uint32_t, 13> words{};
    words[0] = viRef;
    // The number is used up even if the send fails.
    words[1] = nextSeqNo++;
    words[2] = opCode;
    words[3] = refSeqNo;
    words[4] = static_cast<uint32_t>(error);
    // Arguments after the seventh are dropped, and words without an argument stay 0.
    for (std::size_t i = 0; i < args.size() && i < 7; ++i)
        words[5 + i] = args[i];
    Bytes const bytes = FPPEncode(words, tail);
    if (!m_socket.SendAll(bytes.data(), bytes.size()))
        return false;
    // Reached only after a complete send, so sent() holds no failed messages.
    m_sent.push_back({opCode, static_cast<uint32_t>(bytes.size())});
    return true;
}

bool FPPClient::SendOpen(std::string const& name, uint32_t protocolVersion) {
    Writer tail;
    tail.PStr(name);
    // Words 20 and 24: the client's engine versions; word 28: the protocol.
    return Send(kFPPOpClientOpen, {0x08208002, 0, protocolVersion}, tail.bytes());
}

bool FPPClient::SendKeepAlive() {
    // Moving the mark here restarts the count of five for manual and automatic acknowledgements
    // alike.
    m_lastAcked = m_highestReceived;
    return Send(kFPPOpAckWindow, {}, {}, m_highestReceived);
}

void FPPClient::TakeFrames() {
    while (m_pending.size() >= kFPPHeaderBytes) {
        Reader r(m_pending.data(), kFPPHeaderBytes);
        FPPFrame f;
        for (uint32_t& w : f.words)
            w = r.U32();
        uint32_t const tail = f.words[12];
        // Checked before the size is used; past a bad length the next frame's start is unknown, so
        // the connection is given up.
        if (tail > kMaxTail) {
            m_socket.Close();
            return;
        }
        // The header stays in m_pending and is decoded again once the rest of the tail has come.
        if (m_pending.size() < kFPPHeaderBytes + tail)
            return;
        auto const begin = m_pending.begin() + static_cast<std::ptrdiff_t>(kFPPHeaderBytes);
        f.tail.assign(begin, begin + static_cast<std::ptrdiff_t>(tail));
        f.atMs = SteadyNowMs();
        m_pending.erase(m_pending.begin(), begin + static_cast<std::ptrdiff_t>(tail));
        m_highestReceived = f.SeqNo();
        m_frames.push_back(std::move(f));
        // With both marks starting at 0, the frames numbered 5, 10 and 15 each trigger an
        // acknowledgement. The unsigned difference stays right when the numbers wrap.
        if (autoAck && m_highestReceived - m_lastAcked >= kAckEvery)
            SendKeepAlive();
    }
}

bool FPPClient::ReadMore(int64_t deadlineMs) {
    if (!m_socket.IsOpen() || m_socket.PeerClosed())
        return false;
    bool const got = m_socket.ReadSome(m_pending, deadlineMs);
    TakeFrames();
    return got;
}

// The result points into m_frames, so it holds only until another frame is stored; copy what is
// needed before the next wait. Frames from earlier waits are searched first, so an old match
// returns at once.
FPPFrame const* FPPClient::Await(std::function<bool(FPPFrame const&)> const& pred, int timeoutMs) {
    int64_t const deadline = SteadyNowMs() + timeoutMs;
    std::size_t seen = 0;
    for (;;) {
        for (; seen < m_frames.size(); ++seen)
            if (pred(m_frames[seen]))
                return &m_frames[seen];
        if (SteadyNowMs() >= deadline || !ReadMore(deadline))
            break;
    }
    // ReadMore takes frames even when its read reports failure, so some may have arrived since the
    // last scan.
    for (; seen < m_frames.size(); ++seen)
        if (pred(m_frames[seen]))
            return &m_frames[seen];
    return nullptr;
}

FPPFrame const* FPPClient::AwaitOp(uint32_t opCode, int timeoutMs) {
    return Await([opCode](FPPFrame const& f) { return f.OpCode() == opCode; }, timeoutMs);
}

FPPFrame const* FPPClient::AwaitRefSeq(uint32_t refSeqNo, int timeoutMs) {
    return Await([refSeqNo](FPPFrame const& f) { return f.RefSeqNo() == refSeqNo; }, timeoutMs);
}

bool FPPClient::AwaitPeerClose(int timeoutMs) {
    int64_t const deadline = SteadyNowMs() + timeoutMs;
    while (!m_socket.PeerClosed() && SteadyNowMs() < deadline)
        ReadMore(deadline);
    return m_socket.PeerClosed();
}

void FPPClient::Drain(int ms) {
    int64_t const deadline = SteadyNowMs() + ms;
    // The body is empty because ReadMore does the work: it stores the frames and sends due
    // acknowledgements.
    while (SteadyNowMs() < deadline && ReadMore(deadline)) {
    }
}

}  // namespace wire
