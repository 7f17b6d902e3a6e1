// The web server's access log (common log format and "##" detail lines)
// and the two date forms of its replies and log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "manager/report/MgErr.h"

struct Path_t;
struct WebConnInfo;

enum : int32_t {
    kWebLogNone = 0,
    kWebLogNoBytes = 1,   // access entry without the byte count
    kWebLogBytes = 2,     // access entry with the byte count
    kWebLogEvent = 3,     // detail line, always
    kWebLogDetail = 4     // detail line with "WebServer.logDetails" only
};

// Now, in seconds since 1904.
int64_t WebNowSecs();
// Seconds since 1904 (64 bits); 0 means now. The local offset is that of
// the date itself.
std::string WebServerHTTPDate(int64_t secs);
std::string WebServerLogDate(int64_t secs);
// Local minus UTC at the given time, in seconds.
int32_t WebLocalOffset(int64_t secs);

// While connections are open, log lines wait in a buffer of this size at
// most, and for this long at most.
inline constexpr size_t kWebLogBufferBytes = 64 * 1024;
inline constexpr int32_t kWebLogFlushMs = 1000;

// Turning the log off writes what waits first.
MgErr WebServerSetLogging(int32_t on);
// Writes the lines that wait.
void WebServerFlushLog();
MgErr WebServerSetLogPath(Path_t** path);
MgErr WebServerSetRootPath(Path_t** path);
void WebServerLog(int32_t mode, WebConnInfo const* conn, char const* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
// One whole line of another service (its own format, ending in a line
// feed), when logging is on.
void WebServerLogLine(std::string const& line);
// Control characters as "\r", "\n", "\t" or "\xNN", so that peer text stays on its line.
std::string WebEscapeControls(std::string const& text);
