// Cookie look-ups beside a hash map look-up of the same keys.
#include <benchmark/benchmark.h>

#include <chrono>
#include <unordered_map>
#include <vector>

#include "BenchSupport.h"
#include "manager/memory/MemoryManager.h"
#include "manager/threads/CookieJar.h"
#include "manager/threads/ThreadManager.h"

namespace {

constexpr int kCookies = 4096;

double gMapNsPerLookup = 0;

template <typename Lookup>
double NsPerLookup(benchmark::State& state, std::vector<MagicCookie_t> const& keys, Lookup lookup) {
    size_t i = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookup(keys[i]));
        i = (i + 1) % keys.size();
    }
    double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(state.iterations());
    return state.iterations() ? ns / static_cast<double>(state.iterations()) : 0;
}

struct Jar {
    MagicCookieJar jar = nullptr;
    std::vector<MagicCookie_t> cookies;
    std::unordered_map<MagicCookie_t, void*> map;

    Jar() {
        EnsureMemoryManager();
        ThInit();
        jar = MCNewJar();
        for (int i = 0; i < kCookies; ++i) {
            void* info = reinterpret_cast<void*>(static_cast<uintptr_t>(i + 1) * 16);
            MagicCookie_t c = MCNewCookie(jar, &info);
            cookies.push_back(c);
            map.emplace(c, info);
        }
    }
};

Jar& TheJar() {
    static Jar jar;
    return jar;
}

void BM_UnorderedMapLookup(benchmark::State& state) {
    Jar& j = TheJar();
    gMapNsPerLookup = NsPerLookup(state, j.cookies, [&j](MagicCookie_t c) { return j.map.find(c)->second; });
}

void BM_MCGetCookieInfo(benchmark::State& state) {
    Jar& j = TheJar();
    double ns = NsPerLookup(state, j.cookies, [&j](MagicCookie_t c) {
        void* info = nullptr;
        MCGetCookieInfo(j.jar, c, &info);
        return info;
    });
    if (gMapNsPerLookup > 0)
        state.counters["x_unordered_map"] = ns / gMapNsPerLookup;
}

}  // namespace

BENCHMARK(BM_UnorderedMapLookup);
BENCHMARK(BM_MCGetCookieInfo);
