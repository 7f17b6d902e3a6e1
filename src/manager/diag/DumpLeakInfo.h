// Leak reports: the unreleased items of an allocation tracker, written as a report and, when
// there are more than expected, to a file in the log folder.
#pragma once

#include <cstdint>
#include <string>

class AllocTracker;

// Callers name the kind and the file: "Handle Leaks" and "zbHandleLeaks.txt", "Pointer Leaks"
// and "zbPointerLeaks.txt", "Path Leaks" and "zbpathleaks.txt", and so on.
void DumpLeakInfo(AllocTracker* tracker, int32_t expected, char const* name, char const* fileName);

// The tracker's print routine: writes the text to the open file `file`.
void DumpLeakInfoAllocTrackerCallback(char const* text, void* file);

// The engine path of the folder leak files go to: the log folder.
std::string LeakLogFolder();
