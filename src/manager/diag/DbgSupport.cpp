/*
 * Supplies the diagnostics with texts about the application, the clock and the operating system.
 * The application texts ask GetMGApp anew on each call and fall back to fixed values without an
 * interface, so they work before there is one. The two date functions share LocalText and differ
 * in the milliseconds.
 */
#include "manager/diag/DbgSupport.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "manager/format/PrintfEntry.h"
#include "manager/memory/MGAppInterface.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/EngineVersion.h"
#include "manager/text/SupportRoutines.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformSystemInfo.h"

namespace {

// Keeps the promise that the text functions below give no null when the interface does.
char const* OrEmpty(char const* text) {
    return text ? text : "";
}

// Writes the local date and time of now, the milliseconds inserted after the seconds when
// asked.
void LocalText(char* buf, int32_t size, bool withMillis) {
    if (!buf || size <= 0)
        return;
    // Emptied first, so a failing clock or time conversion leaves the caller an empty text and not
    // whatever the buffer held.
    buf[0] = 0;
    PlatformTimeSpec now{};
    if (PlatformClockGetTime(&now) != 0)
        return;
    std::time_t const seconds = static_cast<std::time_t>(now.seconds);
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        return;
    // AM or PM is formatted apart from the time because the milliseconds go between the two.
    char date[32];
    char time[32];
    char meridian[8];
    std::strftime(date, sizeof date, "%m/%d/%y", &local);
    std::strftime(time, sizeof time, "%I:%M:%S", &local);
    std::strftime(meridian, sizeof meridian, "%p", &local);
    // The milliseconds are cut, not rounded: 123999999 nanoseconds print as ".123", and the value
    // stays below 1000.
    if (withMillis)
        SNPrintf(reinterpret_cast<unsigned char*>(buf), size, reinterpret_cast<unsigned char const*>("%s %s.%03d %s"),
                 date, time, static_cast<int32_t>(now.nanoseconds / 1000000), meridian);
    else
        SNPrintf(reinterpret_cast<unsigned char*>(buf), size, reinterpret_cast<unsigned char const*>("%s %s %s"), date,
                 time, meridian);
}

}  // namespace

char const* DbgAppFileName() {
    ZBMGAppInterface* app = GetMGApp();
    return app ? OrEmpty(app->GetAppFileName()) : "zbrt";
}

char const* DbgAppVersionText() {
    if (ZBMGAppInterface* app = GetMGApp())
        return OrEmpty(app->GetAppVersStr());
    // Built once, on the first call without an application, and kept in static storage so that the
    // returned pointer stays valid.
    static char const* const s_version = [] {
        static unsigned char text[256];
        VersionToText(kZBEngineVersion, text);
        // Ends the Pascal string like a C string. A length of 3 puts the zero at index 4; a length
        // of 255 would need index 256, so the last character gives way to a zero at index 255.
        text[(text[0] < 255 ? text[0] : 254) + 1] = 0;
        return reinterpret_cast<char const*>(text + 1);
    }();
    return s_version;
}

char const* DbgAppModDateText() {
    ZBMGAppInterface* app = GetMGApp();
    return app ? OrEmpty(app->GetAppModDateString()) : "";
}

bool DbgAppIsRunTime() {
    ZBMGAppInterface* app = GetMGApp();
    // Without an application the answer is true, which makes the failure header print "AppLib".
    return app ? app->GetIsRunTime() : true;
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
    return getOSVersionString();
}

void DbgAlert(char const* text) {
    char buf[1024];
    // A text too long for the buffer is cut. The flush brings the line out at once, even if the
    // process ends soon after.
    SNPrintf(reinterpret_cast<unsigned char*>(buf), sizeof buf,
             reinterpret_cast<unsigned char const*>("Error Message =%s\n"), text ? text : "");
    std::fputs(buf, stdout);
    std::fflush(stdout);
}
