#include "editor/appres/BoundFileReport.h"

#include <mutex>

#include "editor/appres/StartupAppSwitch.h"

namespace {

std::mutex gLogMutex;
std::vector<MgErr> gLog;

}  // namespace

void RTReportBoundFileError(MgErr result) {
    MgErr code = mgNoErr;
    if (result == 1)
        code = kBoundFileUnreadableErr;
    else if (result == 101)
        code = kBoundFileBadTrailerErr;
    if (code == mgNoErr || !CfgTokenBoolean(kStartupAppEnabledToken, false))
        return;
    std::lock_guard<std::mutex> lock(gLogMutex);
    gLog.push_back(code);
}

std::vector<MgErr> RTBoundFileErrorLog() {
    std::lock_guard<std::mutex> lock(gLogMutex);
    return gLog;
}

void RTClearBoundFileErrorLog() {
    std::lock_guard<std::mutex> lock(gLogMutex);
    gLog.clear();
}
