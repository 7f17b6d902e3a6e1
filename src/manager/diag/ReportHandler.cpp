/*
 * Takes each report from CallDbgInfo into DbgInfo::Process, which asks the settings whether it is
 * to be logged, echoed or shown as an alert, does so under one lock, and aborts the process for
 * kDAbort. The console printers share that lock, the line counter and, for DBPrintf, the mirror.
 * Per-thread flags stop the handler and DBPrintf from re-entering themselves. DbgInfoInit has to
 * run before the lock, the mirror and the log exist; DbgInfoUninit takes them down in the reverse
 * order.
 */
#include "manager/diag/ReportHandler.h"

#include <cstring>
#include <memory>
#include <new>

#include "manager/diag/DbgConfig.h"
#include "manager/diag/DbgInfoBreadCrumb.h"
#include "manager/diag/DbgLogFiles.h"
#include "manager/diag/DbgSupport.h"
#include "manager/diag/StringOutput.h"
#include "manager/format/PrintfEngine.h"
#include "manager/format/PrintfEntry.h"
#include "manager/report/StackChain.h"
#include "manager/text/ZbString.h"
#include "manager/threads/ThreadManager.h"

static const char _rcsid_[] = "";

DbgInfoSettings gDbgInfoSettings;
std::atomic<int32_t> gDebugging{0};
std::atomic<int32_t> gDbgConsoleMode{kDbgConsoleSilent};
std::atomic<int32_t> gDebugKeys{0};
std::atomic<int32_t> gDying{0};
// Null until DbgInfoInit creates it and again after DbgInfoUninit; reports in those periods run
// without serialisation.
ThMutex gDbgRights = nullptr;
std::atomic<int32_t> gDPLineCount{0};
DPrintfMirror* gDPrintfMirror = nullptr;

namespace {

// Texts DBPrintf prints: 4096 characters, a newline and the terminator.
constexpr int32_t kDBPrintfChars = 4096;
// Shared by all threads, so it is written only while gDbgRights is held.
char gTmpBuf[kDBPrintfChars + 2];

// The thread inside the handler or inside DBPrintf; a report it raises there is dropped.
thread_local bool t_inHandler = false;
thread_local bool t_inDBPrintf = false;

DbgTabFunc s_tabFunc = nullptr;
// Volatile, so StopHere reads memory on each call and the compiler cannot fold in the initial 0.
volatile int32_t s_continueFlag = 0;

// Holds the handler's lock, when it exists, for a scope.
class Locked : public ThMutexLock {
public:
    Locked() : ThMutexLock(gDbgRights) {}
};

// Sets a re-entry flag for a scope and clears it on every way out, an exception included. It
// clears the flag instead of restoring the earlier value, so the callers test the flag before they
// create one.
class Marked {
public:
    explicit Marked(bool& flag) : m_flag(flag) { m_flag = true; }
    ~Marked() { m_flag = false; }
    Marked(Marked const&) = delete;
    Marked& operator=(Marked const&) = delete;

private:
    bool& m_flag;
};

// Stores text as a Pascal string of at most 255 bytes with a NUL after it.
void SetPascal(unsigned char* out, char const* text, int32_t length) {
    // The length has to fit the single length byte: 300 becomes 255, and a negative result from
    // the formatter becomes an empty string.
    int32_t const n = length < 0 ? 0 : length > 255 ? 255 : length;
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, text, static_cast<size_t>(n));
    out[1 + n] = 0;
}

// Skips the length byte; the result is usable as a C string because SetPascal puts a NUL after the
// text.
char const* CText(unsigned char const* pstr) {
    return reinterpret_cast<char const*>(pstr + 1);
}

char const* BaseName(char const* file) {
    char const* slash = std::strrchr(file, '/');
    return slash ? slash + 1 : file;
}

// Writes to the mirror and to standard error, and counts the line.
void ConsoleWrite(char const* text) {
    // The callers hold gDbgRights, under which DbgInfoUninit also clears this pointer, so the
    // mirror cannot be deleted during the call. Append takes the same lock again on this thread.
    if (gDPrintfMirror)
        gDPrintfMirror->Append(text);
    DebugStreamPutStdErr(text);
    gDPLineCount.fetch_add(1, std::memory_order_relaxed);
}

