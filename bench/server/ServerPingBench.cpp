// The round trip of a VI-server ping over loopback through the engine's
// server connection (its completions on the socket monitor thread), beside
// a blocking echo of the same 16 bytes in the same run. "x_blocking" is the
// server's time per round trip over the echo's.
#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>

#include "BenchSupport.h"
#include "BlockingSockets.h"
#include "manager/net/TCPConnections.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/threads/OccurrenceManager.h"
#include "server/tcp/ConnInfo.h"
#include "server/tcp/ServerConnection.h"
#include "server/tcp/TSReadMachine.h"

namespace {

constexpr int32_t kHeader = 16;
constexpr uint32_t kPing = 32;
constexpr uint32_t kPingReturn = 33;

double gEchoNs = 0;

void Header(char* out, uint32_t id, uint32_t uid, uint32_t length) {
    SetALong(out, 0);
    SetALong(out + 4, static_cast<int32_t>(id));
    SetALong(out + 8, static_cast<int32_t>(uid));
    SetALong(out + 12, static_cast<int32_t>(length));
}

void BM_BlockingEcho16(benchmark::State& state) {
    BlockingPair pair;
    if (!Expect(state, pair.Connected(), "the blocking pair could not connect"))
        return;
    std::thread echo([&] {
        char buffer[kHeader];
        while (ReceiveAll(pair.server, buffer, kHeader) && SendAll(pair.server, buffer, kHeader)) {
        }
    });
    char out[kHeader], in[kHeader] = {};
    Header(out, kPing, 1, 0);
    bool echoed = true;
    gEchoNs = NsPerIteration(state, [&] {
        bool const sent = SendAll(pair.client, out, kHeader);
        echoed = ReceiveAll(pair.client, in, kHeader) && sent && echoed;
    });
    Expect(state, echoed && std::memcmp(in, out, kHeader) == 0, "a message did not come back");
    PlatformSocketClose(pair.client);
    pair.client = -1;
    echo.join();
}

// A greeted server connection whose completions run on the monitor thread,
// and a blocking client socket.
struct Served {
    int32_t client = -1;
    MagicCookie_t connCookie = 0;
    FirstErr setUp;

    Served() {
        EnsureMemoryManager();
        EnsureStartUpThread();
        setUp.Note("InitOccurrences", InitOccurrences());
        NCPreInit();
        setUp.Note("NCInit", NCInit());
        setUp.Note("TSConnRegistryCreate", TSConnRegistryCreate());
        gTSIncommingConnsAllowed = 1;
        NetAddr params;
        NCListenParamsInit(&params, 0);
        params.ip = kBenchLoopback;
        MagicCookie_t listener = 0, socket = 0;
        uint16_t port = 0;
        if (!setUp.err)
            setUp.Note("NCCreateListener2", NCCreateListener2(&params, &listener, 1, &port));
        client = PlatformSocketCreate(kPlatformAfInet, kPlatformSockStream);
        if (!setUp.err)
            setUp.Note("PlatformSocketConnect", PlatformSocketConnect(client, kBenchLoopback, port) ? 1 : 0);
        PlatformSocketSetOption(client, PlatformSockOption::kTcpNoDelay, 1);
        if (!setUp.err) {
            MgErr err;
            while ((err = NCWaitOnListen(listener, 0, Ignore, 0, &socket, nullptr)) == ncTimeOutErr)
                std::this_thread::yield();
            setUp.Note("NCWaitOnListen", err);
        }
        if (listener)
            NCClose(listener);
        if (setUp.err)
            return;
        ServerConnection* const c =
            TSNewServerConnection(nullptr, reinterpret_cast<unsigned char const*>("\x05" "bench"), kBenchLoopback, 0,
                                  socket);
        setUp.Note("TSNewServerConnection", c ? 0 : 2);
        if (!c)
            return;
        connCookie = c->conn;
        TSStartHeaderRead(c);
        char greeting[kHeader + 8] = {};
        Header(greeting, 0, 6, 8);
        SetALong(greeting + kHeader, 11);
        char answer[kHeader] = {};
        bool const greeted = SendAll(client, greeting, sizeof greeting) && ReceiveAll(client, answer, kHeader) &&
                             GetALong(answer) == 0 && GetALong(answer + 4) == 10;
        setUp.Note("greeting", greeted ? 0 : 1);
    }
    ~Served() {
        PlatformSocketClose(client);
        NCUninit();
        TSConnRegistryDispose();
        EndOccurrences();
    }
    static int32_t Ignore(NCEvt*, MagicCookie_t) { return 0; }
};

void BM_ServerPing16(benchmark::State& state) {
    Served served;
    if (!served.setUp.ExpectNone(state))
        return;
    char out[kHeader], in[kHeader] = {};
    Header(out, kPing, 7, 0);
    bool answered = true;
    double const ns = NsPerIteration(state, [&] {
        bool const sent = SendAll(served.client, out, kHeader);
        answered = ReceiveAll(served.client, in, kHeader) && sent && answered;
    });
    Expect(state, answered && GetALong(in + 4) == static_cast<int32_t>(kPingReturn) && GetALong(in + 8) == 7,
           "a ping was not answered with its unique id");
    state.counters["ns_per_round_trip"] = ns;
    if (gEchoNs > 0)
        state.counters["x_blocking"] = ns / gEchoNs;
}

}  // namespace

BENCHMARK(BM_BlockingEcho16)->UseRealTime();
BENCHMARK(BM_ServerPing16)->UseRealTime();
