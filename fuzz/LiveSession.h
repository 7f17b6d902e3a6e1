// The input of the live-session fuzz targets: what a peer does over one
// connection, as steps. Each step is a header byte whose low two bits
// choose: 0 sends the next (h >> 2) + 1 bytes, 1 sends a chunk whose length
// is the next two bytes (big-endian), 2 closes the peer's end when h >> 2 is
// 0 and otherwise sets how the peer's socket behaves from then on (the bits
// of PeerMode), 3 runs the engine's loop (h >> 2) + 1 passes, of kMaxPasses
// in all for the session. A step cut by the input's end sends what is left. The peer's socket holds what was sent
// until a read takes it: a read completes once all its bytes are there (a
// CR-LF read once a CR LF is among them), or with 66 once the peer closed;
// once the engine closed its end, a pending read ends with 66 and takes
// nothing. A pass completes the pending write, then the pending read when
// it can.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "FuzzSupport.h"
#include "manager/net/TCPConnections.h"

namespace live {

enum StepKind : uint8_t { kSendShort = 0, kSendLong = 1, kClose = 2, kRun = 3 };

// The passes of the loop one session may run: far more than its messages
// need, so that idle passes do not outweigh the input's budget.
constexpr int kMaxPasses = 4096;

// How the peer's socket behaves: a write would block (it completes at the
// next pass), writes fail as on a reset connection, a read waits for the
// next pass even when its bytes are there, the server logs in detail.
enum PeerMode : uint8_t { kWritesLater = 1, kWritesFail = 2, kReadsLater = 4, kVerbose = 8 };

// The step that sets the peer's mode.
constexpr uint8_t ModeStep(uint8_t mode) {
    return static_cast<uint8_t>(kClose | mode << 2);
}

struct PendingIO {
    bool active = false;
    void* buffer = nullptr;
    int32_t want = 0;
    int32_t mode = 0;
    NCCompletionProc proc = nullptr;
    uintptr_t arg = 0;
    std::vector<uint8_t> bytes;  // a write's, copied when it was asked
};

struct PeerSocket {
    std::vector<uint8_t> inbox;
    size_t readAt = 0;
    bool closed = false;
    bool shut = false;
    uint8_t mode = 0;
    std::vector<uint8_t> out;
    PendingIO read, write;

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
    int32_t Want(int32_t want, int32_t readMode) const { return readMode == kNCReadCRLF ? LineWant(want) : want; }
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
        if (closed || shut || (mode & kWritesFail))
            return ncConnClosedErr;
        auto const* p = static_cast<uint8_t const*>(buffer);
        out.insert(out.end(), p, p + n);
        return mgNoErr;
    }

    // The socket layer's read: at once when it can, else pending.
    MgErr Read(void* buffer, int32_t* count, int32_t readMode, NCCompletionProc proc, uintptr_t arg) {
        Check(!read.active);
        int32_t const want = Want(*count, readMode);
        if (!(mode & kReadsLater) && Ready(want))
            return Take(buffer, want, count);
        read = {true, buffer, *count, readMode, proc, arg, {}};
        return ncInProgress;
    }
    // The socket layer's write: at once, else pending with its bytes; busy
    // while one is pending, as the socket layer's.
    MgErr Write(void const* buffer, int32_t* count, NCCompletionProc proc, uintptr_t arg) {
        if (write.active) {
            *count = 0;
            return ncBusyErr;
        }
        if (!(mode & kWritesLater) || closed || shut)
            return Put(buffer, *count);
        auto const* p = static_cast<uint8_t const*>(buffer);
        write = {true, nullptr, *count, 0, proc, arg, std::vector<uint8_t>(p, p + *count)};
        return ncInProgress;
    }

    // A pass: the pending write completes, then the pending read once its
    // bytes are there; socket is what the callbacks are told.
    void Pass(MagicCookie_t socket) {
        CompleteWrite(socket);
        CompleteRead(socket);
    }
    void CompleteWrite(MagicCookie_t socket) {
        if (!write.active)
            return;
        write.active = false;
        MgErr const result = Put(write.bytes.data(), write.want);
        Deliver(kNCEvtWrite, write, result, result == mgNoErr ? write.want : 0, socket);
    }
    void CompleteRead(MagicCookie_t socket) {
        if (!read.active || !Ready(Want(read.want, read.mode)))
            return;
        read.active = false;
        int32_t done = 0;
        MgErr const result = Take(read.buffer, Want(read.want, read.mode), &done);
        Deliver(kNCEvtRead, read, result, done, socket);
    }
    // Tells the operation's callback how it ended; the callback may start
    // the next one in its slot.
    static void Deliver(int32_t what, PendingIO io, MgErr result, int32_t done, MagicCookie_t socket) {
        NCEvt evt = {};
        evt.what = what;
        evt.arg = io.arg;
        evt.u.io.requested = io.want;
        evt.u.io.buffer = io.buffer;
        evt.u.io.done = done;
        evt.result = result;
        io.proc(&evt, socket);
    }
    bool Pending() const { return read.active || write.active; }
};

// The socket of the session being played, and the socket layer's read and
// write over it, for the targets' tables of socket calls.
inline PeerSocket* gPeer = nullptr;

inline MgErr PeerRead(MagicCookie_t, void* buffer, int32_t* count, int32_t, NCCompletionProc proc, uintptr_t arg,
                      int32_t mode) {
    return gPeer->Read(buffer, count, mode, proc, arg);
}

inline MgErr PeerWrite(MagicCookie_t, void const* buffer, int32_t* count, int32_t, NCCompletionProc proc,
                       uintptr_t arg) {
    return gPeer->Write(buffer, count, proc, arg);
}

// Plays the steps on the socket; run(passes) runs the engine's loop.
template <class Run>
void Play(uint8_t const* data, size_t size, PeerSocket& socket, Run const& run) {
    int passesLeft = kMaxPasses;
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
                if (h >> 2)
                    socket.mode = static_cast<uint8_t>(h >> 2);
                else
                    socket.closed = true;
                break;
            default: {
                int const passes = (h >> 2) + 1 < passesLeft ? (h >> 2) + 1 : passesLeft;
                passesLeft -= passes;
                if (passes)
                    run(passes);
            }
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

// The same steps after the one that sets the peer's mode.
inline std::vector<uint8_t> SessionSteps(uint8_t mode, std::initializer_list<std::vector<uint8_t>> messages,
                                         bool close) {
    std::vector<uint8_t> steps = SessionSteps(messages, close);
    steps.insert(steps.begin(), ModeStep(mode));
    return steps;
}

}  // namespace live