// A warning is written as a block with time stamp, key, tag and call stack, any other report as
// its bare message. Each kind has its own counter, which CanLogWarning and CanLogDPrintf compare
// with the limits.
void WriteToLog(DbgInfoSettings& s, DbgInfo const& r, DbgMessage& m) {
    StringOutput* out = s.m_logOutput;
    if (s.IsWarning(r)) {
        char stamp[64];
        DbgTimeStampText(stamp, sizeof stamp);
        out->PrintData("\n%s\n%s\n%s\n", stamp, CText(m.Key()), r.Tag());
        StackChainFS<15> chain;
        chain.Record(5);
        DbgPrintStack(chain, out);
        s.m_warningsLogged.fetch_add(1, std::memory_order_relaxed);
    } else {
        out->PrintData("%s\n", m.Message());
        s.m_dprintfsLogged.fetch_add(1, std::memory_order_relaxed);
    }
    // Flushed for each report, because Process may abort the process right after this one.
    out->Flush();
}

void WriteToConsole(DbgInfoSettings const& s, DbgInfo const& r, DbgMessage& m) {
    // Room for 255 characters, the newline and the terminator.
    char line[258];
    if (s.IsWarning(r))
        SNPrintf(reinterpret_cast<unsigned char*>(line), sizeof line, reinterpret_cast<unsigned char const*>("%s\n"),
                 CText(m.Key()));
    else
        SNPrintf(reinterpret_cast<unsigned char*>(line), sizeof line,
                 reinterpret_cast<unsigned char const*>("%.255s\n"), m.Message());
    ConsoleWrite(line);
}

bool QuietConsole() {
    return gDbgConsoleMode.load(std::memory_order_relaxed) == kDbgConsoleQuiet;
}

// A warning on a quiet console: one line, its line breaks made spaces.
void WriteWarningLine(DbgMessage const& m) {
    char line[258];
    SNPrintf(reinterpret_cast<unsigned char*>(line), sizeof line,
             reinterpret_cast<unsigned char const*>("warning: %.245s\n"), m.Message());
    // Stops before the last character, so the newline that ends the line survives while those
    // inside the message become spaces.
    for (char* c = line; c[0] && c[1]; ++c)
        if (*c == '\n' || *c == '\r')
            *c = ' ';
    ConsoleWrite(line);
}

void ShowDialog(DbgInfoSettings& s, DbgInfo const& r, DbgMessage& m) {
    char text[1024];
    SNPrintf(reinterpret_cast<unsigned char*>(text), sizeof text,
             reinterpret_cast<unsigned char const*>(
                 "Internal Error %s: \"%s\", line %ld\nZembrol version %s\nFor assistance in resolving this "
                 "problem, please exit and relaunch Zembrol, or contact Quarnell."),
             "", BaseName(r.File()), r.Line(), DbgAppVersionText());
    DbgAlert(text);
    // Remembers where the warning came from, so that ShouldShowDialog can suppress the next one
    // from the same place. A location already found in the list is not added twice.
    if (s.IsWarning(r) && s.m_shownDialogs && !DbgKeyContainsEntry(m.Location(), *s.m_shownDialogs))
        s.m_shownDialogs->emplace_back(CText(m.Location()), m.Location()[0]);
}

[[noreturn]] void EndProcess() {
    // Set before the abort so that DBPrintf on other threads returns at once from here on.
    gDying.store(1);
    DebugStreamAbort();
}

// A fatal report that cannot be handled (raised inside the handler) still ends the process.
[[noreturn]] void EndUnhandled(DbgInfo const& r, char const* message) {
    // Formats straight from the report and takes no lock, since the thread is already inside the
    // handler.
    char text[512];
    SNPrintf(reinterpret_cast<unsigned char*>(text), sizeof text,
             reinterpret_cast<unsigned char const*>("%s(%d): %s\n"), r.File(), r.Line(), message ? message : "");
    DebugStreamPutStdErr(text);
    EndProcess();
}

// Reads a list setting; null when the key gives none.
DbgPStrList* ReadList(char const* key) {
    // Held by a unique_ptr so that the list is freed when the key gives nothing or reading throws;
    // otherwise the caller owns the result.
    auto list = std::make_unique<DbgPStrList>();
    if (!DbgCfgGetStringList(key, list.get()))
        return nullptr;
    return list.release();
}

}  // namespace

