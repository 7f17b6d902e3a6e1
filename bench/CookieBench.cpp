// Cookie look-ups beside a hash map look-up of the same keys.
#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

#include "BenchSupport.h"
#include "manager/memory/MemoryManager.h"
#include "manager/threads/CookieJar.h"
#include "manager/threads/ThreadManager.h"

namespace {

constexpr int kCookies = 4096;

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

// The jar's cookies looked up in turn, a batch of each side at a time.
constexpr int kLookupBatch = 256;

Jar& TheJar() {
    static Jar jar;
    return jar;
}

// MCGetCookieInfo beside the map's find of the same keys in alternating
// batches; "x_unordered_map" is the median ratio.
void BM_MCGetCookieInfo(benchmark::State& state) {
    Jar& j = TheJar();
    std::vector<MagicCookie_t> const& keys = j.cookies;
    size_t mine = 0, theirs = 0;
    MagicCookie_t key = 0;
    void* found = nullptr;
    void* mapped = nullptr;
    MgErr err = mgNoErr;
    CompareInBatches(
        state, kLookupBatch,
        [&] {
            key = keys[mine];
            void* info = nullptr;
            if (MgErr const e = MCGetCookieInfo(j.jar, key, &info))
                err = e;
            Keep(found, info);
            mine = (mine + 1) % keys.size();
        },
        [&] {
            Keep(mapped, j.map.find(keys[theirs])->second);
            theirs = (theirs + 1) % keys.size();
        });
    if (ExpectNoErr(state, err, "MCGetCookieInfo"))
        Expect(state, found && found == j.map.at(key) && mapped, "the lookup did not give the cookie's information");
    auto const ratio = state.counters.find("ratio");
    if (ratio != state.counters.end())
        state.counters["x_unordered_map"] = ratio->second;
    state.SetItemsProcessed(state.iterations() * kLookupBatch);
}

}  // namespace

BENCHMARK(BM_MCGetCookieInfo);
