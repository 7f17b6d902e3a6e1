#include "server/vis/PropertyValues.h"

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
    if (!*var && !(*var = FNewPathHandle(0)))
        return mFullErr;
    return FPathCpy(*var, src);
}