// Message record -----------------------------------------------------------------------------

unsigned char const* DbgMessage::Location() {
    if (!m_hasLocation) {
        char text[256];
        int32_t const n = SNPrintf(reinterpret_cast<unsigned char*>(text), sizeof text,
                                   reinterpret_cast<unsigned char const*>("%s(%d)"), m_report.File(), m_report.Line());
        // n can exceed what text holds when the formatter had to cut the output; SetPascal then
        // copies the 255 characters that are there.
        SetPascal(m_location, text, n);
        m_hasLocation = true;
    }
    return m_location;
}

// The key starts with the location, which is what lets one list search match a file, a level name,
// part of the message or a remembered location. Text beyond 255 bytes is cut and can no longer
// match an entry.
unsigned char const* DbgMessage::Key() {
    if (!m_hasKey) {
        char text[256];
        int32_t const n = SNPrintf(reinterpret_cast<unsigned char*>(text), sizeof text,
                                   reinterpret_cast<unsigned char const*>("%s : %s: %s"), CText(Location()),
                                   DebugOutputLevelName(m_report.Level()), m_message);
        SetPascal(m_key, text, n);
        m_hasKey = true;
    }
    return m_key;
}

bool DbgKeyContainsEntry(unsigned char const* key, DbgPStrList const& list) {
    unsigned char entry[256];
    for (std::string const& e : list) {
        // An empty entry is passed over so that it cannot count as a match for every report.
        if (e.empty())
            continue;
        SetPascal(entry, e.data(), static_cast<int32_t>(e.size() > 255 ? 255 : e.size()));
        if (PStrCaseFind(key, 0, entry) >= 0)
            return true;
    }
    return false;
}

// Decisions ----------------------------------------------------------------------------------

bool DbgInfoSettings::IsWarning(DbgInfo const& r) const {
    switch (r.Level()) {
        case kDWarn:
        case kDAbort:
            return true;
        // An explicit "promoteDWarnInternals" decides in both directions; only when it was not
        // given does "debugkeys" decide. With the setting off, an internal warning stays a plain
        // line even if "debugkeys" is on.
        case kDWarnInternal:
            if (m_promoteInternal == kDbgPromoteOn)
                return true;
            if (m_promoteInternal == kDbgPromoteOff)
                return false;
            return gDebugKeys.load(std::memory_order_relaxed) != 0;
        default:
            return false;
    }
}

// With a limit of 100 the counter lets through warnings 1 to 100 and refuses the next. Init does
// not reset the counter, so the limit spans repeated calls of Init.
bool DbgInfoSettings::CanLogWarning() const {
    return m_warningsLogged.load(std::memory_order_relaxed) < m_warningLimit && m_logWarnings;
}

bool DbgInfoSettings::CanLogDPrintf() const {
    return m_dprintfsLogged.load(std::memory_order_relaxed) < m_dprintfLimit && m_logDPrintfs;
}

// With a null message the skip list is not consulted, so the answer is then only a first filter
// that may say yes too often. A fatal report passes whatever the limits, switches and skip list
// say.
bool DbgInfoSettings::ShouldLog(DbgInfo const& r, DbgMessage* m) const {
    bool yes = false;
    switch (r.Level()) {
        case kDPrintf:
        case kDWarnInternal:
        case kDWarn:
            yes = IsWarning(r) ? CanLogWarning() : CanLogDPrintf();
            break;
        case kDUnknown:
            yes = CanLogWarning();
            break;
        case kDAbort:
            return true;
        default:
            return false;
    }
    if (yes && m && m_logSkipList && DbgKeyContainsEntry(m->Key(), *m_logSkipList))
        return false;
    return yes;
}

