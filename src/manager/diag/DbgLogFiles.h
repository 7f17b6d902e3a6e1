// The debug log files and failure records: the names of the current and previous logs, their
// rotation and archiving at start-up in the log folder, the optional copy "dprintf.txt", the
// failure information block, the failure log "Zembrol_Failure_Log.txt", and the fatal-failure
// entries DBAssert and DBMgErr.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "manager/files/FileManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"

class StackChain;
class StringOutput;

// The log names, built from the application's file name, version text and user name, each
// reduced to a plain file-name component. The base is cut to 248 characters.
struct DbgLogNames {
    std::string base;      // "<app>_<version>_<user>_"
    std::string current;   // base + "cur.txt"
    std::string previous;  // base + "log.txt"
};

DbgLogNames DbgBuildLogNames(char const* appFileName, char const* versionText, char const* userName);
// The names of this run, built on first use from the application identity and "USER" (else
// "LOGNAME").
DbgLogNames const& DbgGetLogNames();

// Text as a name inside a folder: only letters, digits, "-", "_", "+" and "." are kept, others
// become "_", as does a leading ".".
std::string DbgPlainNameComponent(char const* text);

// "zblog%02d-%02d-%02d-%02d-%02d-%02d.txt" with month, day, two-digit year, hour, minute and
// second of the local time of a file's modification (seconds since 1970).
std::string DbgArchivedLogName(int64_t modTime1970);

// Rotates the logs in the log folder (the previous log archived, old archives purged, the
// current log becoming the previous one) and returns the opened log output with its head
// written; with "DPrintfToFile" also writing to "dprintf.txt" in the application's folder.
std::unique_ptr<StringOutput> DbgSetupLogFiles();

// Deletes the oldest "zblog*.txt" archives of the folder beyond "maxLogNum" (32; negative
// counts as 0).
void DbgPurgeLogArchives(Path_t** folder);

// The failure information block; desc and revision are left out when null.
void DbgWriteFailureHeader(StringOutput* out, char const* desc, char const* revision);
// Writes the failure information and the call stack to the failure log (toFile) or the console.
void DbgWriteFailureInfo(char const* text, char const* revision, int32_t toFile);
// Prints the frames of a stack record, one "0x<address> - <name> + <offset>" line each.
void DbgPrintStack(StackChain const& chain, StringOutput* out);

// The fatal end of a failure: failure log, standard error, then the process is aborted unless
// a debugger set the continue flag, which is returned.
int32_t Die(char const* text, char const* revision, int32_t withFailureLog);

// Creates (or empties) the named file in the current folder and opens it; 2 when the path
// cannot be made.
MgErr DbgCreateFileInCwd(char const* name, File* fd);

extern "C" {

// The log folder and the previous log's name into the existing handle path.
MgErr GetLogFilePath(Path_t** path);

// A failed assertion: ends the process.
int32_t DBAssert(char const* file, int32_t line, char const* condition, char const* revision);
// 0 for err 0; otherwise ends the process with the error.
int32_t DBMgErr(char const* file, int32_t line, MgErr err, char const* text, char const* revision);

}  // extern "C"
