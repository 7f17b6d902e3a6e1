// The engine's pseudo-random generator and small support functions: the
// user's name, version texts, integer helpers, the code-range flush and
// whitespace flatteners.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"

extern "C" {

// Seeds the generator from the millisecond timer and creates its lock;
// the result of creating the lock.
MgErr SeedRandomGen(void);
// Stores the next number of the generator, in [0, 1).
void RandomGen(double* out);

// The login name ("USER", else "LOGNAME"), cut to 255 bytes; empty when unknown.
void GetUserName(PStr out);
// The text of a packed version: 0x08216005 gives "8.2.1b5".
void VersionToText(uint32_t version, PStr out);

int32_t Abs(int32_t v);
int32_t Min(int32_t a, int32_t b);
int32_t Max(int32_t a, int32_t b);
// a mod b in 0 to |b| - 1; b = 0 or -1 gives 0.
int32_t PositiveMod(int32_t a, int32_t b);
// Sorting callbacks over int32 and int16 elements.
int32_t CompareInt32s(void const* a, void const* b);
int32_t CompareInt16s(void const* a, void const* b);

// Makes code just written to [address, address + length) executable.
void FlushCodeRange(void* address, int32_t length);

// Tabs, line feeds and carriage returns become spaces; a carriage return
// followed by a line feed becomes one space.
void FlattenWhitespacePStr(PStr s);
void FlattenWhitespaceCStr(char* s);

// Orders an empty string (or null handle) before text; two texts cannot be
// compared by locale here: *error becomes 53 and the result is 0. Nothing is
// done while *error is already nonzero.
int32_t CompareStringLocaleAware(LStrHandle const* a, LStrHandle const* b, int32_t* error);

// Text encodings are not converted on this platform: 53.
MgErr ConvertSystemStringToUTF8(LStrHandle in, LStrHandle* out);
MgErr ConvertUTF8StringToSystem(LStrHandle in, LStrHandle* out);

}  // extern "C"

// Seeds the generator from a millisecond timer value and creates its lock
// unless it exists; the result of creating the lock.
MgErr SeedRandomGenFrom(uint32_t milliseconds);
// Destroys the generator's lock; the generator goes on without it.
void UninitRandomGen();
