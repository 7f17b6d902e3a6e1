/*
 * Builds the names of the log files, rotates the files at start-up and writes the failure records.
 * DbgSetupLogFiles is the start-up path: the names are built, the previous log is archived, old
 * archives are purged, the current log takes the previous one's name and a new one is opened. The
 * failure path runs from DBAssert or DBMgErr through Die to DbgWriteFailureInfo, which opens an
 * output of its own and so does not depend on the one from start-up. Both paths write their head
 * with DbgWriteFailureHeader, and s_names keeps the names for the run.
 */
#include "manager/diag/DbgLogFiles.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

#include "manager/diag/DbgConfig.h"
#include "manager/diag/DbgSupport.h"
#include "manager/diag/FileLoc.h"
#include "manager/diag/ReportHandler.h"
#include "manager/diag/StringOutput.h"
#include "manager/files/FileFolders.h"
#include "manager/files/SpecialFolders.h"
#include "manager/format/PrintfEntry.h"
#include "manager/format/ZBExcept.h"
#include "manager/memory/MemoryFullInfo.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathText.h"
#include "manager/report/DebugStream.h"
#include "manager/report/StackChain.h"
#include "manager/text/SupportRoutines.h"
#include "manager/text/ZbString.h"
#include "manager/time/TimeManager.h"
#include "platform/PlatformFiles.h"

namespace {

// 248 characters plus the seven of "cur.txt" or "log.txt" make 255, the longest text a Pascal
// string can hold.
constexpr size_t kMaxBaseName = 248;
constexpr int32_t kDefaultMaxLogNum = 32;
constexpr char kFailureLogName[] = "Zembrol_Failure_Log";
constexpr char kDPrintfFileName[] = "dprintf.txt";
constexpr char kArchivePattern[] = "zblog*.txt";
// A stack frame: the address with every digit of a pointer, the routine and the offset into it.
constexpr char const* kStackLine = sizeof(void*) == 8 ? "0x%016llx - %s + %llx\n" : "0x%08llx - %s + %llx\n";
constexpr char kAssistance[] =
    "Please record the information above and contact Quarnell support for assistance in resolving this problem.";

DbgLogNames s_names;
// Set by DbgGetLogNames or DbgSetupLogFiles, whichever runs first; the latter rebuilds the names
// even when it is already set.
bool s_namesBuilt = false;

// The part after the last "/": "src/a.cpp" gives "a.cpp", and a text without a slash comes back
// whole. The result points into the argument, so it must not outlive it.
char const* BaseName(char const* file) {
    if (!file)
        return "";
    char const* slash = std::strrchr(file, '/');
    return slash ? slash + 1 : file;
}

std::string UserName() {
    unsigned char name[256];
    GetUserName(name);
    return std::string(reinterpret_cast<char const*>(name + 1), name[0]);
}

bool LocalTime(int64_t seconds1970, std::tm* out) {
    std::time_t const t = static_cast<std::time_t>(seconds1970);
    return localtime_r(&t, out) != nullptr;
}

// The operands are widened to 64 bits before the subtraction, so a time before 1970 comes out
// negative instead of wrapping round.
int64_t From1904(uint32_t seconds1904) {
    return int64_t{seconds1904} - int64_t{kEpochDelta};
}

// The log folder as a path, into the holder.
MgErr LogFolder(AutoPath* folder) {
    return FTextToPath(kLogFolderPath, static_cast<int32_t>(sizeof kLogFolderPath - 1), folder->Var());
}

// folder/name into the holder.
MgErr InFolder(Path_t** folder, std::string const& name, AutoPath* out) {
    // The name is appended to a copy, so the caller can use the same folder path for its next
    // file.
    if (MgErr err = FPathCopyOrDestroy(folder, out->Var()))
        return err;
    return FAppendCStrName(out->Get(), name.c_str());
}

// The location of "dprintf.txt" in the application's folder, or null.
std::unique_ptr<FileLoc> DPrintfCopyLocation() {
    // A failure at any of these steps gives null, which OpenLogOutput takes as "no copy"; the main
    // log is still written.
    AutoPath folder(FEmptyPath(nullptr));
    if (!folder.Get() || FAppPath(folder.Get()) != mgNoErr ||
        FAppendCStrName(folder.Get(), kDPrintfFileName) != mgNoErr)
        return nullptr;
    char name[kFileSystemStringSize];
    if (FPathToFileSystemCStr(folder.Get(), name) != mgNoErr)
        return nullptr;
    return FileLoc::Create(kFileLocFullPath, name, 0);
}

// Archives the previous log under the date of its last change; one dated before 2000 stays
// and is deleted with the other leftovers.
void ArchivePrevious(Path_t** folder, Path_t** previous) {
    // A file whose information or local time cannot be read stays too, just like one with too old
    // a date. A stored time of 0 counts from 1904 and is therefore such a date.
    FileInfo64 info;
    std::tm local{};
    if (FGetInfoEx(previous, &info, 0xEFFFFFFF) != mgNoErr || !LocalTime(From1904(info.mdate), &local) ||
        local.tm_year + 1900 <= 1999)
        return;
    AutoPath archive;
    if (InFolder(folder, DbgArchivedLogName(From1904(info.mdate)), &archive) == mgNoErr)
        FMove(previous, archive.Get());
}

// Makes the output but does not open it; DbgSetupLogFiles does that. An engine exception or a lack
// of memory ends here as null, so start-up goes on without a log.
std::unique_ptr<StringOutput> OpenLogOutput(DbgLogNames const& names) {
    try {
        std::unique_ptr<FileLoc> location = FileLoc::Create(kFileLocLogFile, names.current.c_str(), 0);
        std::unique_ptr<StringOutput> out = std::make_unique<StringOutputFile>(*location);
        int32_t toFile = 0;
        DbgCfgGetBool("DPrintfToFile", &toFile);
        if (toFile) {
            if (std::unique_ptr<FileLoc> copyLocation = DPrintfCopyLocation()) {
                auto copy = std::make_unique<StringOutputFile>(*copyLocation);
                // The fork gets raw pointers, and the two owners let go after it has been built.
                // If its construction throws, out and copy still free their outputs.
                auto fork = std::make_unique<StringOutputFork>(out.get(), copy.get(), true);
                out.release();
                copy.release();
                out = std::move(fork);
            }
        }
        return out;
    } catch (ZBExcept const&) {
    } catch (std::bad_alloc const&) {
    }
    return nullptr;
}

}  // namespace

