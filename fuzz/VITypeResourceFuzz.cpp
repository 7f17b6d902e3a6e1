// Reads arbitrary bytes as a type resource of a VI file: the first byte
// picks a file of the older flat form or of the saved type form, the rest
// is the resource. A type comes back, or an error and none.
#include <cstddef>
#include <cstdint>

#include "VIResourceFuzzSupport.h"
#include "panel/load/VITypeResource.h"

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (StartTypeDescTarget())
        return 0;
    InitResourceManager();
    if (size < 1 || size > 1 << 16)
        return 0;
    bool const old = data[0] & 1;
    uint32_t const version = old ? kLastFlatTypeResVersion : 0x08208002;
    RsrcFile_t* const file = MemFileWithResource(old ? FourCharCode("CPTM") : kResTypeCONP, 0, data + 1, size - 1);
    TDImpPtr type;
    MgErr const err = ReadTypeResource(&type, file, kResTypeCONP, 0, nullptr, version);
    Check(err == mgNoErr ? static_cast<bool>(type) : !type);
    Check(RCloseFile(file) == mgNoErr);
    return 0;
}
