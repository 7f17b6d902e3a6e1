/*
 * Formats server log entries and sends each enabled one to the debug stream and, while a log file
 * is open, to that file. The state sits in gTS: start-up fills it from the configuration, and the
 * switch and path calls change it. TSrvrLog passes through LogV, which filters by type before it
 * formats anything. Changing the path of a running log closes the old file, swaps the path and
 * opens the new one. A path has to be set before logging can be switched on.
 */
#include "server/base/ServerLog.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

#include "manager/config/CfgToken.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/files/FileFolders.h"
#include "manager/files/FilePrintf.h"
#include "manager/format/PrintfEngine.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/time/TimeManager.h"

static const char _rcsid_[] = "";

TSGlobals gTS = {};

namespace {

constexpr char kSource[] = "server/tcpserver";
constexpr char const* kTypeText[] = {"CLIENT:", "client:", "SERVER:", "server:"};

unsigned char const* U(char const* s) {
    return reinterpret_cast<unsigned char const*>(s);
}

std::string CText(unsigned char const* p) {
    return p ? std::string(reinterpret_cast<char const*>(p + 1), p[0]) : std::string();
}

// Gives the empty text when the date conversion fails, so an entry is still written, without its
// time.
std::string TimeText() {
    ATime128 now;
    GetCurrentATime128(&now);
    struct tm fields = {};
    uint64_t fraction = 0;
    char text[256] = {};
    if (ATime128ToDateFields(now, &fields, &fraction, 0) == 0)
        std::strftime(text, sizeof text, "%Y.%m.%d - %H:%M:%S", &fields);
    return text;
}

std::string Formatted(char const* format, ...) {
    char text[512] = {};
    va_list args;
    va_start(args, format);
    CStrPrintfv(text, sizeof text - 1, format, args);
    va_end(args);
    return text;
}

void LogV(TSrvrLogType type, char const* who, char const* format, va_list args) {
    if (!TSrvrLogEnabled(type))
        return;
    char message[512] = {};
    CStrPrintfv(message, sizeof message - 1, format ? format : "", args);
    std::string const subject = who ? who : "";
    // The type text needs trace and a type from 0 to 3, the bounds of kTypeText; otherwise the
    // field stays empty.
    char const* const typeText = gTS.trace && type >= 0 && type <= 3 ? kTypeText[type] : "";
    std::string const time = TimeText();
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
        << (time + "; " + typeText + " ## " + subject + "\n\t\t" + message + "\n").c_str();
    // With trace on and logging off there is no file, and the entry goes to the debug stream only.
    if (gTS.logFile) {
        FPrintf(gTS.logFile, U("%s; %s ## %s\\n\t\t%s\\n"), time.c_str(), typeText, subject.c_str(), message);
        FFlush(gTS.logFile);
    }
}

}  // namespace

std::string TSLogPeerText(std::string_view text) {
    std::string out;
    for (char const ch : text) {
        auto const c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != 0x7F) {
            out += ch;
            continue;
        }
        char esc[8];
        // The formats for line ends and tabs take no argument, so c is ignored there; byte 0x1B
        // becomes the four characters "\x1B".
        std::snprintf(esc, sizeof esc, c == '\r' ? "\\r" : c == '\n' ? "\\n" : c == '\t' ? "\\t" : "\\x%02X", c);
        out += esc;
    }
    return out;
}

std::string TSLogPeerName(unsigned char const* name) {
    return TSLogPeerText(CText(name));
}

std::string TSLogPeerPath(Path_t** path) {
    return TSLogPeerText(Formatted("%z", path));
}

bool TSrvrLogEnabled(TSrvrLogType type) {
    return (gTS.loggingOn && type == kTSServerImportant) || gTS.trace;
}

void TSrvrLog(TSrvrLogType type, char const* who, char const* format, ...) {
    va_list args;
    va_start(args, format);
    LogV(type, who, format, args);
    va_end(args);
}

