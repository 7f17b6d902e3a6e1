// A development host written from the packet layout alone: it greets the
// target as a big- or little-endian host, reads the 76-byte answer, sends
// 100-byte headers with tails (always in the target's big-endian order) and
// reads the target's packets back, turning those written for a
// little-endian host into big-endian with the kit's own layout. Receive
// and the Await calls have deadlines; packets passed by an Await stay for
// the next Receive. A recorder, when given, keeps every packet sent and
// received as it went over the wire, for fuzz seeds. One client belongs to
// one thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "wire/HTPWire.h"
#include "wire/StreamSocket.h"

namespace wire {

// A packet as received: the header and tail in big-endian form, and the
// bytes as they came.
struct HTPMessage {
    HTPHeader header;
    Bytes tail;
    Bytes raw;
};

// Packets in the order they went, each a seed file when written.
class HTPRecorder {
public:
    void Add(Bytes const& packet) { m_packets.push_back(packet); }
    std::vector<Bytes> const& Packets() const { return m_packets; }
    // Writes each packet to dir/prefix-N (N from 0); false on a failed write.
    bool WriteSeeds(std::string const& dir, std::string const& prefix) const;

private:
    std::vector<Bytes> m_packets;
};

class HTPClient {
public:
    // Tails above this close the client's side (a broken stream).
    static constexpr int32_t kMaxTail = 64 << 20;

    bool Connect(uint32_t ipv4, uint16_t port, int timeoutMs) { return m_socket.Connect(ipv4, port, timeoutMs); }
    void Close() { m_socket.Close(); }
    void SetRecorder(HTPRecorder* recorder) { m_recorder = recorder; }

    bool SendRaw(Bytes const& bytes);
    // Sends the greeting of the host kind and expects the target's packets
    // in the order that kind implies (little-endian for 'i386' and 'ux86').
    bool Greet(HTPHostKind host, uint32_t verifier = kHTPVerifier, uint32_t version = 3);
    // The 76 bytes of the answer; none by the deadline or on a close.
    std::optional<HTPGreetingAnswer> ReadGreetingAnswer(int timeoutMs);
    // The header (tailSz as it is) and the tail.
    bool Send(HTPHeader const& header, Bytes const& tail = {});
    // The header with the client's next sequence number (from 1), tailSz the
    // tail's size; answers the sequence number used.
    uint32_t SendNext(HTPHeader header, Bytes const& tail = {});

    // In which order the target's packets come; set by Greet.
    void SetLittleEndian(bool little) { m_little = little; }
    bool LittleEndian() const { return m_little; }

    std::optional<HTPMessage> Receive(int timeoutMs);
    // The first packet that matches; those passed stay waiting.
    std::optional<HTPMessage> AwaitMatch(std::function<bool(HTPMessage const&)> const& matches, int timeoutMs);
    // The first packet of the op-code (and answering answeredSeq, when given).
    std::optional<HTPMessage> Await(uint32_t opCode, std::optional<uint32_t> answeredSeq, int timeoutMs);
    // Reads until the target closes; false when it did not by the deadline.
    bool AwaitClose(int timeoutMs);
    bool PeerClosed() const { return m_socket.PeerClosed(); }

    // Every packet received, in order.
    std::vector<HTPMessage> const& Record() const { return m_record; }

private:
    std::optional<HTPMessage> Parse();

    StreamSocket m_socket;
    HTPRecorder* m_recorder = nullptr;
    bool m_little = false;
    bool m_greeted = false;  // the answer was read
    uint32_t m_seq = 0;
    Bytes m_in;
    std::deque<HTPMessage> m_waiting;
    std::vector<HTPMessage> m_record;
};

}  // namespace wire
