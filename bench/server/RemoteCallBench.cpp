// A VI called remotely through the engine's own VI server: an application
// reference opened on 127.0.0.1, the server's reference to adder.vi opened
// there typed for calls, and each call sent through a proxy callee, its
// inputs out and its sum back over loopback, served by this thread. Beside
// it, in the same run and in alternating batches, the same VI called
// locally through a reference of its own reserved for calls (its table
// filled and the proxy call started and ended without the wire). "ratio" is
// the remote call's time over the local one's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "context/app/HierarchyOpen.h"
#include "context/app/ZBContext.h"
#include "context/app/ZBContextBinding.h"
#include "data/mutation/TypeMutation.h"
#include "exec/dataspace/CallParamTable.h"
#include "exec/dataspace/DataSpace.h"
#include "linker/LinkerServices.h"
#include "linker/base/LinkBuckets.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/vihooks/VITestSet.h"
#include "manager/memory/MemoryManager.h"
#include "manager/net/TCPConnections.h"
#include "manager/text/StringCPStr.h"
#include "manager/threads/OccurrenceManager.h"
#include "server/base/AsyncRef.h"
#include "server/base/VIAccessList.h"
#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/client/GetVIRefRequest.h"
#include "server/tcp/client/ProxyApp.h"
#include "server/tcp/client/RemoteAppOpen.h"
#include "server/tcp/message/TCPPacketInflateHelper.h"
#include "server/tcp/message/TSBodyFields.h"
#include "server/tcp/connection/ConnInfo.h"
#include "server/tcp/server/ServerConnection.h"
#include "server/tcp/server/TSBodyRequest.h"
#include "server/tcp/connection/TSReadMachine.h"
#include "server/vis/VIServerStart.h"
#include "server/vis/refs/AppRefs.h"
#include "server/vis/refs/ProxyCallerAsyncRef.h"
#include "server/vis/refs/PxCaller.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIRefReservation.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/core/descriptor/TDFlatForm.h"
#include "typedesc/core/flat/FlatTD.h"
#include "vi/VIExecServices.h"
#include "vi/VILookup.h"
#include "vi/VirtualInstrument.h"
#include "support/IdleExecBehavior.h"
#include "RemoteCallBenchSupport.h"
#include "CallEngineSupport.h"
#include "VIServerBenchSupport.h"

namespace {

constexpr int kWaitMs = 5000;
constexpr int kBatch = 16;
// The VI flag of reentrant execution.
constexpr uint32_t kReentrantVIFlag = 0x20;

// The VI's calls end when this thread runs them: the output is the sum of
// the two inputs.
class Adder : public IdleExecBehavior {
public:
    MgErr Go(DataSpace* ds) override {
        started.push_back(ds);
        return mgNoErr;
    }

    void Run() {
        for (DataSpace* ds : started) {
            auto* const table = static_cast<ParamTable*>(ds->Header()->paramTable);
            int32_t const a = *static_cast<int32_t*>(TableTerminal(table, 0)->value);
            int32_t const b = *static_cast<int32_t*>(TableTerminal(table, 1)->value);
            *static_cast<int32_t*>(TableTerminal(table, 2)->value) = a + b;
            FinishPxCallerCall(ds, 0);
        }
        started.clear();
    }

    std::vector<DataSpace*> started;
};

// The pane: two int32 inputs, one int32 output.
TDR AdderPane() {
    static uint8_t const flat[] = {0x00, 0x1A, 0x00, 0xF0, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                   0x01, 0x00, 0x00, 0x04, 0x00, 0x03, 0x00, 0x04, 0x00, 0x03, 0x00, 0x04,
                                   0x00, 0x03};
    return TDRFromFlatTD(flat, sizeof flat, 0, kFlatTDCurrentVersion);
}

// Every VI name allowed, compiled as a context's configuration keeps it.
VIAccessList AnyVI(FirstErr& setUp) {
    int32_t const count = 1;
    unsigned char bytes[sizeof count + 3];
    std::memcpy(bytes, &count, sizeof count);
    std::memcpy(bytes + sizeof count, "\x02+*", 3);
    UHandle text = nullptr;
    setUp.Note("DSNewHandleFromPtr", DSNewHandleFromPtr(bytes, &text, sizeof bytes));
    VIAccessList list = nullptr;
    if (text)
        setUp.Note("ZBSSpecifyVIAccess", ZBSSpecifyVIAccess(&list, reinterpret_cast<CPStr**>(text)));
    DSDisposeHandle(text);
    return list;
}

// The engine's parts a call needs, and adder.vi in a context of its own
// whose VI server takes calls of any VI; once for the run.
struct AdderEngine {
    ZBContext* context = nullptr;
    Adder* calls = nullptr;
    VirtualInstrument* vi = nullptr;
    FirstErr setUp;

