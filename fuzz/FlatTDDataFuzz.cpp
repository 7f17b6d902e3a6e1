// Reads arbitrary bytes as a flat type descriptor followed by flattened data
// of its type. The first byte picks the number of data (its low three bits),
// the byte order (bit 3) and the version of the data (bits 4 and 5: the
// current one, or the last of old variants, of one timestamp a read, of old
// Booleans); the flat descriptor follows, through the
// bounded entry point, and the bytes after its size word are the data, read
// into a block sized by DataSizeCore, whose contents DeflateData releases.
// The reader may take no byte it was not given, nor report more than it took.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "MeasureTDSeeds.h"
#include "data/DataTDServices.h"
#include "manager/format/BinDataReader.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "ole/OleVariant.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/core/FlatTD.h"
#include "typedesc/core/TDDataReader.h"
#include "typedesc/core/TDFlatForm.h"

namespace {

// The most bytes of data this target lays out.
constexpr uint64_t kMaxDataBytes = 1u << 20;

// The versions of the data: 0 reads through a reader without a version.
constexpr uint32_t kDataVersions[] = {0, 0x06002054, 0x07004034, 0x04502003};

void ReadAndRelease(TDR const& td, uint8_t const* flattened, uint32_t size, int32_t count,
                    Endianizer const& order, uint32_t version) {
    int32_t const datumSize = td.DataSizeCore(0);
    if (datumSize < 0 || static_cast<uint64_t>(datumSize) * static_cast<uint64_t>(count) > kMaxDataBytes)
        return;
    std::vector<uint8_t> data(static_cast<size_t>(datumSize) * static_cast<size_t>(count) + 1, 0);
    MemInputBuf buffer(flattened, size);
    TDDataReader versioned(&buffer, version, order);
    BinDataReader plain(&buffer, order);
    BinDataReader& reader = version ? versioned : plain;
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
    td.DeflateData(data.data(), data.data() + data.size() - 1, 0);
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
    ReadAndRelease(td, bytes.data() + flatSize, static_cast<uint32_t>(bytes.size()) - flatSize, count, order,
                   kDataVersions[(data[0] >> 4) & 0x03]);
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
    // The layers above the descriptors, as the engine installs them.
    InstallDataTDServices();
    InstallOleTDServices();
    EnsureZoneAndQuietReports();
    for (std::vector<uint8_t> const& seed : kSeeds)
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
    for (std::vector<uint8_t> const& seed : measure_seeds::MeasureFlatDataSeeds())
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
    return 0;
}