MgErr TSSetServerLogging(int on, unsigned char const* who) {
    std::string const subject = CText(who);
    if (on > 0 && !gTS.loggingOn) {
        if (!gTS.logPath) {
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "Could not create log file: NULL logPath";
            return mgArgErr;
        }
        File file = nullptr;
        MgErr const err = FCreateAlways(&file, gTS.logPath, static_cast<int32_t>(FGetDefPerm(0666)), 2, 0, nullptr);
        if (err != mgNoErr) {
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
                << "Could not create log file at \"" << gTS.logPath << "\"";
            return err;
        }
        // The file and the switch are set before the first entry, which would otherwise not reach
        // the file.
        gTS.logFile = file;
        gTS.loggingOn = 1;
        TSrvrLog(kTSServerImportant, subject.c_str(), "Turning on logging.");
        return mgNoErr;
    }
    if (on <= 0 && gTS.loggingOn) {
        // Written while the file is still open; after the close this entry would miss it.
        TSrvrLog(kTSServerImportant, subject.c_str(), "Turning off logging.");
        MgErr const err = FMClose(gTS.logFile);
        gTS.logFile = nullptr;
        gTS.loggingOn = 0;
        return err;
    }
    return mgNoErr;
}

MgErr TSSetServerLogPath(Path_t** path, unsigned char const* who) {
    if (!path)
        return mgArgErr;
    bool const wasOn = gTS.loggingOn != 0;
    if (wasOn) {
        // The same path leaves the running log open instead of closing its file and creating it
        // again.
        if (gTS.logPath && FPathCmp(path, gTS.logPath) == 0)
            return mgNoErr;
        TSrvrLog(kTSServerImportant, CText(who).c_str(), "Setting log file path to \"%s\"",
                 TSLogPeerPath(path).c_str());
        TSSetServerLogging(0, U("\x18\tChanging log file path."));
    }
    Path_t** copy = path;
    // The copy is made before the old path is destroyed: if it fails, the old path stays and
    // logging resumes with it.
    MgErr const err = FPathToPath(&copy);
    if (err == mgNoErr) {
        FDestroyPath(&gTS.logPath);
        gTS.logPath = copy;
    }
    if (wasOn)
        TSSetServerLogging(1, who);
    return err;
}

MgErr TSGetServerLogInfo(Path_t*** pathOut, int* onOut) {
    if (onOut)
        *onOut = gTS.loggingOn;
    if (!pathOut)
        return mgNoErr;
    *pathOut = gTS.logPath;
    // Replaces the shared handle with a copy, so the caller does not hold the log's own path.
    return FPathToPath(pathOut);
}

MgErr TSInitServerLog(Path_t** defaultFolder) {
    int32_t trace = 0;
    int32_t logOn = 0;
    CfgGetDefault(kCfgBoolean, CfgToken(kTSTraceToken), &trace);
    CfgGetDefault(kCfgBoolean, CfgToken(kTSLogToken), &logOn);
    gTS.trace = trace != 0;
    Path_t** path = nullptr;
    if (CfgGetDefault(kCfgPath, CfgToken(kTSLogPathToken), &path) != mgNoErr || !path) {
        // Drops a path left by a failed read, then copies the folder so that the append does not
        // change the caller's.
        FDestroyPath(&path);
        path = defaultFolder;
        if (FPathToPath(&path) != mgNoErr)
            return mFullErr;
        FAppendName(path, U("\x0D" "serverlog.txt"));
    }
    unsigned char const* const who = U("\x17" "Initializing TCP Server");
    MgErr err = TSSetServerLogPath(path, who);
    FDestroyPath(&path);
    // Trace switches the file log on as well, even with the log switch off.
    if (err == mgNoErr && (logOn || gTS.trace))
        err = TSSetServerLogging(1, who);
    return err;
}

void TSDisposeServerLog() {
    if (gTS.loggingOn) {
        FMClose(gTS.logFile);
        gTS.logFile = nullptr;
        gTS.loggingOn = 0;
    }
    FDestroyPath(&gTS.logPath);
}
