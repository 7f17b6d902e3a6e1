// Printf into substrings and long-string handle variables, over the engine's
// formatter. ZBSubString::Printf and PrintfAppend are defined here too.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZBSubString.h"

extern "C" {

// Printf into the handle held in *var, created, resized or disposed as needed.
MgErr LStrHVarPrintf(LStrHandle* var, unsigned char const* format, ...);
MgErr LStrHVarPrintfAppend(LStrHandle* var, unsigned char const* format, ...);

}  // extern "C"

// Measures the formatted text, sizes s to it (after the old text with
// append) and formats into it.
MgErr ZBSubStringPrintf(ZBSubString* s, unsigned char const* format, va_list args, int32_t append);
