// A fake socket over the input's byte stream: with readsLater or
// writesLater its reads and writes stay pending until completed through the
// completion routine they were given, as the socket layer's do.
#pragma once

#include <cstdint>

#include "FuzzByteStream.h"
#include "FuzzSupport.h"
#include "manager/net/TCPConnections.h"

struct FuzzPendingIO {
    bool active = false;
    void* buffer = nullptr;
    int32_t want = 0;
    NCCompletionProc proc = nullptr;
    uintptr_t arg = 0;
};

struct FuzzPendingSocket : FuzzByteStream {
    FuzzPendingIO read, write;

    bool Pending() const { return read.active || write.active; }

    // One at a time each; a closed socket answers at once (66).
    MgErr Read(void* buffer, int32_t* count, NCCompletionProc proc, uintptr_t arg) {
        Check(!read.active);
        if (readsLater && !closed) {
            read = {true, buffer, *count, proc, arg};
            return ncInProgress;
        }
        return Take(buffer, *count, count);
    }
    MgErr Write(void const* buffer, int32_t* count, NCCompletionProc proc, uintptr_t arg) {
        Check(!write.active);
        if (writesLater && !closed) {
            write = {true, const_cast<void*>(buffer), *count, proc, arg};
            return ncInProgress;
        }
        return Put(buffer, *count);
    }

    // The pending operation done now and its routine told, with socket as
    // the connection.
    void Complete(FuzzPendingIO& p, bool isRead, MagicCookie_t socket) {
        p.active = false;
        NCEvt evt = {};
        evt.what = isRead ? kNCEvtRead : kNCEvtWrite;
        evt.arg = p.arg;
        evt.u.io.requested = p.want;
        evt.u.io.buffer = p.buffer;
        int32_t done = 0;
        evt.result = isRead ? Take(p.buffer, p.want, &done) : Put(p.buffer, p.want);
        evt.u.io.done = isRead ? done : p.want;
        p.proc(&evt, socket);
    }
    // The pending write, else the pending read.
    void CompleteOne(MagicCookie_t socket) {
        if (write.active)
            Complete(write, false, socket);
        else if (read.active)
            Complete(read, true, socket);
    }
};
