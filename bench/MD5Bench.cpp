// MD5 of 64 MB by the engine beside OpenSSL's MD5, in the same run. The
// "ratio" counter is the engine's throughput over OpenSSL's (goal: >= 0.9).

#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "BenchSupport.h"
#include "manager/text/MD5.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kSize = 64u << 20;

std::vector<uint8_t> const& Input() {
    static std::vector<uint8_t> const s_input = [] {
        std::vector<uint8_t> v(kSize);
        // A fixed seed gives the same input on every run. The unsigned product wraps modulo 2^32,
        // and the top byte is taken because the low bits of such a generator repeat after short
        // periods.
        uint32_t x = 12345;
        for (auto& b : v) {
            x = x * 1103515245 + 12345;
            b = uint8_t(x >> 24);
        }
        return v;
    }();
    return s_input;
}

// Gives the engine's call the same signature as OpenSSLDigest, so that either can be passed as
// digestOf.
void EngineDigest(uint8_t const* data, uint32_t size, uint8_t* digest) { ComputeMD5(data, size, digest); }

void OpenSSLDigest(uint8_t const* data, uint32_t size, uint8_t* digest) {
    unsigned int length = 0;
    // EVP_Digest returns 0 on failure; the run then stops, as there would be no digest to compare
    // with.
    if (!EVP_Digest(data, size, digest, &length, EVP_md5(), nullptr))
        std::abort();
}

// OpenSSL's digest of the input, made once.
uint8_t const* ReferenceDigest() {
    static std::array<uint8_t, 16> const s_digest = [] {
        std::array<uint8_t, 16> d{};
        OpenSSLDigest(Input().data(), kSize, d.data());
        return d;
    }();
    return s_digest.data();
}

// Input() is called inside the timed span, so the caller must have built the input beforehand, or
// the first measurement would include making it.
double Seconds(void (*digestOf)(uint8_t const*, uint32_t, uint8_t*), uint8_t* digest) {
    auto const start = Clock::now();
    digestOf(Input().data(), kSize, digest);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_MD5_64MB(benchmark::State& state, void (*digestOf)(uint8_t const*, uint32_t, uint8_t*)) {
    uint8_t digest[16];
    // Builds the input before the loop starts the clock.
    Input();
    for (auto _ : state) {
        digestOf(Input().data(), kSize, digest);
        benchmark::DoNotOptimize(digest);
    }
    Expect(state, std::memcmp(digest, ReferenceDigest(), sizeof digest) == 0, "the digest is not OpenSSL's");
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}
BENCHMARK_CAPTURE(BM_MD5_64MB, Engine, EngineDigest)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MD5_64MB, OpenSSL, OpenSSLDigest)->Unit(benchmark::kMillisecond);

// Both in turn within each iteration, so they share the machine's state.
void BM_MD5_64MB_EngineVsOpenSSL(benchmark::State& state) {
    uint8_t engine[16];
    uint8_t reference[16];
    double engineSeconds = 0;
    double referenceSeconds = 0;
    Input();
    for (auto _ : state) {
        engineSeconds += Seconds(EngineDigest, engine);
        referenceSeconds += Seconds(OpenSSLDigest, reference);
        // Compared outside both timed spans, so the check adds nothing to either sum.
        if (std::memcmp(engine, reference, sizeof engine) != 0)
            state.SkipWithError("the digests differ");
    }
    double const bytes = double(state.iterations()) * kSize;
    state.counters["engine_MBps"] = bytes / engineSeconds / 1e6;
    state.counters["openssl_MBps"] = bytes / referenceSeconds / 1e6;
    // Both digest the same bytes, so the throughput ratio reduces to the inverse ratio of the
    // times: 0.09 s for OpenSSL and 0.10 s for the engine give 0.9.
    state.counters["ratio"] = referenceSeconds / engineSeconds;
}
BENCHMARK(BM_MD5_64MB_EngineVsOpenSSL)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
