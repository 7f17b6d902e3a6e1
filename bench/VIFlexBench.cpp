// VI flex data written by GetFlexDataStr and read back by the bounded reader,
// each beside a hand-written little-endian encoder of the same bytes: an
// Int32, a 1,000-character string and a 100,000-element Float64 array (the
// fast routes) and a cluster of 20 mixed fields (the general route). "ratio"
// is the engine's time over the hand encoder's, measured in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "BenchSupport.h"
#include "data/core/ArraySizing.h"
#include "data/core/DefaultData.h"
#include "data/core/TDParts.h"
#include "data/variant/ZbVariant.h"
#include "data/viflex/CQLLBlob.h"
#include "data/viflex/VIFlexDataReader.h"
#include "data/viflex/VIFlexDataWriter.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/NativeBytes.h"
#include "manager/text/ZBSubString.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/core/descriptor/TDFlatForm.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t kChars = 1000;
constexpr int32_t kDoubles = 100000;
constexpr int32_t kFields = 20;

void SetUp() {
    EnsureMemoryManager();
    RegisterTypeDescFamilies();
}

TDR FromFlat(Bytes const& flat) {
    return TDRFromFlatTD(flat.data(), static_cast<uint32_t>(flat.size()), 0, 0);
}

// A variant of the flat type holding what fill writes into its datum.
template <class Fill>
ZbVariantPtr Holding(Bytes const& flat, Fill fill) {
    TDR const td = FromFlat(flat);
    std::vector<uint8_t> datum(static_cast<size_t>(td.DataSizeCore(0)) + 8, 0);
    InflateDefDataTDR(td, datum.data());
    fill(td, datum.data());
    ZbVariantPtr v(NewZbVariant());
    v->SetContents(datum.data(), td, 1, 0, 1);
    DeflateDataTDR(td, datum.data());
    return v;
}

// The blob written once, kept for the reader and the hand encoder's check.
Bytes Written(ZbVariant const* v) {
    CQLLBlobNoDispose blob;
    v->GetFlexDataStr(&blob);
    Bytes out(blob.GetReadPtr(), blob.GetReadPtr() + blob.GetSize());
    DSDisposePtr(blob.GetWritePtr());
    return out;
}

HRESULT Write(ZbVariant const* v, Bytes& out) {
    CQLLBlobNoDispose blob(out.data(), static_cast<int32_t>(out.size()));
    HRESULT const result = v->GetFlexDataStr(&blob);
    benchmark::DoNotOptimize(result);
    benchmark::ClobberMemory();
    return result;
}

MgErr Read(Bytes const& blob) {
    ZbVariant v;
    MgErr const err = ReadVIFlexDataIntoZbVariant(&v, blob.data(), blob.size(), true);
    benchmark::DoNotOptimize(err);
    return err;
}

void PutU16(uint8_t* p, uint16_t v) {
    kLittleEndianizer.Write2ByteVal(&v, p);
}
void PutU32(uint8_t* p, uint32_t v) {
    kLittleEndianizer.Write4ByteVal(&v, p);
}

// The engine writing and reading the blob, each beside the hand encoder.
template <class Hand>
void Run(benchmark::State& state, ZbVariant const* v, Hand hand, bool read) {
    Bytes const blob = Written(v);
    Bytes out(blob.size());
    hand(out.data());
    if (!Expect(state, !blob.empty() && out == blob, "the hand encoder does not make the writer's bytes"))
        return;
    if (read) {
        MgErr err = mgNoErr;
        CompareInBatches(state, 1, [&] { err = Read(blob); }, [&] { hand(out.data()); });
        if (ExpectNoErr(state, err, "ReadVIFlexDataIntoZbVariant")) {
            // What one more, untimed, read gives is written as the blob again.
            ZbVariant back;
            bool const same = ReadVIFlexDataIntoZbVariant(&back, blob.data(), blob.size(), true) == mgNoErr &&
                              Written(&back) == blob;
            Expect(state, same, "ReadVIFlexDataIntoZbVariant did not read the datum back");
        }
    } else {
        HRESULT result = 0;
        CompareInBatches(state, 1, [&] { result = Write(v, out); }, [&] { hand(out.data()); });
        // The writer's batch runs last: out holds its bytes.
        if (ExpectNoErr(state, result, "GetFlexDataStr"))
            Expect(state, out == blob, "GetFlexDataStr did not write the blob");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(blob.size()));
}

void BM_VIFlexInt32(benchmark::State& state) {
    SetUp();
    ZbVariantPtr const v = Holding({0x00, 0x04, 0x00, 0x03}, [](TDR const&, uint8_t* p) { zb::StoreNative(p, 77); });
    Run(state, v.get(), [](uint8_t* o) {
        PutU32(o, 10);
        PutU16(o + 4, 0x0300);
        PutU32(o + 6, 77);
        benchmark::ClobberMemory();
    }, state.range(0));
}
BENCHMARK(BM_VIFlexInt32)->Arg(0)->Arg(1)->ArgNames({"read"});