    AdderEngine() {
        StartCallEngineParts(setUp);
        InstallTypeMutationServices();
        calls = new Adder;
        context = NewCallContext(reinterpret_cast<unsigned char const*>("\x06" "remote"), calls, setUp);
        ContextConfig& config = context->Config();
        config.viAccessList = reinterpret_cast<UHandle>(AnyVI(setUp));
        config.viCallsEnabled = 1;
        config.viPropertiesEnabled = 1;
        // Reentrant: the server's reference and the local one are both
        // reserved for calls.
        vi = NewCallVI(reinterpret_cast<unsigned char const*>("\x08" "adder.vi"), context, AdderPane(),
                       kReentrantVIFlag, setUp);
        // Where the server's open by name finds it.
        AddToTestSet(vi);
    }
};

AdderEngine& TheEngine() {
    static AdderEngine engine;
    return engine;
}

// adder.vi by its name; the proxy callees the client makes as the linker
// finds them.
VirtualInstrument* FindAdder(LinkIdentity const& id) {
    VirtualInstrument* const adder = TheEngine().vi;
    return adder->Identity().CompareSimpleName(id) == 0 ? adder : FindVIByLinkIdentity(id);
}

// The reference the server's open answered, read from the reply's body.
class OpenAnswer final : public AsyncRef {
public:
    OpenAnswer(AppRefCore* owner, int* done, uint32_t* ref) : AsyncRef(owner), m_done(done), m_ref(ref) {}
    void UserCancel() override {}
    void Finish(int err, unsigned char*, void* conn) override {
        if (err == 0 && conn) {
            auto* const c = static_cast<ClientConnection*>(conn);
            TCPPacketInflateHelper r(nullptr, reinterpret_cast<DSHandle>(c->receiveBuffer),
                                     static_cast<int32_t>(c->header.length));
            int32_t ref = 0;
            if (TSReadInt(r, &ref))
                *m_ref = static_cast<uint32_t>(ref);
        }
        *m_done = err == 0 ? 1 : 2;
    }
    char const* GetClassString() const override { return "OpenAnswer"; }

private:
    int* m_done;
    uint32_t* m_ref;
};

// The engine's server listening on loopback, its accepted sockets served as
// connections, and the engine as its own client: a greeted application
// reference to it, the server's reference to adder.vi typed for calls with
// a proxy callee calling it, and a local reference to adder.vi reserved for
// calls. This thread runs every completion and the VI's calls.
struct Loopback {
    AdderEngine& engine = TheEngine();
    FirstErr setUp = engine.setUp;
    MagicCookie_t listener = 0;
    uint16_t port = 0;
    ZBAppReference_t app = 0;
    ProxyApp* proxy = nullptr;
    VIReference_t local = 0;
    ProxyCallerAsyncRef* localCall = nullptr;
    int32_t localEnd = kNNIdle;
    int32_t localSum = 0;
    std::unique_ptr<RemoteCallBenchHarness> remote;
    int32_t allowed = gTSIncommingConnsAllowed;
    static inline Loopback* s_current = nullptr;

    Loopback() {
        s_current = this;
        InstallFindVIByIdentity(FindAdder);
        NCPreInit();
        setUp.Note("NCInit", NCInit());
        setUp.Note("TSConnRegistryCreate", TSConnRegistryCreate());
        if (!setUp.err)
            Listen();
        if (!setUp.err)
            OpenRemote();
        if (!setUp.err)
            OpenLocal();
    }
    ~Loopback() {
        remote.reset();
        if (local)
            VIRefRelease(local);
        if (app)
            ZBAppRefRelease(RefWord<ZBAppReference_t>(app));
        Pump([] { return TSRegistryCount() == 0; });
        if (listener)
            NCClose(listener);
        TSCloseAllServerConns(nullptr);
        Pump([] { return TSRegistryCount() == 0; });
        NCUninit();
        TSConnRegistryDispose();
        gTSIncommingConnsAllowed = allowed;
        InstallFindVIByIdentity(FindVIByLinkIdentity);
        s_current = nullptr;
    }
    Loopback(Loopback const&) = delete;
    Loopback& operator=(Loopback const&) = delete;

    void Listen() {
        gTSIncommingConnsAllowed = 1;
        NetAddr params;
        NCListenParamsInit(&params, 0);
        params.ip = kBenchLoopback;
        setUp.Note("NCCreateListener2", NCCreateListener2(&params, &listener, 0, &port));
        if (!setUp.err)
            WaitOnListen();
    }
    void WaitOnListen() {
        for (;;) {
            MagicCookie_t socket = 0;
            NetAddr peer;
            MgErr const err = NCWaitOnListen(listener, -1, Accepted, 0, &socket, &peer);
            if (err != mgNoErr) {
                setUp.Note("NCWaitOnListen", err == ncInProgress ? 0 : err);
                return;
            }
            Serve(socket, peer);
        }
    }
    void Serve(MagicCookie_t socket, NetAddr const& peer) {
        ServerConnection* const c = TSNewServerConnection(
            engine.context, reinterpret_cast<unsigned char const*>("\x09" "localhost"), peer.ip, peer.port, socket);
        setUp.Note("TSNewServerConnection", c ? 0 : 2);
        if (c)
            TSStartHeaderRead(c);
    }
    static int32_t Accepted(NCEvt* evt, MagicCookie_t) {
        if (!s_current || evt->result != mgNoErr)
            return 0;
        s_current->Serve(evt->u.accept.conn, evt->u.accept.remote);
        s_current->WaitOnListen();
        return 0;
    }

