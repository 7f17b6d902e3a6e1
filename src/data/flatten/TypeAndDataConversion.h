// A type string and a datum flattened for it, converted together between
// the oldest form (strings without size words, 16-bit Booleans) and the
// current one. Both strings come from peers and old VIs: every count is
// checked against the handle that holds it.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

// The type string tIn is written to tOut (a local handle when null) in the
// old form (toOld) or the 7.0.8 form; with dOut the datum in dIn is read at
// the input form and written to dOut at the output form, big-endian. option
// is passed to the reader and the writers. 1 for a missing or malformed type
// or data that do not read; else the error of the first failing step.
MgErr ConvertTypeAndData(UHandle tIn, UHandle tOut, LStrHandle dIn, LStrHandle dOut, int32_t option, bool toOld);
