// Property values stored into the caller's variables.
#pragma once

#include "manager/report/MgErr.h"

struct Path_t;

// The Pascal string as a long string into the LStrHandle variable; null
// stores the empty string.
MgErr StorePStrValue(void* data, unsigned char const* p);
// A copy of the path into the path variable; null stores the empty path.
MgErr StorePathValue(void* data, Path_t** src);
