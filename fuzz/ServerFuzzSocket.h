// A socket layer for the VI-server fuzz targets: reads take the input's
// bytes (66 once they end), writes collect what the connection sends, and
// either may complete later through the connection's callbacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzByteStream.h"
#include "FuzzSupport.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "server/tcp/connection/ConnInfo.h"
#include "server/tcp/server/ServerConnection.h"
#include "server/tcp/message/TSMessage.h"
#include "server/tcp/connection/TSSocketCalls.h"
#include "server/tcp/connection/TSWritePump.h"

struct FuzzPendingIO {
    bool active = false;
    void* buffer = nullptr;
    int32_t want = 0;
    uintptr_t arg = 0;
};

struct FuzzSocket : FuzzByteStream {
    FuzzPendingIO read, write;

    bool Pending() const { return read.active || write.active; }
    // Completes the pending write, else the pending read.
    void CompleteOne();
    // Every frame written is whole and one a server sends; their headers.
    std::vector<TSMessageHeader> CheckFramesOut() const;

    static inline FuzzSocket* current = nullptr;
};

inline MgErr FuzzSocketRead(MagicCookie_t, void* buffer, int32_t* count, int32_t, NCCompletionProc, uintptr_t arg,
                            int32_t) {
    FuzzSocket* const s = FuzzSocket::current;
    Check(!s->read.active);
    if (s->readsLater) {
        s->read = {true, buffer, *count, arg};
        return ncInProgress;
    }
    return s->Take(buffer, *count, count);
}

inline MgErr FuzzSocketWrite(MagicCookie_t, void const* buffer, int32_t* count, int32_t, NCCompletionProc,
                             uintptr_t arg) {
    FuzzSocket* const s = FuzzSocket::current;
    Check(!s->write.active);
    if (s->writesLater) {
        s->write = {true, const_cast<void*>(buffer), *count, arg};
        return ncInProgress;
    }
    return s->Put(buffer, *count);
}

inline MgErr FuzzSocketNoDelay(MagicCookie_t, int32_t, int32_t*) {
    return mgNoErr;
}

inline void FuzzSocket::CompleteOne() {
    bool const isRead = !write.active;
    FuzzPendingIO& p = isRead ? read : write;
    p.active = false;
    NCEvt evt = {};
    evt.what = isRead ? kNCEvtRead : kNCEvtWrite;
    evt.arg = p.arg;
    evt.u.io.requested = p.want;
    evt.u.io.buffer = p.buffer;
    int32_t done = 0;
    evt.result = isRead ? Take(p.buffer, p.want, &done) : Put(p.buffer, p.want);
    evt.u.io.done = isRead ? done : p.want;
    if (isRead)
        TSReadCallback(&evt, 0);
    else
        TSWriteCallback(&evt, 0);
}

inline std::vector<TSMessageHeader> FuzzSocket::CheckFramesOut() const {
    std::vector<TSMessageHeader> headers;
    for (size_t at = 0; at < out.size();) {
        Check(out.size() - at >= kTSHeaderSize);
        TSMessageHeader const h = TSDecodeHeader(out.data() + at);
        Check(h.msgId <= kTSLastMessage && (gMsgProp[h.msgId].flags & kTSMsgToClient));
        at += kTSHeaderSize;
        Check(out.size() - at >= h.length);
        at += h.length;
        headers.push_back(h);
    }
    return headers;
}

// The registry, a cap on bodies the stream can hold (so that nothing a
// header claims is allocated) and the fake socket calls.
inline bool StartFuzzSockets() {
    char const* args[] = {"zbrt"};
    if (CfgInit(1, const_cast<char**>(args)) != mgNoErr || TSConnRegistryCreate() != mgNoErr)
        return false;
    int32_t const cap = 0x10000;
    CfgGlobalAccess()->CfgWrite(kCfgLong, CfgKey("server.tcp.maxBodyBytes").text, &cap, 1);
    TSSocketCalls& calls = GetTSSocketCalls();
    calls.read = FuzzSocketRead;
    calls.write = FuzzSocketWrite;
    calls.setNoDelay = FuzzSocketNoDelay;
    return true;
}
