// The blocking counterpart of a server: a loopback listener whose every
// accepted connection (Nagle off) is served by a thread of its own running
// the handler, which returns when it is done or its socket fails; the
// connection is closed after it. Destroying the peer wakes and joins them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

class BlockingPeer {
public:
    using Handler = std::function<void(int32_t fd)>;

    explicit BlockingPeer(Handler handler);
    ~BlockingPeer();
    BlockingPeer(BlockingPeer const&) = delete;
    BlockingPeer& operator=(BlockingPeer const&) = delete;

    // The listening port; 0 when the listener could not be made.
    uint16_t Port() const { return m_port; }

private:
    void Accept();

    Handler m_handler;
    int32_t m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::set<int32_t> m_open;  // connections whose handler runs
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};

// The handler echoing each message of the size back whole.
BlockingPeer::Handler EchoOf(int32_t size);
