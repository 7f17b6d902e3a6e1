// Seeds of the variant, external-data and measurement-data descriptors: the
// variant plain, named and wrapped, external data of the kinds 0 to 4, every
// flavor 0 to 21 as its kind builds it, named and wrapped, over foreign
// clusters and over the clusters of the waveforms, digital data and dynamic
// data, timestamps plain, named, wrapped and over clusters of other
// layouts, arrays of waveforms, for the flat-descriptor target and, saved where they have a saved
// form, the saved-type-list target; old saved lists whose records refer to
// the carried cluster; and flattened data of them for the flattened-data
// target: by hand for old layouts and odd carried clusters, and written by
// the engine's data writer for variants holding values of several kinds,
// OLE variants, interface pointers, the default datum of every flavor, and
// arrays, bounded and fixed arrays and clusters of them.
#include <cstdint>
#include <string>
#include <vector>

#include "SeedCorpus.h"
#include "data/DataTDServices.h"
#include "data/core/DataBuiltInTDs.h"
#include "data/core/DefaultData.h"
#include "data/flatten/ZBDataWriter.h"
#include "data/measure/MDTRegistry.h"
#include "data/variant/ZbVariant.h"
#include "manager/text/ZBSubString.h"
#include "ole/OleVariant.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/measure/TDAnalogWaveform.h"
#include "typedesc/numeric/TDFloatingHandles.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/string/TDStringHandles.h"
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
    for (uint32_t kind = 0; kind <= 4; ++kind) {
        seeds.push_back(Desc(0x84, U16(kind)));
        seeds.push_back(Cluster({I32(), Named(Desc(0x84, U16(kind)), "x")}));
    }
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

// The services of the data and OLE-variant layers, as the engine installs
// them, while data are made and written; those before come back after.
class DataLayerServices {
public:
    DataLayerServices() : m_saved(GetTDServices()) {
        InstallDataTDServices();
        InstallOleTDServices();
    }
    ~DataLayerServices() { GetTDServices() = m_saved; }
    DataLayerServices(DataLayerServices const&) = delete;
    DataLayerServices& operator=(DataLayerServices const&) = delete;

private:
    TDServices m_saved;
};

// count default data of the type, released with it.
class DefaultData {
public:
    DefaultData(TDR const& td, int32_t count)
        : m_td(td), m_size(td.DataSizeCore(0)), m_count(count),
          m_bytes(static_cast<size_t>(m_size) * static_cast<size_t>(count) + 1) {
        for (int32_t i = 0; i < count; ++i)
            InflateDefDataTDR(td, At(i));
    }
    ~DefaultData() {
        for (int32_t i = 0; m_size > 0 && i < m_count; ++i)
            DeflateDataTDR(m_td, At(i));
    }
    DefaultData(DefaultData const&) = delete;
    DefaultData& operator=(DefaultData const&) = delete;
    uint8_t* At(int32_t i) { return m_bytes.data() + static_cast<size_t>(i) * static_cast<size_t>(m_size); }
    // The variant that the slot at the start of the i-th datum holds.
    ZbVariant* VariantAt(int32_t i) { return *reinterpret_cast<ZbVariant**>(At(i)); }

private:
    TDR m_td;
    int32_t m_size;
    int32_t m_count;
    std::vector<uint8_t> m_bytes;
};

// The data as the engine's writer flattens them at the current version.
Bytes Written(TDR const& td, DefaultData& data, int32_t count) {
    HandleOutputBuf out(0);
    {
        ZBDataWriter writer(&out, 0x08208002, 0, kBigEndianizer);
        writer.WriteData(td, data.At(0), count);
        if (writer.GetError())
            return {};
    }
    return TakeHandleBytes(out.GetHandle(true));
}

using Fill = void (*)(DefaultData&, int32_t);

// count data of the type written, fill giving them their values first;
// empty when the type does not build.
Bytes WrittenOf(Bytes const& flat, int32_t count, Fill fill) {
    TDR const td = FromFlat(flat);
    if (td.IsEmpty())
        return {};
    DefaultData data(td, count);
    for (int32_t i = 0; fill && i < count; ++i)
        fill(data, i);
    return Written(td, data, count);
}

// The flattened-data seed of count data of the type: the selector, the flat
// descriptor, the data.
void AddWritten(SeedCorpus& corpus, std::string const& name, Bytes const& flat, int32_t count, Fill fill = nullptr) {
    Bytes const written = WrittenOf(flat, count, fill);
    if (!written.empty())
        corpus.Add("FlatTDDataFuzz", "written-" + name, {static_cast<uint8_t>(count)}, Cat({flat, written}));
}

