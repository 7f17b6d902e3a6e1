/*
 * Two C entries with fixed answers; fileType may be null.
 */
#include "linker/base/LinkerExports.h"

extern "C" MgErr ZBGetFileType(int32_t, int32_t* fileType) {
    if (fileType)
        *fileType = 1;
    return mgNotSupported;
}

extern "C" int32_t EIOGetViScopedUniqueID(void) {
    return 0;
}
