// Latency over a real zbrt child (idle, the default layout, loopback), each
// beside a blocking counterpart started by the same benchmark, the two
// timed in turn, one exchange of each per iteration:
// - a web GET of the default root's small page, each on a connection of its
//   own, beside nginx serving the same file;
// - a VI-server ping on a greeted connection, beside an echo of its 16 bytes
//   read by the same client;
// - a whole `zbclient vi-call` road of "sumcall.vi" (greeting, open, call,
//   release, goodbye, the server's close) on a connection of its own,
//   beside a blocking peer answering the same requests with the bytes the
//   engine gave;
// - a host-target ping of an admitted host, beside an echo of its 100 bytes.
// Counters: p50_us, p99_us of the engine, peer_p50_us, peer_p99_us of the
// counterpart, and p50_x_peer, p99_x_peer, the engine's over the peer's.
// A run fails unless every exchange got the right answer (HTTP 200 with the
// page, the ping's reply, Sum = 55).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "BlockingPeer.h"
#include "BlockingSockets.h"
#include "SumCaller.h"
#include "ZbrtChild.h"
#include "server/ServerPrograms.h"
#include "wire/HTPHostSession.h"
#include "wire/HttpClient.h"
#include "wire/StreamSocket.h"
#include "wire/VIServerClient.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWaitMs = 10000;
constexpr int kWarmUps = 10;
constexpr int kSamples = 400;
constexpr int kRoadSamples = 200;
constexpr int32_t kVIServerPingBytes = 16;
constexpr int32_t kHTPPingBytes = int32_t(wire::kHTPHeaderBytes);
constexpr char kGet[] = "GET /index.html HTTP/1.0\r\n\r\n";

// The value below which the fraction q of the sorted times lies.
double Percentile(std::vector<double> const& sorted, double q) {
    size_t const rank = static_cast<size_t>(std::ceil(q * double(sorted.size())));
    return sorted[std::min(sorted.size() - 1, rank > 0 ? rank - 1 : 0)];
}

