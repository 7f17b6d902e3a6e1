// Flattening and unflattening with the big-endian converter: a 1M Float64
// array beside a __builtin_bswap64 loop into a buffer and beside memcpy, and
// 10,000 clusters {Int32, string, Float64}, and a variant of 100
// attributes. "ratio" is the engine's time
// over the plain loop's, measured in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "data/core/DataBuiltInTDs.h"
#include "data/core/DefaultData.h"
#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"
#include "data/flatten/ZbVariantFlatten.h"
#include "data/variant/ZbVariant.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/core/descriptor/TDFlatForm.h"

namespace {

constexpr int32_t kDoubles = 1 << 20;
constexpr int32_t kClusters = 10000;

// An array of n Float64 and its descriptor.
struct DoubleArray {
    // The block holds an Int32 count, then any padding, then the values. header is offset 4
    // rounded up to the alignment of a Float64, so it is 8 where doubles are aligned to 8 bytes.
    // The block has to be sized before the count and values are stored.
    DoubleArray() : td(1, DataBuiltInTD(kBuiltInFloat64)) {
        td.SetArraySize(&block, kDoubles);
        zb::StoreNative<int32_t>(*block, kDoubles);
        header = DataBuiltInTD(kBuiltInFloat64).AlignDatumCore(4, 0);
        for (int32_t i = 0; i < kDoubles; ++i)
            zb::StoreNative<double>(*block + header + 8 * i, i * 0.5);
    }
    // td is still alive while this body runs, so it can describe the block being freed.
    ~DoubleArray() { DeflateDataTDR(td, &block); }
    // Points into the block, past the count and padding, at values in the machine's own byte
    // order. It holds only as long as the block is neither moved nor freed.
    double const* Values() const { return reinterpret_cast<double const*>(*block + header); }

    TDRArray td;
    DSHandle block = nullptr;
    int32_t header = 0;
};

// The flat form has no padding after the count: 4 + 8 * 1,048,576 = 8,388,612 bytes, whatever
// header is in memory.
uint32_t const kArrayBytes = 4 + 8 * static_cast<uint32_t>(kDoubles);

// What a write or a read of the array gave: its error and the bytes it
// moved, all of kArrayBytes when it succeeded.
struct Transfer {
    MgErr err = mgNoErr;
    int64_t bytes = 0;

