// Finding an existing link identity among 10,000 (FindOrCreate and the
// release of the reference it counts) beside an std::unordered_map lookup
// of the same keys. The identity benchmark reports "vs_map", its time per
// lookup divided by that of the map run just before it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchSupport.h"
#include "manager/path/PathManager.h"
#include "vi/LinkIdentity.h"
#include "vi/LinkIdentityInstance.h"

namespace {

constexpr int kKeys = 10000;

// An arbitrary non-null address that serves here only as part of the key. Creation and lookup must
// pass the same one to meet the same identity.
ZBContext* const kContext = reinterpret_cast<ZBContext*>(0x10000);

// Key 100 gives "lib3.lvlib:vi100.vi", as 100 % 97 is 3. Many keys share a library name, and the
// number after "vi" keeps them distinct.
std::string KeyText(int i) {
    return "lib" + std::to_string(i % 97) + ".lvlib:vi" + std::to_string(i) + ".vi";
}

// The names of every key, and the identities that keep them in the table.
struct Keys {
    Keys() {
        // Each literal is split after its length byte because c is a hexadecimal digit: "\x01c"
        // would be read as a single escape.
        static unsigned char const kC[] = "\x01" "c", kVis[] = "\x03" "vis";
        path = FMakePath(nullptr, fAbsPath, kC, kVis, nullptr);
        for (int i = 0; i < kKeys; ++i) {
            std::string const text = KeyText(i);
            texts.push_back(text);
            names.push_back(std::make_unique<CPStrList>());
            std::string::size_type const colon = text.find(':');
            for (std::string const& s : {text.substr(0, colon), text.substr(colon + 1)}) {
                // The first byte holds the length and the text follows. The longest part, such as
                // "lib96.lvlib", has 11 characters, well within one byte.
                unsigned char p[256] = {static_cast<unsigned char>(s.size())};
                s.copy(reinterpret_cast<char*>(p + 1), s.size());
                names.back()->Insert(p, -1);
            }
            // Holding these for the whole run is what lets FindOrCreate find an existing entry
            // instead of creating one.
            held.emplace_back(*names.back(), kContext, path, LinkIdentity::kArchiveUnknown);
        }
    }
    std::vector<std::string> texts;
    std::vector<std::unique_ptr<CPStrList>> names;
    std::vector<LinkIdentity> held;
    Path_t** path = nullptr;
};

Keys& TheKeys() {
    EnsureMemoryManager();
    static Keys s_keys;
    return s_keys;
}

double s_mapNanos = 0;

void BM_UnorderedMapFind(benchmark::State& state) {
    Keys& keys = TheKeys();
    std::unordered_map<std::string, int> map;
    for (int i = 0; i < kKeys; ++i)
        map.emplace(keys.texts[std::size_t(i)], i);
    int i = 0, misses = 0;
    double const nanos = NsPerIteration(state, [&] {
        auto const found = map.find(keys.texts[std::size_t(i)]);
        // A key found with the wrong index counts as a miss too.
        misses += found == map.end() || found->second != i;
        benchmark::DoNotOptimize(found);
        i = i + 1 == kKeys ? 0 : i + 1;
    });
    Expect(state, misses == 0, "the map did not find its keys");
    s_mapNanos = nanos;
    state.counters["ns_per_lookup"] = nanos;
}

void BM_LinkIdentityFindOrCreate(benchmark::State& state) {
    Keys& keys = TheKeys();
    int32_t const before = LinkIdentity::LIInstance::Count();
    int i = 0, misses = 0;
    double const nanos = NsPerIteration(state, [&] {
        LinkIdentity::LIInstance* const found =
            LinkIdentity::LIInstance::FindOrCreate(*keys.names[std::size_t(i)], keys.path, kContext);
        // The lookup must give the very instance that was held for this key, so an equal but newly
        // made one is a miss.
        misses += found != keys.held[std::size_t(i)].Instance();
        benchmark::DoNotOptimize(found);
        // Gives back the reference that FindOrCreate counted; without it, references would pile up
        // with each iteration. The held identity keeps the entry in place.
        found->Release();
        i = i + 1 == kKeys ? 0 : i + 1;
    });
    Expect(state, misses == 0 && LinkIdentity::LIInstance::Count() == before,
           "FindOrCreate did not find the existing identities");
    state.counters["ns_per_lookup"] = nanos;
    // Without an earlier map run there is no time to divide by, so the counter is left out.
    if (s_mapNanos > 0)
        state.counters["vs_map"] = nanos / s_mapNanos;
}

}  // namespace

BENCHMARK(BM_UnorderedMapFind);
BENCHMARK(BM_LinkIdentityFindOrCreate);
