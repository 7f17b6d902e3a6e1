// Flat descriptors of variants, external data and measurement data that seed
// the descriptor targets: the variant plain, named and wrapped, external
// data of the kinds 0 to 4, every flavor 0 to 21 over a cluster laid out as
// its kind's and over foreign clusters, and timestamps plain, named, wrapped
// and over clusters of other layouts; and flattened data of them, for the
// flattened-data target.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace measure_seeds {

using Bytes = std::vector<uint8_t>;

inline Bytes Desc(uint8_t code, std::initializer_list<Bytes> parts = {}, uint8_t flags = 0) {
    Bytes b = {0, 0, flags, code};
    for (Bytes const& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    b[0] = static_cast<uint8_t>(b.size() >> 8);
    b[1] = static_cast<uint8_t>(b.size());
    return b;
}

inline Bytes U16(uint32_t v) {
    return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

inline Bytes Named(Bytes d, std::string const& name) {
    d.push_back(static_cast<uint8_t>(name.size()));
    d.insert(d.end(), name.begin(), name.end());
    if ((name.size() + 1) & 1)
        d.push_back(0);
    d[2] |= 0x40;
    d[0] = static_cast<uint8_t>(d.size() >> 8);
    d[1] = static_cast<uint8_t>(d.size());
    return d;
}

inline Bytes Typedef(Bytes const& inner) {
    return Desc(0xF1, {{0, 0, 0, 1, 1, 't'}, inner});
}

inline Bytes Cluster(std::initializer_list<Bytes> elts) {
    Bytes b = U16(static_cast<uint32_t>(elts.size()));
    for (Bytes const& e : elts)
        b.insert(b.end(), e.begin(), e.end());
    return Desc(0x50, {b});
}

inline Bytes Array1D(Bytes const& elt) {
    return Desc(0x40, {U16(1), {0xFF, 0xFF, 0xFF, 0xFF}, elt});
}

inline Bytes MeasureData(int32_t flavor, Bytes const& cluster) {
    return Desc(0x54, {U16(static_cast<uint32_t>(flavor)), cluster});
}

inline Bytes I32() {
    return Desc(0x03);
}

inline Bytes Timestamp() {
    return MeasureData(6, Cluster({I32(), I32(), I32(), I32()}));
}

// The sample codes of the analog waveform flavors; 0 for the other flavors.
inline uint8_t SampleCode(int32_t flavor) {
    static uint8_t const codes[] = {0,    0x0A, 0x02, 0x0A, 0,    0x09, 0,    0,    0,    0,   0x0B,
                                    0x05, 0x06, 0x07, 0x01, 0x03, 0x0C, 0x0D, 0x0E, 0x04, 0x08};
    return flavor >= 0 && flavor <= 20 ? codes[flavor] : 0;
}

// The cluster laid out as the flavor's kind lays its values out.
inline Bytes OwnCluster(int32_t flavor) {
    Bytes const errorCluster = Cluster({Desc(0x21), I32(), Desc(0x30, {{0xFF, 0xFF, 0xFF, 0xFF}})});
    if (SampleCode(flavor))
        return Cluster({Named(Timestamp(), "t0"), Named(Desc(0x0A), "dt"),
                        Named(Array1D(Desc(SampleCode(flavor))), "Y"), Named(errorCluster, "error"),
                        Named(Desc(0x53), "attributes")});
    switch (flavor) {
        case 6:
            return Cluster({I32(), I32(), I32(), I32()});
        case 7:
            return Cluster({Array1D(Desc(0x05)), Array1D(Desc(0x07))});
        case 8:
            return Cluster(
                {Timestamp(), Desc(0x0A), MeasureData(7, Cluster({Array1D(Desc(0x05))})), errorCluster, Desc(0x53)});
        default:
            return Cluster({Array1D(MeasureData(3, OwnCluster(3)))});
    }
}

inline std::vector<Bytes> MeasureFlatTDSeeds() {
    std::vector<Bytes> seeds = {Desc(0x53),
                                Named(Desc(0x53), "v"),
                                Typedef(Desc(0x53)),
                                Named(Desc(0x84, {U16(2)}), "d"),
                                Typedef(Desc(0x84, {U16(3)})),
                                Named(Timestamp(), "t0"),
                                Typedef(Named(Timestamp(), "t"))};
    for (uint32_t kind = 0; kind <= 4; ++kind)
        seeds.push_back(Desc(0x84, {U16(kind)}));
    Bytes const foreign[] = {Cluster({}),
                             Cluster({Desc(0x01)}),
                             Cluster({I32(), I32(), I32(), Desc(0x02)}),
                             Cluster({Desc(0x0A), Desc(0x30, {{0xFF, 0xFF, 0xFF, 0xFF}}), Desc(0x0A)}),
                             Cluster({Named(I32(), "a"), Named(I32(), "b"), I32(), I32()}),
                             I32()};
    for (int32_t flavor = 0; flavor <= 21; ++flavor) {
        seeds.push_back(MeasureData(flavor, OwnCluster(flavor)));
        for (Bytes const& cluster : foreign)
            seeds.push_back(MeasureData(flavor, cluster));
    }
    seeds.push_back(MeasureData(-1, Cluster({})));
    return seeds;
}

// Seeds of the flattened-data target: the selector byte (count in the low
// three bits, little-endian with bit 3, the version in bits 4 and 5: 0x10
// old OLE variants, 0x20 one timestamp a read), the flat descriptor, then the
// data.
inline std::vector<Bytes> MeasureFlatDataSeeds() {
    Bytes const half = {0, 0, 0, 0, 0xD5, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0};
    Bytes const reversed(half.rbegin(), half.rend());
    struct Seed {
        uint8_t selector;
        Bytes flat;
        Bytes data;
    } const seeds[] = {
        {0x02, Timestamp(), half},
        {0x0A, Timestamp(), reversed},
        {0x03, Named(Timestamp(), "t0"), half},
        {0x02, MeasureData(6, Cluster({Desc(0x01)})), {1, 2, 3}},
        {0x01, MeasureData(6, Cluster({I32(), I32(), I32(), Desc(0x02)})), half},
        {0x02, Desc(0x53), {0, 0, 0, 1, 0, 0, 0, 0}},
        {0x12, Desc(0x53), {0, 0, 0, 1, 0, 0, 0, 0}},
        {0x23, Timestamp(), half},
        {0x01, Desc(0x84, {U16(1)}), {0, 0, 0, 0}},
        {0x01, Desc(0x84, {U16(3)}), {1, 2}},
        {0x01, MeasureData(7, OwnCluster(7)), {0, 0, 0, 1, 5, 0, 0, 0, 0}},
        {0x01, MeasureData(2, OwnCluster(2)), half},
        {0x01, MeasureData(9, OwnCluster(9)), half},
    };
    std::vector<Bytes> out;
    for (Seed const& s : seeds) {
        Bytes b = {s.selector};
        b.insert(b.end(), s.flat.begin(), s.flat.end());
        b.insert(b.end(), s.data.begin(), s.data.end());
        out.push_back(b);
    }
    return out;
}

// Saved type lists of version 0x08006127, whose measurement-data records refer
// to their carried cluster: an Int32, a cluster of it, measurement data of
// the flavor over that cluster.
inline std::vector<Bytes> MeasureOldSavedListSeeds() {
    std::vector<Bytes> out;
    for (int32_t flavor = 0; flavor <= 21; ++flavor) {
        Bytes b = {0, 0, 0, 3, 0, 4, 0, 0x03, 0, 8, 0, 0x50, 0, 1, 0, 0, 0, 8, 0, 0x54};
        Bytes const tail = {static_cast<uint8_t>(flavor >> 8), static_cast<uint8_t>(flavor), 0, 1, 0, 1, 0, 2};
        b.insert(b.end(), tail.begin(), tail.end());
        out.push_back(b);
    }
    return out;
}

}  // namespace measure_seeds
