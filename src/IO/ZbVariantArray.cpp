#include <algorithm>
#include <cstddef>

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
    auto const bytes = static_cast<uint32_t>(offsetof(ZbVariantArray, elt) + sizeof(ZbVariant*) * static_cast<size_t>(n));
    UHandle h = reinterpret_cast<UHandle>(*var);
    if (DSSetHandleSizeOrNewHandle(&h, bytes) != mgNoErr) {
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
