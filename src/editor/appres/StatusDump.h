// The status file to which the loader and the VI server append lines: by
// default the temporary folder + "ZBStatus.txt" (key "statusLogPath"). The
// first line of a process keeps the previous file as ".bk".
#pragma once

#include <cstdint>

inline constexpr int32_t kStatusLineMax = 1000;

extern int32_t gFirstStatusDump;

// The status file's path as an engine path text: the settings' path, or the
// default before the paths are set up.
void StatusFilePath(char* out, int32_t size);

extern "C" void StatusDumpPrintf(char const* format, ...);
