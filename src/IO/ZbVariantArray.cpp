#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "IO/NameProvider.h"
#include "data/variant/ZbVariant.h"
#include "manager/memory/MemoryManager.h"

MgErr ZbVariantArraySetSize(ZbVariantArrayHandle* var, int32_t n) {
    if (!var || n < 0)
        return mgArgErr;
    int32_t const old = *var ? (**var)->dimSize : 0;
    for (int32_t i = n; i < old; ++i) {
        ZbVariantDestroy((**var)->elt[i]);
        (**var)->elt[i] = nullptr;
    }
    if (n == 0) {
        if (*var)
            DSDisposeHandle(reinterpret_cast<UHandle>(*var));
        *var = nullptr;
        return mgNoErr;
    }
    // A count whose bytes do not fit a handle is refused like a failed growth.
    uint64_t const bytes = offsetof(ZbVariantArray, elt) + uint64_t{sizeof(ZbVariant*)} * static_cast<uint64_t>(n);
    UHandle h = reinterpret_cast<UHandle>(*var);
    if (bytes > UINT32_MAX || DSSetHandleSizeOrNewHandle(&h, static_cast<uint32_t>(bytes)) != mgNoErr) {
        if (*var)
            (**var)->dimSize = std::min(old, n);
        return mFullErr;
    }
    *var = reinterpret_cast<ZbVariantArrayHandle>(h);
    for (int32_t i = old; i < n; ++i)
        (**var)->elt[i] = nullptr;
    (**var)->dimSize = n;
    return mgNoErr;
}
