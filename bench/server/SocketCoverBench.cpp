// A 64-byte loopback round trip through the diagram's TCP covers, as a VI
// makes it (write, then a read of the echo that resumes the VI from the
// socket monitor thread when it must wait), beside blocking sockets doing
// the same in the same run. "x_blocking" is the covers' time per round trip
// over the blocking pair's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "BlockingSockets.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/sched/RunQueue.h"
#include "manager/net/TCPConnections.h"
#include "manager/text/ZBSubString.h"
#include "manager/threads/OccurrenceManager.h"
#include "server/net/TCPCovers.h"

namespace {

constexpr int32_t kMessage = 64;
constexpr int32_t kWaitMs = 5000;

double gBlockingEchoNs = 0;

void BM_BlockingEcho64(benchmark::State& state) {
    char out[kMessage] = {1};
    gBlockingEchoNs = TimeBlockingEcho(state, out, kMessage);
}

// A waiting VI: an element whose context's run queue receives it.
struct WaitingVI {
    PrEQ runQueue;
    ExecContext* context = nullptr;
    QElement element{};

    WaitingVI() {
        InitPrEQ(&runQueue, 30);
        context = NewExecContext("");
        context->runQueue = &runQueue;
        element.owner = context;
    }
    ~WaitingVI() {
        DisposeExecContext(context);
        DisposePrEQ(&runQueue);
    }
    // The cover's result, once the VI was resumed when it was pending.
    MgErr Finished(MgErr err, MgErr const& blockError) {
        if (err != ncInProgress)
            return err;
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (RemExecQ(&runQueue, &element) != 1)
            if (std::chrono::steady_clock::now() > deadline)
                return ncTimeOutErr;
        return blockError;
    }
};

void BM_CoverEcho64(benchmark::State& state) {
    EnsureStartUpThread();
    FirstErr setUp;
    setUp.Note("InitOccurrences", InitOccurrences());
    NCPreInit();
    setUp.Note("NCInit", NCInit());
    int32_t const listener = PlatformSocketCreate(kPlatformAfInet, kPlatformSockStream);
    uint16_t port = 0;
    bool const listening = PlatformSocketBind(listener, kBenchLoopback, 0) == 0 &&
                           PlatformSocketListen(listener, 1) == 0 &&
                           PlatformSocketGetName(listener, nullptr, &port) == 0;
    Expect(state, listening, "the echo server could not listen");
    std::thread echo([&] {
        int32_t const fd = listening ? PlatformSocketAccept(listener, nullptr, nullptr) : -1;
        PlatformSocketSetOption(fd, PlatformSockOption::kTcpNoDelay, 1);
        std::vector<char> buffer(kMessage);
        while (fd >= 0 && ReceiveAll(fd, buffer.data(), kMessage) && SendAll(fd, buffer.data(), kMessage)) {
        }
        PlatformSocketClose(fd);
    });
    WaitingVI vi;
    LStrHandle address = nullptr;
    LStrHandleSetFromBuf(&address, "127.0.0.1", 9);
    TCPCoverBlock open = {&vi.element, 0, 0, nullptr};
    MagicCookie_t conn = 0;
    if (!setUp.err && listening)
        setUp.Note("TCPOpenConCover",
                   vi.Finished(TCPOpenConCover(&open, kWaitMs, nullptr, &port, &conn, address), open.error));
    int32_t on = 1;
    NCSetTCPNoDelay(conn, 0, &on);
    LStrHandle out = nullptr;
    LStrHandleSetFromBuf(&out, std::string(kMessage, 'm').data(), kMessage);
    LStrHandle in = nullptr;
    FirstErr err;
    if (setUp.ExpectNone(state)) {
        double const ns = NsPerIteration(state, [&] {
            int32_t written = 0;
            TCPCoverBlock write = {&vi.element, 0, 0, &written};
            err.Note("TCPWriteCover", vi.Finished(TCPWriteCover(conn, out, kWaitMs, &write, 0), write.error));
            TCPCoverBlock read = {&vi.element, 0, 0, &in};
            if (!err.err)
                err.Note("TCPReadCover", vi.Finished(TCPReadCover(conn, kMessage, kWaitMs, &read, 0), read.error));
        });
        if (err.ExpectNone(state))
            Expect(state, in && std::memcmp((*in)->str, (*out)->str, kMessage) == 0, "the echo is not the message");
        if (gBlockingEchoNs > 0)
            state.counters["x_blocking"] = ns / gBlockingEchoNs;
    }
    TCPCloseConCover(conn);
    PlatformSocketClose(listener);
    echo.join();
    for (LStrHandle* h : {&address, &out, &in})
        LStrHandleSetSize(h, 0);
    NCUninit();
    EndOccurrences();
}

}  // namespace

BENCHMARK(BM_BlockingEcho64)->UseRealTime();
BENCHMARK(BM_CoverEcho64)->UseRealTime();
