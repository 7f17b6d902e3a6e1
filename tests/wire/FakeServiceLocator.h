// A service locator of the test's own on loopback: it records the request
// of every connection (the text up to its first empty line) and answers
// each with the next scripted reply, or with nothing while it is silent.
// Plain POSIX sockets on a thread of its own; one connection at a time.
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

class FakeServiceLocator {
public:
    FakeServiceLocator();
    ~FakeServiceLocator();
    FakeServiceLocator(FakeServiceLocator const&) = delete;
    FakeServiceLocator& operator=(FakeServiceLocator const&) = delete;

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
