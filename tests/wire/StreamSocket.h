// A blocking TCP client socket on loopback or any IPv4 address, with reads
// bounded by deadlines. Plain POSIX; one socket belongs to one thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wire/WireBytes.h"

namespace wire {

// Milliseconds of the steady clock.
int64_t SteadyNowMs();

class StreamSocket {
public:
    StreamSocket() = default;
    ~StreamSocket() { Close(); }
    StreamSocket(StreamSocket const&) = delete;
    StreamSocket& operator=(StreamSocket const&) = delete;

    // ipv4 with its first octet in the high byte; a source address other
    // than 0 is bound first (another loopback address, say).
    bool Connect(uint32_t ipv4, uint16_t port, int timeoutMs, uint32_t sourceIpv4 = 0);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    bool SendAll(uint8_t const* bytes, std::size_t n);
    // Appends what arrives to into until the deadline (steady milliseconds);
    // false on a close (PeerClosed) or when nothing came in time.
    bool ReadSome(Bytes& into, int64_t deadlineMs);
    bool PeerClosed() const { return m_closed; }

private:
    int m_fd = -1;
    bool m_closed = false;
};

}  // namespace wire
