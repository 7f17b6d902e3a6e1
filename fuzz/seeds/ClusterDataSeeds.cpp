// Seeds of the flattened-data target for clusters: numbers alone, numbers
// with Booleans, strings and paths, clusters nested in clusters, arrays and
// old 16-bit Booleans inside, one element of the cluster's size, and strings
// cut short or announcing more than there is.
#include <cstdint>
#include <string>
#include <vector>

#include "FlatDataParts.h"
#include "SeedCorpus.h"

namespace {

using namespace flat;

// The selector byte: the count of data, 0x08 for little-endian data.
constexpr uint8_t kLittleEndian = 0x08;

Bytes Repeat(Bytes const& datum, int n) {
    Bytes out;
    for (int i = 0; i < n; ++i)
        out.insert(out.end(), datum.begin(), datum.end());
    return out;
}

}  // namespace

void WriteClusterDataSeeds(SeedCorpus& corpus) {
    struct Seed {
        char const* name;
        uint8_t selector;
        Bytes type;
        Bytes data;
    };
    Bytes const numbers = Cluster({Num(0x01), I32(), Num(0x0A)});
    Bytes const numberDatum = Cat({Bytes{0x80}, U32(5), U32(0x3FF00000), U32(0)});
    Bytes const path = Desc(0x32, U32(0xFFFFFFFF));
    Bytes const oldBool = Desc(0x20);
    Seed const seeds[] = {
        {"numeric", 2, numbers, Repeat(numberDatum, 2)},
        {"numeric-little-endian", 2 | kLittleEndian, numbers, Repeat(numberDatum, 2)},
        {"mixed", 2, Cluster({Bool(), String(), I32()}),
         Cat({Bytes{1}, Element("abc"), U32(5), Bytes{0}, Element(""), U32(6)})},
        {"path", 1, Cluster({path, Num(0x02)}), Cat({FlatPath({"c", "data"}), U16(7)})},
        {"nested", 2, Cluster({Cluster({String(), Bool()}), Cluster({Num(0x0A)}), String(3)}),
         Repeat(Cat({Element("in"), Bytes{1}, U32(0x40000000), U32(0), Element("abcd")}), 2)},
        {"array-inside", 1, Cluster({Array({-1}, I32()), String()}), Cat({U32(2), U32(1), U32(2), Element("x")})},
        {"old-booleans", 3, Cluster({oldBool, Bool(), oldBool}), Repeat(Cat({U16(0x8000), Bytes{1}, U16(0)}), 3)},
        {"one-double", 4, Cluster({Num(0x0A)}), Repeat(Cat({U32(0xC0000000), U32(0)}), 4)},
        {"strings-cut", 2, Cluster({String(), String()}), Cat({Element("ab"), Element("abc", 40)})},
        {"string-huge", 1, Cluster({I32(), String()}), Cat({U32(1), Element("ab", 0x7FFFFFF0)})},
        {"string-fixed", 2, Cluster({String(static_cast<int32_t>(0x80000004)), Bool()}),
         Cat({Element("abcdef"), Bytes{1}, Element("a"), Bytes{0}})},
    };
    for (Seed const& s : seeds)
        corpus.Add("FlatTDDataFuzz", std::string("cluster-data-") + s.name, {s.selector}, Cat({s.type, s.data}));
}
