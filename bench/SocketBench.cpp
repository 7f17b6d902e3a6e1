// Loopback transfers through the socket layer's completions beside blocking
// sockets doing the same in the same run: the round trip of a 64-byte
// message and the throughput of 64 MB. "x_blocking" is the layer's time per
// round trip over the blocking pair's; "x_blocking_throughput" the layer's
// throughput over the blocking pair's.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "BlockingSockets.h"
#include "manager/memory/MemoryManager.h"
#include "manager/net/TCPConnections.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/threads/ThreadManager.h"
#include "platform/PlatformSockets.h"

namespace {

constexpr uint32_t kLoopback = kBenchLoopback;
constexpr int32_t kMessage = 64;
constexpr int32_t kBulkBytes = 64 << 20;
constexpr int32_t kBulkPiece = 64 << 10;

double gBlockingRoundTripNs = 0;
double gBlockingBulkNs = 0;

// ---- blocking sockets

void BM_BlockingRoundTrip64(benchmark::State& state) {
    char out[kMessage] = {1};
    gBlockingRoundTripNs = TimeBlockingEcho(state, out, kMessage);
}

void BM_BlockingBulk64MB(benchmark::State& state) {
    BlockingPair pair;
    if (!Expect(state, pair.Connected(), "the blocking pair could not connect"))
        return;
    std::vector<char> data(kBulkPiece, 'b');
    std::atomic<bool> stop{false}, allSent{true};
    Signal go, sent;
    std::thread sender([&] {
        for (;;) {
            go.Take();
            if (stop.load())
                return;
            for (int32_t done = 0; done < kBulkBytes; done += kBulkPiece)
                if (!SendAll(pair.client, data.data(), kBulkPiece))
                    allSent.store(false);
            sent.Set();
        }
    });
    std::vector<char> in(kBulkPiece);
    bool whole = true;
    gBlockingBulkNs = NsPerIteration(state, [&] {
        go.Set();
        int32_t done = 0;
        while (done < kBulkBytes) {
            int32_t got = PlatformSocketRecv(pair.server, in.data(), kBulkPiece);
            if (got <= 0)
                break;
            done += got;
        }
        whole = whole && done == kBulkBytes;
        sent.Take();
    });
    Expect(state, allSent.load() && whole, "the 64 MB did not all arrive");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBulkBytes);
    stop.store(true);
    go.Set();
    sender.join();
}

// ---- the socket layer, every completion on the monitor thread

struct Layer {
    MagicCookie_t client = 0, server = 0;
    // The first failure of the set-up; once a step fails the rest are left.
    FirstErr setUp;

    Layer() {
        EnsureStartUpThread();
        setUp.Note("InitOccurrences", InitOccurrences());
        NCPreInit();
        setUp.Note("NCInit", NCInit());
        NetAddr params;
        NCListenParamsInit(&params, 0);
        params.ip = kLoopback;
        MagicCookie_t listener = 0;
        uint16_t port = 0;
        if (!setUp.err)
            setUp.Note("NCCreateListener2", NCCreateListener2(&params, &listener, 1, &port));
        NetAddr remote = params;
        remote.port = port;
        if (!setUp.err)
            setUp.Note("NCBlockingConnect", NCBlockingConnect(nullptr, &remote, 5000, &client));
        if (!setUp.err) {
            MgErr err;
            while ((err = NCWaitOnListen(listener, 0, Ignore, 0, &server, nullptr)) == ncTimeOutErr)
                std::this_thread::yield();
            setUp.Note("NCWaitOnListen", err);
        }
        NCClose(listener);
        int32_t on = 1;
        NCSetTCPNoDelay(client, 0, &on);
        NCSetTCPNoDelay(server, 0, &on);
    }
    ~Layer() {
        NCClose(client);
        NCClose(server);
        NCUninit();
        EndOccurrences();
    }
    static int32_t Ignore(NCEvt*, MagicCookie_t) { return 0; }
};

// The first failure of the operations noted, on any thread: a result that
// is neither 0 nor ncInProgress.
struct FirstFailure {
    std::atomic<MgErr> err{mgNoErr};

    void Note(MgErr e) {
        MgErr none = mgNoErr;
        if (e != mgNoErr && e != ncInProgress)
            err.compare_exchange_strong(none, e);
    }
    MgErr Get() const { return err.load(); }
};

