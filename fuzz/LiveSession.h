// The input of the live-session fuzz targets: what a peer does over one
// connection, as steps. Each step is a header byte whose low two bits
// choose: 0 sends the next (h >> 2) + 1 bytes, 1 sends a chunk whose length
// is the next two bytes (big-endian), 2 closes the peer's end, 3 runs the
// engine's loop (h >> 2) + 1 passes. A step cut by the input's end sends
// what is left. The peer's socket holds what was sent until a read takes
// it: a read completes once all its bytes are there (a CR-LF read once a
// CR LF is among them), or with 66 once the peer closed; once the engine
// closed its end, a pending read ends with 66 and takes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "manager/net/TCPConnections.h"

namespace live {

enum StepKind : uint8_t { kSendShort = 0, kSendLong = 1, kClose = 2, kRun = 3 };

struct PeerSocket {
    std::vector<uint8_t> inbox;
    size_t readAt = 0;
    bool closed = false;
    bool shut = false;
    std::vector<uint8_t> out;

    size_t Buffered() const { return inbox.size() - readAt; }
    // Whether a read of want bytes completes now.
    bool Ready(int32_t want) const { return closed || shut || Buffered() >= static_cast<size_t>(want); }
    // The bytes a CR-LF read of want takes: up to the first CR LF among them.
    int32_t LineWant(int32_t want) const {
        size_t const n = Buffered() < static_cast<size_t>(want) ? Buffered() : static_cast<size_t>(want);
        for (size_t i = 1; i < n; ++i)
            if (inbox[readAt + i - 1] == '\r' && inbox[readAt + i] == '\n')
                return static_cast<int32_t>(i + 1);
        return want;
    }
    MgErr Take(void* buffer, int32_t want, int32_t* count) {
        *count = 0;
        if (shut)
            return ncConnClosedErr;
        size_t const n = Buffered() < static_cast<size_t>(want) ? Buffered() : static_cast<size_t>(want);
        if (n)
            std::memcpy(buffer, inbox.data() + readAt, n);
        readAt += n;
        *count = static_cast<int32_t>(n);
        return n == static_cast<size_t>(want) ? MgErr{mgNoErr} : MgErr{ncConnClosedErr};
    }
    MgErr Put(void const* buffer, int32_t n) {
        if (closed || shut)
            return ncConnClosedErr;
        auto const* p = static_cast<uint8_t const*>(buffer);
        out.insert(out.end(), p, p + n);
        return mgNoErr;
    }
};

// Plays the steps on the socket; run(passes) runs the engine's loop.
template <class Run>
void Play(uint8_t const* data, size_t size, PeerSocket& socket, Run const& run) {
    for (size_t at = 0; at < size;) {
        uint8_t const h = data[at++];
        switch (h & 3) {
            case kSendShort:
            case kSendLong: {
                size_t n = static_cast<size_t>(h >> 2) + 1;
                if ((h & 3) == kSendLong) {
                    n = at < size ? static_cast<size_t>(data[at++]) << 8 : 0;
                    n |= at < size ? data[at++] : 0;
                }
                n = n < size - at ? n : size - at;
                if (!socket.closed)
                    socket.inbox.insert(socket.inbox.end(), data + at, data + at + n);
                at += n;
                break;
            }
            case kClose:
                socket.closed = true;
                break;
            default:
                run((h >> 2) + 1);
        }
    }
}

// The steps that send each message whole, each followed by a run of the
// loop, and close at the end when asked.
inline std::vector<uint8_t> SessionSteps(std::initializer_list<std::vector<uint8_t>> messages, bool close) {
    std::vector<uint8_t> steps;
    for (std::vector<uint8_t> const& m : messages) {
        for (size_t at = 0; at < m.size(); at += 0xFFFF) {
            size_t const n = m.size() - at < 0xFFFF ? m.size() - at : 0xFFFF;
            steps.insert(steps.end(), {kSendLong, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
            steps.insert(steps.end(), m.begin() + static_cast<std::ptrdiff_t>(at),
                         m.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
        steps.push_back(kRun | (3 << 2));
    }
    if (close)
        steps.insert(steps.end(), {kClose, kRun | (3 << 2)});
    return steps;
}

}  // namespace live
