// Allocation tracker: records the items an owner creates and releases, and
// reports the ones left unreleased. Its own memory comes from the C heap
// through the global allocation operators, never from the memory manager.
#pragma once

#include <cstdarg>
#include <cstdint>

class AllocTracker {
public:
    // Print routine of the reports: one formatted text and its context.
    typedef void (*PrintProc)(char const* text, void* context);

    AllocTracker() = default;
    virtual ~AllocTracker();
    AllocTracker(AllocTracker const&) = delete;
    AllocTracker& operator=(AllocTracker const&) = delete;

    // Creates the state; `skip` frames are left out of every recorded stack.
    virtual void Initialize(int skip);
    // Frees every record and the state; later calls do nothing.
    virtual void Dispose();
    virtual void RecordNewItemLong(intptr_t item, long size, char const* file, long line);
    virtual void RecordReleaseItem(intptr_t item);
    virtual int32_t GetNumUnreleasedObjs();
    // Writes the unreleased items under `title` through `print`; `detail` asks for
    // decoded stack frames.
    virtual void DumpStatistics(char const* title, PrintProc print, void* context, bool detail);
    // 1 when the item is recorded as live, else 0.
    virtual int32_t VerifyItem(intptr_t item);

private:
    struct State;
    State* m_state = nullptr;
};

// A new tracker, initialised to skip 3 frames; null when memory is short.
AllocTracker* NewAllocTracker();
// Disposes and deletes a tracker; null is ignored.
void DisposeAllocTracker(AllocTracker* tracker);
// The default print routine: writes the text to standard error.
void AllocTrackerDebugPrintCallback(char const* text, void* context);

// Formats one line of a report into buffer (at most capacity bytes with the
// NUL). The formatting layer installs the engine's printf at start-up; until
// then, and after null is installed, the C library's vsnprintf formats.
typedef int32_t (*AllocTrackerFormatProc)(char* buffer, int32_t capacity, char const* format, va_list args);
void SetAllocTrackerFormatter(AllocTrackerFormatProc proc);

// The leak report of a tracker that is going away (its owner still disposes
// it). The diagnostics install theirs at start-up; until then nothing is
// reported.
typedef void (*LeakReportProc)(AllocTracker* tracker, int32_t expected, char const* name, char const* fileName);
void SetLeakReportProc(LeakReportProc proc);
void ReportLeaks(AllocTracker* tracker, int32_t expected, char const* name, char const* fileName);
