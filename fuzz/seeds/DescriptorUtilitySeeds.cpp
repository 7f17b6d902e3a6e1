// Seeds of long strings of descriptors (a selector, then the descriptor):
// descriptors read at the current and the older version, with each count,
// and clusters too large for their size word; and of named descriptors to
// copy without their names (a keep-attributes byte, then the descriptor).
#include <cstdint>

#include "SeedCorpus.h"
#include "typedesc/support/FlatTestSupport.h"

void WriteLongTypeStringSeeds(SeedCorpus& corpus) {
    using namespace flat;
    Bytes const cluster = Named(Cluster({Named(String(), "s"), Array({-1, 2}, Bool()), I32()}), "c");
    Bytes oversized = Cluster({I32(), Cluster({Desc(0x30), I32()})});
    PutU16(oversized, 0, 0xFFFF);
    // Map sizes of clusters too large for their size word: a non-cluster, a cut header, a
    // nested one, and elements too small or past the end.
    Bytes notCluster = I32();
    PutU16(notCluster, 0, 0xFFFF);
    Bytes nested = Cluster({oversized, I32()});
    PutU16(nested, 0, 0xFFFF);
    Bytes tiny = Cluster({I32(), I32()});
    PutU16(tiny, 0, 0xFFFF);
    PutU16(tiny, 6, 2);
    Bytes past = Cluster({I32(), I32()});
    PutU16(past, 0, 0xFFFF);
    PutU16(past, 10, 0x40);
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
        {"oversized-not-cluster", 0, notCluster},
        {"oversized-cut", 0, {0xFF, 0xFF, 0x00, 0x50, 0x00}},
        {"oversized-nested", 0, nested},
        {"oversized-tiny-element", 0, tiny},
        {"oversized-element-past", 0, past},
        {"empty", 0, {}},
    };
    for (Seed const& s : seeds)
        corpus.Add("LongTypeStringFuzz", s.name, {s.selector}, s.td);
}

void WriteFlatTDWithoutNamesSeeds(SeedCorpus& corpus) {
    using namespace flat;
    Bytes const items = {0x00, 0x02, 0x01, 'a', 0x02, 'b', 'c', 0x00};
    struct Seed {
        char const* name;
        uint8_t keep;
        Bytes td;
    } const seeds[] = {
        {"cluster", 1, Named(Cluster({Named(I32(), "a"), Named(String(), "bc")}), "c")},
        {"array", 1, Array({-1, 4}, Named(Cluster({Named(Bool(), "b")}), "x"))},
        {"function", 1, Function({Named(I32(), "in"), Named(String(), "out")})},
        {"function-trailer", 1, [] {
             Bytes fn = Cat({Function({I32()}), String(), String()});
             PutU16(fn, 0, static_cast<uint32_t>(fn.size()));
             return fn;
         }()},
        {"waveform", 1, MeasureData(3, Cluster({Named(I32(), "t0")}))},
        {"strict-reference", 1, Refnum(8, Cat({U16(1), U16(3), Named(I32(), "v"), U32(1), {0x01, 'C'}}))},
        {"enumeration", 0, Cluster({Desc(0x16, items), Named(I32(), "n")})},
    };
    for (Seed const& s : seeds)
        corpus.Add("FlatTDWithoutNamesFuzz", s.name, {s.keep}, s.td);
}