// Names --------------------------------------------------------------------------------------

std::string DbgPlainNameComponent(char const* text) {
    // Works byte by byte, so a character of two bytes becomes two underscores. "my app/1" gives
    // "my_app_1"; with the slash gone the text cannot name another folder.
    std::string out = text ? text : "";
    for (char& c : out) {
        bool const plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '+' || c == '.';
        if (!plain)
            c = '_';
    }
    // Turns ".." into "_.", which no longer stands for the parent folder.
    if (!out.empty() && out[0] == '.')
        out[0] = '_';
    return out;
}

DbgLogNames DbgBuildLogNames(char const* appFileName, char const* versionText, char const* userName) {
    DbgLogNames names;
    // "/bin/app", "8.2" and "user" give "app_8.2_user_", and from it "app_8.2_user_cur.txt". The
    // folder has to be cut off first, or its slashes would end up in the name as underscores.
    names.base = DbgPlainNameComponent(BaseName(appFileName)) + "_" + DbgPlainNameComponent(versionText) + "_" +
                 DbgPlainNameComponent(userName) + "_";
    // The cut is made before the endings are added, so a long base still yields two different
    // names.
    if (names.base.size() > kMaxBaseName)
        names.base.resize(kMaxBaseName);
    names.current = names.base + "cur.txt";
    names.previous = names.base + "log.txt";
    return names;
}

// The reference is to the shared s_names, so a later DbgSetupLogFiles changes what its holder
// sees.
DbgLogNames const& DbgGetLogNames() {
    if (!s_namesBuilt) {
        s_names = DbgBuildLogNames(DbgAppFileName(), DbgAppVersionText(), UserName().c_str());
        s_namesBuilt = true;
    }
    return s_names;
}

