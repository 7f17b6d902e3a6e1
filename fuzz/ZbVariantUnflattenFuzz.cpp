// Reads arbitrary bytes as one flattened variant. The first byte's low two
// bits pick the reader's version; the variant read is destroyed.
#include "ZBDataReaderFuzzSupport.h"
#include "data/flatten/ZbVariantFlatten.h"
#include "data/variant/ZbVariant.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return StartDataReaderTarget();
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1)
        return 0;
    ZbVariant* variant = nullptr;
    {
        FuzzReader reader(data + 1, size - 1, kReaderVersions[data[0] & 3], kBigEndianizer);
        UnFlattenZbVariant(&*reader, &variant);
        if (variant)
            Check(variant->CheckSanity(0) == 1);
    }
    ZbVariantDestroy(variant);
    return 0;
}
