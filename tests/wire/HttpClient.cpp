#include "wire/HttpClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace wire {

namespace {

using Clock = std::chrono::steady_clock;

int Left(Clock::time_point deadline) {
    auto const ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return ms > 0 ? static_cast<int>(ms) : 0;
}

bool SendAll(int fd, char const* p, size_t n, Clock::time_point deadline) {
    while (n > 0) {
        pollfd w = {fd, POLLOUT, 0};
        if (::poll(&w, 1, Left(deadline)) != 1)
            return false;
        ssize_t const sent = ::send(fd, p, n, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        p += sent;
        n -= static_cast<size_t>(sent);
    }
    return true;
}

// Reads what is there now (or until closed when wait is set).
bool Drain(int fd, std::string* out, Clock::time_point deadline, bool wait) {
    for (;;) {
        pollfd r = {fd, POLLIN, 0};
        int const ready = ::poll(&r, 1, wait ? Left(deadline) : 0);
        if (ready != 1)
            return false;
        char buf[65536];
        ssize_t const got = ::recv(fd, buf, sizeof buf, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return true;
        out->append(buf, static_cast<size_t>(got));
    }
}

}  // namespace

HttpExchangeResult HttpExchange(uint32_t ipv4, uint16_t port, std::string const& request, int timeoutMs,
                                int byteDelayMs) {
    HttpExchangeResult result;
    auto const start = Clock::now();
    auto const deadline = start + std::chrono::milliseconds(timeoutMs);
    int const fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return result;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(ipv4);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return result;
    }
    result.connected = true;
    if (byteDelayMs <= 0) {
        result.sendFailed = !SendAll(fd, request.data(), request.size(), deadline);
    } else {
        for (size_t i = 0; i < request.size() && !result.closedByPeer; ++i) {
            if (!SendAll(fd, request.data() + i, 1, deadline)) {
                result.sendFailed = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(byteDelayMs));
            result.closedByPeer = Drain(fd, &result.bytes, deadline, false);
        }
    }
    if (!result.closedByPeer)
        result.closedByPeer = Drain(fd, &result.bytes, deadline, true);
    ::close(fd);
    result.elapsedMs =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    return result;
}

std::optional<std::string> HttpReply::Header(std::string const& name) const {
    for (auto const& h : headers)
        if (h.first == name)
            return h.second;
    return std::nullopt;
}

std::vector<std::string> HttpReply::HeaderNames() const {
    std::vector<std::string> names;
    for (auto const& h : headers)
        names.push_back(h.first);
    return names;
}

HttpReply ParseHttpReply(std::string const& bytes) {
    HttpReply reply;
    size_t const end = bytes.find("\r\n\r\n");
    if (end == std::string::npos || bytes.compare(0, 5, "HTTP/") != 0)
        return reply;
    size_t line = bytes.find("\r\n");
    reply.statusLine = bytes.substr(0, line);
    if (reply.statusLine.size() >= 12)
        reply.status = std::atoi(reply.statusLine.substr(9, 3).c_str());
    size_t pos = line + 2;
    while (pos < end + 2) {
        size_t const next = bytes.find("\r\n", pos);
        std::string const text = bytes.substr(pos, next - pos);
        size_t const colon = text.find(':');
        if (colon == std::string::npos)
            return reply;
        size_t v = colon + 1;
        while (v < text.size() && text[v] == ' ')
            ++v;
        reply.headers.emplace_back(text.substr(0, colon), text.substr(v));
        pos = next + 2;
    }
    reply.body = bytes.substr(end + 4);
    reply.valid = true;
    return reply;
}

}  // namespace wire