    // The byte count is compared only when there was no error, so a failed call is reported as
    // such and not as a wrong size.
    bool ExpectWhole(benchmark::State& state, char const* call) const {
        return ExpectNoErr(state, err, call) && Expect(state, bytes == kArrayBytes, "another count of bytes moved");
    }
};

// out must have room for kArrayBytes, the size given to the buffer. WriteData takes the address of
// the datum, which for an array is the handle itself, hence &a.block.
Transfer FlattenArray(DoubleArray const& a, uint8_t* out) {
    StaticOutputBuf buffer(out, kArrayBytes);
    ZBDataWriter writer(&buffer, gZBVersion, 0, kBigEndianizer);
    writer.WriteData(a.td, &a.block, 1);
    MgErr const err = writer.GetError();
    benchmark::DoNotOptimize(err);
    return {err, buffer.GetBytesWritten()};
}

// Values go to out + 4, where the writer puts them too, and the four count bytes are left alone.
// Those offsets are not multiples of 8, so memcpy moves the bits without an unaligned access. On a
// little-endian machine 0.5, which is 0x3FE0000000000000, comes out as 3F E0 followed by six zero
// bytes.
void SwapLoop(double const* values, uint8_t* out) {
    for (int32_t i = 0; i < kDoubles; ++i) {
        uint64_t bits;
        std::memcpy(&bits, values + i, 8);
        bits = __builtin_bswap64(bits);
        std::memcpy(out + 4 + 8 * i, &bits, 8);
    }
    // Makes the compiler treat the stored bytes as used, so that it cannot drop the loop.
    benchmark::ClobberMemory();
}

// Fails the run unless the writer's last call succeeded and out holds the
// big-endian count and values.
void ExpectFlattened(benchmark::State& state, Transfer const& last, DoubleArray const& a,
                     std::vector<uint8_t> const& out) {
    std::vector<uint8_t> expected;
    // Emits the highest byte first by shifting, so the expected bytes do not depend on the
    // machine's byte order. The count 1,048,576 is 0x00100000 and gives 00 10 00 00.
    auto const put = [&expected](uint64_t v, int bytes) {
        for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
            expected.push_back(static_cast<uint8_t>(v >> shift));
    };
    put(kDoubles, 4);
    for (int32_t i = 0; i < kDoubles; ++i) {
        uint64_t bits;
        std::memcpy(&bits, a.Values() + i, 8);
        put(bits, 8);
    }
    if (last.ExpectWhole(state, "WriteData"))
        Expect(state, out == expected, "WriteData did not write the count and values big-endian");
}

void BM_FlattenFloat64ArrayVsBswapLoop(benchmark::State& state) {
    // Must come before the array, whose constructor allocates an engine block.
    EnsureMemoryManager();
    DoubleArray const a;
    std::vector<uint8_t> out(kArrayBytes);
    Transfer last;
    CompareInBatches(
        state, 1, [&] { last = FlattenArray(a, out.data()); }, [&] { SwapLoop(a.Values(), out.data()); });
    // The writer's batch runs last: out holds its bytes.
    ExpectFlattened(state, last, a, out);
}
BENCHMARK(BM_FlattenFloat64ArrayVsBswapLoop)->Unit(benchmark::kMicrosecond);

void BM_FlattenFloat64ArrayVsMemcpy(benchmark::State& state) {
    EnsureMemoryManager();
    DoubleArray const a;
    std::vector<uint8_t> out(kArrayBytes);
    Transfer last;
    CompareInBatches(
        state, 1, [&] { last = FlattenArray(a, out.data()); },
        [&] {
            // Copies without swapping, so on a little-endian machine these bytes would not pass
            // the check below. As in the benchmark above, the writer's batch has to be the last to
            // fill out.
            std::memcpy(out.data() + 4, a.Values(), 8 * static_cast<size_t>(kDoubles));
            benchmark::ClobberMemory();
        });
    ExpectFlattened(state, last, a, out);
}
BENCHMARK(BM_FlattenFloat64ArrayVsMemcpy)->Unit(benchmark::kMicrosecond);

void BM_UnflattenFloat64ArrayVsBswapLoop(benchmark::State& state) {
    EnsureMemoryManager();
    DoubleArray const a;
    std::vector<uint8_t> flat(kArrayBytes);
    // The reads need a valid flat array, so a failed write ends the benchmark before anything is
    // timed.
    if (!FlattenArray(a, flat.data()).ExpectWhole(state, "WriteData"))
        return;
    std::vector<double> plain(kDoubles);
    // Reads the flattened array into *back.
    auto const read = [&](DSHandle* back) {
        MemInputBuf input(flat.data(), kArrayBytes);
        ZBDataReader reader(&input, gZBVersion, nullptr, 0, kBigEndianizer);
        int32_t const consumed = reader.ReadData(a.td, back, 1);
        return Transfer{reader.GetError(), consumed};
    };
    Transfer last;
    CompareInBatches(
        state, 1,
        [&] {
            // Each pass reads into a new array and frees it, so the engine's time includes
            // allocation; the plain loop reuses one vector.
            DSHandle back = nullptr;
            last = read(&back);
            DeflateDataTDR(a.td, &back);
        },
        [&] {
            for (int32_t i = 0; i < kDoubles; ++i) {
                uint64_t bits;
                // Skips the four count bytes; memcpy is used because the values then lie at
                // offsets that are not multiples of 8.
                std::memcpy(&bits, flat.data() + 4 + 8 * i, 8);
                bits = __builtin_bswap64(bits);
                std::memcpy(&plain[static_cast<size_t>(i)], &bits, 8);
            }
            benchmark::ClobberMemory();
        });
    if (last.ExpectWhole(state, "ReadData")) {
        // The values of one more, untimed, read.
        DSHandle back = nullptr;
        // The arrays of the timed passes are already freed, so checking the values takes another
        // read. The new array has the same descriptor as a, so its values start at the same header
        // offset.
        Transfer const again = read(&back);
        bool const same = again.err == mgNoErr && back &&
                          std::memcmp(*back + a.header, a.Values(), 8 * static_cast<size_t>(kDoubles)) == 0;
        Expect(state, same, "ReadData did not give the values back");
        DeflateDataTDR(a.td, &back);
    }
}
BENCHMARK(BM_UnflattenFloat64ArrayVsBswapLoop)->Unit(benchmark::kMicrosecond);

// The flat descriptor of an array of clusters {Int32, string, Float64}.
std::vector<uint8_t> ClusterArrayFlat() {
    std::vector<uint8_t> const i32 = {0, 4, 0, 0x03};
    std::vector<uint8_t> const str = {0, 8, 0, 0x30, 0xFF, 0xFF, 0xFF, 0xFF};
    std::vector<uint8_t> const f64 = {0, 4, 0, 0x0A};
    std::vector<uint8_t> cluster = {0, 0, 0, 0x50, 0, 3};
    for (auto const* e : {&i32, &str, &f64})
        cluster.insert(cluster.end(), e->begin(), e->end());
    // The second byte takes the total length, known only once the elements are appended: 6 + 4 + 8
    // + 4 = 22. It has to be set before the cluster is copied into the array's descriptor, whose
    // own length is then 10 + 22 = 32. Both fit the one byte that is set.
    cluster[1] = static_cast<uint8_t>(cluster.size());
    std::vector<uint8_t> array = {0, 0, 0, 0x40, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF};
    array.insert(array.end(), cluster.begin(), cluster.end());
    array[1] = static_cast<uint8_t>(array.size());
    return array;
}

void BM_FlattenAndUnflatten10000Clusters(benchmark::State& state) {
    EnsureMemoryManager();
    std::vector<uint8_t> const flat = ClusterArrayFlat();
    TDRArray const td(TDRFromFlatTD(flat.data(), static_cast<uint32_t>(flat.size()), 0, gZBVersion).GetTDImpPtr(), 1);
    DSHandle block = nullptr;
    td.SetArraySize(&block, kClusters);
    zb::StoreNative<int32_t>(*block, kClusters);
    HandleOutputBuf sized(0);
    ZBDataWriter sizer(&sized, gZBVersion, 0, kBigEndianizer);
    // A separate writer measures the array first, so that out can be given exactly the size the
    // timed writer needs.
    auto const bytes = static_cast<uint32_t>(sizer.FlatSize(td, &block));
    // The Int32 fields alone take 4 * 10,000 = 40,000 bytes, so a size no larger than that would
    // mean that the other fields were not counted.
    if (!Expect(state, !td.IsEmpty() && bytes > 4 * kClusters, "the clusters have no flattened size")) {
        DeflateDataTDR(td, &block);
        return;
    }
    std::vector<uint8_t> out(bytes);
    MgErr writeErr = mgNoErr, readErr = mgNoErr;
    uint32_t written = 0;
    int32_t consumed = 0, count = 0;
    for (auto _ : state) {
        // Each pass starts again at the front of out, and the reader then consumes what the writer
        // has just put there. One iteration is therefore a write and a read together.
        StaticOutputBuf buffer(out.data(), bytes);
        ZBDataWriter writer(&buffer, gZBVersion, 0, kBigEndianizer);
        writer.WriteData(td, &block, 1);
        writeErr = writer.GetError();
        written = buffer.GetBytesWritten();
        MemInputBuf input(out.data(), bytes);
        ZBDataReader reader(&input, gZBVersion, nullptr, 0, kBigEndianizer);
        DSHandle back = nullptr;
        consumed = reader.ReadData(td, &back, 1);
        readErr = reader.GetError();
        // Has to be read before the array is freed. A null handle gives -1, which cannot equal
        // kClusters.
        count = back ? zb::LoadNative<int32_t>(*back) : -1;
        DeflateDataTDR(td, &back);
    }
    DeflateDataTDR(td, &block);
    // The checks stop at the first failure, so a read is judged only after a write that succeeded
    // with the measured size.
    if (ExpectNoErr(state, writeErr, "WriteData") && Expect(state, written == bytes, "WriteData wrote another size") &&
        ExpectNoErr(state, readErr, "ReadData"))
        Expect(state, consumed == static_cast<int32_t>(bytes) && count == kClusters,
               "ReadData did not read the clusters back");
    // An item is one cluster written and read back. The product is taken in 64 bits, since 10,000
    // times 214,749 iterations would already exceed an int32_t.
    state.SetItemsProcessed(int64_t(state.iterations()) * kClusters);
}
BENCHMARK(BM_FlattenAndUnflatten10000Clusters)->Unit(benchmark::kMicrosecond);

// A variant of an Int32 with 100 Float64 attributes: its size, then its
// flattened form, and reading that back.
void BM_FlatSizeAndFlattenVariantOf100Attributes(benchmark::State& state) {
    EnsureMemoryManager();
    ZbVariantPtr const v(NewZbVariant());
    int32_t const value = 7;
    v->SetContents(&value, DataBuiltInTD(kBuiltInInt32), 1, 0, 0);
    for (int i = 0; i < 100; ++i) {
        double const x = i * 0.25;
        // The names run from "attribute 0" to "attribute 99" and are all different, so the count
        // of 100 below shows that no attribute replaced another.
        std::string const name = "attribute " + std::to_string(i);
        v->SetAttribute(ZBSubString(name.c_str()), &x, DataBuiltInTD(kBuiltInFloat64), nullptr, 0);
    }
    if (!Expect(state, v->AttributeCount() == 100, "the variant's attributes are not set"))
        return;
    // Measured here without a writer to size out; the loop measures again with the real writer,
    // and the two results must agree.
    auto const bytes = static_cast<uint32_t>(VariantFlatSize(v.get(), nullptr));
    std::vector<uint8_t> out(bytes);
    int32_t size = 0, produced = 0;
    MgErr err = mgNoErr;
    for (auto _ : state) {
        StaticOutputBuf buffer(out.data(), bytes);
        ZBDataWriter writer(&buffer, gZBVersion, 0, kBigEndianizer);
        // Sizing and flattening are both timed, with a new writer on each pass that starts at the
        // front of out.
        Keep(size, VariantFlatSize(v.get(), &writer));
        Keep(produced, ZbVariantFlattenInternal(v.get(), &writer, 0));
        err = writer.GetError();
    }
    // Three figures must match: the size without a writer, the size with one, and the bytes that
    // flattening reports.
    if (ExpectNoErr(state, err, "ZbVariantFlattenInternal"))
        Expect(state, size == static_cast<int32_t>(bytes) && produced == size,
               "the variant's flattened size is not the bytes written");
}
BENCHMARK(BM_FlatSizeAndFlattenVariantOf100Attributes)->Unit(benchmark::kMicrosecond);

// Only attributes are set on this variant, without contents. It is flattened once outside the
// loop, so that the timing covers just reading it back and destroying the result.
void BM_UnflattenVariantOf100Attributes(benchmark::State& state) {
    EnsureMemoryManager();
    ZbVariantPtr const v(NewZbVariant());
    for (int i = 0; i < 100; ++i) {
        double const x = i * 0.25;
        std::string const name = "attribute " + std::to_string(i);
        v->SetAttribute(ZBSubString(name.c_str()), &x, DataBuiltInTD(kBuiltInFloat64), nullptr, 0);
    }
    LStrHandle flat = nullptr;
    if (!ExpectNoErr(state, ZbVariantFlattenExp(v.get(), &flat, gZBVersion), "ZbVariantFlattenExp"))
        return;
    MgErr err = mgNoErr;
    int32_t attributes = 0;
    for (auto _ : state) {
        ZbVariant* back = nullptr;
        Keep(err, ZbVariantUnFlattenExp(&back, (*flat)->cnt, (*flat)->str, gZBVersion, 0));
        // Taken before the variant is destroyed; -1 marks a pass that gave no variant and fails
        // the check for 100.
        attributes = back ? back->AttributeCount() : -1;
        ZbVariantDestroy(back);
    }
    // The loop reads straight from this handle's bytes, so it can be freed only once the loop is
    // done.
    DSDisposeHandle(reinterpret_cast<UHandle>(flat));
    if (ExpectNoErr(state, err, "ZbVariantUnFlattenExp"))
        Expect(state, attributes == 100, "ZbVariantUnFlattenExp did not read the attributes");
}
BENCHMARK(BM_UnflattenVariantOf100Attributes)->Unit(benchmark::kMicrosecond);

}  // namespace
