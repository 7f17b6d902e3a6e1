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

// The time per lookup over the jar's cookies in turn, and the last lookup.
struct Lookups {
    double ns = 0;
    MagicCookie_t key = 0;
    void* found = nullptr;

    // Fails the run unless the last lookup gave its cookie's information.
    void ExpectFound(benchmark::State& state, Jar const& jar) const {
        Expect(state, found && found == jar.map.at(key), "the lookup did not give the cookie's information");
    }
};

template <typename Lookup>
Lookups TimeLookups(benchmark::State& state, Jar const& jar, Lookup lookup) {
    std::vector<MagicCookie_t> const& keys = jar.cookies;
    size_t i = 0;
    MagicCookie_t key = 0;
    void* found = nullptr;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        key = keys[i];
        Keep(found, lookup(key));
        i = (i + 1) % keys.size();
    }
    double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(state.iterations());
    return {state.iterations() ? ns / static_cast<double>(state.iterations()) : 0, key, found};
}

Jar& TheJar() {
    static Jar jar;
    return jar;
}

void BM_UnorderedMapLookup(benchmark::State& state) {
    Jar& j = TheJar();
    Lookups const timed = TimeLookups(state, j, [&j](MagicCookie_t c) { return j.map.find(c)->second; });
    timed.ExpectFound(state, j);
    gMapNsPerLookup = timed.ns;
}

void BM_MCGetCookieInfo(benchmark::State& state) {
    Jar& j = TheJar();
    MgErr err = mgNoErr;
    Lookups const timed = TimeLookups(state, j, [&j, &err](MagicCookie_t c) {
        void* info = nullptr;
        err = MCGetCookieInfo(j.jar, c, &info);
        return info;
    });
    if (ExpectNoErr(state, err, "MCGetCookieInfo"))
        timed.ExpectFound(state, j);
    if (gMapNsPerLookup > 0)
        state.counters["x_unordered_map"] = timed.ns / gMapNsPerLookup;
}

}  // namespace

BENCHMARK(BM_UnorderedMapLookup);
BENCHMARK(BM_MCGetCookieInfo);
