// Seeds of the conversion of a type string with its data: a selector, the
// descriptor's length, the count word, the descriptor, the flattened data.
#include <cstdint>

#include "SeedCorpus.h"
#include "TypeAndDataInput.h"
#include "typedesc/support/FlatTestSupport.h"

void WriteTypeAndDataSeeds(SeedCorpus& corpus) {
    using namespace flat;
    Bytes const hi = {0, 0, 0, 2, 'h', 'i'};
    Bytes const answer = {0, 0, 0, 42};
    TypeAndDataSeed const seeds[] = {
        {"current-to-old", 1, Cluster({Bool(), String(), I32()}), Concat({Bytes{1}, hi, answer})},
        {"old-to-current", 0, Cluster({Desc(0x20), Desc(0x30), I32()}), Concat({Bytes{0x80, 0}, hi, answer})},
        {"array-of-old-strings", 0, Array({-1}, Named(Desc(0x30), "s")), Concat({Bytes{0, 0, 0, 1}, hi})},
        {"type-only", 3, Cluster({Named(String(), "ab"), I32()}), {}},
        {"counted-past-the-end", 5, Cluster({I32()}), answer},
    };
    for (TypeAndDataSeed const& s : seeds)
        corpus.Add("ConvertTypeAndDataFuzz", s.name, TypeAndDataBytes(s, 0));
}
