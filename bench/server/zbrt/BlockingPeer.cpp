#include "BlockingPeer.h"

#include <sys/socket.h>

#include <vector>

#include "BlockingSockets.h"

BlockingPeer::BlockingPeer(Handler handler) : m_handler(std::move(handler)) {
    m_listener = PlatformSocketCreate(kPlatformAfInet, kPlatformSockStream);
    if (m_listener < 0 || PlatformSocketBind(m_listener, kBenchLoopback, 0) != 0 ||
        PlatformSocketListen(m_listener, 128) != 0 || PlatformSocketGetName(m_listener, nullptr, &m_port) != 0) {
        m_port = 0;
        return;
    }
    m_acceptor = std::thread([this] { Accept(); });
}

BlockingPeer::~BlockingPeer() {
    m_stop = true;
    // A shutdown wakes a thread blocked on the socket; the close is left to
    // the thread that owns it.
    if (m_listener >= 0)
        ::shutdown(m_listener, SHUT_RDWR);
    if (m_acceptor.joinable())
        m_acceptor.join();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int32_t fd : m_open)
            ::shutdown(fd, SHUT_RDWR);
    }
    for (std::thread& t : m_threads)
        t.join();
    PlatformSocketClose(m_listener);
}

void BlockingPeer::Accept() {
    for (;;) {
        int32_t const fd = PlatformSocketAccept(m_listener, nullptr, nullptr);
        if (fd < 0 || m_stop) {
            PlatformSocketClose(fd);
            return;
        }
        PlatformSocketSetOption(fd, PlatformSockOption::kTcpNoDelay, 1);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open.insert(fd);
        m_threads.emplace_back([this, fd] {
            m_handler(fd);
            std::lock_guard<std::mutex> done(m_mutex);
            m_open.erase(fd);
            PlatformSocketClose(fd);
        });
    }
}

BlockingPeer::Handler EchoOf(int32_t size) {
    return [size](int32_t fd) {
        std::vector<char> buffer(static_cast<size_t>(size));
        while (ReceiveAll(fd, buffer.data(), size) && SendAll(fd, buffer.data(), size)) {
        }
    };
}