    void OpenLocal() {
        VIRef* r = nullptr;
        setUp.Note("NewVIRef", NewVIRef(engine.vi, engine.context->App().SelfRef(), &r, 0));
        if (!r)
            return;
        local = r->cookie;
        setUp.Note("ViroSetRefReservation", ViroSetRefReservation(r, 2));
        localCall = setUp.err ? nullptr : PxCallerAsyncRefOf(r->proxyCallerDS);
        setUp.Note("PxCallerAsyncRefOf", localCall ? 0 : 1);
        if (!localCall)
            return;
        localCall->userData = this;
        localCall->cbak = [](ProxyCallerAsyncRef* a, void* user) {
            auto* const self = static_cast<Loopback*>(user);
            self->localEnd = a->stag;
            self->localSum = *static_cast<int32_t*>(TableTerminal(a->pTab, 2)->value);
        };
    }

    void OpenRemote() {
        GetAppAsyncRef* async = nullptr;
        MgErr const open = OpenAppRefByTCP(engine.context, reinterpret_cast<unsigned char const*>("\x09" "127.0.0.1"),
                                           port, kWaitMs, &app, nullptr, &async);
        setUp.Note("OpenAppRefByTCP", open == kAsyncInProgress ? 0 : open ? open : 1);
        if (!setUp.err)
            setUp.Note("greeting", Pump([&] { return Greeted(); }) ? 0 : 1);
        if (setUp.err)
            return;
        int done = 0;
        uint32_t ref = 0;
        auto* const waiting = new OpenAnswer(proxy, &done, &ref);
        AsyncRefListAppend(proxy, waiting);
        CPStrList name;
        setUp.Note("CPStrList::Insert", name.Insert(reinterpret_cast<unsigned char const*>("\x08" "adder.vi"), -1));
        TDR const pane = AdderPane();
        if (!setUp.err)
            setUp.Note("SendGetVIRefRequest",
                       SendGetVIRefRequest(proxy->m_connInfo, name, nullptr, &pane, 0, nullptr, waiting->requestId));
        if (!setUp.err)
            setUp.Note("the open's answer", Pump([&] { return done != 0; }) && done == 1 && ref != 0 ? 0 : 1);
        if (setUp.err)
            return;
        remote = std::make_unique<RemoteCallBenchHarness>(engine.context, app, proxy, pane, ref, 3);
        setUp.Note(remote->setUp.call, remote->setUp.err);
    }
    bool Greeted() {
        proxy = dynamic_cast<ProxyApp*>(ResolveZBAppRef(app));
        return proxy && proxy->m_connInfo && proxy->m_connInfo->greetingDone && !proxy->PendingRefs();
    }

    // Runs the completions and the VI's calls until done or the bound;
    // whether done.
    template <class Done>
    bool Pump(Done const& done) {
        auto const end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        for (int i = 0;; ++i) {
            OccurProcessCurrentGroup();
            engine.calls->Run();
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            if (i > 1000)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }

    // One remote call of a + b: whether it ended without error with the sum
    // in its output and its inputs as they were.
    bool CallRemote(int32_t a, int32_t b) {
        int32_t* const v = remote->values;
        v[0] = a;
        v[1] = b;
        v[2] = -1;
        if (!remote->Start() || !Pump([&] { return remote->call->pending == nullptr; }) || !remote->Resumed())
            return false;
        return remote->call->error == mgNoErr && v[2] == a + b && v[0] == a && v[1] == b;
    }
    // One local call of a + b through the reserved reference: whether it
    // ended successfully with the sum.
    bool CallLocal(int32_t a, int32_t b) {
        void* table = nullptr;
        if (VIRefGetVIParamTable(local, &table, nullptr, 0) != mgNoErr || !table)
            return false;
        auto* const t = static_cast<ParamTable*>(table);
        *static_cast<int32_t*>(TableTerminal(t, 0)->value) = a;
        *static_cast<int32_t*>(TableTerminal(t, 1)->value) = b;
        localEnd = kNNIdle;
        localSum = -1;
        if (VIRefStartProxyCall(local, nullptr) != mgNoErr)
            return false;
        return Pump([&] { return localEnd != kNNIdle; }) && localEnd == kVIRefDoneSuccessful && localSum == a + b;
    }
};

void BM_RemoteVICallVsLocal(benchmark::State& state) {
    Loopback loop;
    if (!loop.setUp.ExpectNone(state))
        return;
    int32_t remoteCalls = 0, localCalls = 0;
    bool remoteRight = true, localRight = true;
    CompareInBatches(
        state, kBatch,
        [&] {
            remoteRight = remoteRight && loop.CallRemote(remoteCalls, 7);
            ++remoteCalls;
        },
        [&] {
            localRight = localRight && loop.CallLocal(localCalls, 7);
            ++localCalls;
        });
    Expect(state, remoteRight, "a remote call did not end with its sum");
    Expect(state, localRight, "a local call did not end with its sum");
}

}  // namespace

BENCHMARK(BM_RemoteVICallVsLocal)->UseRealTime();
