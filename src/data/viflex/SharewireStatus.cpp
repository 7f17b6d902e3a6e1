#include "data/viflex/SharewireStatus.h"

MgErr SharewireStatusToMgErr(int32_t status) {
    if (status >= 0)
        return status;
    switch (static_cast<uint32_t>(status)) {
    case 0x80070057u: return mgArgErr;
    case 0x8007000Eu: return mFullErr;
    case 0x80004001u: return mgNotSupported;
    default: return bogusError;
    }
}