// A variable array of count elements: the count, then the elements as the
// writer flattens them.
void AddWrittenArray(SeedCorpus& corpus, std::string const& name, Bytes const& elt, int32_t count,
                     Fill fill = nullptr) {
    Bytes const elements = WrittenOf(elt, count, fill);
    if (!elements.empty() || count == 0)
        corpus.Add("FlatTDDataFuzz", "written-" + name, {1},
                   Cat({Array({-1}, elt), U32(static_cast<uint32_t>(count)), elements}));
}

// Variant values, the datum's index picking one: an Int32; a string with an
// attribute; a variant holding a waveform; no value but an attribute.
void FillVariant(DefaultData& data, int32_t i) {
    ZbVariant* const v = data.VariantAt(i);
    if (!v)
        return;
    int32_t const seven = 7;
    double const half = 0.5;
    switch (i % 4) {
        case 0:
            v->SetContents(&seven, TDRInt32(), 1, 0, 0);
            break;
        case 1: {
            DefaultData text(TDRString(), 1);
            v->SetContents(text.At(0), TDRString(), 1, 0, 0);
            v->SetAttribute(ZBSubString("half"), &half, TDRFloat64(), nullptr, 0);
            break;
        }
        case 2: {
            TDR const waveform = MDTTDRFromFlavor(3);
            DefaultData wave(waveform, 1);
            ZbVariantPtr const inner(NewZbVariant());
            inner->SetContents(wave.At(0), waveform, 1, 0, 0);
            ZbVariant* const held = inner.get();
            v->SetContents(&held, DataBuiltInTD(kBuiltInVariant), 1, 0, 0);
            break;
        }
        default:
            v->SetAttribute(ZBSubString("seven"), &seven, TDRInt32(), nullptr, 0);
            break;
    }
}

// A cluster's variant (its first element) filled.
void FillClusterVariant(DefaultData& data, int32_t i) {
    int32_t const seven = 7;
    if (ZbVariant* const v = data.VariantAt(i))
        v->SetContents(&seven, TDRInt32(), 1, 0, 0);
}

void WrittenData(SeedCorpus& corpus) {
    DataLayerServices const services;
    Bytes const variant = Desc(0x53);
    Bytes const ole = Desc(0x84, U16(1));
    AddWritten(corpus, "variant-empty", variant, 1);
    AddWritten(corpus, "variants", variant, 4, FillVariant);
    AddWritten(corpus, "variant-named", Named(variant, "v"), 2, FillVariant);
    AddWritten(corpus, "ole-variants", ole, 3);
    AddWritten(corpus, "cluster", Cluster({variant, ole, Timestamp(), I32()}), 2, FillClusterVariant);
    AddWrittenArray(corpus, "variant-array", variant, 3, FillVariant);
    struct Elt {
        char const* name;
        Bytes flat;
    } const elts[] = {{"variant", variant},       {"ole-variant", ole},      {"idispatch", Desc(0x84, U16(2))},
                      {"iunknown", Desc(0x84, U16(3))}, {"timestamp", Timestamp()}, {"waveform", OwnForm(3)},
                      {"digital", OwnForm(8)}};
    for (Elt const& e : elts) {
        std::string const name = e.name;
        AddWrittenArray(corpus, "array-" + name, e.flat, 2);
        AddWrittenArray(corpus, "empty-array-" + name, e.flat, 0);
        AddWritten(corpus, "bounded-" + name, Array({4}, e.flat), 1);
        AddWritten(corpus, "fixed-" + name, Array({static_cast<int32_t>(0x80000002)}, e.flat), 1);
        AddWritten(corpus, "in-cluster-" + name, Cluster({I32(), e.flat}), 1);
    }
    // Interface pointers have no flattened form: an array of them claims
    // elements, a cluster holds one after an Int32.
    for (uint32_t kind : {2, 3}) {
        Bytes const elt = Desc(0x84, U16(kind));
        corpus.Add("FlatTDDataFuzz", "interface-array-" + std::to_string(kind), {1}, Cat({Array({-1}, elt), U32(2)}));
        corpus.Add("FlatTDDataFuzz", "interface-in-cluster-" + std::to_string(kind), {1},
                   Cat({Cluster({I32(), elt}), U32(7)}));
    }
    // The default datum of every flavor as its kind builds it, alone and in arrays.
    for (int16_t flavor = -1; flavor <= 21; ++flavor) {
        TDR const td = MDTTDRFromFlavor(flavor);
        Bytes const flat = td.IsEmpty() ? Bytes() : FlatOf(td);
        if (flat.empty())
            continue;
        AddWritten(corpus, "flavor-" + std::to_string(flavor), flat, 2);
        AddWrittenArray(corpus, "flavor-array-" + std::to_string(flavor), flat, 2);
    }
    // Old OLE variants where variants stand, in data of the last version that held them.
    corpus.Add("FlatTDDataFuzz", "written-variant-old", {0x13}, Cat({variant, WrittenOf(ole, 3, nullptr)}));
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
    WrittenData(corpus);
}
