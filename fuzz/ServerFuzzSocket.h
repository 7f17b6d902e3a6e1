// A socket layer for the VI-server fuzz targets: reads take the input's
// bytes (66 once they end), writes collect what the connection sends, and
// either may complete later through the connection's callbacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzPendingSocket.h"
#include "FuzzSupport.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "server/tcp/connection/ConnInfo.h"
#include "server/tcp/server/ServerConnection.h"
#include "server/tcp/message/TSMessage.h"
#include "server/tcp/connection/TSSocketCalls.h"

struct FuzzSocket : FuzzPendingSocket {
    // Completes the pending write, else the pending read.
    void CompleteOne() { FuzzPendingSocket::CompleteOne(0); }
    // Every frame written is whole and one a server sends; their headers.
    std::vector<TSMessageHeader> CheckFramesOut() const;

    static inline FuzzSocket* current = nullptr;
};

inline MgErr FuzzSocketRead(MagicCookie_t, void* buffer, int32_t* count, int32_t, NCCompletionProc proc, uintptr_t arg,
                            int32_t) {
    return FuzzSocket::current->Read(buffer, count, proc, arg);
}

inline MgErr FuzzSocketWrite(MagicCookie_t, void const* buffer, int32_t* count, int32_t, NCCompletionProc proc,
                             uintptr_t arg) {
    return FuzzSocket::current->Write(buffer, count, proc, arg);
}

inline MgErr FuzzSocketNoDelay(MagicCookie_t, int32_t, int32_t*) {
    return mgNoErr;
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
