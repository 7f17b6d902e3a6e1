// Small routines shared across the engine: the holder test, 16-byte
// identifiers and the resizing of a handle held in a variable. The atomic
// counters are in manager/AtomicCounters.h.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

extern "C" {

// 1 when the one-word holder holds something, else 0 (also for no holder).
int32_t HolderIsSet(void* const* holder);

// A new identifier: 8 zero bytes, then 8 bytes of the random generator.
void GuidNewRandom(uint8_t* out);
// 1 when all 16 bytes are 0 (or there is no identifier).
int32_t GuidIsNull(uint8_t const* id);
// The text form of identifiers is not supported here: 53, and nothing is
// written; 1 for no text, 0 for no destination.
MgErr GuidFromString(char const* text, uint8_t* out);
// Empties the text and gives 53; 0 for no text.
MgErr GuidToString(uint8_t const* id, char* text);

// Size 0 disposes of the handle and nulls the variable; a null variable gets a
// new handle (2 when that fails); otherwise the handle is resized.
MgErr HandleVarSetSize(DSHandle* var, uint32_t size);

// Makes room for newCount bytes in place of the oldCount bytes at *cursor
// inside the variable's handle, moving the bytes that follow. *cursor points
// at the same offset afterwards; the new bytes are left for the caller. A
// cursor or range outside the handle gives 1.
MgErr HandleReplaceBytes(DSHandle* var, uint8_t** cursor, uint32_t oldCount, uint32_t newCount);

}  // extern "C"
