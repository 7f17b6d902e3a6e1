// Reads arbitrary bytes as a flat type descriptor followed by flattened data
// of its type. The first byte picks the number of data (its low three bits),
// the byte order (bit 3), an old stream of packed Boolean arrays (bit 4) and
// the reader option that reads every array as variable (bit 5); the flat
// descriptor follows, through the
// bounded entry point, and the bytes after its size word are the data, read
// into a block sized by DataSizeCore, whose contents DeflateData releases;
// arrays read are copied, shrunk and reset first.
// The reader may take no byte it was not given, nor report more than it took.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ArrayTDSeeds.h"
#include "ContainerTDSeeds.h"
#include "FuzzSupport.h"
#include "manager/format/BinDataReader.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/core/FlatTD.h"
#include "typedesc/core/TDDataReader.h"
#include "typedesc/core/TDFlatForm.h"

namespace {

// The most bytes of data this target lays out.
constexpr uint64_t kMaxDataBytes = 1u << 20;
constexpr int64_t kMaxPreallocatedBytes = 1 << 16;

// Arrays read copy deeply, shrink, reset and copy with old Booleans; the
// copies are released again.
void ArrayOperations(TDR const& td, uint8_t* data, int32_t count) {
    auto* const arrays = reinterpret_cast<DSHandle*>(data);
    for (int32_t i = 0; i < count; ++i) {
        DSHandle copy = nullptr;
        td.CopyData(&arrays[i], &copy, nullptr, 0);
        DSHandle old = nullptr;
        td.CopyData(&arrays[i], &old, nullptr, 1);
        td.DeflateData(&old, 1);
        td.ShrinkData(static_cast<uint32_t>(sizeof copy), &copy, &copy + 1, 1);
        td.ResetToDefaultData(&copy);
        td.DeflateData(&copy, 1);
    }
}

// The stream version of bit 4 and the reader options of bit 5.
constexpr uint32_t kOldBooleanStream = 0x04502003;
constexpr uint32_t kAllVariable = 0x80;

// Bounded and fixed arrays of a small capacity and of plain elements (whose
// defaults allocate nothing more) are read into their default blocks, as
// preallocated data are.
void Preallocate(TDR const& td, uint8_t* data, int32_t count, int32_t datumSize) {
    TDRArray const a(td.GetTDImpPtr(), 1);
    TDImp const* const elt = a.IsEmpty() ? nullptr : a.GetTDImpPtr()->GetEltTDImp();
    int32_t const declared = a.GetDeclaredEltCount();
    if (!elt || declared == -1 || elt->DataShape(1) ||
        static_cast<int64_t>(declared & INT32_MAX) * elt->DataSizeCore(0) > kMaxPreallocatedBytes)
        return;
    for (int32_t i = 0; i < count; ++i)
        td.InflateDefData(data + static_cast<size_t>(i) * static_cast<size_t>(datumSize), 0);
}

void ReadAndRelease(TDR const& td, uint8_t const* flattened, uint32_t size, int32_t count,
                    Endianizer const& order, uint8_t selector) {
    int32_t const datumSize = td.DataSizeCore(0);
    if (datumSize < 0 || static_cast<uint64_t>(datumSize) * static_cast<uint64_t>(count) > kMaxDataBytes)
        return;
    std::vector<uint8_t> data(static_cast<size_t>(datumSize) * static_cast<size_t>(count) + 1, 0);
    Preallocate(td, data.data(), count, datumSize);
    MemInputBuf buffer(flattened, size);
    TDDataReader reader(&buffer, selector & 0x10 ? kOldBooleanStream : 0, nullptr,
                        selector & 0x20 ? kAllVariable : 0, order);
    int32_t err = 0;
    int32_t const consumed = td.ReadData(&reader, data.data(), count, &err);
    Check(consumed >= 0 && static_cast<uint32_t>(consumed) == buffer.GetBytesRead() && buffer.GetBytesRead() <= size);
    if (td.IsBasicNumeric()) {
        // Numbers are read whole or not at all; extended parts travel as 16 bytes.
        int32_t const kind = td.GetTypeCode() & 0x0F;
        int32_t const flatDatumSize = kind == 0x0B || kind == 0x0E ? 2 * datumSize : datumSize;
        Check(consumed == 0 || consumed == flatDatumSize * count);
        Check(err == mgNoErr || err == 74);
    }
    if (td.IsArrayOnly())
        ArrayOperations(td, data.data(), count);
    // Each datum released with its storage.
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* const at = data.data() + static_cast<size_t>(i) * static_cast<size_t>(datumSize);
        td.DeflateData(at, at + datumSize, 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > 2 * kFlatTDMaxSize)
        return 0;
    int32_t const count = data[0] & 0x07;
    Endianizer const& order = data[0] & 0x08 ? static_cast<Endianizer const&>(kLittleEndianizer)
                                             : static_cast<Endianizer const&>(kBigEndianizer);
    // A copy of exactly the bytes given: nothing beyond them can be read.
    std::vector<uint8_t> const bytes(data + 1, data + size);
    TDR const td = TDRFromFlatTD(bytes.data(), static_cast<uint32_t>(bytes.size()), 0, 0);
    if (td.IsEmpty())
        return 0;
    uint32_t const flatSize = FlatTDSize(TDIter(const_cast<uint8_t*>(bytes.data()), kFlatTDHeaderSize));
    ReadAndRelease(td, bytes.data() + flatSize, static_cast<uint32_t>(bytes.size()) - flatSize, count, order, data[0]);
    return 0;
}

namespace {

// Seeds of the numeric and scalar kinds: the count and order byte, the flat
// descriptor, then the data.
std::vector<std::vector<uint8_t>> const kSeeds = {
    {0x03, 0x00, 0x04, 0x00, 0x03, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE, 0x7F, 0xFF, 0xFF, 0xFF},
    {0x0A, 0x00, 0x04, 0x00, 0x04, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
    {0x04, 0x00, 0x04, 0x00, 0x06, 1, 2, 3, 4, 5, 6, 7},
    {0x02, 0x00, 0x04, 0x00, 0x01, 0x80, 0x7F},
    {0x02, 0x00, 0x04, 0x00, 0x05, 0xFF, 0x00},
    {0x01, 0x00, 0x04, 0x00, 0x07, 0xDE, 0xAD, 0xBE, 0xEF},
    {0x01, 0x00, 0x04, 0x00, 0x08, 1, 2, 3, 4, 5, 6, 7, 8},
    {0x04, 0x00, 0x0C, 0x00, 0x15, 0x00, 0x02, 0x01, 'a', 0x02, 'b', 'c', 0x00, 0, 1, 2, 200},
    {0x03, 0x00, 0x0A, 0x40, 0x16, 0x00, 0x01, 0x01, 'a', 0x01, 'n', 0x00, 0x00, 0x00, 0x05, 0xFF, 0xFF},
    {0x02, 0x00, 0x06, 0x00, 0x17, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 9},
    {0x01, 0x00, 0x12, 0x00, 0xF1, 0, 0, 0, 4, 0x05, 'i', '.', 'c', 't', 'l', 0x00, 0x04, 0x00, 0x02, 0x12, 0x34},
    // The scalar kinds: Booleans, the old Boolean, void, addresses and a
    // polymorphic VI.
    {0x03, 0x00, 0x04, 0x00, 0x21, 1, 0, 2},
    {0x02, 0x00, 0x04, 0x02, 0x21, 0xFF, 0x00},
    {0x01, 0x00, 0x0E, 0x02, 0xF1, 0, 0, 0, 1, 0x01, 't', 0x00, 0x04, 0x00, 0x21, 1},
    {0x02, 0x00, 0x04, 0x00, 0x20, 0x80, 0x00, 0x7F, 0xFF},
    {0x01, 0x00, 0x04, 0x00, 0x00},
    {0x03, 0x00, 0x04, 0x00, 0x80, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
    {0x02, 0x00, 0x06, 0x40, 0x35, 0x01, 's', 1, 2, 3, 4, 5, 6, 7, 8},
    {0x01, 0x00, 0x04, 0x00, 0x34, 1, 2, 3},
    {0x01, 0x00, 0x08, 0x00, 0xF2, 0, 0, 0, 5, 1, 2, 3, 4},
    {0x01, 0x00, 0x08, 0x00, 0x83, 0x00, 0x04, 0x00, 0x03, 1, 2, 3, 4},
    {0x02, 0x00, 0x04, 0x00, 0x09, 0x3F, 0x80, 0, 0, 0xC0, 0, 0, 0},
    {0x01, 0x00, 0x0E, 0x00, 0x1A, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0xFF, 0xFE, 0x40, 0x09, 0x21, 0xFB,
     0x54, 0x44, 0x2D, 0x18},
    {0x01, 0x00, 0x04, 0x00, 0x0B, 0x3F, 0xFF, 0, 0, 0, 0, 0, 0, 0x08, 0, 0, 0, 0, 0, 0, 0},
    {0x0A, 0x00, 0x04, 0x00, 0x0C, 0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0, 0, 0, 0, 0x40, 0, 0, 0x80, 0x3F},
    {0x01, 0x00, 0x0E, 0x00, 0x1E, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0xFF, 0xFE, 0x7F, 0xFF, 0x80, 0,
     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
     0xFF, 0xFF, 0xFF},
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RegisterTypeDescFamilies();
    EnsureZoneAndQuietReports();
    for (auto const* seeds : {&kSeeds, &kContainerFlatDataSeeds, &kArrayFlatDataSeeds}) {
        for (std::vector<uint8_t> const& seed : *seeds)
            LLVMFuzzerTestOneInput(seed.data(), seed.size());
    }
    return 0;
}
