// Reads arbitrary bytes as one flattened descriptor. The first byte's bit 0
// picks the form (the type list of the current version, or the old flat
// form), bit 1 the little-endian converter.
#include "ZBDataReaderFuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return StartDataReaderTarget();
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1)
        return 0;
    uint32_t const version = (data[0] & 1) ? 0x07108000 : 0x08208002;
    Endianizer const& order = (data[0] & 2) ? static_cast<Endianizer const&>(kLittleEndianizer) : kBigEndianizer;
    FuzzReader reader(data + 1, size - 1, version, order);
    TDR const td = reader->ReadTD();
    // A descriptor comes only without an error.
    Check(td.IsEmpty() || reader->GetError() == mgNoErr);
    return 0;
}
