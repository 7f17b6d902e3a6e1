// Seeds of long strings of descriptors (a selector, then the descriptor):
// descriptors read at the current and the older version, with each count,
// and clusters too large for their size word.
#include <cstdint>

#include "SeedCorpus.h"
#include "typedesc/support/FlatTestSupport.h"

void WriteLongTypeStringSeeds(SeedCorpus& corpus) {
    using namespace flat;
    Bytes const cluster = Named(Cluster({Named(String(), "s"), Array({-1, 2}, Bool()), I32()}), "c");
    Bytes oversized = Cluster({I32(), Cluster({Desc(0x30), I32()})});
    PutU16(oversized, 0, 0xFFFF);
    struct Seed {
        char const* name;
        uint8_t selector;
        Bytes td;
    } const seeds[] = {
        {"int32", 0, I32()},
        {"cluster", 0, cluster},
        {"cluster-short-count", 1, cluster},
        {"cluster-long-count", 2, cluster},
        {"old-cluster", 4, Cluster({Desc(0x20), Desc(0x30)})},
        {"function", 0, Function({String(), Refnum(18, I32())})},
        {"oversized", 0, oversized},
    };
    for (Seed const& s : seeds)
        corpus.Add("LongTypeStringFuzz", s.name, {s.selector}, s.td);
}
