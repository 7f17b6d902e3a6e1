#include "context/ContextExports.h"

extern "C" MgErr LocateFileByTargetDirChain(void) {
    return mgNotSupported;
}

extern "C" MgErr LocateTargetFile(void) {
    return mgNotSupported;
}
