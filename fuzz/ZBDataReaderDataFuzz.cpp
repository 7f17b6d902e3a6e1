// Reads arbitrary bytes as flattened data of one of a fixed set of
// descriptors. The first byte picks the descriptor (low three bits, and
// bit 7 for the second eight), the version (bits 3 and 4), the
// little-endian converter (bit 5) and the option that reads every array as
// variable (bit 6). The data are read
// into a default datum, which is released after.
#include <vector>

#include "ZBDataReaderFuzzSupport.h"
#include "data/core/DefaultData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return StartDataReaderTarget();
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1)
        return 0;
    uint8_t const selector = data[0];
    TDR const& td = FuzzedDescriptor(selector);
    uint32_t const version = kReaderVersions[(selector >> 3) & 3];
    Endianizer const& order = (selector & 0x20) ? static_cast<Endianizer const&>(kLittleEndianizer) : kBigEndianizer;
    std::vector<uint8_t> datum(static_cast<size_t>(td.DataSizeCore(0)), 0);
    if (InflateDefDataTDR(td, datum.data()) != mgNoErr)
        return 0;
    {
        FuzzReader reader(data + 1, size - 1, version, order, (selector & 0x40) ? kReadArraysVariable : 0);
        reader->ReadData(td, datum.data(), 1);
    }
    DeflateDataTDR(td, datum.data());
    return 0;
}
