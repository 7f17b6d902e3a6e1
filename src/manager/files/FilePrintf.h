// Printf into open files of the file manager, over the engine's formatter.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "manager/files/FileManager.h"
#include "manager/report/MgErr.h"

extern "C" {

// Bytes written, or -1.
int32_t FPrintf(File file, unsigned char const* format, ...);
MgErr FPrintfv(File file, unsigned char const* format, va_list args);
MgErr FPrintfErr(File file, unsigned char const* format, ...);

}  // extern "C"
