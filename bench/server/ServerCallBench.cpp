// The round trip of a VI call over loopback (one int32 in, one int32 out)
// through the engine's server: the call request read, the proxy caller's
// table filled and started, the call's end answered with the output. The
// server's completions run on this thread, as on the engine's
// user-interface thread, between the client's send and its receive; the VI
// itself adds one at once. The client reads each reply whole, as the
// blocking client does. Beside it, a blocking request/reply of the same
// byte counts in the same run: "x_blocking" is the server's time per round
// trip over it.
#include <benchmark/benchmark.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "context/app/ZBContext.h"
#include "context/app/ZBContextBinding.h"
#include "exec/dataspace/CallParamTable.h"
#include "exec/dataspace/DataSpace.h"
#include "linker/LinkerServices.h"
#include "linker/base/LinkBuckets.h"
#include "manager/memory/MemoryManager.h"
#include "manager/net/TCPConnections.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/threads/OccurrenceManager.h"
#include "server/tcp/connection/ConnInfo.h"
#include "server/tcp/server/ServerConnection.h"
#include "server/tcp/message/TCPServerPacket.h"
#include "server/tcp/server/TSBodyRequest.h"
#include "server/tcp/message/TSMessage.h"
#include "server/tcp/connection/TSReadMachine.h"
#include "server/vis/VIServerStart.h"
#include "server/vis/refs/PxCaller.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIRefReservation.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDFlatForm.h"
#include "vi/VIExecServices.h"
#include "vi/VirtualInstrument.h"
#include "support/IdleExecBehavior.h"
#include "CallEngineSupport.h"
#include "VIServerBenchSupport.h"

namespace {

constexpr uint32_t kCallUid = 0x77;
constexpr int kReplyWaitMs = 5000;

double gBlockingNs = 0;

// The VI's calls end when the server's thread runs them: the output is the
// input plus one.
class AddOne : public IdleExecBehavior {
public:
    MgErr Go(DataSpace* ds) override {
        started.push_back(ds);
        return mgNoErr;
    }

    void Run() {
        for (DataSpace* ds : started) {
            auto* const table = static_cast<ParamTable*>(ds->Header()->paramTable);
            int32_t const in = *static_cast<int32_t*>(TableTerminal(table, 0)->value);
            *static_cast<int32_t*>(TableTerminal(table, 1)->value) = in + 1;
            FinishPxCallerCall(ds, 0);
        }
        started.clear();
    }

    std::vector<DataSpace*> started;
};

// The pane: an int32 input, an int32 output.
TDR Pane() {
    static uint8_t const flat[] = {0x00, 0x14, 0x00, 0xF0, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,
                                   0x01, 0x00, 0x00, 0x04, 0x00, 0x03, 0x00, 0x04, 0x00, 0x03};
    return TDRFromFlatTD(flat, sizeof flat, 0, kFlatTDCurrentVersion);
}

// The input's descriptor as a version-11 peer sends it.
std::vector<char> Int32TD() {
    static uint8_t const flat[] = {0x00, 0x04, 0x00, 0x03};
    TDR const td = TDRFromFlatTD(flat, sizeof flat, 0, kFlatTDCurrentVersion);
    TCPServerPacket p;
    p.PutTypeDescriptor(td, 0);
    if (p.AllocatePacket())
        return {};
    p.PutTypeDescriptor(td, 0);
    int32_t const n = p.GetSize();
    unsigned char* const block = p.ReleasePacket();
    std::vector<char> out(block, block + n);
    DSDisposePtr(block);
    return out;
}

// The engine's parts a call needs, and the VI in a context of its own;
// once for the run.
struct CallEngine {
    ZBContext* context = nullptr;
    AddOne* calls = nullptr;
    VirtualInstrument* vi = nullptr;
    FirstErr setUp;

    CallEngine() {
        StartCallEngineParts(setUp);
        calls = new AddOne;
        context = NewCallContext(reinterpret_cast<unsigned char const*>("\x05" "bench"), calls, setUp);
        vi = NewCallVI(reinterpret_cast<unsigned char const*>("\x06" "one.vi"), context, Pane(), 0, setUp);
    }
};

CallEngine& TheEngine() {
    static CallEngine engine;
    return engine;
}

// A greeted server connection holding a reference to the VI reserved for
// calls (released when the connection goes), its completions run by this
// thread, and a blocking client socket.
struct CallServer {
    CallEngine& engine = TheEngine();
    int32_t client = -1;
    uint32_t ref = 0;
    FirstErr setUp = engine.setUp;

    CallServer() {
        NCPreInit();
        setUp.Note("NCInit", NCInit());
        setUp.Note("TSConnRegistryCreate", TSConnRegistryCreate());
        VIRef* r = nullptr;
        if (!setUp.err)
            setUp.Note("NewVIRef", NewVIRef(engine.vi, engine.context->App().SelfRef(), &r, 0));
        if (!setUp.err)
            setUp.Note("ViroSetRefReservation", ViroSetRefReservation(r, 2));
        ref = r ? r->cookie : 0;
        if (!setUp.err)
            Connect();
    }
    ~CallServer() {
        PlatformSocketClose(client);
        TSCloseAllServerConns(nullptr);
        Pump([] { return TSRegistryCount() == 0; });
        NCUninit();
        TSConnRegistryDispose();
    }

