/*
 * Builds the access and detail lines of the log, gathers them in one buffer and writes them to the
 * file held in gWeb. WebServerLog and WebServerLogLine end in WriteLine, which either flushes the
 * buffer at once or leaves it to a one-shot timer. WebServerSetLogging opens and closes the file
 * and owns the timer's lifetime, so lines are accepted only between its two calls. Changing the
 * log path while logging is on goes through the same close and reopen.
 */
#include "server/web/WebLog.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "manager/files/FileFolders.h"
#include "manager/files/FilePrintf.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/time/TimeManager.h"
#include "server/base/ServerLog.h"
#include "server/web/WebConnInfo.h"
#include "server/web/WebServer.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/webserver";
constexpr char const* gShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr char const* gShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Callers pass utc 1 for GMT fields and 0 for local ones. On false the fields must not be used.
bool Fields(int64_t secs, struct tm* out, int32_t utc) {
    *out = {};
    uint64_t fraction = 0;
    return ATime128ToDateFields(ATime128(secs, 0), out, &fraction, utc) == 0;
}

// Lines of the access log waiting for their write while connections are open.
struct PendingLog {
    std::string text;
    Occurrence timer = 0;
    OccHandler handler = 0;
    // True from the first waiting line until the timer fires or is stopped, so later lines do not
    // push the deadline back.
    bool armed = false;
};
PendingLog gPending;

void FlushCallback(uintptr_t) {
    // Cleared before the flush, so that the next waiting line arms the timer again.
    gPending.armed = false;
    WebServerFlushLog();
}

// If either allocation fails the handler stays 0, and WriteLine then writes each line at once
// instead of letting it wait.
void StartFlushTimer() {
    gPending.timer = AllocOccur();
    gPending.handler = gPending.timer ? AllocOccurHdlr(gPending.timer, FlushCallback, 0) : 0;
}

void StopFlushTimer() {
    if (gPending.handler)
        DeallocOccurHdlr(gPending.handler);
    if (gPending.timer)
        DeallocOccur(gPending.timer);
    gPending.handler = 0;
    gPending.timer = 0;
    gPending.armed = false;
}

// Written at once while no connection is open (and without a timer), else
// kept until the buffer fills, the timer, the last connection's close or the stop.
void WriteLine(std::string const& text) {
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << text.c_str();
    if (!gWeb.logFile)
        return;
    gPending.text += text;
    // The line is already appended here, so a flush writes it behind the older ones and keeps
    // their order. With 65500 bytes waiting, a line of 100 makes 65600, which is past 65536, and
    // all of it goes out together.
    if (gWeb.openConnections <= 0 || !gPending.handler || gPending.text.size() >= kWebLogBufferBytes) {
        WebServerFlushLog();
        return;
    }
    // Only the first waiting line sets the deadline: one logged at 0 ms and one at 900 ms are both
    // due at 1000 ms.
    if (!gPending.armed) {
        gPending.armed = true;
        OnOccurrence(gPending.handler, 1);
        OccurAtTime(gPending.timer, MilliSecs() + static_cast<uint32_t>(kWebLogFlushMs));
    }
}

}  // namespace

int64_t WebNowSecs() {
    ATime128 now;
    GetCurrentATime128(&now);
    return now.WholeSeconds();
}

// Takes the local fields of the moment and reads them back as if they were UTC; the difference is
// the offset. In a zone two hours ahead, 12:00 UTC gives the fields 14:00 and so 7200. A failed
// conversion counts as offset 0.
int32_t WebLocalOffset(int64_t secs) {
    struct tm local;
    if (!Fields(secs, &local, 0))
        return 0;
    ATime128 asUtc;
    if (DateFieldsToATime128(local, 0, &asUtc, 1) != 0)
        return 0;
    return static_cast<int32_t>(asUtc.WholeSeconds() - secs);
}

std::string WebServerHTTPDate(int64_t secs) {
    if (secs == 0)
        secs = WebNowSecs();
    struct tm f;
    char out[160] = {};
    // The range checks guard the two table look-ups. If the conversion or a check fails, the
    // result is an empty string.
    if (Fields(secs, &f, 1) && f.tm_wday >= 0 && f.tm_wday < 7 && f.tm_mon >= 0 && f.tm_mon < 12)
        std::snprintf(out, sizeof out, "%s, %ld %s %ld %02ld:%02ld:%02ld GMT", gShortDays[f.tm_wday],
                      static_cast<long>(f.tm_mday), gShortMonths[f.tm_mon], static_cast<long>(f.tm_year + 1900),
                      static_cast<long>(f.tm_hour), static_cast<long>(f.tm_min), static_cast<long>(f.tm_sec));
    return out;
}

std::string WebServerLogDate(int64_t secs) {
    if (secs == 0)
        secs = WebNowSecs();
    struct tm f;
    char out[160] = {};
    if (!Fields(secs, &f, 0) || f.tm_mon < 0 || f.tm_mon >= 12)
        return out;
    int32_t const offset = WebLocalOffset(secs);
    // The sign is split off first, because division and remainder of a negative number would both
    // be negative. An offset of -12600 gives 210 minutes, printed as "-0330".
    int32_t const absMinutes = (offset < 0 ? -offset : offset) / 60;
    std::snprintf(out, sizeof out, "%02ld/%s/%4ld:%02ld:%02ld:%02ld %c%02ld%02ld", static_cast<long>(f.tm_mday),
                  gShortMonths[f.tm_mon], static_cast<long>(f.tm_year + 1900), static_cast<long>(f.tm_hour),
                  static_cast<long>(f.tm_min), static_cast<long>(f.tm_sec), offset < 0 ? '-' : '+',
                  static_cast<long>(absMinutes / 60), static_cast<long>(absMinutes % 60));
    return out;
}

