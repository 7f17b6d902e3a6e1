/*
 * Copies strings, bytes, paths and type defaults into variables that the caller passes by untyped
 * address. Each store casts that address to the handle type it expects, so the caller must pair
 * the function with a variable of the right kind. The array stores size the variable first, then
 * fill it element by element and stop at the first error.
 */
#include "server/vis/values/PropertyValues.h"

#include <cstddef>

#include "data/variant/VariantTDRLists.h"
#include "manager/memory/MemoryManager.h"

#include "manager/path/PathManager.h"
#include "manager/text/ZBSubString.h"

MgErr StorePStrValue(void* data, unsigned char const* p) {
    return LStrHandleSetFromBuf(static_cast<LStrHandle*>(data), p ? p + 1 : nullptr, p ? p[0] : 0);
}

MgErr StorePathValue(void* data, Path_t** src) {
    Path_t*** const var = static_cast<Path_t***>(data);
    if (!src) {
        Path_t** const p = FEmptyPath(*var);
        if (!p)
            return mFullErr;
        *var = p;
        return mgNoErr;
    }
    // FPathCpy is given a destination handle, so a variable that is still null gets a new one
    // first.
    if (!*var && !(*var = FNewPathHandle(0)))
        return mFullErr;
    return FPathCpy(*var, src);
}

MgErr StoreByteArrayValue(void* data, uint8_t const* bytes, int32_t n) {
    return LStrHandleSetFromBuf(static_cast<LStrHandle*>(data), bytes, n);
}

MgErr PathArraySetSize(PathArrayHandle* var, int32_t n) {
    for (int32_t i = (*var && **var ? (**var)->dimSize : 0) - 1; i >= 0; --i)
        FDestroyPath(&(**var)->elt[i]);
    // The count drops to zero before the resize, so a failed resize cannot leave a count that
    // covers freed paths.
    if (*var && **var)
        (**var)->dimSize = 0;
    UHandle h = reinterpret_cast<UHandle>(*var);
    std::size_t const size = offsetof(PathArray, elt) + sizeof(Path_t**) * static_cast<std::size_t>(n);
    if (MgErr err = DSSetHSzClrOrNewHClr(&h, static_cast<uint32_t>(size)))
        return err;
    *var = reinterpret_cast<PathArrayHandle>(h);
    return mgNoErr;
}

MgErr StorePathArrayValue(void* data, Path_t** const* paths, int32_t n) {
    PathArrayHandle* const var = static_cast<PathArrayHandle*>(data);
    if (MgErr err = PathArraySetSize(var, n))
        return err;
    for (int32_t i = 0; i < n; ++i) {
        Path_t** copy = paths[i];
        // A null entry becomes a not-a-path value. The copy is made in a local and dimSize rises
        // after it is stored, so a failure at i = 2 leaves a valid array of two paths.
        if (MgErr err = copy ? FPathToPath(&copy) : ((copy = FNotAPath(nullptr)) ? mgNoErr : mFullErr))
            return err;
        (**var)->elt[i] = copy;
        (**var)->dimSize = i + 1;
    }
    return mgNoErr;
}

MgErr StorePStrArrayValue(void* data, unsigned char const* const* names, int32_t n) {
    LStrArrayHandle* const var = static_cast<LStrArrayHandle*>(data);
    if (MgErr err = LStrArraySetSize(var, n))
        return err;
    for (int32_t i = 0; i < n; ++i)
        if (MgErr err = StorePStrValue(&(**var)->elt[i], names[i]))
            return err;
    return mgNoErr;
}

MgErr StoreTypeVariantValue(void* data, TDR const& type) {
    ZbVariant** const var = static_cast<ZbVariant**>(data);
    return type.IsEmpty() ? ReportVoidIntoVariant(var) : ReportTypeIntoVariant(type, var);
}
