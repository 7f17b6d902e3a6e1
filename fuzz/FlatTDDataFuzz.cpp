// Reads arbitrary bytes as a flat type descriptor followed by flattened data
// of its type. The first byte picks the number of data (its low three bits)
// and the byte order (bit 3); the flat descriptor follows, through the
// bounded entry point, and the bytes after its size word are the data, read
// into a block sized by DataSizeCore, whose contents DeflateData releases.
// The reader may take no byte it was not given, nor report more than it took.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "manager/format/BinDataReader.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/FlatTD.h"
#include "typedesc/core/TDFlatForm.h"

namespace {

// The most bytes of data this target lays out.
constexpr uint64_t kMaxDataBytes = 1u << 20;

void ReadAndRelease(TDR const& td, uint8_t const* flattened, uint32_t size, int32_t count,
                    Endianizer const& order) {
    int32_t const datumSize = td.DataSizeCore(0);
    if (datumSize < 0 || static_cast<uint64_t>(datumSize) * static_cast<uint64_t>(count) > kMaxDataBytes)
        return;
    std::vector<uint8_t> data(static_cast<size_t>(datumSize) * static_cast<size_t>(count) + 1, 0);
    MemInputBuf buffer(flattened, size);
    BinDataReader reader(&buffer, order);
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
    ReadAndRelease(td, bytes.data() + flatSize, static_cast<uint32_t>(bytes.size()) - flatSize, count, order);
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return StartTypeDescTarget();
}
