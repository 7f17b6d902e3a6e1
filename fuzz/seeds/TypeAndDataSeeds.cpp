// Seeds of the conversion of a type string with its data: a selector, the
// descriptor's length, the count word, the descriptor, the flattened data.
#include <cstdint>

#include "SeedCorpus.h"
#include "typedesc/support/FlatTestSupport.h"

namespace {

using namespace flat;

Bytes TypeAndData(uint8_t selector, Bytes const& td, Bytes const& data) {
    return Concat({Bytes{selector}, U16(static_cast<uint32_t>(td.size())), U32(0), td, data});
}

}  // namespace

void WriteTypeAndDataSeeds(SeedCorpus& corpus) {
    Bytes const hi = {0, 0, 0, 2, 'h', 'i'};
    Bytes const answer = {0, 0, 0, 42};
    struct Seed {
        char const* name;
        uint8_t selector;
        Bytes td;
        Bytes data;
    } const seeds[] = {
        {"current-to-old", 1, Cluster({Bool(), String(), I32()}), Concat({Bytes{1}, hi, answer})},
        {"old-to-current", 0, Cluster({Desc(0x20), Desc(0x30), I32()}), Concat({Bytes{0x80, 0}, hi, answer})},
        {"array-of-old-strings", 0, Array({-1}, Named(Desc(0x30), "s")), Concat({Bytes{0, 0, 0, 1}, hi})},
        {"type-only", 3, Cluster({Named(String(), "ab"), I32()}), {}},
        {"counted-past-the-end", 5, Cluster({I32()}), answer},
    };
    for (Seed const& s : seeds)
        corpus.Add("ConvertTypeAndDataFuzz", s.name, TypeAndData(s.selector, s.td, s.data));
}
