#include "wire/VIServerClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace wire {

namespace {

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int Left(int64_t deadline) {
    int64_t const left = deadline - NowMs();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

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
    Close();
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_fd < 0)
        return false;
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(ipv4);
    int const flags = ::fcntl(m_fd, F_GETFL, 0);
    ::fcntl(m_fd, F_SETFL, flags | O_NONBLOCK);
    int rc = ::connect(m_fd, reinterpret_cast<sockaddr const*>(&a), sizeof a);
    if (rc != 0 && errno == EINPROGRESS) {
        pollfd p = {m_fd, POLLOUT, 0};
        int err = 0;
        socklen_t len = sizeof err;
        rc = ::poll(&p, 1, timeoutMs) == 1 && ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0
                 ? 0
                 : -1;
    }
    ::fcntl(m_fd, F_SETFL, flags);
    int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (rc != 0)
        Close();
    return m_fd >= 0;
}

void VIServerClient::Close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool VIServerClient::SendRaw(Bytes const& bytes) {
    std::size_t sent = 0;
    while (m_fd >= 0 && sent < bytes.size()) {
        ssize_t const n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return m_fd >= 0;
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
    if (m_fd < 0 || m_closed)
        return false;
    pollfd p = {m_fd, POLLIN, 0};
    int const ready = ::poll(&p, 1, Left(deadline));
    if (ready <= 0)
        return false;
    uint8_t buffer[4096];
    ssize_t const n = ::recv(m_fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
        if (n < 0 && errno == EINTR)
            return true;
        m_closed = true;
        return false;
    }
    m_in.insert(m_in.end(), buffer, buffer + n);
    return true;
}

std::optional<Frame> VIServerClient::Receive(int timeoutMs) {
    if (!m_waiting.empty()) {
        Frame f = m_waiting.front();
        m_waiting.pop_front();
        return f;
    }
    int64_t const deadline = NowMs() + timeoutMs;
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
    int64_t const deadline = NowMs() + timeoutMs;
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
    int64_t const deadline = NowMs() + timeoutMs;
    while (!m_closed) {
        while (std::optional<Frame> f = Parse())
            m_waiting.push_back(*f);
        if (!Fill(deadline) && !m_closed)
            return false;
    }
    while (std::optional<Frame> f = Parse())
        m_waiting.push_back(*f);
    return true;
}

}  // namespace wire
