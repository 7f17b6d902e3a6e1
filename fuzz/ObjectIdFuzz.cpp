// Arbitrary object-id blocks: sizing, every accessor and the standardization
// in both directions stay inside a block of exactly the bytes given; a block
// sized at all lies within them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "manager/numeric/ByteOrder.h"
#include "objmgr/objectids/ObjectIds.h"

namespace {

constexpr uint32_t kVersions[] = {0, 0x08208002, 0x08206013, 0x08002142, 0x08002126, 0x08002100, 0x06001FFF};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnsureZoneAndQuietReports();
    return 0;
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > 0x20000)
        return 0;
    uint32_t const version = kVersions[data[0] % (sizeof kVersions / sizeof kVersions[0])];
    std::vector<uint8_t> block(data + 1, data + size);
    unsigned char* const p = block.empty() ? nullptr : block.data();
    auto const n = static_cast<uint32_t>(block.size());
    int32_t const flat = RIDoFlatSize(p, static_cast<int32_t>(version), p + n);
    Check(flat == -1 || (flat >= 2 && static_cast<uint32_t>(flat) <= n));
    Check(RIDoBodySize(p, n, static_cast<int32_t>(version)) == (flat < 0 ? -1 : flat - 2));
    RIDoClassLen(p, n);
    RIDoPStrClassName(p, n);
    RIDoContainerPart(p, n, static_cast<int32_t>(version));
    RIDoZBObjClassID(p, n);
    RIDoZBObjFlags(p, n);
    RIDoZBObjStrictType(p, n);
    RIDoZBClassName(p, n);
    RIDoUDFirstSize(p, n);
    RIDoUDSecondSize(p, n);
    RIDoUDSecondPStr(p, n);
    IsDIDOZFlatRIDo(p, n);
    RIDoZBObjFormatVersion(p, n, version);
    for (int32_t i = 0; i < 4; ++i)
        RIDoAutoItemId(p, n, i);
    if (unsigned char* dup = RIDoDup(p, n))
        DSDisposePtr(dup);
    RIDoStandardize(p, n, data[0] & 0x80 ? 1 : 0, version);
    RIDoSetClassLen(p, n, 3);
    RIDoSetZBObjFlags(p, n, 1);
    RIDoSetZBObjClassId(p, n, 122);
    return 0;
}
