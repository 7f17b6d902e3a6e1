// Calls per second of "sumcall.vi" through a real zbrt child's VI server
// (idle, the default layout, loopback) with 1, 16 and 64 clients at once,
// each its own greeted connection holding the VI open, beside as many
// threads calling a blocking peer that answers the same calls with the
// bytes the engine gave, on connections of their own. Each iteration times
// a round of the peer, then one of the engine, with the same number of calls
// all told, the clients starting together. "calls_per_s" is the engine's
// rate over the run, "peer_calls_per_s" the peer's and "x_blocking" the
// first over the second. A run fails unless every call was answered
// Sum = 55.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "BlockingPeer.h"
#include "SumCaller.h"
#include "ZbrtChild.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 3;
constexpr int kCallsPerRound = 2048;

// A round of calls over clients connections to the port, started together
// once all are open; its time, none when a call or an open failed.
std::optional<Clock::duration> CallRound(uint16_t port, int clients) {
    int const calls = kCallsPerRound / clients;
    ThreadBarrier opened;
    std::atomic<bool> allRight{true};
    std::vector<std::thread> threads;
    for (int k = 0; k < clients; ++k)
        threads.emplace_back([&] {
            SumCaller c;
            bool ok = c.Open(port);
            opened.Wait(clients + 1);
            for (int i = 0; i < calls && ok; ++i)
                ok = c.Call(2 + uint32_t(i));
            if (!ok || !c.Close())
                allRight = false;
        });
    opened.Wait(clients + 1);
    auto const start = Clock::now();
    for (std::thread& t : threads)
        t.join();
    auto const took = Clock::now() - start;
    if (!allRight)
        return std::nullopt;
    return took;
}

void BM_ZbrtVICallRate(benchmark::State& state) {
    int const clients = int(state.range(0));
    ZbrtChild zbrt;
    if (!Expect(state, zbrt.Failure().empty(), zbrt.Failure().c_str()))
        return;
    std::optional<SumCallReplies> const replies = RecordSumCallReplies(zbrt.viPort);
    if (!Expect(state, replies.has_value(), "a vi-call of sumcall.vi did not end with Sum=55"))
        return;
    BlockingPeer peer(ReplayOf(*replies));
    if (!Expect(state, peer.Port() != 0, "the blocking peer could not listen"))
        return;
    Clock::duration engineTime{}, peerTime{};
    int64_t calls = 0;
    for (auto _ : state) {
        std::optional<Clock::duration> const peerRound = CallRound(peer.Port(), clients);
        std::optional<Clock::duration> const engineRound = CallRound(zbrt.viPort, clients);
        if (!Expect(state, peerRound.has_value(), "a call of the blocking peer did not come back with Sum=55") ||
            !Expect(state, engineRound.has_value(), "a call of sumcall.vi was not answered Sum=55"))
            break;
        state.SetIterationTime(std::chrono::duration<double>(*engineRound).count());
        engineTime += *engineRound;
        peerTime += *peerRound;
        calls += kCallsPerRound / clients * clients;
    }
    if (state.error_occurred())
        return;
    double const engineRate = double(calls) / std::chrono::duration<double>(engineTime).count();
    double const peerRate = double(calls) / std::chrono::duration<double>(peerTime).count();
    state.counters["calls_per_s"] = engineRate;
    state.counters["peer_calls_per_s"] = peerRate;
    state.counters["x_blocking"] = engineRate / peerRate;
}

}  // namespace

BENCHMARK(BM_ZbrtVICallRate)
    ->ArgName("clients")
    ->Arg(1)
    ->Arg(16)
    ->Arg(64)
    ->Iterations(kRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
