/*
 * Copies path data into a handle variable; *dst is assigned only once a step has succeeded, so a
 * failed allocation or duplication leaves its old value.
 */
#include "data/core/PathCopy.h"

extern "C" MgErr CopyPath(Path_t** src, Path_t*** dst) {
    if (!dst)
        return mgArgErr;
    if (!src) {
        Path_t** const none = FNotAPath(*dst);
        if (!none)
            return mFullErr;
        *dst = none;
        return mgNoErr;
    }
    if (*dst)
        return FPathCpy(*dst, src);
    Path_t** copy = src;
    if (MgErr err = FPathToPath(&copy))
        return err;
    *dst = copy;
    return mgNoErr;
}
