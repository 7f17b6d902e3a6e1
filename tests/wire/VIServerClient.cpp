#include "wire/VIServerClient.h"

#include <cstddef>

namespace wire {


Bytes GreetingBody(uint32_t version, std::optional<std::string> const& credentials) {
    Writer w;
    w.U32(version);
    if (version > 8)
        w.LStr(credentials.value_or(""));
    return w.bytes();
}

std::string ErrorDetail(Frame const& f) {
    Reader r(f.body);
    std::string s = r.PStr();
    return r.Ok() ? s : std::string();
}

VIServerClient::~VIServerClient() {
    Close();
}

bool VIServerClient::Connect(uint32_t ipv4, uint16_t port, int timeoutMs) {
    return m_socket.Connect(ipv4, port, timeoutMs);
}

void VIServerClient::Close() {
    m_socket.Close();
}

bool VIServerClient::SendRaw(Bytes const& bytes) {
    return m_socket.SendAll(bytes.data(), bytes.size());
}

bool VIServerClient::Send(int32_t error, uint32_t id, uint32_t uniqueId, Bytes const& body) {
    return SendRaw(Message(error, id, uniqueId, body));
}

bool VIServerClient::Greet(uint32_t oldest, Bytes const& body) {
    return Send(0, kMsgGreeting, oldest, body);
}

std::optional<Frame> VIServerClient::Handshake(int timeoutMs) {
    if (!Greet(6, GreetingBody(11)))
        return std::nullopt;
    return Receive(timeoutMs);
}

std::optional<Frame> VIServerClient::Parse() {
    Reader r(m_in);
    std::optional<VIServerHeader> h = DecodeHeader(r);
    if (!h || r.Left() < h->bodyLength)
        return std::nullopt;
    Frame f{*h, r.Raw(h->bodyLength)};
    m_in.erase(m_in.begin(), m_in.begin() + static_cast<std::ptrdiff_t>(kVIServerHeaderSize + h->bodyLength));
    m_record.push_back(f);
    return f;
}

bool VIServerClient::Fill(int64_t deadline) {
    return m_socket.ReadSome(m_in, deadline);
}

std::optional<Frame> VIServerClient::Receive(int timeoutMs) {
    if (!m_waiting.empty()) {
        Frame f = m_waiting.front();
        m_waiting.pop_front();
        return f;
    }
    int64_t const deadline = SteadyNowMs() + timeoutMs;
    for (;;) {
        if (std::optional<Frame> f = Parse())
            return f;
        if (!Fill(deadline))
            return std::nullopt;
    }
}

std::optional<Frame> VIServerClient::AwaitUid(uint32_t uniqueId, int timeoutMs) {
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it)
        if (it->header.uniqueId == uniqueId) {
            Frame f = *it;
            m_waiting.erase(it);
            return f;
        }
    int64_t const deadline = SteadyNowMs() + timeoutMs;
    for (;;) {
        if (std::optional<Frame> f = Parse()) {
            if (f->header.uniqueId == uniqueId)
                return f;
            m_waiting.push_back(*f);
            continue;
        }
        if (!Fill(deadline))
            return std::nullopt;
    }
}

bool VIServerClient::AwaitClose(int timeoutMs) {
    int64_t const deadline = SteadyNowMs() + timeoutMs;
    while (!m_socket.PeerClosed()) {
        while (std::optional<Frame> f = Parse())
            m_waiting.push_back(*f);
        if (!Fill(deadline) && !m_socket.PeerClosed())
            return false;
    }
    while (std::optional<Frame> f = Parse())
        m_waiting.push_back(*f);
    return true;
}

}  // namespace wire
