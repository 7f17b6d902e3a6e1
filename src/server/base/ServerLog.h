// The TCP server's own log: two-line timestamped entries, written to a file
// while logging is on and mirrored to the debug stream. With trace off only
// the important server entries are logged, and without their type text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
// who and the formatted message are written as they are: the engine's own
// line ends and tabs lay out the entry. Text from a peer goes in through
// the TSLogPeer helpers.
void TSrvrLog(TSrvrLogType type, char const* who, char const* format, ...);
// Text from a peer (a name, a path, a request's text) for an entry: its
// control characters as "\r", "\n", "\t" or "\xNN", so that it stays on
// its line.
std::string TSLogPeerText(std::string_view text);
// A Pascal string; null gives the empty text.
std::string TSLogPeerName(unsigned char const* name);
// The path as "%z" prints it.
std::string TSLogPeerPath(Path_t** path);
MgErr TSSetServerLogging(int on, unsigned char const* who);
// 1 for a null path.
MgErr TSSetServerLogPath(Path_t** path, unsigned char const* who);
MgErr TSGetServerLogInfo(Path_t*** pathOut, int* onOut);
// Reads trace, the switch and the path ("serverlog.txt" in the default
// folder without one) and switches logging on when asked.
MgErr TSInitServerLog(Path_t** defaultFolder);
// Closes the log and frees the path.
void TSDisposeServerLog();
