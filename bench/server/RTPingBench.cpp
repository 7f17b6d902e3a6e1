// The round trip of a host's kOpPing, answered kOpPingAck through the
// target's command dispatch over loopback (its completions and answers
// handled on this, the user-interface, thread), beside a blocking echo of
// the same 100 bytes in the same run. "x_blocking" is the dispatch's time
// per round trip over the echo's.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "VIServerBenchSupport.h"
#include "context/execbehavior/RTOpCodes.h"
#include "context/execbehavior/RTProtocol.h"
#include "editor/events/EventPosting.h"
#include "editor/events/InternalMessages.h"
#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/threads/OccurrenceManager.h"
#include "server/remote/RemoteServices.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "server/remote/packets/HTPPacket.h"

namespace {

constexpr int32_t kPacket = static_cast<int32_t>(kHTPHeaderSize);

constexpr std::chrono::seconds kAnswerBound{5};

double gEchoNs = 0;

void Ping(char* packet, uint32_t seq) {
    std::memset(packet, 0, kHTPHeaderSize);
    SetALong(packet + kHTPSeq, static_cast<int32_t>(seq));
    SetALong(packet + kHTPOpCode, kOpPing);
}

void BM_BlockingEcho100(benchmark::State& state) {
    char out[kPacket];
    Ping(out, 1);
    gEchoNs = TimeBlockingEcho(state, out, kPacket);
}

int32_t AppProc(WEvent* event, intptr_t) {
    if (event->what == kWEvZBMessage || event->what == -kWEvZBMessage)
        HandleZBMessage(*event);
    return 0;
}

// The socket completions, window events and writes of this thread.
void Pump() {
    OccurProcessCurrentGroup();
    WDispatchQueuedEvents();
    RTProcessPendingWrites();
}

// A protocol with an established host on a blocking client socket, reading
// headers through the real dispatch.
struct Target {
    int32_t client = -1;
    RTProtocol* protocol = nullptr;
    FirstErr setUp;

    Target() {
        EnsureMemoryManager();
        EnsureStartUpThread();
        setUp.Note("InitOccurrences", InitOccurrences());
        setUp.Note("WEventQueueInit", WEventQueueInit(1));
        setUp.Note("WMgrInit", WMgrInit(0, nullptr));
        WSetEventProc(WRealWind(wAPPWIND, 1), AppProc);
        NCPreInit();
        setUp.Note("NCInit", NCInit());
        InstallRemoteServices();
        MagicCookie_t const socket = AcceptLoopbackClient(setUp, 0, &client, [](auto const& poll) {
            while (!poll())
                Pump();
        });
        if (setUp.err)
            return;
        protocol = new RTProtocol(0, nullptr);
        setUp.Note("RTProtocol::Init", protocol->Init(nullptr, 0));
        setUp.Note("RTAllocateConnection", RTAllocateConnection(protocol, kBenchLoopback, 0));
        RTConnection* const conn = setUp.err ? nullptr : protocol->GetConnection();
        if (!conn)
            return;
        conn->nc = socket;
        conn->state = kConnIdle;
        conn->greetingDone = 1;
        RTProtocolPart* const part = FindProtocolPart(protocol);
        part->state = kRTProtoEstablished;
        part->closeError = mgNoErr;
        MgErr const read = StartHeaderRead(protocol);
        setUp.Note("StartHeaderRead", read == ncInProgress ? mgNoErr : read);
    }
    ~Target() {
        PlatformSocketClose(client);
        if (protocol)
            RTCloseConnection(protocol);
        delete protocol;
        NCUninit();
        WMgrCloseAppWindows();
        WMgrUninit();
        WEventQueueInit(0);
        EndOccurrences();
    }
};

void BM_RTPing(benchmark::State& state) {
    Target target;
    if (!target.setUp.ExpectNone(state))
        return;
    // The host: one ping per go, blocking, then the answer checked.
    Signal go;
    std::atomic<bool> stop{false}, answered{false};
    std::atomic<uint32_t> seq{0};
    std::atomic<bool> allRight{true};
    std::thread host([&] {
        char out[kPacket], in[kPacket];
        for (;;) {
            go.Take();
            if (stop)
                return;
            uint32_t const n = ++seq;
            Ping(out, n);
            bool const ok = SendAll(target.client, out, kPacket) && ReceiveAll(target.client, in, kPacket) &&
                            GetALong(in + kHTPOpCode) == kOpPingAck &&
                            static_cast<uint32_t>(GetALong(in + kHTPAnsweredSeq)) == n;
            if (!ok)
                allRight = false;
            answered = true;
        }
    });
    double const ns = NsPerIteration(state, [&] {
        answered = false;
        go.Set();
        auto const deadline = std::chrono::steady_clock::now() + kAnswerBound;
        for (uint32_t spins = 1; !answered; ++spins) {
            Pump();
            if (spins % 1024 == 0 && std::chrono::steady_clock::now() > deadline) {
                allRight = false;
                break;
            }
        }
    });
    if (!answered) {
        // The host's read waiting for an answer that never came ends here.
        PlatformSocketClose(target.client);
        target.client = -1;
    }
    stop = true;
    go.Set();
    host.join();
    Expect(state, allRight, "a ping was not answered with its kOpPingAck");
    RoundTripCounters(state, ns, gEchoNs);
}

}  // namespace

BENCHMARK(BM_BlockingEcho100)->UseRealTime();
BENCHMARK(BM_RTPing)->UseRealTime();
