// The round trip of a VI-server ping over loopback through the engine's
// server connection (its completions on the socket monitor thread), beside
// a blocking echo of the same 16 bytes in the same run. "x_blocking" is the
// server's time per round trip over the echo's.
#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>

#include "VIServerBenchSupport.h"
#include "manager/net/TCPConnections.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/threads/OccurrenceManager.h"
#include "server/tcp/connection/ConnInfo.h"
#include "server/tcp/server/ServerConnection.h"
#include "server/tcp/connection/TSReadMachine.h"

namespace {

constexpr uint32_t kPing = 32;
constexpr uint32_t kPingReturn = 33;

double gEchoNs = 0;

void BM_BlockingEcho16(benchmark::State& state) {
    char out[kVIServerHeader];
    VIServerHeader(out, kPing, 1, 0);
    gEchoNs = TimeBlockingEcho(state, out, kVIServerHeader);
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
        MagicCookie_t const socket = AcceptLoopbackClient(setUp, 1, &client, [](auto const& poll) {
            while (!poll())
                std::this_thread::yield();
        });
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
        VIServerGreeting const greeting;
        char answer[kVIServerHeader] = {};
        bool const greeted = SendAll(client, greeting.bytes, sizeof greeting.bytes) && ReceiveAll(client, answer, kVIServerHeader) &&
                             GetALong(answer) == 0 && GetALong(answer + 4) == 10;
        setUp.Note("greeting", greeted ? 0 : 1);
    }
    ~Served() {
        PlatformSocketClose(client);
        NCUninit();
        TSConnRegistryDispose();
        EndOccurrences();
    }
};

void BM_ServerPing16(benchmark::State& state) {
    Served served;
    if (!served.setUp.ExpectNone(state))
        return;
    char out[kVIServerHeader], in[kVIServerHeader] = {};
    VIServerHeader(out, kPing, 7, 0);
    bool answered = true;
    double const ns = NsPerIteration(state, [&] {
        bool const sent = SendAll(served.client, out, kVIServerHeader);
        answered = ReceiveAll(served.client, in, kVIServerHeader) && sent && answered;
    });
    Expect(state, answered && GetALong(in + 4) == static_cast<int32_t>(kPingReturn) && GetALong(in + 8) == 7,
           "a ping was not answered with its unique id");
    RoundTripCounters(state, ns, gEchoNs);
}

}  // namespace

BENCHMARK(BM_BlockingEcho16)->UseRealTime();
BENCHMARK(BM_ServerPing16)->UseRealTime();
