/*
 * Formats one line, sends it to the debug stream and appends it to a status file, opening and
 * closing the file for each line. gFirstStatusDump separates the first line, which sets the old
 * file aside and creates a new one, from later lines, which append. A file that cannot be opened
 * costs the line in the file but not in the debug stream.
 */
#include "editor/appres/StatusDump.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <string>

#include "manager/config/ZBConfigSettings.h"
#include "manager/files/SpecialFolders.h"
#include "manager/format/PrintfEngine.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringSupport.h"
#include "platform/PlatformFiles.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "editor/StatusDump";
constexpr char kDefaultStatusFile[] = "/c/tmp/ZBStatus.txt";
constexpr mode_t kStatusFileMode = 0666;

// Opens the host file of the engine path without following a symbolic
// link at its end: -1 when it cannot be had.
int OpenNoFollow(char const* enginePath, int flags) {
    std::string host;
    if (PlatformMapPath(enginePath, &host) != 0)
        return -1;
    return ::open(host.c_str(), flags | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, kStatusFileMode);
}

// The first line of the process: the old file becomes ".bk", a fresh one
// is created.
int StartStatusFile(char const* path) {
    std::string const backup = std::string(path) + ".bk";
    PlatformRemoveFile(backup.c_str());
    PlatformRename(path, backup.c_str());
    return OpenNoFollow(path, O_CREAT | O_TRUNC);
}

}  // namespace

int32_t gFirstStatusDump = 1;

void StatusFilePath(char* out, int32_t size) {
    // The default goes in first and survives if the configured path cannot be turned into text.
    // strncpy adds no terminator when it cuts, hence the explicit zero; size must be at least 1.
    std::strncpy(out, kDefaultStatusFile, size_t(size) - 1);
    out[size - 1] = 0;
    if (Path_t** const path = gZBConfigSettings.statusLogPath) {
        UHandle text = PathToCString(path);
        if (text) {
            std::strncpy(out, reinterpret_cast<char const*>(*text), size_t(size) - 1);
            out[size - 1] = 0;
            DSDisposeHandle(text);
        }
    }
}

extern "C" void StatusDumpPrintf(char const* format, ...) {
    // The 8 spare bytes leave room for the line ending, of which at most 4 bytes are copied.
    char line[kStatusLineMax + 8];
    va_list args;
    va_start(args, format);
    int32_t len = CStrPrintfv(line, kStatusLineMax - 1, format, args);
    va_end(args);
    line[len] = 0;
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << line;
    if (gEOLChar) {
        int32_t const eol = (*gEOLChar)->cnt;
        std::memcpy(line + len, (*gEOLChar)->str, size_t(eol < 4 ? eol : 4));
        len += eol < 4 ? eol : 4;
    } else {
        line[len++] = '\n';
    }
    char path[1024];
    StatusFilePath(path, sizeof path);
    int fd = -1;
    if (gFirstStatusDump) {
        // Cleared before the open, so a failed start is not repeated.
        gFirstStatusDump = 0;
        fd = StartStatusFile(path);
    } else {
        // Without O_CREAT, a file removed in the meantime is not made again and later lines skip
        // it.
        fd = OpenNoFollow(path, O_APPEND);
    }
    if (fd < 0)
        return;
    ssize_t const written = ::write(fd, line, size_t(len));
    (void)written;
    ::close(fd);
}