// The server echoes every message; the client's read of the echo signals the bench thread.
struct Echoes {
    Layer& layer;
    std::array<char, kMessage> serverBuffer{}, clientBuffer{};
    Signal echoed;
    FirstFailure failed;  // of a read, a write or a completion

    explicit Echoes(Layer& l) : layer(l) {}
    uintptr_t Arg() { return reinterpret_cast<uintptr_t>(this); }
    void ServerRead() {
        int32_t n = kMessage;
        MgErr err;
        while ((err = NCRead2(layer.server, serverBuffer.data(), &n, -1, OnServerRead, Arg(), 0)) == mgNoErr) {
            failed.Note(NCWrite2(layer.server, serverBuffer.data(), &n, -1, Layer::Ignore, 0));
            n = kMessage;
        }
        failed.Note(err);
    }
    void ClientRead() {
        int32_t n = kMessage;
        MgErr const err = NCRead2(layer.client, clientBuffer.data(), &n, -1, OnClientRead, Arg(), 0);
        failed.Note(err);
        if (err == mgNoErr)
            echoed.Set();
    }
    static int32_t OnServerRead(NCEvt* evt, MagicCookie_t) {
        auto* e = reinterpret_cast<Echoes*>(evt->arg);
        e->failed.Note(evt->result);
        if (evt->result)
            return 0;
        int32_t n = kMessage;
        e->failed.Note(NCWrite2(e->layer.server, e->serverBuffer.data(), &n, -1, Layer::Ignore, 0));
        e->ServerRead();
        return 0;
    }
    static int32_t OnClientRead(NCEvt* evt, MagicCookie_t) {
        auto* e = reinterpret_cast<Echoes*>(evt->arg);
        e->failed.Note(evt->result);
        if (evt->result)
            return 0;
        // The next read is waiting before the bench thread sends again.
        e->ClientRead();
        e->echoed.Set();
        return 0;
    }
};

void BM_LayerRoundTrip64(benchmark::State& state) {
    Layer layer;
    if (!layer.setUp.ExpectNone(state))
        return;
    Echoes echoes(layer);
    echoes.ServerRead();
    echoes.ClientRead();
    char out[kMessage] = {1};
    FirstErr err;
    // No echo is waited for after a failed write.
    double ns = NsPerIteration(state, [&] {
        int32_t n = kMessage;
        MgErr const e = NCWrite2(layer.client, out, &n, -1, Layer::Ignore, 0);
        err.Note("NCWrite2", e == ncInProgress ? mgNoErr : e);
        if (!err.err)
            echoes.echoed.Take();
    });
    if (err.ExpectNone(state) && ExpectNoErr(state, echoes.failed.Get(), "the echo's read or write"))
        Expect(state, std::memcmp(echoes.clientBuffer.data(), out, kMessage) == 0, "the echo is not the message");
    if (gBlockingRoundTripNs > 0)
        state.counters["x_blocking"] = ns / gBlockingRoundTripNs;
}

// Round trips driven by the completions themselves: the client's read of an
// echo writes the next message, so no other thread takes part.
struct PingPong {
    Echoes echoes;
    std::array<char, kMessage> out{};
    std::atomic<int32_t> left{0};
    Signal finished;

    explicit PingPong(Layer& l) : echoes(l) { out.fill('p'); }
    uintptr_t Arg() { return reinterpret_cast<uintptr_t>(this); }
    void Send() {
        int32_t n = kMessage;
        echoes.failed.Note(NCWrite2(echoes.layer.client, out.data(), &n, -1, Layer::Ignore, 0));
    }
    void Receive() {
        for (;;) {
            int32_t n = kMessage;
            MgErr const err = NCRead2(echoes.layer.client, echoes.clientBuffer.data(), &n, -1, OnRead, Arg(), 0);
            echoes.failed.Note(err);
            if (err != mgNoErr)
                return;
            if (!Next())
                return;
        }
    }
    // Sends the next message; false when the batch is done.
    bool Next() {
        if (left.fetch_sub(1) == 1) {
            finished.Set();
            return false;
        }
        Send();
        return true;
    }
    static int32_t OnRead(NCEvt* evt, MagicCookie_t) {
        auto* p = reinterpret_cast<PingPong*>(evt->arg);
        p->echoes.failed.Note(evt->result);
        if (!evt->result && p->Next())
            p->Receive();
        return 0;
    }
};

