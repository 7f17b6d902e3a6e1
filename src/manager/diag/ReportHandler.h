// The report handler: every debug report of the engine is filtered by level, settings and skip
// lists, counted, written to the debug log, echoed to the console while "debugging" is on,
// alerted, and at level 4 ends the process. Also the console printer DBPrintf and the tagged
// message printer.
//
// The module entry installs the handler before the base initialisation:
//     SetDebugStreamHandler(CallDbgInfo);
// the base initialisation calls DbgInfoInit after the configuration exists; the shutdown calls
// gDbgInfoSettings.Dispose() and DbgInfoUninit(). After that reports reach only the console.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "manager/report/DebugStream.h"
#include "manager/report/MgErr.h"
#include "manager/report/ThMutex.h"

class StringOutput;

// The report being handled.
class DbgInfo {
public:
    DbgInfo(char const* file, int32_t line, char const* tag, _DebugOutputLevel level)
        : m_file(file ? file : ""), m_line(line), m_tag(tag ? tag : ""), m_level(level) {}

    // Handles the report with its message; ends the process at level 4.
    void Process(char const* message);

    char const* File() const { return m_file; }
    int32_t Line() const { return m_line; }
    char const* Tag() const { return m_tag; }
    _DebugOutputLevel Level() const { return m_level; }

private:
    char const* m_file;
    int32_t m_line;
    char const* m_tag;
    _DebugOutputLevel m_level;
};

// The texts of one handled report, each built on first use.
class DbgMessage {
public:
    DbgMessage(DbgInfo const& report, char const* message) : m_report(report), m_message(message ? message : "") {}

    char const* Message() const { return m_message; }
    // "file(line) : DWarn: message", a Pascal string of at most 255 bytes followed by a NUL.
    unsigned char const* Key();
    // "file(line)", likewise.
    unsigned char const* Location();

private:
    DbgInfo const& m_report;
    char const* m_message;
    unsigned char m_key[257] = {};
    unsigned char m_location[257] = {};
    bool m_hasKey = false;
    bool m_hasLocation = false;
};

// A list of texts of at most 255 bytes each.
typedef std::vector<std::string> DbgPStrList;

// 1 when some entry occurs in the key (a Pascal string), letters compared ignoring case; empty
// entries occur nowhere.
bool DbgKeyContainsEntry(unsigned char const* key, DbgPStrList const& list);

enum : int32_t { kDbgPromoteNotGiven = 0, kDbgPromoteOn = 1, kDbgPromoteOff = 2 };

// The handler's settings. Plain data with a trivial destructor, so reports raised during
// static destruction still find it; Init and Dispose own the output and the lists.
struct DbgInfoSettings {
    int32_t m_dialogsOn = 0;
    int32_t m_repeatDialogs = 0;
    int32_t m_logWarnings = 0;
    int32_t m_logDPrintfs = 0;
    int32_t m_abortDialog = 1;
    StringOutput* m_logOutput = nullptr;
    DbgPStrList* m_dialogSkipList = nullptr;
    DbgPStrList* m_shownDialogs = nullptr;  // locations whose warning dialog was shown
    DbgPStrList* m_logSkipList = nullptr;
    std::atomic<int32_t> m_warningsLogged{0};
    std::atomic<int32_t> m_dprintfsLogged{0};
    int32_t m_warningLimit = 100;
    int32_t m_dprintfLimit = 10000;
    int32_t m_initialised = 0;
    int32_t m_promoteInternal = kDbgPromoteNotGiven;

    // Sets up the log files, reads the skip lists, the limits, "DAbortDialog" and
    // "promoteDWarnInternals", and creates the empty list of shown dialogs.
    void Init();
    // Deletes the log output and the lists.
    void Dispose();

    bool IsWarning(DbgInfo const& r) const;
    bool CanLogWarning() const;
    bool CanLogDPrintf() const;
    // The decisions for a report, m being its message record or null.
    bool ShouldLog(DbgInfo const& r, DbgMessage* m) const;
    bool ShouldShowDialog(DbgInfo const& r, DbgMessage* m) const;
};

extern DbgInfoSettings gDbgInfoSettings;
// "debugging": console output of reports and DBPrintf.
extern std::atomic<int32_t> gDebugging;

// What the console shows while "debugging" is off: the fatal reports only
// (kDbgConsoleSilent, the engine's own), or also DBPrintf's lines and each
// warning as one line "warning: " + its message (kDbgConsoleQuiet), for a
// program whose console carries what its VIs print.
enum DbgConsoleMode : int32_t { kDbgConsoleSilent = 0, kDbgConsoleQuiet = 1 };
extern std::atomic<int32_t> gDbgConsoleMode;
// "debugkeys": promotes internal warnings when "promoteDWarnInternals" is not given.
extern std::atomic<int32_t> gDebugKeys;
// Set just before the process is aborted.
extern std::atomic<int32_t> gDying;
// Serialises the handler and the console printers.
extern ThMutex gDbgRights;
// Console lines written.
extern std::atomic<int32_t> gDPLineCount;

// Collects console lines while enabled; the shell's internal commands switch it, empty it and
// read it.
class DPrintfMirror {
public:
    void SetEnabled(bool on);
    bool IsEnabled() const;
    void Reset();
    std::string Text() const;
    void Append(char const* text);

private:
    std::atomic<bool> m_enabled{false};
    std::string m_text;
};

extern DPrintfMirror* gDPrintfMirror;

extern "C" {

// The report handler (a DebugStreamHandler).
void CallDbgInfo(char const* file, int line, char const* tag, _DebugOutputLevel level, char const* message);

// One line formatted by the engine's printf (zbprintf.h), at most 4096 characters and a newline,
// to the console while debugging is on or the console is quiet; the number of console lines
// written, or 0 when nothing was printed.
int32_t DBPrintf(char const* format, ...);

// A stopping point for a debugger: prints the text, reports it at level 0 and returns the
// continue flag (0 unless a debugger changed it).
int32_t StopHere(char const* text);

}  // extern "C"

// Reads "debugging", "debugkeys" and "createLogFile", creates the lock and the mirror and,
// unless "createLogFile" is false, sets up logging.
MgErr DbgInfoInit();
// Disposes of the settings when the shutdown has not, then of the lock and the mirror.
void DbgInfoUninit();

// "file:line:" then the severity and the message into out (size bytes, always terminated);
// 1 when it wrote, 0 for no file name, neither severity nor message, no out or size below 2.
int32_t DbgBuildTaggedMessage(char const* file, int32_t line, char const* severity, char const* message, char* out,
                              int32_t size);
// While debugging is on, prints "file:line:" with the severity and message to standard error.
void DbgPrintTagged(char const* file, int32_t line, char const* severity, char const* message);
void DbgPrintInfo(char const* file, int32_t line, char const* message);
void DbgPrintWarning(char const* file, int32_t line, char const* message);
// A failure with the revision (Die with the failure log); prints only when the process survives.
void DbgPrintError(char const* file, int32_t line, char const* message, char const* revision);

// The start-up's hook for debug tables; stored only.
typedef void (*DbgTabFunc)(void);
void DbgSetTabFunc(DbgTabFunc func);
DbgTabFunc DbgGetTabFunc(void);
