// The .NET manager on a target without a .NET runtime.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

bool IsDotNetAvailable();

// What the runtime tells of itself: four words, all 0 here.
struct DotNetRuntimeInfo {
    int32_t words[4];
};
// 1 for a null record.
MgErr GetDotNetRuntimeInfo(DotNetRuntimeInfo* info);

// The two queries built on the runtime information: each writes two numbers.
enum class DotNetRuntimeQuery { kFirst, kSecond };
// 0, 1 when either out is null, or the information's failure. Here they write
// 11506 and 12 (the first) and 18302 and 1 (the second).
MgErr QueryDotNetRuntime(DotNetRuntimeQuery query, int32_t* first, int32_t* second);