void BM_VIFlexString1000(benchmark::State& state) {
    SetUp();
    std::vector<char> text(kChars, 'z');
    ZbVariantPtr const v = Holding({0x00, 0x08, 0x00, 0x30, 0xFF, 0xFF, 0xFF, 0xFF}, [&](TDR const&, uint8_t* p) {
        LStrHandle h = nullptr;
        LStrHandleSetFromBuf(&h, text.data(), kChars);
        zb::StoreNative(p, h);
    });
    Run(state, v.get(), [&](uint8_t* o) {
        PutU32(o, 10 + kChars);
        PutU16(o + 4, 0x0900);
        PutU32(o + 6, kChars);
        std::memcpy(o + 10, text.data(), kChars);
        benchmark::ClobberMemory();
    }, state.range(0));
}
BENCHMARK(BM_VIFlexString1000)->Arg(0)->Arg(1)->ArgNames({"read"});

void BM_VIFlexFloat64Array(benchmark::State& state) {
    SetUp();
    std::vector<double> values(kDoubles);
    for (int32_t i = 0; i < kDoubles; ++i)
        values[static_cast<size_t>(i)] = i * 0.25;
    Bytes const flat = {0x00, 0x0E, 0x00, 0x40, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x04, 0x00, 0x0A};
    ZbVariantPtr const v = Holding(flat, [&](TDR const& td, uint8_t* p) {
        auto h = zb::LoadNative<DSHandle>(p);
        NumericArrayResize(0x0A, 1, &h, kDoubles);
        zb::StoreNative<int32_t>(*h, kDoubles);
        std::memcpy(*h + EltOf(td).AlignDatumCore(4, 0), values.data(), sizeof(double) * kDoubles);
        zb::StoreNative(p, h);
    });
    Run(state, v.get(), [&](uint8_t* o) {
        PutU32(o, 18 + 8 * kDoubles);
        PutU16(o + 4, 0x0800);
        PutU16(o + 6, 1);
        PutU32(o + 8, 6);
        PutU16(o + 12, 0x0402);
        PutU32(o + 14, kDoubles);
        for (int32_t i = 0; i < kDoubles; ++i)
            kLittleEndianizer.Write8ByteVal(&values[static_cast<size_t>(i)], o + 18 + 8 * i);
        benchmark::ClobberMemory();
    }, state.range(0));
}
BENCHMARK(BM_VIFlexFloat64Array)->Arg(0)->Arg(1)->ArgNames({"read"})->Unit(benchmark::kMicrosecond);

// {Int32, Float64, UInt8, Int16} five times: the general route.
void BM_VIFlexCluster20(benchmark::State& state) {
    SetUp();
    Bytes flat = {0x00, 0x00, 0x00, 0x50, 0x00, kFields};
    uint8_t const codes[] = {0x03, 0x0A, 0x05, 0x02};
    for (int32_t i = 0; i < kFields; ++i)
        flat.insert(flat.end(), {0x00, 0x04, 0x00, codes[i % 4]});
    flat[1] = static_cast<uint8_t>(flat.size());
    std::vector<int32_t> offsets;
    ZbVariantPtr const v = Holding(flat, [&](TDR const& td, uint8_t* p) {
        VisitElts(td, kFields, false, [&](TDR const&, int32_t offset) {
            p[offset] = static_cast<uint8_t>(offsets.size());
            offsets.push_back(offset);
            return 0;
        });
    });
    static uint16_t const kTags[] = {0x0300, 0x0402, 0x0101, 0x0200};
    static uint8_t const kSizes[] = {4, 8, 1, 2};
    auto const* const data = static_cast<uint8_t const*>(v->GetData());
    Run(state, v.get(), [&](uint8_t* o) {
        uint8_t* p = o + 4;
        PutU16(p, 0x0801);
        PutU16(p + 2, kFields);
        p += 4;
        for (int32_t i = 0; i < kFields; ++i, p += 6) {
            PutU32(p, 6);
            PutU16(p + 4, kTags[i % 4]);
        }
        for (int32_t i = 0; i < kFields; ++i) {
            uint8_t const* const from = data + offsets[static_cast<size_t>(i)];
            switch (kSizes[i % 4]) {
            case 1: p[0] = from[0], p[1] = 0, p += 2; break;
            case 2: kLittleEndianizer.Write2ByteVal(from, p), p += 2; break;
            case 4: kLittleEndianizer.Write4ByteVal(from, p), p += 4; break;
            default: kLittleEndianizer.Write8ByteVal(from, p), p += 8; break;
            }
        }
        PutU32(o, static_cast<uint32_t>(p - o));
        benchmark::ClobberMemory();
    }, state.range(0));
}
BENCHMARK(BM_VIFlexCluster20)->Arg(0)->Arg(1)->ArgNames({"read"});

}  // namespace