// Times the peer and the engine in turn, after a few unrecorded exchanges
// of each; both must succeed every time. The iteration's time is the
// engine's.
void TimeBesidePeer(benchmark::State& state, std::function<bool()> const& engine, char const* engineFailed,
                    std::function<bool()> const& peer, char const* peerFailed) {
    for (int i = 0; i < kWarmUps; ++i)
        if (!Expect(state, peer(), peerFailed) || !Expect(state, engine(), engineFailed))
            return;
    std::vector<double> engineUs, peerUs;
    engineUs.reserve(size_t(state.max_iterations));
    peerUs.reserve(size_t(state.max_iterations));
    for (auto _ : state) {
        auto const t0 = Clock::now();
        bool const peerOk = peer();
        auto const t1 = Clock::now();
        bool const engineOk = engine();
        auto const t2 = Clock::now();
        if (!Expect(state, peerOk, peerFailed) || !Expect(state, engineOk, engineFailed))
            break;
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
        peerUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        engineUs.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    if (state.error_occurred() || engineUs.empty())
        return;
    std::sort(engineUs.begin(), engineUs.end());
    std::sort(peerUs.begin(), peerUs.end());
    double const p50 = Percentile(engineUs, 0.5), p99 = Percentile(engineUs, 0.99);
    double const peerP50 = Percentile(peerUs, 0.5), peerP99 = Percentile(peerUs, 0.99);
    state.counters["p50_us"] = p50;
    state.counters["p99_us"] = p99;
    state.counters["peer_p50_us"] = peerP50;
    state.counters["peer_p99_us"] = peerP99;
    state.counters["p50_x_peer"] = p50 / peerP50;
    state.counters["p99_x_peer"] = p99 / peerP99;
}

// The child, or the run failed with its console.
bool Started(benchmark::State& state, ZbrtChild const& zbrt) {
    return Expect(state, zbrt.Failure().empty(), zbrt.Failure().c_str());
}

bool PeerListening(benchmark::State& state, BlockingPeer const& peer) {
    return Expect(state, peer.Port() != 0, "the blocking peer could not listen");
}

bool PageGot(uint16_t port, std::string const& page) {
    wire::HttpReply const reply = wire::ParseHttpReply(wire::HttpExchange(kBenchLoopback, port, kGet, kWaitMs).bytes);
    return reply.valid && reply.status == 200 && reply.body == page;
}

void BM_ZbrtWebGet(benchmark::State& state) {
    ZbrtChild zbrt;
    if (!Started(state, zbrt))
        return;
    fs::path const www = zbrt.Host("/c/ql-rt/www");
    std::string const page = ReadText(www / "index.html");
    NginxServer const nginx(zbrt.Root() / "nginx", www);
    if (!Expect(state, nginx.Failure().empty(), nginx.Failure().c_str()))
        return;
    TimeBesidePeer(
        state, [&] { return PageGot(zbrt.webPort, page); },
        "the engine's web server did not answer GET /index.html with 200 and the page",
        [&] { return PageGot(nginx.Port(), page); }, "nginx did not answer GET /index.html with 200 and the page");
}

// A ping answered by a frame of the id with no body.
bool Pinged(wire::VIServerClient& c, uint32_t uid, uint32_t answerId) {
    if (!c.Ping(uid))
        return false;
    std::optional<wire::Frame> const f = c.AwaitUid(uid, kWaitMs);
    return f && f->header.messageId == answerId && f->header.error == 0 && f->body.empty();
}

void BM_ZbrtVIServerPing(benchmark::State& state) {
    ZbrtChild zbrt;
    BlockingPeer echo(EchoOf(kVIServerPingBytes));
    if (!Started(state, zbrt) || !PeerListening(state, echo))
        return;
    wire::VIServerClient engine, peer;
    std::optional<wire::Frame> hello;
    if (engine.Connect(kBenchLoopback, zbrt.viPort, kWaitMs))
        hello = engine.Handshake(kWaitMs);
    if (!Expect(state, hello && hello->header.error == 0, "the VI server did not answer the greeting") ||
        !Expect(state, peer.Connect(kBenchLoopback, echo.Port(), kWaitMs), "the echo did not accept"))
        return;
    uint32_t uid = 100;
    TimeBesidePeer(
        state, [&] { return Pinged(engine, ++uid, wire::kMsgPingReply); }, "a VI-server ping was not answered",
        [&] { return Pinged(peer, ++uid, wire::kMsgPing); }, "a ping did not come back from the echo");
}

void BM_ZbrtVICall(benchmark::State& state) {
    ZbrtChild zbrt;
    if (!Started(state, zbrt))
        return;
    std::optional<SumCallReplies> replies = RecordSumCallReplies(zbrt.viPort);
    if (!Expect(state, replies.has_value(), "a vi-call of sumcall.vi did not end with Sum=55"))
        return;
    BlockingPeer replay(ReplayOf(*replies));
    if (!PeerListening(state, replay))
        return;
    TimeBesidePeer(
        state, [&] { return SumCallRoad(zbrt.viPort); }, "a vi-call of sumcall.vi did not end with Sum=55",
        [&] { return SumCallRoad(replay.Port()); }, "the blocking peer's vi-call did not end with Sum=55");
}

// The bytes of a host's ping, its sequence number written in, echoed back.
bool Echoed(wire::StreamSocket& s, uint32_t seq) {
    wire::HTPHeader ping;
    ping.seq = seq;
    ping.opCode = wire::kHTPOpPing;
    wire::Bytes const out = wire::EncodeHTPPacket(ping);
    if (out.size() != size_t(kHTPPingBytes) || !s.SendAll(out.data(), out.size()))
        return false;
    wire::Bytes in;
    int64_t const deadline = wire::SteadyNowMs() + kWaitMs;
    while (in.size() < out.size())
        if (!s.ReadSome(in, deadline))
            return false;
    return in == out;
}

void BM_ZbrtHostPing(benchmark::State& state) {
    ZbrtChild zbrt;
    BlockingPeer echo(EchoOf(kHTPPingBytes));
    if (!Started(state, zbrt) || !PeerListening(state, echo))
        return;
    wire::HTPClient client;
    wire::HTPHostSession session(client, kWaitMs);
    bool confirmed = false;
    if (!Expect(state, client.Connect(kBenchLoopback, zbrt.hostPort, kWaitMs) && session.Admit("", &confirmed),
                "the host-target listener did not admit the host"))
        return;
    wire::StreamSocket peer;
    if (!Expect(state, peer.Connect(kBenchLoopback, echo.Port(), kWaitMs), "the echo did not accept"))
        return;
    uint32_t seq = 0;
    TimeBesidePeer(
        state, [&] { return session.Ping(); }, "a host-target ping was not answered with its acknowledgement",
        [&] { return Echoed(peer, ++seq); }, "a ping did not come back from the echo");
}

}  // namespace

BENCHMARK(BM_ZbrtWebGet)->Iterations(kSamples)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZbrtVIServerPing)->Iterations(kSamples)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZbrtVICall)->Iterations(kRoadSamples)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZbrtHostPing)->Iterations(kSamples)->UseManualTime()->Unit(benchmark::kMicrosecond);
