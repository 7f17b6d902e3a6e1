// Allocation tracker: records the items an owner creates and releases, and
// reports the ones left unreleased. Its own memory comes from the C heap
// through the global allocation operators, never from the memory manager.
#pragma once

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
