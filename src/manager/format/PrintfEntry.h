// Printf entry points over the engine's formatter (SPrintfv): C buffers, Pascal strings,
// long-string handles and handles holding C strings.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"

extern "C" {

// A null buffer measures. Otherwise the caller gives room for the text and a NUL.
int32_t SPrintf(unsigned char* buffer, unsigned char const* format, ...);
// At most size bytes; the NUL replaces the last byte when the text was cut.
int32_t SNPrintf(unsigned char* buffer, int32_t size, unsigned char const* format, ...);
int32_t SPrintfp(unsigned char* buffer, ConstPStr format, ...);
// At most 255 bytes after the length byte; returns the new length.
int32_t PPrintf(PStr text, unsigned char const* format, ...);
int32_t PPrintfp(PStr text, ConstPStr format, ...);
MgErr LStrPrintf(LStrHandle text, unsigned char const* format, ...);
MgErr LStrPrintfAppend(LStrHandle text, unsigned char const* format, ...);
// A null handle makes a new one; the block holds the text and a NUL.
UHandle HPrintf(UHandle text, unsigned char const* format, ...);

}  // extern "C"