bool DbgInfoSettings::ShouldShowDialog(DbgInfo const& r, DbgMessage* m) const {
    switch (r.Level()) {
        case kDWarnInternal:
            if (!IsWarning(r))
                return false;
            break;
        case kDWarn:
            break;
        // Fatal reports depend on their own setting alone; the general dialog switch and the lists
        // below do not apply to them.
        case kDAbort:
            return m_abortDialog != 0;
        default:
            return false;
    }
    if (!m_dialogsOn)
        return false;
    if (!m)
        return true;
    if (m_dialogSkipList && DbgKeyContainsEntry(m->Key(), *m_dialogSkipList))
        return false;
    if (m_repeatDialogs || !m_shownDialogs)
        return true;
    // The list holds locations such as "a.cpp(12)", and the key "a.cpp(12) : DWarn: text" contains
    // its own location, so a repeat is found even when the message differs.
    return !DbgKeyContainsEntry(m->Key(), *m_shownDialogs);
}

// Processing ---------------------------------------------------------------------------------

void DbgInfo::Process(char const* message) {
    DbgInfoSettings& s = gDbgInfoSettings;
    bool const debugging = gDebugging.load(std::memory_order_relaxed) != 0;
    bool const quietWarning = !debugging && m_level != kDAbort && QuietConsole() && s.IsWarning(*this);
    // Leaves early, without lock or formatting, when nothing would come of the report. A fatal
    // report never leaves here, since ShouldLog accepts it at once.
    if (!debugging && !quietWarning && !s.ShouldLog(*this, nullptr) && !s.ShouldShowDialog(*this, nullptr))
        return;
    DbgMessage m(*this, message);
    // Tested before the lock and before any output, so a report raised while another is being
    // written cannot recurse.
    if (t_inHandler) {
        if (m_level == kDAbort)
            EndUnhandled(*this, message);
        return;
    }
    Locked lock;
    Marked inside(t_inHandler);
    try {
        // Asked again with the message, now under the lock, to apply the skip list and to keep the
        // limit exact. If 99 of 100 warnings are logged and two threads passed the first check,
        // the first to get the lock writes number 100 and the second is refused.
        if (s.m_logOutput && s.ShouldLog(*this, &m))
            WriteToLog(s, *this, m);
        // The echo ignores limits and skip lists: while debugging is on, a report the log refuses
        // still reaches the console.
        if (debugging)
            WriteToConsole(s, *this, m);
        else if (quietWarning)
            WriteWarningLine(m);
        if (s.ShouldShowDialog(*this, &m))
            ShowDialog(s, *this, m);
        // The bread crumbs follow warnings raised on the start-up thread only.
        if (s.IsWarning(*this) && ThIsStartUpThread())
            DbgDumpBreadCrumbs(s.m_logOutput);
    } catch (std::bad_alloc const&) {
        // The report is handled as far as memory allowed.
    }
    if (m_level == kDAbort) {
        // A fatal report reaches standard error even with the console off.
        if (!debugging) {
            char line[258];
            SNPrintf(reinterpret_cast<unsigned char*>(line), sizeof line,
                     reinterpret_cast<unsigned char const*>("%s\n"), CText(m.Key()));
            DebugStreamPutStdErr(line);
        }
        EndProcess();
    }
}

extern "C" void CallDbgInfo(char const* file, int line, char const* tag, _DebugOutputLevel level,
                            char const* message) {
    DbgInfo(file, line, tag, level).Process(message);
}

// Settings -----------------------------------------------------------------------------------

void DbgInfoSettings::Init() {
    if (m_initialised)
        Dispose();
    // Everything is read and allocated before the lock is taken. If an allocation throws, the
    // unique_ptrs free what was built and the fields assigned below are not touched.
    std::unique_ptr<StringOutput> log = DbgSetupLogFiles();
    std::unique_ptr<DbgPStrList> dialogSkip(ReadList("DebugDlgSkipList"));
    std::unique_ptr<DbgPStrList> logSkip(ReadList("DebugLogSkipList"));
    // The present values go in as defaults for the configuration calls.
    int32_t warningLimit = m_warningLimit;
    int32_t dprintfLimit = m_dprintfLimit;
    int32_t abortDialog = m_abortDialog;
    int32_t promote = 0;
    DbgCfgGetLong("MaxDWarnsLogged", &warningLimit);
    DbgCfgGetLong("MaxDPrintfsLogged", &dprintfLimit);
    DbgCfgGetBool("DAbortDialog", &abortDialog);
    int32_t const promoteGiven = DbgCfgGetBool("promoteDWarnInternals", &promote);
    auto shown = std::make_unique<DbgPStrList>();

    Locked lock;
    m_logOutput = log.release();
    m_dialogSkipList = dialogSkip.release();
    m_logSkipList = logSkip.release();
    m_warningLimit = warningLimit;
    m_dprintfLimit = dprintfLimit;
    m_abortDialog = abortDialog;
    // Keeps three states, because a key that is absent leaves the choice to "debugkeys" while one
    // set to false rules promotion out.
    m_promoteInternal = !promoteGiven ? kDbgPromoteNotGiven : promote ? kDbgPromoteOn : kDbgPromoteOff;
    m_shownDialogs = shown.release();
    m_initialised = 1;
}

