/*
 * Runs a small scripted server on a background thread that accepts one connection at a time. Each
 * connection is greeted, read up to the request's end, recorded and then answered or held open.
 * The test's thread and the server's share the reply queue and the request list under m_mutex, and
 * m_changed wakes a waiting test. Waits for the sockets last at most 50 ms at a time, so that a
 * stop is noticed soon.
 */
#include "wire/FakeLineServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace wire {

namespace {

// Reads until the request's end, the peer's close or the stop.
std::string ReadRequest(int fd, std::string const& end, std::atomic<bool> const& stop) {
    std::string in;
    char buf[1024];
    while (!stop.load()) {
        // The whole text is searched each time, since the end mark may be split over two reads.
        if (in.find(end) != std::string::npos)
            break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        ssize_t const n = recv(fd, buf, sizeof buf, 0);
        // A peer that closes early ends the request; what came so far is still returned and
        // recorded.
        if (n <= 0)
            break;
        in.append(buf, static_cast<size_t>(n));
    }
    return in;
}

bool SendAll(int fd, std::string const& text) {
    for (size_t sent = 0; sent < text.size();) {
        // send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an error instead of a SIGPIPE that would end the process.
        ssize_t const n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

FakeLineServer::FakeLineServer(std::string requestEnd, std::string greeting)
    : m_requestEnd(std::move(requestEnd)), m_greeting(std::move(greeting)) {
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the system picks a free one and getsockname reads it back. If a step
    // fails, Port() stays 0 and no thread starts.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(m_listen, 64) != 0 ||
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return;
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { Run(); });
}

FakeLineServer::~FakeLineServer() {
    // The order matters: stop, join, and only then close the socket that Run still polls.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0)
        close(m_listen);
}

void FakeLineServer::Script(std::string reply) {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_replies.push_back(std::move(reply));
}

std::vector<std::string> FakeLineServer::Requests() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_requests;
}

bool FakeLineServer::WaitForRequests(std::size_t n, int timeoutMs) const {
    std::unique_lock<std::mutex> hold(m_mutex);
    // The predicate is tested before waiting, so requests that came earlier count too.
    return m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return m_requests.size() >= n; });
}

void FakeLineServer::Run() {
    while (!m_stop.load()) {
        pollfd p{m_listen, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        int const fd = accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            continue;
        Serve(fd);
        close(fd);
    }
}

void FakeLineServer::Serve(int fd) {
    if (!SendAll(fd, m_greeting))
        return;
    std::string const request = ReadRequest(fd, m_requestEnd, m_stop);
    std::string reply = "HTTP/1.0 200 OK\r\n\r\n";
    {
        // The lock covers only the lists and is released before the reply is sent, so a slow
        // client does not block Script or Requests.
        std::lock_guard<std::mutex> hold(m_mutex);
        m_requests.push_back(request);
        if (!m_replies.empty()) {
            reply = std::move(m_replies.front());
            m_replies.pop_front();
        }
    }
    m_changed.notify_all();
    // By now a scripted reply has been taken from the queue, so a silent connection uses one up as
    // well.
    if (m_silent.load()) {
        // Held until the client gives up.
        char buf[256];
        while (!m_stop.load()) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 50) > 0 && recv(fd, buf, sizeof buf, 0) <= 0)
                break;
        }
        return;
    }
    SendAll(fd, reply);
}

}  // namespace wire
