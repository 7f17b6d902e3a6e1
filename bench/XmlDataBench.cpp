// The XML data format: writing and reading a 100,000-element Float64 array
// and 10,000 clusters {string, Int32, Boolean}, each beside expat parsing
// the same text into nothing ("ratio" is the engine's time over expat's),
// and the reader over 1x and 10x the input to show linear scaling.
#include <benchmark/benchmark.h>

#include <expat.h>

#include <cstring>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "data/DataTDServices.h"
#include "data/core/DataBuiltInTDs.h"
#include "data/core/DefaultData.h"
#include "data/core/TDParts.h"
#include "data/measure/MDTRegistry.h"
#include "data/xml/XmlDataReader.h"
#include "data/xml/XmlEntryPoints.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/core/TDFlatForm.h"

namespace {

constexpr int32_t kDoubles = 100000;
constexpr int32_t kClusters = 10000;

void SetUp() {
    EnsureMemoryManager();
    RegisterTypeDescFamilies();
    InstallDataTDServices();
    InitMDTClasses();
}

// A one-dimensional array of n elements of the flat element descriptor.
struct ArrayDatum {
    ArrayDatum(std::vector<uint8_t> const& eltFlat, int32_t n) {
        std::vector<uint8_t> array = {0, 0, 0, 0x40, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF};
        array.insert(array.end(), eltFlat.begin(), eltFlat.end());
        array[1] = static_cast<uint8_t>(array.size());
        td = TDRFromFlatTD(array.data(), static_cast<uint32_t>(array.size()), 0, 0x08208002);
        TDRArray(td.GetTDImpPtr(), 1).SetArraySize(&block, n);
        zb::StoreNative<int32_t>(*block, n);
        header = EltOf(td).AlignDatumCore(4, 0);
        size = EltOf(td).DataSizeCore(0);
    }
    ~ArrayDatum() { DeflateDataTDR(td, &block); }
    uint8_t* Elt(int32_t i) const { return *block + header + i * size; }

    TDR td;
    DSHandle block = nullptr;
    int32_t header = 0;
    int32_t size = 0;
};

ArrayDatum* Doubles() {
    static ArrayDatum* a = [] {
        auto* d = new ArrayDatum({0, 4, 0, 0x0A}, kDoubles);
        for (int32_t i = 0; i < kDoubles; ++i)
            zb::StoreNative<double>(d->Elt(i), i * 0.25);
        return d;
    }();
    return a;
}

ArrayDatum* Clusters(int32_t n) {
    std::vector<uint8_t> cluster = {0, 0, 0, 0x50, 0, 3, 0, 8, 0, 0x30, 0xFF, 0xFF, 0xFF, 0xFF,
                                    0, 4, 0, 0x03, 0, 4, 0, 0x21};
    cluster[1] = static_cast<uint8_t>(cluster.size());
    auto* d = new ArrayDatum(cluster, n);
    for (int32_t i = 0; i < n; ++i) {
        uint8_t* const e = d->Elt(i);
        DSHandle s = DSNewHClr(4 + 5);
        zb::StoreNative<int32_t>(*s, 5);
        std::memcpy(*s + 4, "a<b&c", 5);
        zb::StoreNative<DSHandle>(e, s);
        zb::StoreNative<int32_t>(e + sizeof(void*), i);
        e[sizeof(void*) + 4] = static_cast<uint8_t>(i & 1);
    }
    return d;
}

std::string TextOf(ArrayDatum const& d) {
    std::string text;
    XmlTextOf(d.td, &d.block, &text);
    return text;
}

void ExpatParse(std::string const& text) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    benchmark::DoNotOptimize(XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1));
    XML_ParserFree(parser);
}

void Read(ArrayDatum const& d, std::string const& text) {
    DSHandle back = nullptr;
    XMLDataReader reader(text.data(), static_cast<uint32_t>(text.size()), 0x08208002, nullptr, 0);
    benchmark::DoNotOptimize(reader.ReadData(d.td, &back));
    DeflateDataTDR(d.td, &back);
}

void BM_XmlWriteFloat64ArrayVsExpat(benchmark::State& state) {
    SetUp();
    ArrayDatum const& a = *Doubles();
    std::string const text = TextOf(a);
    CompareInBatches(
        state, 1, [&] { benchmark::DoNotOptimize(TextOf(a)); }, [&] { ExpatParse(text); });
}
BENCHMARK(BM_XmlWriteFloat64ArrayVsExpat)->Unit(benchmark::kMillisecond);

void BM_XmlReadFloat64ArrayVsExpat(benchmark::State& state) {
    SetUp();
    ArrayDatum const& a = *Doubles();
    std::string const text = TextOf(a);
    CompareInBatches(
        state, 1, [&] { Read(a, text); }, [&] { ExpatParse(text); });
}
BENCHMARK(BM_XmlReadFloat64ArrayVsExpat)->Unit(benchmark::kMillisecond);

void BM_XmlWriteClustersVsExpat(benchmark::State& state) {
    SetUp();
    ArrayDatum* const c = Clusters(kClusters);
    std::string const text = TextOf(*c);
    CompareInBatches(
        state, 1, [&] { benchmark::DoNotOptimize(TextOf(*c)); }, [&] { ExpatParse(text); });
    delete c;
}
BENCHMARK(BM_XmlWriteClustersVsExpat)->Unit(benchmark::kMillisecond);

void BM_XmlReadClustersVsExpat(benchmark::State& state) {
    SetUp();
    ArrayDatum* const c = Clusters(kClusters);
    std::string const text = TextOf(*c);
    CompareInBatches(
        state, 1, [&] { Read(*c, text); }, [&] { ExpatParse(text); });
    delete c;
}
BENCHMARK(BM_XmlReadClustersVsExpat)->Unit(benchmark::kMillisecond);

// The reader over n clusters: the time of 10x the input within 12x the time.
void BM_XmlReadClustersScaling(benchmark::State& state) {
    SetUp();
    ArrayDatum* const c = Clusters(static_cast<int32_t>(state.range(0)));
    std::string const text = TextOf(*c);
    for (auto _ : state)
        Read(*c, text);
    state.SetBytesProcessed(int64_t(state.iterations()) * static_cast<int64_t>(text.size()));
    delete c;
}
BENCHMARK(BM_XmlReadClustersScaling)->Arg(kClusters)->Arg(10 * kClusters)->Unit(benchmark::kMillisecond);

}  // namespace