void DbgInfoSettings::Dispose() {
    StringOutput* log;
    DbgPStrList* lists[3];
    {
        // Only detaches the pointers under the lock. A report in progress finishes with them
        // first, later ones find null, and the deletions then run without holding up other
        // threads.
        Locked lock;
        log = m_logOutput;
        lists[0] = m_dialogSkipList;
        lists[1] = m_shownDialogs;
        lists[2] = m_logSkipList;
        m_logOutput = nullptr;
        m_dialogSkipList = nullptr;
        m_shownDialogs = nullptr;
        m_logSkipList = nullptr;
        m_initialised = 0;
    }
    delete log;
    for (DbgPStrList* list : lists)
        delete list;
}

// Start and end ------------------------------------------------------------------------------

MgErr DbgInfoInit() {
    int32_t debugging = 0;
    int32_t debugKeys = 0;
    int32_t createLogFile = 1;
    DbgCfgGetBool("debugging", &debugging);
    DbgCfgGetBool("debugkeys", &debugKeys);
    DbgCfgGetBool("createLogFile", &createLogFile);
    gDebugging.store(debugging);
    gDebugKeys.store(debugKeys);
    // The lock and the mirror are created only when missing, so a second call keeps them and just
    // reads the settings anew.
    if (!gDbgRights) {
        if (MgErr err = ThMutexCreate(&gDbgRights, "DbgRights"))
            return err;
    }
    if (!gDPrintfMirror) {
        gDPrintfMirror = new (std::nothrow) DPrintfMirror;
        if (!gDPrintfMirror)
            return mFullErr;
    }
    try {
        if (createLogFile)
            gDbgInfoSettings.Init();
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    return mgNoErr;
}

void DbgInfoUninit() {
    // The shutdown disposes of the settings first; a shutdown that did not still closes the log.
    if (gDbgInfoSettings.m_initialised)
        gDbgInfoSettings.Dispose();
    DPrintfMirror* mirror;
    {
        // The inner scope ends before the mutex is destroyed below, since a lock must not be held
        // on it at that point.
        Locked lock;
        mirror = gDPrintfMirror;
        gDPrintfMirror = nullptr;
    }
    delete mirror;
    ThMutex rights = gDbgRights;
    // Cleared before the destruction, so that a Locked created afterwards finds no mutex.
    gDbgRights = nullptr;
    ThMutexDestroy(rights);
}

// Mirror -------------------------------------------------------------------------------------

void DPrintfMirror::SetEnabled(bool on) {
    m_enabled.store(on);
    // Turns debugging on as well, because otherwise reports and DBPrintf might write no console
    // lines to collect. Disabling the mirror leaves debugging as it is.
    if (on)
        gDebugging.store(1);
}

bool DPrintfMirror::IsEnabled() const {
    return m_enabled.load();
}

void DPrintfMirror::Reset() {
    Locked lock;
    m_text.clear();
}

// Returns a copy made under the lock, so the caller can read it while other threads append.
std::string DPrintfMirror::Text() const {
    Locked lock;
    return m_text;
}

void DPrintfMirror::Append(char const* text) {
    if (!m_enabled.load() || !text)
        return;
    Locked lock;
    try {
        m_text += text;
    } catch (std::bad_alloc const&) {
        // The mirror keeps what it had.
    }
}

// Console printers ---------------------------------------------------------------------------

extern "C" int32_t DBPrintf(char const* format, ...) {
    // The per-thread flag keeps a nested call from overwriting gTmpBuf while the outer one still
    // uses it.
    if (gDying.load() || !(gDebugging.load() || QuietConsole()) || t_inDBPrintf)
        return 0;
    Locked lock;
    // Checked again because the console may have been switched off while this thread waited for
    // the lock.
    if (gDebugging.load() || QuietConsole()) {
        Marked inside(t_inDBPrintf);
        va_list args;
        va_start(args, format);
        unsigned char const* const f = reinterpret_cast<unsigned char const*>(format);
        int32_t const n =
            format ? SPrintfv(reinterpret_cast<unsigned char*>(gTmpBuf), kDBPrintfChars, f, StrLen(format), args) : 0;
        va_end(args);
        // At the full 4096 characters the newline goes to index 4096 and the terminator to 4097,
        // the last byte of the buffer.
        gTmpBuf[n] = '\n';
        gTmpBuf[n + 1] = 0;
        ConsoleWrite(gTmpBuf);
    }
    return gDPLineCount.load();
}

extern "C" int32_t StopHere(char const* text) {
    DebugStreamPutStdErr(text);
    DebugStream("manager/dbgtools", __LINE__, _rcsid_, kDPrintf) << "StopHere: " << (text ? text : "");
    return s_continueFlag;
}

int32_t DbgBuildTaggedMessage(char const* file, int32_t line, char const* severity, char const* message, char* out,
                              int32_t size) {
    if (!file || !*file || (!severity && !message) || !out || size < 2)
        return 0;
    // A result of size or more means the prefix alone did not fit; the function then returns 1
    // without adding severity or message.
    if (SNPrintf(reinterpret_cast<unsigned char*>(out), size, reinterpret_cast<unsigned char const*>("%s:%d:"), file,
                 line) >= size) {
        DebugStream("manager/dbgtools", __LINE__, _rcsid_, kDWarnInternal) << "We just corrupted memory.";
        return 1;
    }
    auto append = [&](char const* text, char const* tooLong) {
        if (!text)
            return;
        size_t const used = std::strlen(out);
        // One byte is kept for the terminator. With size 16, "a.c:7:" and "W: " use 9 bytes, which
        // leaves room for 6, so "overflow" is stored as "overfl" and the cut is reported.
        size_t const room = static_cast<size_t>(size) - used - 1;
        size_t const length = std::strlen(text);
        if (length > room)
            DebugStream("manager/dbgtools", __LINE__, _rcsid_, kDWarnInternal) << tooLong;
        size_t const n = length < room ? length : room;
        std::memcpy(out + used, text, n);
        out[used + n] = 0;
    };
    append(severity, "Severity exceeds max length of message string.");
    append(message, "Message exceeds max length of message string.");
    return 1;
}

void DbgPrintTagged(char const* file, int32_t line, char const* severity, char const* message) {
    if (!gDebugging.load())
        return;
    Locked lock;
    // The builder is told 4096, so it leaves at most 4095 characters and the newline added below
    // still fits.
    char text[4096 + 2];
    if (file && *file && DbgBuildTaggedMessage(file, line, severity, message, text, 4096)) {
        std::strcat(text, "\n");
        DebugStreamPutStdErr(text);
    } else {
        DebugStreamPutStdErr(message);
    }
    gDPLineCount.fetch_add(1, std::memory_order_relaxed);
}

void DbgPrintInfo(char const* file, int32_t line, char const* message) {
    DbgPrintTagged(file, line, "I: ", message);
}

void DbgPrintWarning(char const* file, int32_t line, char const* message) {
    DbgPrintTagged(file, line, "W: ", message);
}

void DbgPrintError(char const* file, int32_t line, char const* message, char const* revision) {
    char text[4096];
    if (!DbgBuildTaggedMessage(file, line, "E: ", message, text, sizeof text))
        SNPrintf(reinterpret_cast<unsigned char*>(text), sizeof text, reinterpret_cast<unsigned char const*>("%s"),
                 message ? message : "");
    // Die gets the text whether or not debugging is on; only DbgPrintTagged, reached if Die
    // returns, checks that.
    Die(text, revision, 1);
    DbgPrintTagged(file, line, "E: ", message);
}

void DbgSetTabFunc(DbgTabFunc func) {
    s_tabFunc = func;
}

DbgTabFunc DbgGetTabFunc() {
    return s_tabFunc;
}
