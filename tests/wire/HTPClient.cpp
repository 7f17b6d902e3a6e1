/*
 * Exchanges greetings and packets with a server over a stream socket, in the byte order of the
 * host kind it claims to be. Greet comes first and ReadGreetingAnswer next, because Parse yields
 * nothing until the answer has been read. After that, bytes gather in m_in and Parse cuts one
 * message at a time from them. A message that a wait did not want goes to m_waiting, where later
 * calls find it. An attached recorder gets the raw bytes of both directions.
 */
#include "wire/HTPClient.h"

#include <fstream>

namespace wire {

bool HTPRecorder::WriteSeeds(std::string const& dir, std::string const& prefix) const {
    for (std::size_t i = 0; i < m_packets.size(); ++i) {
        std::ofstream out(dir + "/" + prefix + "-" + std::to_string(i), std::ios::binary);
        out.write(reinterpret_cast<char const*>(m_packets[i].data()), std::streamsize(m_packets[i].size()));
        // Tested after the write, so a file that could not be opened is caught here too.
        if (!out)
            return false;
    }
    return true;
}

bool HTPClient::SendRaw(Bytes const& bytes) {
    if (m_recorder)
        m_recorder->Add(bytes);
    return m_socket.SendAll(bytes.data(), bytes.size());
}

bool HTPClient::Greet(HTPHostKind host, uint32_t verifier, uint32_t version) {
    // The pair of kinds decides the order in which Parse reads: cpuKind 3 with osKind 8 is
    // little-endian, while cpuKind 3 with osKind 1 is big-endian.
    m_little = host.cpuKind == 3 && (host.osKind == 3 || host.osKind == 15 || host.osKind == 8 || host.osKind == 16);
    m_little = m_little || (host.cpuKind == 8 && host.osKind == 8);
    // A new greeting starts the stream again, so unread bytes are dropped; messages already in
    // m_waiting stay.
    m_greeted = false;
    m_in.clear();
    return SendRaw(HTPGreeting(host, verifier, version));
}

std::optional<HTPGreetingAnswer> HTPClient::ReadGreetingAnswer(int timeoutMs) {
    int64_t const deadline = SteadyNowMs() + timeoutMs;
    while (m_in.size() < kHTPGreetingBytes)
        if (!m_socket.ReadSome(m_in, deadline))
            return std::nullopt;
    Bytes const answer(m_in.begin(), m_in.begin() + kHTPGreetingBytes);
    // Only the answer is removed; packets that came with it stay for Parse.
    m_in.erase(m_in.begin(), m_in.begin() + kHTPGreetingBytes);
    m_greeted = true;
    if (m_recorder)
        m_recorder->Add(answer);
    return DecodeHTPGreetingAnswer(answer);
}

bool HTPClient::Send(HTPHeader const& header, Bytes const& tail) {
    return SendRaw(EncodeHTPPacket(header, tail));
}

uint32_t HTPClient::SendNext(HTPHeader header, Bytes const& tail) {
    // The caller's sequence number and tail size are replaced. The number returned is the one to
    // pass to Await as answeredSeq.
    header.seq = ++m_seq;
    header.tailSz = int32_t(tail.size());
    Send(header, tail);
    return header.seq;
}

std::optional<HTPMessage> HTPClient::Parse() {
    if (!m_greeted || m_in.size() < kHTPHeaderBytes)
        return std::nullopt;
    // The tail size is needed before the packet can be swapped, so its four bytes are put together
    // by hand: 10 00 00 00 is 16 in little-endian order, as 00 00 00 10 is in big-endian.
    uint8_t const* const t = &m_in[96];
    uint32_t const raw = m_little ? uint32_t{t[3]} << 24 | uint32_t{t[2]} << 16 | uint32_t{t[1]} << 8 | t[0]
                                  : uint32_t{t[0]} << 24 | uint32_t{t[1]} << 16 | uint32_t{t[2]} << 8 | t[3];
    int32_t const tailSz = int32_t(raw);
    if (tailSz > kMaxTail) {
        m_socket.Close();
        return std::nullopt;
    }
    // A negative size counts as no tail, so the packet is then just the header.
    std::size_t const size = kHTPHeaderBytes + (tailSz > 0 ? std::size_t(tailSz) : 0);
    if (m_in.size() < size)
        return std::nullopt;
    HTPMessage m;
    m.raw.assign(m_in.begin(), m_in.begin() + std::ptrdiff_t(size));
    m_in.erase(m_in.begin(), m_in.begin() + std::ptrdiff_t(size));
    // Only this copy is swapped to big-endian for decoding; m.raw keeps the bytes as they came.
    Bytes big = m.raw;
    if (m_little)
        HTPSwapPacket(big, true);
    m.header = DecodeHTPHeader(big.data());
    m.tail.assign(big.begin() + kHTPHeaderBytes, big.end());
    if (m_recorder)
        m_recorder->Add(m.raw);
    m_record.push_back(m);
    return m;
}

std::optional<HTPMessage> HTPClient::Receive(int timeoutMs) {
    // Messages set aside by an earlier wait came first, so they are handed out before new ones.
    if (!m_waiting.empty()) {
        HTPMessage m = std::move(m_waiting.front());
        m_waiting.pop_front();
        return m;
    }
    int64_t const deadline = SteadyNowMs() + timeoutMs;
    for (;;) {
        // Parsing goes before reading because one read can bring several messages.
        if (std::optional<HTPMessage> m = Parse())
            return m;
        if (!m_socket.ReadSome(m_in, deadline))
            return std::nullopt;
    }
}

std::optional<HTPMessage> HTPClient::Await(uint32_t opCode, std::optional<uint32_t> answeredSeq, int timeoutMs) {
    return AwaitMatch(
        [&](HTPMessage const& m) {
            return m.header.opCode == opCode && (!answeredSeq || m.header.answeredSeq == *answeredSeq);
        },
        timeoutMs);
}

std::optional<HTPMessage> HTPClient::AwaitMatch(std::function<bool(HTPMessage const&)> const& matches,
                                                int timeoutMs) {
    // Older messages are searched first, and only the match is taken out; the rest keep their
    // order.
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it)
        if (matches(*it)) {
            HTPMessage m = std::move(*it);
            m_waiting.erase(it);
            return m;
        }
    int64_t const deadline = SteadyNowMs() + timeoutMs;
    for (;;) {
        if (std::optional<HTPMessage> m = Parse()) {
            if (matches(*m))
                return m;
            // Kept for a later Receive or Await instead of being lost.
            m_waiting.push_back(std::move(*m));
            continue;
        }
        if (!m_socket.ReadSome(m_in, deadline))
            return std::nullopt;
    }
}

bool HTPClient::AwaitClose(int timeoutMs) {
    int64_t const deadline = SteadyNowMs() + timeoutMs;
    for (;;) {
        // Everything complete is parsed before the close is reported, so the peer's last messages
        // can still be fetched afterwards.
        while (std::optional<HTPMessage> m = Parse())
            m_waiting.push_back(std::move(*m));
        if (m_socket.PeerClosed())
            return true;
        // A read can fail because the peer has just closed; the loop then runs once more to parse
        // what is left and return true.
        if (!m_socket.ReadSome(m_in, deadline) && !m_socket.PeerClosed())
            return false;
    }
}

}  // namespace wire
