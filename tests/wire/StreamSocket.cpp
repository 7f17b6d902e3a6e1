#include "wire/StreamSocket.h"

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

int64_t SteadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool StreamSocket::Connect(uint32_t ipv4, uint16_t port, int timeoutMs, uint32_t sourceIpv4) {
    Close();
    m_closed = false;
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_fd < 0)
        return false;
    if (sourceIpv4) {
        sockaddr_in source = {};
        source.sin_family = AF_INET;
        source.sin_addr.s_addr = htonl(sourceIpv4);
        if (::bind(m_fd, reinterpret_cast<sockaddr const*>(&source), sizeof source) != 0) {
            Close();
            return false;
        }
    }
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

void StreamSocket::Close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool StreamSocket::SendAll(uint8_t const* bytes, std::size_t n) {
    std::size_t sent = 0;
    while (m_fd >= 0 && sent < n) {
        ssize_t const k = ::send(m_fd, bytes + sent, n - sent, MSG_NOSIGNAL);
        if (k <= 0) {
            if (k < 0 && errno == EINTR)
                continue;
            return false;
        }
        sent += static_cast<std::size_t>(k);
    }
    return m_fd >= 0;
}

bool StreamSocket::ReadSome(Bytes& into, int64_t deadlineMs) {
    if (m_fd < 0 || m_closed)
        return false;
    int64_t const left = deadlineMs - SteadyNowMs();
    pollfd p = {m_fd, POLLIN, 0};
    if (::poll(&p, 1, left > 0 ? static_cast<int>(left) : 0) <= 0)
        return false;
    uint8_t buffer[4096];
    ssize_t const n = ::recv(m_fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
        if (n < 0 && errno == EINTR)
            return true;
        m_closed = true;
        return false;
    }
    into.insert(into.end(), buffer, buffer + n);
    return true;
}

}  // namespace wire
