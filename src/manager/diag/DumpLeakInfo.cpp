/*
 * Compares a tracker's count of unreleased items with the number expected and reports the result.
 * Up to that number one line with the total is enough. Above it DumpLeakInfo has WriteStatistics
 * open a file and pass it through the tracker to DumpLeakInfoAllocTrackerCallback, which writes
 * the text piece by piece.
 */
#include "manager/diag/DumpLeakInfo.h"

#include <cstring>
#include <memory>
#include <new>

#include "manager/diag/FileLoc.h"
#include "manager/format/ZBExcept.h"
#include "manager/memory/AllocTracker.h"
#include "manager/report/DebugStream.h"
#include "platform/PlatformFiles.h"

static const char _rcsid_[] = "";

namespace {

// Writes the tracker's statistics to the file at the engine path.
void WriteStatistics(AllocTracker* tracker, char const* name, char const* path) {
    PlatformFile* file = nullptr;
    // Truncating drops the statistics of an earlier dump under the same name. If the file cannot
    // be opened, the dump is left out without a report.
    if (PlatformFileOpen(path, PlatformFileMode::kTruncate, &file) != 0)
        return;
    tracker->DumpStatistics(name, DumpLeakInfoAllocTrackerCallback, file, true);
    PlatformFileClose(file);
}

}  // namespace

std::string LeakLogFolder() {
    return kLogFolderPath;
}

void DumpLeakInfoAllocTrackerCallback(char const* text, void* file) {
    // The length comes from strlen, so the ending zero is not written to the file.
    if (text && file)
        PlatformFileWrite(static_cast<PlatformFile*>(file), text, std::strlen(text));
}

void DumpLeakInfo(AllocTracker* tracker, int32_t expected, char const* name, char const* fileName) {
    if (!tracker)
        return;
    if (!name)
        name = "";
    int32_t const n = tracker->GetNumUnreleasedObjs();
    // With 5 expected, a count of 5 ends here; a count of 8 goes on to the file and is reported as
    // 3 more.
    if (n <= expected) {
        DebugStream("manager/DumpLeakInfo", __LINE__, _rcsid_, kDPrintf) << "Total " << name << " = " << n << ".\n";
        return;
    }
    std::unique_ptr<FileLoc> location;
    try {
        location = FileLoc::Create(kFileLocLogFile, fileName, 0);
    } catch (ZBExcept const&) {
        // No file for this name; the reports are still written.
    } catch (std::bad_alloc const&) {
    }
    if (location) {
        DebugStream("manager/DumpLeakInfo", __LINE__, _rcsid_, kDPrintf)
            << "Total " << name << " = " << n << ".\n"
            << "Dumping " << name << " to file " << location->FullPathAsCStr();
        // The folder has to exist before WriteStatistics opens a file in it.
        FileLocMakeLogFolder();
        WriteStatistics(tracker, name, location->FullPathAsCStr());
    }
    // Written with or without a file. The difference is taken in 64 bits, so a negative expected
    // value cannot overflow it.
    DebugStream("manager/DumpLeakInfo", __LINE__, _rcsid_, kDPrintf)
        << "We got " << (int64_t{n} - expected) << " more leaks than we see from a basic launch and quit.\n";
}
