// Reads arbitrary bytes as the flattened data of a data space of a fixed
// type map, after the selector byte of the flatten flags. A data space that
// is made holds no more data than the bytes gave it, copies into a clone
// whose subVI words are cleared, and is freed with everything it holds.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "DataSpaceFuzzSupport.h"
#include "exec/dataspace/DataSpaceData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return StartDataSpaceTarget();
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > (1u << 20))
        return 0;
    int32_t const flags = kDataSpaceFuzzFlags[data[0] % 4];
    MgErr err = mgNoErr;
    DataSpace* const ds =
        NewDataSpaceFromFlatData(&err, DataSpaceFuzzVI(), 8, static_cast<int32_t>(size - 1), data + 1, flags);
    Check((ds != nullptr) == (err == mgNoErr));
    if (!ds)
        return 0;
    Check(ds->Size() == static_cast<int32_t>(DataSpaceFuzzMap()->GetDataSize()));
    if (flags == 0)
        Check(DataSpaceFlatSize(ds) <= static_cast<int32_t>(size - 1));
    DSInfoPtr(ds)->callOffsetIndex = static_cast<int32_t>(kFuzzCallOffsetEntry);
    MgErr cloned = mgNoErr;
    DataSpace* const copy = CloneDataSpace(&cloned, DataSpaceFuzzVI(), ds);
    Check(copy != nullptr && cloned == mgNoErr);
    uint32_t const pairs = DataSpaceFuzzMap()->GetEntry(kFuzzCallOffsetEntry).GetDataOffset();
    int32_t from[4];
    int32_t to[4];
    std::memcpy(from, ds->Data() + pairs, sizeof from);
    std::memcpy(to, copy->Data() + pairs, sizeof to);
    Check(to[0] == 0 && to[2] == 0 && to[1] == from[1] && to[3] == from[3]);
    DataSpace::Free(copy);
    DataSpace::Free(ds);
    return 0;
}
