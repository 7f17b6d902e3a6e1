// Seeds of the variant, external-data and measurement-data descriptors: the
// variant plain, named and wrapped, external data of the kinds 0 to 4, every
// flavor 0 to 21 as its kind builds it, named and wrapped, over foreign
// clusters and over the clusters of the waveforms, digital data and dynamic
// data, timestamps plain, named, wrapped and over clusters of other
// layouts, arrays of waveforms, for the flat-descriptor target and, saved where they have a saved
// form, the saved-type-list target; old saved lists whose records refer to
// the carried cluster; and flattened data of them for the flattened-data
// target.
#include <cstdint>
#include <string>
#include <vector>

#include "SeedCorpus.h"
#include "typedesc/measure/TDAnalogWaveform.h"
#include "typedesc/support/MeasureFlatForms.h"

namespace {

using namespace flat;

// The selectors of the targets' version tables.
constexpr uint8_t kCurrent = 0;
constexpr uint8_t kSavedCarriedClusterRefs = 2;  // 0x08006127

Bytes Typedef(Bytes const& inner) {
    return flat::Typedef(inner, 1, "t");
}

// The sample codes of the analog waveform flavors; 0 for the other flavors.
uint8_t SampleCode(int32_t flavor) {
#define SEED_SAMPLE_CODE(kind, kindFlavor, code) \
    if (flavor == kindFlavor)                    \
        return code;
    TD_ANALOG_WAVEFORM_KINDS(SEED_SAMPLE_CODE)
#undef SEED_SAMPLE_CODE
    return 0;
}

// The descriptor of the flavor as its kind builds it; a cluster of one
// Int32 for the flavors without a kind.
Bytes OwnForm(int16_t flavor) {
    Bytes const inner = Cluster({I32()});
    switch (flavor) {
        case 1:
            return OldFloat64Waveform();
        case 6:
            return Timestamp();
        case 7:
            return MeasureData(7, DigitalTableCluster());
        case 8:
            return DigitalWaveform();
        case 9:
            return DynamicData();
        default:
            return SampleCode(flavor) ? FullWaveform(flavor, Num(SampleCode(flavor))) : MeasureData(flavor, inner);
    }
}

// The form of the flavor over the carried cluster of another's.
Bytes OverClusterOf(int16_t flavor, Bytes form) {
    form[4] = static_cast<uint8_t>(static_cast<uint16_t>(flavor) >> 8);
    form[5] = static_cast<uint8_t>(flavor);
    return form;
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
        seeds.push_back(OwnForm(flavor));
        seeds.push_back(Typedef(Named(OwnForm(flavor), "w")));
        for (Bytes const& cluster : foreign)
            seeds.push_back(MeasureData(flavor, cluster));
        for (int16_t other : {1, 3, 7, 8, 9})
            if (other != flavor)
                seeds.push_back(OverClusterOf(flavor, OwnForm(other)));
    }
    seeds.push_back(Array({-1}, DigitalWaveform()));
    seeds.push_back(Array({-1}, OldFloat64Waveform()));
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
// variants, 0x20 one timestamp a read and the first current waveform layout,
// 0x30 old Booleans; 0x10 and 0x30 read the old waveform layout), the flat
// descriptor, then the data.
void FlattenedData(SeedCorpus& corpus) {
    Bytes const half = {0, 0, 0, 0, 0xD5, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0};
    Bytes const reversed(half.rbegin(), half.rend());
    // 0.5 as a Float64, an error cluster, and old waveforms: t0 1.5, dt,
    // samples, the error, "hi res t0" and attributes.
    Bytes const dt = {0x3F, 0xE0, 0, 0, 0, 0, 0, 0};
    Bytes const error = Cat({{1}, U32(7), U32(2), {'a', 'b'}});
    Bytes const oldFloat64 =
        Cat({{0x3F, 0xF8, 0, 0, 0, 0, 0, 0}, dt, U32(1), dt, error, dt, dt, U32(0)});
    Bytes const oldDigital =
        Cat({{0x40, 0, 0, 0, 0, 0, 0, 0}, dt, U32(1), U32(5), U32(1), U32(2), {0xAA, 0xBB}, error, dt, dt, U32(0)});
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
        {"flavor-7", 0x01, OwnForm(7), {0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 1, 0xAA}},
        {"flavor-2", 0x01, OwnForm(2), Cat({half, dt, U32(1), {0, 7}, error, U32(0)})},
        {"flavor-9", 0x01, OwnForm(9), Cat({U32(1), half, dt, U32(1), dt, error, U32(0)})},
        {"flavor-3-old", 0x11, OwnForm(3), oldFloat64},
        {"flavor-3-old-booleans", 0x31, OwnForm(3), oldFloat64},
        {"flavor-3-current", 0x21, OwnForm(3), oldFloat64},
        {"flavor-1-old", 0x11, OwnForm(1), oldFloat64},
        {"flavor-14-old", 0x12, OwnForm(14), Cat({oldFloat64, oldFloat64})},
        {"flavor-8-old", 0x11, OwnForm(8), oldDigital},
        {"flavor-8-current", 0x01, OwnForm(8), Cat({half, dt, U32(1), U32(5), U32(1), U32(1), {0xAA}, error})},
        {"flavor-3-array-old", 0x11, Array({-1}, OwnForm(3)), Cat({U32(2), oldFloat64, oldFloat64})},
        {"flavor-3-over-old-cluster", 0x11, OverClusterOf(3, OwnForm(1)), oldFloat64},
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
        corpus.Add("MeasureConvertFuzz", name, {static_cast<uint8_t>(i % 21)}, bytes);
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
