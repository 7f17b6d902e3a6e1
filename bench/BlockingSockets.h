// Plain blocking loopback sockets, the counterpart the socket benchmarks
// measure the engine against.
#pragma once

#include <cstdint>

#include "platform/PlatformSockets.h"

inline constexpr uint32_t kBenchLoopback = 0x7F000001;

// A connected client and server end over loopback, Nagle off.
struct BlockingPair {
    int32_t listener = -1, client = -1, server = -1;

    // No accept is waited for once a step has failed.
    BlockingPair() {
        listener = PlatformSocketCreate(kPlatformAfInet, kPlatformSockStream);
        uint16_t port = 0;
        bool const listening = PlatformSocketBind(listener, kBenchLoopback, 0) == 0 &&
                               PlatformSocketListen(listener, 1) == 0 &&
                               PlatformSocketGetName(listener, nullptr, &port) == 0;
        client = PlatformSocketCreate(kPlatformAfInet, kPlatformSockStream);
        if (listening && PlatformSocketConnect(client, kBenchLoopback, port) == 0)
            server = PlatformSocketAccept(listener, nullptr, nullptr);
        for (int32_t fd : {client, server})
            PlatformSocketSetOption(fd, PlatformSockOption::kTcpNoDelay, 1);
    }
    bool Connected() const { return client >= 0 && server >= 0; }
    ~BlockingPair() {
        for (int32_t fd : {client, server, listener})
            PlatformSocketClose(fd);
    }
};

inline bool ReceiveAll(int32_t fd, char* buffer, int32_t n) {
    for (int32_t done = 0; done < n;) {
        int32_t got = PlatformSocketRecv(fd, buffer + done, n - done);
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

inline bool SendAll(int32_t fd, char const* buffer, int32_t n) {
    for (int32_t done = 0; done < n;) {
        int32_t sent = PlatformSocketSend(fd, buffer + done, n - done);
        if (sent <= 0)
            return false;
        done += sent;
    }
    return true;
}
