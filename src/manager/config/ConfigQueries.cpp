// Configuration-query entries without their library.
#include "manager/config/ConfigQueries.h"

#include <mutex>

#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

std::mutex s_pathMutex;
Path_t** gCfqDefaultPath = nullptr;

MgErr NotSupported() {
    DebugStream("manager/cfqcapi", __LINE__, _rcsid_, kDWarn) << "cfqcapi functions not supported on OS";
    return mgArgErr;
}

}  // namespace

extern "C" {

MgErr CfqGetCurrentConfiguration(void*) {
    return NotSupported();
}

MgErr CfqIsCurrentConfigCurrent(void) {
    return NotSupported();
}

MgErr CfqGetU32Attrib(void*, uint32_t, uint32_t*) {
    return NotSupported();
}

MgErr CfqGetCStringAttrib(void*, uint32_t, char*, int32_t) {
    return NotSupported();
}

MgErr CfqGetAllVirtualChannels(void*, void*, void*, int32_t*) {
    return NotSupported();
}

MgErr CfqGetAllVirtualChannelsEx(void*, void*, void*, void*, int32_t*) {
    return NotSupported();
}

void CfqSetDefaultPath(Path_t** path) {
    std::lock_guard<std::mutex> lock(s_pathMutex);
    if (gCfqDefaultPath || !path)
        return;
    Path_t** copy = path;
    if (FPathToPath(&copy) == mgNoErr)
        gCfqDefaultPath = copy;
}

void CfqClearDefaultPath(void) {
    std::lock_guard<std::mutex> lock(s_pathMutex);
    FDestroyPath(&gCfqDefaultPath);
}

}  // extern "C"