std::string DbgArchivedLogName(int64_t modTime1970) {
    // A change on 7 March 2009 at 14:05:09 gives "zblog03-07-09-14-05-09.txt". The month comes
    // first, so sorting by name would not sort by age; DbgPurgeLogArchives compares the file dates
    // instead.
    std::tm local{};
    // A time that cannot be converted still gives a valid name, "zblog01-00-00-00-00-00.txt",
    // because the month is the one field raised by 1.
    if (!LocalTime(modTime1970, &local))
        local = std::tm{};
    char name[64];
    SNPrintf(reinterpret_cast<unsigned char*>(name), sizeof name,
             reinterpret_cast<unsigned char const*>("zblog%02d-%02d-%02d-%02d-%02d-%02d.txt"), local.tm_mon + 1,
             local.tm_mday, (local.tm_year + 1900) % 100, local.tm_hour, local.tm_min, local.tm_sec);
    return name;
}

// Rotation -----------------------------------------------------------------------------------

void DbgPurgeLogArchives(Path_t** folder) {
    int32_t maxLogNum = kDefaultMaxLogNum;
    DbgCfgGetLong("maxLogNum", &maxLogNum);
    // A limit of 0 makes the final loop try to delete every archive it listed, the one from this
    // start-up included.
    if (maxLogNum < 0)
        maxLogNum = 0;
    // The names handle starts with room for its count word, which is read back below; the packed
    // Pascal strings follow that word. The entries handle starts empty.
    ZBHandle names(DSNewHandle(sizeof(int32_t)));
    ZBHandle entries(DSNewHandle(0));
    if (!names.Get() || !entries.Get())
        return;
    unsigned char pattern[256];
    CToPStr(kArchivePattern, pattern);
    if (FListDirFiltered(folder, names.Get(), entries.Get(), 0, pattern) != mgNoErr)
        return;

    struct Archive {
        uint32_t mdate;
        std::string name;
    };
    std::vector<Archive> archives;
    try {
        int32_t const size = DSGetHandleSize(names.Get());
        int32_t const entryCount = DSGetHandleSize(entries.Get()) / static_cast<int32_t>(sizeof(FDirEntryRec));
        int32_t count = 0;
        std::memcpy(&count, *names.Get(), sizeof count);
        int32_t at = sizeof count;
        // The order of the tests matters: the offset is checked before the length byte is read,
        // and the length before the text is. With a size of 10 and an offset of 4, a length of 5
        // just fits (4 + 1 + 5), while 6 ends the loop.
        for (int32_t i = 0; i < count && i < entryCount && at < size && at + 1 + (*names.Get())[at] <= size; ++i) {
            FDirEntryRec entry;
            std::memcpy(&entry, *entries.Get() + i * sizeof entry, sizeof entry);
            unsigned char const* pname = *names.Get() + at;
            // The name is copied out of the handle because it is needed after the loop, when the
            // files are deleted.
            std::string name(reinterpret_cast<char const*>(pname + 1), pname[0]);
            // The offset moves on before the tests below, so a skipped entry does not hold up the
            // next one.
            at += 1 + pname[0];
            // A folder that matches the pattern is neither counted nor deleted.
            if (!(entry.flags & kFIsFile))
                continue;
            AutoPath file;
            FileInfo64 info;
            if (InFolder(folder, name, &file) != mgNoErr || FGetInfoEx(file.Get(), &info, 0xEFFFFFFF) != mgNoErr)
                continue;
            archives.push_back({info.mdate, std::move(name)});
        }
    } catch (std::bad_alloc const&) {
        // Nothing is deleted from an incomplete list, since its oldest entries need not be the
        // oldest in the folder.
        return;
    }
    // Oldest first; files with the same date keep the order of the listing.
    std::stable_sort(archives.begin(), archives.end(),
                     [](Archive const& a, Archive const& b) { return a.mdate < b.mdate; });
    size_t const keep = static_cast<size_t>(maxLogNum);
    // With 35 archives and a limit of 32, the sizes tested are 35, 34 and 33, so three files go
    // and the loop stops at 32. The subtraction cannot wrap, because at i equal to the size 0 is
    // not above the limit. A file that cannot be removed still counts as handled.
    for (size_t i = 0; archives.size() - i > keep; ++i) {
        AutoPath file;
        if (InFolder(folder, archives[i].name, &file) == mgNoErr)
            FRemove(file.Get());
    }
}

