/*
 * Answers three exported C entries with constant codes; none touches any state.
 */
#include "context/ContextExports.h"

extern "C" MgErr GetComputingDeviceConfig(void) {
    return mgNoErr;
}

extern "C" MgErr LocateFileByTargetDirChain(void) {
    return mgNotSupported;
}

extern "C" MgErr LocateTargetFile(void) {
    return mgNotSupported;
}
