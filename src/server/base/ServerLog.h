// The TCP server's own log: two-line timestamped entries, written to a file
// while logging is on and mirrored to the debug stream. With trace off only
// the important server entries are logged, and without their type text.
#pragma once

#include <cstdint>

#include "manager/files/FileManager.h"
#include "manager/report/MgErr.h"

struct Path_t;

enum TSrvrLogType : int32_t {
    kTSClientImportant = 0,  // "CLIENT:"
    kTSClientDetail = 1,     // "client:"
    kTSServerImportant = 2,  // "SERVER:"
    kTSServerDetail = 3,     // "server:"
};

struct TSGlobals {
    int32_t loggingOn;
    int32_t trace;  // fixed at start-up
    Path_t** logPath;
    File logFile;
};
extern TSGlobals gTS;

// Configuration tokens: trace, the log switch and the log file's path.
inline constexpr int32_t kTSTraceToken = 194;
inline constexpr int32_t kTSLogToken = 195;
inline constexpr int32_t kTSLogPathToken = 196;

bool TSrvrLogEnabled(TSrvrLogType type);
// Control characters of who and of the formatted message are written as
// escapes, so that text from a peer stays on its line.
void TSrvrLog(TSrvrLogType type, char const* who, char const* format, ...);
MgErr TSSetServerLogging(int on, unsigned char const* who);
// 1 for a null path.
MgErr TSSetServerLogPath(Path_t** path, unsigned char const* who);
MgErr TSGetServerLogInfo(Path_t*** pathOut, int* onOut);
// Reads trace, the switch and the path ("serverlog.txt" in the default
// folder without one) and switches logging on when asked.
MgErr TSInitServerLog(Path_t** defaultFolder);
// Closes the log and frees the path.
void TSDisposeServerLog();
