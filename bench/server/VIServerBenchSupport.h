// What the VI-server benchmarks share: the 16-byte message header, the
// greeting of a version-11 peer and a loopback client accepted by a
// listener of the engine's socket layer, and the counters of a round trip.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "BenchSupport.h"
#include "BlockingSockets.h"
#include "manager/net/TCPConnections.h"
#include "manager/numeric/ByteOrder.h"
#include "server/tcp/server/ServerConnection.h"

inline constexpr int32_t kVIServerHeader = 16;

inline void VIServerHeader(char* out, uint32_t id, uint32_t uid, uint32_t length) {
    SetALong(out, 0);
    SetALong(out + 4, static_cast<int32_t>(id));
    SetALong(out + 8, static_cast<int32_t>(uid));
    SetALong(out + 12, static_cast<int32_t>(length));
}

// The greeting of a peer speaking versions 6 to 11.
struct VIServerGreeting {
    char bytes[kVIServerHeader + 8] = {};
    VIServerGreeting() {
        VIServerHeader(bytes, 0, 6, 8);
        SetALong(bytes + kVIServerHeader, 11);
    }
};

// The counters of a round-trip benchmark: its time and, once its blocking
// counterpart has run, the ratio to it.
inline void RoundTripCounters(benchmark::State& state, double ns, double blockingNs) {
    state.counters["ns_per_round_trip"] = ns;
    if (blockingNs > 0)
        state.counters["x_blocking"] = ns / blockingNs;
}

inline int32_t IgnoreListenEvent(NCEvt*, MagicCookie_t) {
    return 0;
}

// Connects *client to a new listener of the socket layer (its completions
// on the monitor thread when threaded) and answers the engine's socket of
// the accepted connection; accepted(poll) repeats poll until it is true.
template <class Accepted>
MagicCookie_t AcceptLoopbackClient(FirstErr& setUp, int32_t threaded, int32_t* client, Accepted const& accepted) {
    gTSIncommingConnsAllowed = 1;
    NetAddr params;
    NCListenParamsInit(&params, 0);
    params.ip = kBenchLoopback;
    MagicCookie_t listener = 0, socket = 0;
    uint16_t port = 0;
    if (!setUp.err)
        setUp.Note("NCCreateListener2", NCCreateListener2(&params, &listener, threaded, &port));
    *client = PlatformSocketCreate(kPlatformAfInet, kPlatformSockStream);
    if (!setUp.err)
        setUp.Note("PlatformSocketConnect", PlatformSocketConnect(*client, kBenchLoopback, port) ? 1 : 0);
    PlatformSocketSetOption(*client, PlatformSockOption::kTcpNoDelay, 1);
    if (!setUp.err) {
        MgErr err = ncTimeOutErr;
        accepted([&] { return (err = NCWaitOnListen(listener, 0, IgnoreListenEvent, 0, &socket, nullptr)) != ncTimeOutErr; });
        setUp.Note("NCWaitOnListen", err);
    }
    if (listener)
        NCClose(listener);
    return setUp.err ? 0 : socket;
}