std::unique_ptr<StringOutput> DbgSetupLogFiles() {
    // Built directly rather than through DbgGetLogNames, so names cached before start-up give way
    // to ones from the present application identity.
    s_names = DbgBuildLogNames(DbgAppFileName(), DbgAppVersionText(), UserName().c_str());
    s_namesBuilt = true;

    // The log folder is the temporary folder, which the start-up requires:
    // it is not made here, and without it the log goes nowhere.
    AutoPath folder;
    AutoPath previous;
    AutoPath current;
    bool const pathsMade = LogFolder(&folder) == mgNoErr &&
                           InFolder(folder.Get(), s_names.previous, &previous) == mgNoErr &&
                           InFolder(folder.Get(), s_names.current, &current) == mgNoErr;
    // Archiving comes before purging, so that the new archive counts towards the limit.
    if (pathsMade)
        ArchivePrevious(folder.Get(), previous.Get());
    // Purging needs the folder alone and so runs even when one of the file paths could not be
    // made.
    if (folder.Get())
        DbgPurgeLogArchives(folder.Get());
    if (pathsMade) {
        // The previous log is still here when ArchivePrevious left it or could not move it. It is
        // removed to free the name for the current log.
        if (FExists(previous.Get()) != kFNothing)
            FRemove(previous.Get());
        if (FExists(current.Get()) != kFNothing)
            FMove(current.Get(), previous.Get());
    }

    std::unique_ptr<StringOutput> out = OpenLogOutput(s_names);
    if (out) {
        out->Open(StringOutput::kOpenNew);
        DbgWriteFailureHeader(out.get(), nullptr, nullptr);
        out->PrintData("%s", "\n\n");
        out->Flush();
    }
    return out;
}

extern "C" MgErr GetLogFilePath(Path_t** path) {
    if (!path)
        return mgArgErr;
    // FTextToPath wants the address of a handle variable. It gets that of a local copy, and path
    // itself serves for the append below.
    Path_t** var = path;
    if (MgErr err = FTextToPath(kLogFolderPath, static_cast<int32_t>(sizeof kLogFolderPath - 1), &var))
        return err;
    return FAppendCStrName(path, DbgGetLogNames().previous.c_str());
}

// Failure information ------------------------------------------------------------------------

void DbgWriteFailureHeader(StringOutput* out, char const* desc, char const* revision) {
    if (!out)
        return;
    char date[64];
    DbgDateTimeText(date, sizeof date);
    out->PrintData("####\n#Date: %s\n", date);
    if (desc)
        out->PrintData("#Desc: %s\n", desc);
    if (revision)
        out->PrintData("#RCS: %s\n", revision);
    out->PrintData("#OSName: %s\n#OSVers: %s\n", DbgOSNameText(), DbgOSVersionText());
    out->PrintData("#AppName: %s\n#Version: %s\n#AppKind: %s\n", BaseName(DbgAppFileName()), DbgAppVersionText(),
                   DbgAppIsRunTime() ? "AppLib" : "ZOV");
    // DbgAppModDateText gives "" and not null when there is no date, so its first character can be
    // read without a test.
    if (*DbgAppModDateText())
        out->PrintData("#AppModDate: %s\n", DbgAppModDateText());
}

void DbgPrintStack(StackChain const& chain, StringOutput* out) {
    if (!out)
        return;
    std::unique_ptr<StackDecoder> decoder = chain.FrameDecoder();
    if (!decoder)
        return;
    decoder->SetDecodeLevel(StackDecoder::kStackInfoFull);
    std::unique_ptr<StackCrawl> crawl = decoder->GetStackCrawl();
    // A null crawl ends the loop before its count is read, and then no line is printed.
    for (int32_t i = 0; crawl && i < crawl->count; ++i) {
        StackFrameRecord const& frame = crawl->frames[static_cast<size_t>(i)];
        // The casts give the arguments the width that "%llx" expects, also where a pointer has 32
        // bits.
        out->PrintData(kStackLine, static_cast<unsigned long long>(frame.address), frame.name,
                       static_cast<unsigned long long>(frame.offset));
    }
}

