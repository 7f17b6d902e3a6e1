// Seeds of the variant, external-data and measurement-data descriptors: the
// variant plain, named and wrapped, external data of the kinds 0 to 4, every
// flavor 0 to 21 over a cluster laid out as its kind's and over foreign
// clusters, timestamps plain, named, wrapped and over clusters of other
// layouts, for the flat-descriptor target and, saved where they have a saved
// form, the saved-type-list target; old saved lists whose records refer to
// the carried cluster; and flattened data of them for the flattened-data
// target.
#include <cstdint>
#include <string>
#include <vector>

#include "SeedCorpus.h"
#include "typedesc/support/FlatTestSupport.h"

namespace {

using namespace flat;

// The selectors of the targets' version tables.
constexpr uint8_t kCurrent = 0;
constexpr uint8_t kSavedCarriedClusterRefs = 2;  // 0x08006127

Bytes Timestamp() {
    return MeasureData(6, Cluster({I32(), I32(), I32(), I32()}));
}

Bytes Typedef(Bytes const& inner) {
    return flat::Typedef(inner, 1, "t");
}

// The sample codes of the analog waveform flavors; 0 for the other flavors.
uint8_t SampleCode(int32_t flavor) {
    static uint8_t const codes[] = {0,    0x0A, 0x02, 0x0A, 0,    0x09, 0,    0,    0,    0,   0x0B,
                                    0x05, 0x06, 0x07, 0x01, 0x03, 0x0C, 0x0D, 0x0E, 0x04, 0x08};
    return flavor >= 0 && flavor <= 20 ? codes[flavor] : 0;
}

// The cluster laid out as the flavor's kind lays its values out.
Bytes OwnCluster(int32_t flavor) {
    Bytes const errorCluster = Cluster({Bool(), I32(), String()});
    if (SampleCode(flavor))
        return Cluster({Named(Timestamp(), "t0"), Named(Num(0x0A), "dt"),
                        Named(Array({-1}, Num(SampleCode(flavor))), "Y"), Named(errorCluster, "error"),
                        Named(Desc(0x53), "attributes")});
    switch (flavor) {
        case 6:
            return Cluster({I32(), I32(), I32(), I32()});
        case 7:
            return Cluster({Array({-1}, Num(0x05)), Array({-1}, Num(0x07))});
        case 8:
            return Cluster({Timestamp(), Num(0x0A), MeasureData(7, Cluster({Array({-1}, Num(0x05))})), errorCluster,
                            Desc(0x53)});
        default:
            return Cluster({Array({-1}, MeasureData(3, OwnCluster(3)))});
    }
}

std::vector<Bytes> FlatDescriptors() {
    std::vector<Bytes> seeds = {Desc(0x53),
                                Named(Desc(0x53), "v"),
                                Typedef(Desc(0x53)),
                                Named(Desc(0x84, U16(2)), "d"),
                                Typedef(Desc(0x84, U16(3))),
                                Named(Timestamp(), "t0"),
                                Typedef(Named(Timestamp(), "t"))};
    for (uint32_t kind = 0; kind <= 4; ++kind)
        seeds.push_back(Desc(0x84, U16(kind)));
    Bytes const foreign[] = {Cluster({}),
                             Cluster({Num(0x01)}),
                             Cluster({I32(), I32(), I32(), Num(0x02)}),
                             Cluster({Num(0x0A), String(), Num(0x0A)}),
                             Cluster({Named(I32(), "a"), Named(I32(), "b"), I32(), I32()}),
                             I32()};
    for (int16_t flavor = 0; flavor <= 21; ++flavor) {
        seeds.push_back(MeasureData(flavor, OwnCluster(flavor)));
        for (Bytes const& cluster : foreign)
            seeds.push_back(MeasureData(flavor, cluster));
    }
    seeds.push_back(MeasureData(-1, Cluster({})));
    return seeds;
}

// Saved type lists of version 0x08006127, whose measurement-data records refer
// to their carried cluster: an Int32, a cluster of it, measurement data of
// the flavor over that cluster.
std::vector<Bytes> OldSavedLists() {
    std::vector<Bytes> out;
    for (uint32_t flavor = 0; flavor <= 21; ++flavor)
        out.push_back(Cat({{0, 0, 0, 3, 0, 4, 0, 0x03, 0, 8, 0, 0x50, 0, 1, 0, 0, 0, 8, 0, 0x54},
                           U16(flavor),
                           {0, 1, 0, 1, 0, 2}}));
    return out;
}

// Flattened data: the selector byte (count in the low three bits,
// little-endian with bit 3, the version in bits 4 and 5: 0x10 old OLE
// variants, 0x20 one timestamp a read), the flat descriptor, then the data.
void FlattenedData(SeedCorpus& corpus) {
    Bytes const half = {0, 0, 0, 0, 0xD5, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0};
    Bytes const reversed(half.rbegin(), half.rend());
    struct Seed {
        char const* name;
        uint8_t selector;
        Bytes flat;
        Bytes data;
    } const seeds[] = {
        {"timestamp", 0x02, Timestamp(), half},
        {"timestamp-little-endian", 0x0A, Timestamp(), reversed},
        {"timestamp-named", 0x03, Named(Timestamp(), "t0"), half},
        {"timestamp-over-int8", 0x02, MeasureData(6, Cluster({Num(0x01)})), {1, 2, 3}},
        {"timestamp-over-int16", 0x01, MeasureData(6, Cluster({I32(), I32(), I32(), Num(0x02)})), half},
        {"variant", 0x02, Desc(0x53), {0, 0, 0, 1, 0, 0, 0, 0}},
        {"variant-old", 0x12, Desc(0x53), {0, 0, 0, 1, 0, 0, 0, 0}},
        {"timestamp-one-a-read", 0x23, Timestamp(), half},
        {"ole-variant", 0x01, Desc(0x84, U16(1)), {0, 0, 0, 0}},
        {"iunknown", 0x01, Desc(0x84, U16(3)), {1, 2}},
        {"flavor-7", 0x01, MeasureData(7, OwnCluster(7)), {0, 0, 0, 1, 5, 0, 0, 0, 0}},
        {"flavor-2", 0x01, MeasureData(2, OwnCluster(2)), half},
        {"flavor-9", 0x01, MeasureData(9, OwnCluster(9)), half},
    };
    for (Seed const& s : seeds)
        corpus.Add("FlatTDDataFuzz", std::string("measure-") + s.name, {s.selector}, Cat({s.flat, s.data}));
}

}  // namespace

void WriteMeasureTDSeeds(SeedCorpus& corpus) {
    std::size_t i = 0;
    for (Bytes const& bytes : FlatDescriptors()) {
        std::string const name = "measure-" + std::to_string(i++);
        corpus.Add("FlatTDFuzz", name, {kCurrent}, bytes);
        TDR const td = FromFlat(bytes);
        if (td.IsEmpty())
            continue;
        Bytes const saved = SavedOf({td});
        if (!saved.empty())
            corpus.Add("SavedTypeListFuzz", name, {kCurrent}, saved);
    }
    i = 0;
    for (Bytes const& old : OldSavedLists())
        corpus.Add("SavedTypeListFuzz", "measure-old-" + std::to_string(i++), {kSavedCarriedClusterRefs}, old);
    FlattenedData(corpus);
}
