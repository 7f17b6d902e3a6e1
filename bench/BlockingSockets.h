// Plain blocking loopback sockets, the counterpart the socket benchmarks
// measure the engine against.
#pragma once

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "BenchSupport.h"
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

// Times the round trip of the n bytes through an echo on a blocking pair:
// the wall time per iteration (0 when the pair did not connect). The run
// fails unless every echo came back whole.
inline double TimeBlockingEcho(benchmark::State& state, char const* out, int32_t n) {
    BlockingPair pair;
    if (!Expect(state, pair.Connected(), "the blocking pair could not connect"))
        return 0;
    std::thread echo([&] {
        std::vector<char> buffer(static_cast<size_t>(n));
        while (ReceiveAll(pair.server, buffer.data(), n) && SendAll(pair.server, buffer.data(), n)) {
        }
    });
    std::vector<char> in(static_cast<size_t>(n));
    bool echoed = true;
    double const ns = NsPerIteration(state, [&] {
        bool const sent = SendAll(pair.client, out, n);
        echoed = ReceiveAll(pair.client, in.data(), n) && sent && echoed;
    });
    Expect(state, echoed && std::memcmp(in.data(), out, static_cast<size_t>(n)) == 0, "a message did not come back");
    PlatformSocketClose(pair.client);
    pair.client = -1;
    echo.join();
    return ns;
}
