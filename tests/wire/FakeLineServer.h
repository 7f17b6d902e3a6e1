// A line server of the test's own on loopback, by default a service
// locator: it sends its greeting line (if any) to every connection, records
// the request (the text up to the request end, by default an empty line)
// and answers with the next scripted reply, or with nothing while it is
// silent; then it closes. Plain POSIX sockets on a thread of its own; one
// connection at a time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wire {

class FakeLineServer {
public:
    explicit FakeLineServer(std::string requestEnd = "\r\n\r\n", std::string greeting = "");
    ~FakeLineServer();
    FakeLineServer(FakeLineServer const&) = delete;
    FakeLineServer& operator=(FakeLineServer const&) = delete;

    // 0 when it could not listen.
    uint16_t Port() const { return m_port; }
    // The reply to a later request; without one "HTTP/1.0 200 OK\r\n\r\n".
    void Script(std::string reply);
    // Silent: requests are recorded but never answered (the connection is
    // held until the client closes it).
    void SetSilent(bool silent) { m_silent = silent; }
    std::vector<std::string> Requests() const;
    // Waits until n requests have come, up to the bound.
    bool WaitForRequests(std::size_t n, int timeoutMs) const;

private:
    void Run();
    void Serve(int fd);

    std::string m_requestEnd;
    std::string m_greeting;
    int m_listen = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_silent{false};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::deque<std::string> m_replies;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

}  // namespace wire