std::string WebEscapeControls(std::string const& text) {
    return TSLogPeerText(text);
}

void WebServerLog(int32_t mode, WebConnInfo const* conn, char const* format, ...) {
    if (!gWeb.loggingOn)
        return;
    if (mode == kWebLogDetail && !gWeb.logDetails)
        return;
    std::string const date = WebServerLogDate(0);
    // An access entry needs a connection; without one, these two modes fall through to the detail
    // form below.
    if ((mode == kWebLogNoBytes || mode == kWebLogBytes) && conn) {
        char status[16] = "-";
        if (conn->status)
            std::snprintf(status, sizeof status, "%03ld", static_cast<long>(conn->status));
        // The size stays "-" in kWebLogNoBytes mode and also when nothing was sent, so status 200
        // ends in "200 512" or "200 -".
        char size[16] = "-";
        if (mode == kWebLogBytes && conn->bytesSent > 0)
            std::snprintf(size, sizeof size, "%ld", static_cast<long>(conn->bytesSent));
        WriteLine(WebEscapeControls(WebPeerName(conn)) + " - - [" + date + "] \"" +
                  WebEscapeControls(conn->requestLine) + "\" " + status + " " + size + "\n");
        return;
    }
    char message[512] = {};
    if (format) {
        va_list args;
        va_start(args, format);
        // A longer message is cut to 511 characters.
        std::vsnprintf(message, sizeof message, format, args);
        va_end(args);
    }
    WriteLine(date + " ##\n\t\t" + message + "\n");
}

void WebServerLogLine(std::string const& line) {
    if (gWeb.loggingOn)
        WriteLine(line);
}

void WebServerFlushLog() {
    // A timer that fires after the buffer was already flushed ends here.
    if (!gWeb.logFile || gPending.text.empty())
        return;
    int32_t actual = 0;
    FMWrite(gWeb.logFile, static_cast<int32_t>(gPending.text.size()), &actual, gPending.text.data());
    FFlush(gWeb.logFile);
    gPending.text.clear();
}

MgErr WebServerSetLogging(int32_t on) {
    if (on && !gWeb.loggingOn) {
        if (!gWeb.logPath) {
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "Could not create log file: NULL logPath";
            return mgArgErr;
        }
        File file = nullptr;
        MgErr err = FMOpen(&file, gWeb.logPath, openReadWrite, denyNeither);
        // Only a missing file is created; other errors from opening are returned to the caller.
        if (err == fnfErr)
            err = FCreate(&file, gWeb.logPath, static_cast<int32_t>(FGetDefPerm(0666)), openReadWrite, denyNeither,
                          nullptr);
        if (err == mgNoErr)
            err = FMSeek(file, 0, fEnd);
        if (err != mgNoErr) {
            if (file)
                FMClose(file);
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
                << "Could not create log file at \"" << gWeb.logPath << "\"";
            return err;
        }
        gWeb.logFile = file;
        // Must be set before the message below, since WebServerLog drops everything while it is 0.
        gWeb.loggingOn = 1;
        StartFlushTimer();
        WebServerLog(kWebLogDetail, nullptr, "Turning on logging.");
    } else if (!on && gWeb.loggingOn) {
        // Logged while the flag and the file are still there. The flush below has to come before
        // the close, or the waiting lines would have no file to go to.
        WebServerLog(kWebLogDetail, nullptr, "Turning off logging.");
        StopFlushTimer();
        WebServerFlushLog();
        FMClose(gWeb.logFile);
        gWeb.logFile = nullptr;
        gWeb.loggingOn = 0;
    }
    return mgNoErr;
}

namespace {

MgErr StorePath(Path_t** path, Path_t*** into) {
    Path_t** copy = path;
    MgErr const err = FPathToPath(&copy);
    if (err != mgNoErr)
        return err;
    // The old path is destroyed only after the conversion has succeeded, so an error keeps the
    // setting as it was.
    FDestroyPath(into);
    *into = copy;
    return mgNoErr;
}

std::string PathText(Path_t** path) {
    char text[kFileSystemStringSize] = {};
    FPathToFileSystemCStr(path, text);
    return text;
}

}  // namespace

MgErr WebServerSetLogPath(Path_t** path) {
    if (!path)
        return mgArgErr;
    if (!gWeb.loggingOn)
        return StorePath(path, &gWeb.logPath);
    // This line still goes to the old file. The temporary string lives until the call returns,
    // which keeps its c_str() valid.
    WebServerLog(kWebLogDetail, nullptr, "Setting log file path to \"%s\"", PathText(path).c_str());
    WebServerSetLogging(0);
    MgErr const err = StorePath(path, &gWeb.logPath);
    MgErr const on = WebServerSetLogging(1);
    // The log is reopened even if storing failed, then on the old path. The storing error is
    // reported first; if only the reopening fails, the new path is kept and logging stays off.
    return err ? err : on;
}

MgErr WebServerSetRootPath(Path_t** path) {
    if (!path)
        return mgArgErr;
    MgErr const err = StorePath(path, &gWeb.rootPath);
    WebServerLog(kWebLogDetail, nullptr, "Setting root directory path to \"%s\"", PathText(path).c_str());
    return err;
}
