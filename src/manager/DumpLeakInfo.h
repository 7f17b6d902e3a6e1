// Leak reports: the unreleased items of an allocation tracker written to a file
// in the log folder.
#pragma once

#include <cstdint>
#include <string>

class AllocTracker;

// When the tracker holds more than `threshold` unreleased items, writes its
// report under `title` to `fileName` in the log folder.
void DumpLeakInfo(AllocTracker* tracker, int32_t threshold, char const* title, char const* fileName);

// The tracker's print routine: writes the text to the open file `file`.
void DumpLeakInfoAllocTrackerCallback(char const* text, void* file);

// The folder leak reports go to: $ZB_LOG_DIR when set, else the current directory.
std::string LeakLogFolder();
