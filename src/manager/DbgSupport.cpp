#include "manager/DbgSupport.h"

#include <cstring>
#include <ctime>

#include "manager/DebugStream.h"
#include "manager/PathText.h"
#include "manager/TextFormat.h"
#include "platform/PlatformClock.h"

namespace {

DbgAppIdentity s_app = {"zbrt", "8.2", "", 1};

void CopyCut(char* dst, size_t size, char const* src) {
    TextFormat(dst, static_cast<int32_t>(size), "%s", src ? src : "");
}

// Writes the local date and time of now, the milliseconds inserted after the seconds when
// asked.
void LocalText(char* buf, int32_t size, bool withMillis) {
    if (!buf || size <= 0)
        return;
    buf[0] = 0;
    PlatformTimeSpec now{};
    if (PlatformClockGetTime(&now) != 0)
        return;
    std::time_t const seconds = static_cast<std::time_t>(now.seconds);
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        return;
    char date[32];
    char time[32];
    char meridian[8];
    std::strftime(date, sizeof date, "%m/%d/%y", &local);
    std::strftime(time, sizeof time, "%I:%M:%S", &local);
    std::strftime(meridian, sizeof meridian, "%p", &local);
    if (withMillis)
        TextFormat(buf, size, "%s %s.%03d %s", date, time, static_cast<int>(now.nanoseconds / 1000000), meridian);
    else
        TextFormat(buf, size, "%s %s %s", date, time, meridian);
}

}  // namespace

void DbgSetAppIdentity(char const* fileName, char const* versionText, char const* modDateText, int32_t isRunTime) {
    CopyCut(s_app.fileName, sizeof s_app.fileName, fileName);
    CopyCut(s_app.versionText, sizeof s_app.versionText, versionText);
    CopyCut(s_app.modDateText, sizeof s_app.modDateText, modDateText);
    s_app.isRunTime = isRunTime;
}

DbgAppIdentity const& DbgGetAppIdentity() {
    return s_app;
}

MgErr DbgAppFolderPath(Path_t** p) {
    if (!p)
        return mgArgErr;
    Path_t** var = p;
    MgErr err = FTextToPath(s_app.fileName, static_cast<int32_t>(std::strlen(s_app.fileName)), &var);
    if (err == mgNoErr)
        err = FDirName(p, p);
    return err;
}

void DbgDateTimeText(char* buf, int32_t size) {
    LocalText(buf, size, false);
}

void DbgTimeStampText(char* buf, int32_t size) {
    LocalText(buf, size, true);
}

char const* DbgOSNameText() {
    return "VxWorks";
}

char const* DbgOSVersionText() {
    return "";
}

void DbgAlert(char const* text) {
    char buf[1024];
    TextFormat(buf, sizeof buf, "Error Message =%s\n", text ? text : "");
    DebugStreamPutStdErr(buf);
}
