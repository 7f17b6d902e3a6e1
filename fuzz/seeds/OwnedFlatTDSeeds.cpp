// Seeds of the owner-block target: descriptors of strings, paths, arrays,
// clusters of them and variants, right after the owner word or a few words
// later, in a block that names the live owner or a stale one.
#include <string>

#include "SeedCorpus.h"
#include "typedesc/support/FlatTestSupport.h"

namespace {

using namespace flat;

// Bit 3 of the selector names the live owner; the low bits are the words
// between the owner word and the descriptor.
constexpr uint8_t kLiveOwner = 0x08;

}  // namespace

void WriteOwnedFlatTDSeeds(SeedCorpus& corpus) {
    struct Seed {
        char const* name;
        uint8_t selector;
        Bytes block;
    };
    Bytes const path = Desc(0x32, U32(0xFFFFFFFF));
    Seed const seeds[] = {
        {"string", kLiveOwner, String()},
        {"bounded-and-fixed", kLiveOwner, Cluster({String(20), String(static_cast<int32_t>(0x80000004u))})},
        {"cluster", kLiveOwner, Cluster({String(), path, I32(), Desc(0x53)})},
        {"arrays", kLiveOwner, Cluster({Array({-1}, String()), Array({3}, Cluster({String(), I32()}))})},
        {"fixed-array", kLiveOwner, Array({static_cast<int32_t>(0x80000004u)}, Num(0x0A))},
        {"after-two-words", kLiveOwner | 2, Cat({U32(0), U32(0), Cluster({String(), path})})},
        {"stale-owner", 0, Cluster({String()})},
    };
    for (Seed const& s : seeds)
        corpus.Add("OwnedFlatTDFuzz", s.name, {s.selector}, s.block);
}
