// The file path of the VI that the calling thread runs, for external code.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

extern "C" {

// The path's text as a C string into buffer, at most size - 1 characters
// and a zero byte (nothing written for size 0); for a clone, the path of
// the VI it was cloned from. 1 on a thread that runs no VI, the buffer
// untouched; else the conversion's error.
MgErr GetCurrentExecutingVIPath(char* buffer, int32_t size);

}  // extern "C"
