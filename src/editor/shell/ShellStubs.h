// Operations whose callers need an answer on a target without dialogs or
// file descriptors to filter.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

struct Path_t;

extern "C" {

// Nothing is installed: 53.
MgErr InstallFDFilter(void* filter);

}  // extern "C"

// The user is not asked where a file is: 1, the path untouched.
int32_t LocateFileUIHook(Path_t** path);
// No prompt: 1, the path untouched.
int32_t PromptForFileStub(Path_t** path);
