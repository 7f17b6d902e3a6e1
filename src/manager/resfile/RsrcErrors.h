// Error codes of resource files, beside the file manager's (4 a record outside its block, 8 a
// read-only file).
#pragma once

#include "manager/report/MgErr.h"

inline constexpr MgErr rMapErr = 6;        // inconsistent resource map
inline constexpr MgErr rFNotOpen = 13;     // the resource file is not open, or no valid header
inline constexpr MgErr rBadResource = 14;  // bad or duplicate resource
inline constexpr MgErr rNotFound = 15;     // no such resource
inline constexpr MgErr rVersionErr = 122;  // format version too new