void DbgWriteFailureInfo(char const* text, char const* revision, int32_t toFile) {
    std::unique_ptr<StringOutput> out;
    try {
        if (toFile) {
            // The folder is made before the file is opened, since a failure can come before any
            // log was set up. Opening for append keeps the records of earlier failures.
            FileLocMakeLogFolder();
            std::unique_ptr<FileLoc> location = FileLoc::Create(kFileLocLogFile, kFailureLogName, 1);
            out = std::make_unique<StringOutputFile>(*location);
            out->Open(StringOutput::kOpenAppend);
        } else {
            out = std::make_unique<StringOutputDPrintf>();
        }
    } catch (ZBExcept const&) {
        // Without an output the record is dropped; the caller Die still writes its text to
        // standard error.
        return;
    } catch (std::bad_alloc const&) {
        return;
    }
    out->PrintData("%s", "\n\n");
    // Null texts are replaced here, so a failure record has both the "#Desc" and the "#RCS" line,
    // while the head of a normal log has neither.
    DbgWriteFailureHeader(out.get(), text ? text : "", revision ? revision : "unspecified");
    StackChainFS<15> chain;
    chain.Record(7);
    DbgPrintStack(chain, out.get());
    out->Flush();
}

int32_t Die(char const* text, char const* revision, int32_t withFailureLog) {
    // The failure log is written first, because the process may not survive the steps that follow.
    if (withFailureLog)
        DbgWriteFailureInfo(text, revision, 1);
    DebugStreamPutStdErr(text);
    DebugStreamPutStdErr("\n");
    int32_t const flag = StopHere("From Die");
    if (flag == 0) {
        // gDying is set before the abort, so code that runs during the abort can already see it.
        // With a flag other than 0 neither happens and the caller goes on.
        gDying.store(1);
        DebugStreamAbort();
    }
    return flag;
}

namespace {

void ShowPendingMemoryFull() {
    // The value itself is not used; what counts is whether a memory-full report is waiting. It is
    // shown before the failure that may have followed from it.
    uint32_t pending = 0;
    if (MMGetMemFullInfo(&pending))
        MMShowMemFullAlert(0);
}

}  // namespace

// Tests nothing itself: the caller has found the condition false and passes its text. The return
// is reached when Die comes back because of the continue flag.
extern "C" int32_t DBAssert(char const* file, int32_t line, char const* condition, char const* revision) {
    ShowPendingMemoryFull();
    char text[256];
    SNPrintf(reinterpret_cast<unsigned char*>(text), sizeof text,
             reinterpret_cast<unsigned char const*>("Failure %s: \"%s\" line %ld\n\n%s"), condition ? condition : "",
             BaseName(file), line, kAssistance);
    Die(text, revision, 1);
    return 0;
}

extern "C" int32_t DBMgErr(char const* file, int32_t line, MgErr err, char const* text, char const* revision) {
    // Callers can pass every result through here; an error code of mgNoErr costs one comparison. A
    // return of 1 means there was an error and Die let the process go on.
    if (err == mgNoErr)
        return 0;
    ShowPendingMemoryFull();
    char failure[256];
    SNPrintf(reinterpret_cast<unsigned char*>(failure), sizeof failure,
             reinterpret_cast<unsigned char const*>("Error #%ld: %s \"%s\" line %ld\n\n%s"), static_cast<int32_t>(err),
             text ? text : "", BaseName(file), line, kAssistance);
    Die(failure, revision, 1);
    return 1;
}

MgErr DbgCreateFileInCwd(char const* name, File* fd) {
    if (!name || !fd)
        return mgArgErr;
    // Trouble with the folder, the memory or the path is reported as mFullErr; after that the
    // result is that of FCreateAlways.
    std::string cwd;
    try {
        if (PlatformGetCwd(&cwd) != 0)
            return mFullErr;
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    AutoPath path;
    if (FTextToPath(cwd.c_str(), static_cast<int32_t>(cwd.size()), path.Var()) != mgNoErr ||
        FAppendCStrName(path.Get(), name) != mgNoErr)
        return mFullErr;
    return FCreateAlways(fd, path.Get(), 0666, openReadWrite, denyNeither, nullptr);
}
