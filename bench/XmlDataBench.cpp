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
#include "data/core/DataBuiltInTDs.h"
#include "data/core/DefaultData.h"
#include "data/core/TDParts.h"
#include "data/measure/MDTRegistry.h"
#include "data/xml/XmlDataReader.h"
#include "data/xml/XmlEntryPoints.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/core/descriptor/TDFlatForm.h"

namespace {

constexpr int32_t kDoubles = 100000;
constexpr int32_t kClusters = 10000;

// False, with the run failed, when the measurement classes cannot be had.
bool SetUp(benchmark::State& state) {
    EnsureMemoryManager();
    RegisterTypeDescFamilies();
    return ExpectNoErr(state, InitMDTClasses(), "InitMDTClasses");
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

// The text of the datum; empty when the writer fails.
std::string TextOf(ArrayDatum const& d) {
    std::string text;
    if (XmlTextOf(d.td, &d.block, &text) != mgNoErr)
        text.clear();
    return text;
}

// Whether expat found the text well formed.
bool ExpatParse(std::string const& text) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_Status const status = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1);
    benchmark::DoNotOptimize(status);
    XML_ParserFree(parser);
    return status == XML_STATUS_OK;
}

// Reads the text into a datum of d's type; the reader's error. With back
// the datum is left there, else disposed of.
MgErr Read(ArrayDatum const& d, std::string const& text, DSHandle* back = nullptr) {
    DSHandle datum = nullptr;
    XMLDataReader reader(text.data(), static_cast<uint32_t>(text.size()), 0x08208002, nullptr, 0);
    MgErr const err = reader.ReadData(d.td, &datum);
    benchmark::DoNotOptimize(err);
    if (back)
        *back = datum;
    else
        DeflateDataTDR(d.td, &datum);
    return err;
}

// Fails the run unless the text was written and expat read it whole.
bool ExpectText(benchmark::State& state, std::string const& text) {
    return Expect(state, !text.empty(), "XmlTextOf failed") &&
           Expect(state, ExpatParse(text), "expat refused the text");
}

// Fails the run unless what one more, untimed, read gives is written as the
// text again.
void ExpectReadBack(benchmark::State& state, ArrayDatum const& d, std::string const& text) {
    DSHandle back = nullptr;
    MgErr const err = Read(d, text, &back);
    std::string again;
    if (ExpectNoErr(state, err, "XMLDataReader::ReadData"))
        Expect(state, XmlTextOf(d.td, &back, &again) == mgNoErr && again == text,
               "XMLDataReader::ReadData did not read the datum back");
    DeflateDataTDR(d.td, &back);
}

// Writes d's text beside expat reading it; the run fails unless the last
// text written is the first.
void CompareWrite(benchmark::State& state, ArrayDatum const& d) {
    std::string const text = TextOf(d);
    if (!ExpectText(state, text))
        return;
    std::string written;
    CompareInBatches(
        state, 1, [&] { Keep(written, TextOf(d)); }, [&] { ExpatParse(text); });
    Expect(state, written == text, "XmlTextOf did not write the same text again");
}

// Reads d's text beside expat reading it; the run fails unless each read
// succeeded and the last gave the datum back.
void CompareRead(benchmark::State& state, ArrayDatum const& d) {
    std::string const text = TextOf(d);
    if (!ExpectText(state, text))
        return;
    MgErr err = mgNoErr;
    CompareInBatches(
        state, 1, [&] { err = Read(d, text); }, [&] { ExpatParse(text); });
    if (ExpectNoErr(state, err, "XMLDataReader::ReadData"))
        ExpectReadBack(state, d, text);
}

void BM_XmlWriteFloat64ArrayVsExpat(benchmark::State& state) {
    if (SetUp(state))
        CompareWrite(state, *Doubles());
}
BENCHMARK(BM_XmlWriteFloat64ArrayVsExpat)->Unit(benchmark::kMillisecond);

void BM_XmlReadFloat64ArrayVsExpat(benchmark::State& state) {
    if (SetUp(state))
        CompareRead(state, *Doubles());
}
BENCHMARK(BM_XmlReadFloat64ArrayVsExpat)->Unit(benchmark::kMillisecond);

void BM_XmlWriteClustersVsExpat(benchmark::State& state) {
    if (!SetUp(state))
        return;
    ArrayDatum* const c = Clusters(kClusters);
    CompareWrite(state, *c);
    delete c;
}
BENCHMARK(BM_XmlWriteClustersVsExpat)->Unit(benchmark::kMillisecond);

void BM_XmlReadClustersVsExpat(benchmark::State& state) {
    if (!SetUp(state))
        return;
    ArrayDatum* const c = Clusters(kClusters);
    CompareRead(state, *c);
    delete c;
}
BENCHMARK(BM_XmlReadClustersVsExpat)->Unit(benchmark::kMillisecond);

// The reader over n clusters: the time of 10x the input within 12x the time.
void BM_XmlReadClustersScaling(benchmark::State& state) {
    if (!SetUp(state))
        return;
    ArrayDatum* const c = Clusters(static_cast<int32_t>(state.range(0)));
    std::string const text = TextOf(*c);
    MgErr err = mgNoErr;
    if (ExpectText(state, text)) {
        for (auto _ : state)
            err = Read(*c, text);
        if (ExpectNoErr(state, err, "XMLDataReader::ReadData"))
            ExpectReadBack(state, *c, text);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * static_cast<int64_t>(text.size()));
    delete c;
}
BENCHMARK(BM_XmlReadClustersScaling)->Arg(kClusters)->Arg(10 * kClusters)->Unit(benchmark::kMillisecond);

}  // namespace