void BM_LayerPingPong64(benchmark::State& state) {
    constexpr int32_t kBatch = 1000;
    Layer layer;
    if (!layer.setUp.ExpectNone(state))
        return;
    PingPong p(layer);
    p.echoes.ServerRead();
    // No batch is waited for after a failure.
    double ns = NsPerIteration(state, [&] {
        p.left.store(kBatch);
        p.Receive();
        p.Send();
        if (p.echoes.failed.Get() == mgNoErr)
            p.finished.Take();
    });
    if (ExpectNoErr(state, p.echoes.failed.Get(), "a read or write of the ping-pong"))
        Expect(state, p.echoes.clientBuffer == p.out, "the echo is not the message");
    double perRoundTrip = ns / kBatch;
    state.counters["ns_per_round_trip"] = perRoundTrip;
    if (gBlockingRoundTripNs > 0)
        state.counters["x_blocking"] = perRoundTrip / gBlockingRoundTripNs;
}

// The server reads in pieces until the whole amount has arrived.
struct Sink {
    Layer& layer;
    std::vector<char> buffer = std::vector<char>(kBulkPiece);
    int32_t received = 0;
    Signal done;
    FirstFailure failed;  // of a read or its completion

    explicit Sink(Layer& l) : layer(l) {}
    void Read() {
        for (;;) {
            int32_t n = kBulkPiece;
            MgErr err = NCRead2(layer.server, buffer.data(), &n, -1, OnRead, reinterpret_cast<uintptr_t>(this),
                                kNCReadImmediate);
            failed.Note(err);
            if (err != mgNoErr)
                return;
            if (Count(n))
                return;
        }
    }
    // True when the amount is complete.
    bool Count(int32_t n) {
        received += n;
        if (received < kBulkBytes)
            return false;
        received = 0;
        done.Set();
        return true;
    }
    static int32_t OnRead(NCEvt* evt, MagicCookie_t) {
        auto* s = reinterpret_cast<Sink*>(evt->arg);
        s->failed.Note(evt->result);
        if (evt->result)
            return 0;
        if (!s->Count(evt->u.io.done))
            s->Read();
        return 0;
    }
};

// A signal, and the result of the completion that set it.
struct Completion {
    Signal signal;
    std::atomic<MgErr> result{mgNoErr};
};

void BM_LayerBulk64MB(benchmark::State& state) {
    Layer layer;
    if (!layer.setUp.ExpectNone(state))
        return;
    Sink sink(layer);
    std::vector<char> data(kBulkBytes, 'b');
    Completion written;
    auto onWritten = [](NCEvt* evt, MagicCookie_t) -> int32_t {
        auto* c = reinterpret_cast<Completion*>(evt->arg);
        c->result.store(evt->result);
        c->signal.Set();
        return 0;
    };
    FirstErr err;
    // Nothing more is waited for after a failure.
    double ns = NsPerIteration(state, [&] {
        sink.Read();
        int32_t n = kBulkBytes;
        MgErr const e = NCWrite2(layer.client, data.data(), &n, -1, onWritten, reinterpret_cast<uintptr_t>(&written));
        if (e == ncInProgress) {
            written.signal.Take();
            err.Note("the write's completion", written.result.load());
        }
        err.Note("NCWrite2", e == ncInProgress ? mgNoErr : e);
        if (!err.err && sink.failed.Get() == mgNoErr)
            sink.done.Take();
    });
    if (err.ExpectNone(state))
        ExpectNoErr(state, sink.failed.Get(), "the sink's read");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBulkBytes);
    // Throughput beside the blocking pair's.
    if (ns > 0 && gBlockingBulkNs > 0)
        state.counters["x_blocking_throughput"] = gBlockingBulkNs / ns;
}

}  // namespace

BENCHMARK(BM_BlockingRoundTrip64)->UseRealTime();
BENCHMARK(BM_LayerRoundTrip64)->UseRealTime();
BENCHMARK(BM_LayerPingPong64)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockingBulk64MB)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerBulk64MB)->UseRealTime()->Unit(benchmark::kMillisecond);