    void Connect() {
        MagicCookie_t const socket = AcceptLoopbackClient(setUp, 0, &client, [&](auto const& poll) { Pump(poll); });
        if (setUp.err)
            return;
        ServerConnection* const c = TSNewServerConnection(
            engine.context, reinterpret_cast<unsigned char const*>("\x05" "bench"), kBenchLoopback, 0, socket);
        setUp.Note("TSNewServerConnection", c ? 0 : 2);
        if (!c)
            return;
        setUp.Note("RetainVIRef", c->RetainVIRef(ref));
        TSStartHeaderRead(c);
        VIServerGreeting const greeting;
        char answer[kVIServerHeader] = {};
        bool const greeted = SendAll(client, greeting.bytes, sizeof greeting.bytes) && Await(answer, kVIServerHeader) &&
                             GetALong(answer) == 0 && GetALong(answer + 4) == kTSServerSaysHeaveno;
        setUp.Note("greeting", greeted ? 0 : 1);
    }

    // Runs the server's completions and the VI's calls until done or the
    // bound; whether done.
    template <class Done>
    bool Pump(Done const& done) {
        for (int i = 0; i < kReplyWaitMs * 10; ++i) {
            OccurProcessCurrentGroup();
            engine.calls->Run();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::microseconds(i < 1000 ? 0 : 100));
        }
        return false;
    }
    // The n bytes the server sends, serving it until the first of them are
    // there; taken as they come, as a blocking receive takes them.
    bool Await(char* buffer, int32_t n) {
        ssize_t got = 0;
        bool const came = Pump([&] {
            got = ::recv(client, buffer, static_cast<size_t>(n), MSG_DONTWAIT);
            return got >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        });
        if (!came || got <= 0)
            return false;
        return got == n || ReceiveAll(client, buffer + got, n - static_cast<int32_t>(got));
    }
};

// The call of the input: the reference, the input's size, descriptor and
// datum, then the output wanted.
std::vector<char> CallMessage(uint32_t ref, int32_t input) {
    std::vector<char> const td = Int32TD();
    std::vector<char> out(static_cast<size_t>(kVIServerHeader) + 12 + td.size() + 4);
    char* p = out.data() + kVIServerHeader;
    SetALong(p, static_cast<int32_t>(ref));
    SetALong(p + 4, static_cast<int32_t>(td.size() + 4));
    std::memcpy(p + 8, td.data(), td.size());
    SetALong(p + 8 + td.size(), input);
    SetALong(p + 12 + td.size(), 1);
    VIServerHeader(out.data(), kTSCallSend, kCallUid, static_cast<uint32_t>(out.size()) - kVIServerHeader);
    return out;
}

// The reply: the input's size 0, then the output's size, descriptor and
// datum (no pad after 4 bytes).
int32_t ReplyBytes() {
    return kVIServerHeader + 12 + static_cast<int32_t>(Int32TD().size());
}

// The same byte counts each way, blocking: the request read whole, then the
// reply written with the input plus one as its last word.
void BM_BlockingRequestReply(benchmark::State& state) {
    BlockingPair pair;
    if (!Expect(state, pair.Connected(), "the blocking pair could not connect"))
        return;
    std::vector<char> request = CallMessage(0, 41);
    auto const requestBytes = static_cast<int32_t>(request.size());
    int32_t const replyBytes = ReplyBytes();
    std::thread peer([&] {
        std::vector<char> in(request.size());
        std::vector<char> out(static_cast<size_t>(replyBytes));
        while (ReceiveAll(pair.server, in.data(), requestBytes)) {
            SetALong(out.data() + replyBytes - 4, GetALong(in.data() + requestBytes - 8) + 1);
            if (!SendAll(pair.server, out.data(), replyBytes))
                break;
        }
    });
    std::vector<char> reply(static_cast<size_t>(replyBytes));
    bool answered = true;
    gBlockingNs = NsPerIteration(state, [&] {
        bool const sent = SendAll(pair.client, request.data(), requestBytes);
        answered = ReceiveAll(pair.client, reply.data(), replyBytes) && sent && answered;
    });
    Expect(state, answered && GetALong(reply.data() + replyBytes - 4) == 42, "a reply did not come back");
    PlatformSocketClose(pair.client);
    pair.client = -1;
    peer.join();
}

void BM_ServerVICall(benchmark::State& state) {
    CallServer server;
    if (!server.setUp.ExpectNone(state))
        return;
    std::vector<char> const request = CallMessage(server.ref, 41);
    // The reply read whole, as the blocking client reads it; its header checked after.
    int32_t const replyBytes = ReplyBytes();
    std::vector<char> reply(static_cast<size_t>(replyBytes));
    char const* const header = reply.data();
    bool answered = true;
    double const ns = NsPerIteration(state, [&] {
        bool const sent = SendAll(server.client, request.data(), static_cast<int32_t>(request.size()));
        bool const got = server.Await(reply.data(), replyBytes) && GetALong(header + 12) == replyBytes - kVIServerHeader;
        answered = sent && got && answered;
    });
    bool const right = answered && GetALong(header) == 0 && GetALong(header + 4) == kTSCallReturn &&
                       GetALong(header + 8) == static_cast<int32_t>(kCallUid) &&
                       GetALong(reply.data() + replyBytes - 4) == 42;
    if (!Expect(state, right, "a call was not answered with its output"))
        return;
    RoundTripCounters(state, ns, gBlockingNs);
}

}  // namespace

BENCHMARK(BM_BlockingRequestReply)->UseRealTime();
BENCHMARK(BM_ServerVICall)->UseRealTime();
