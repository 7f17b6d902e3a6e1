// Routines written for the processor: atomic words, the floating-point
// save area, the call into compiled code, the saturating conversion that
// compiled code calls, and the code-cache flush.
//
// On this host compiled code is native code called as a plain C function;
// the entry and exit glue of the original processor has no counterpart.
#pragma once

#include <cstdint>

extern "C" {

// Atomic operations on one aligned 32-bit word.
uint32_t AtomicFetchAndClear(uint32_t* p);                 // stores 0, returns the old value
uint32_t AtomicTestAndSet(uint32_t* p);                    // stores 1 only over 0, returns the old value
uint32_t AtomicFetchAndAdd(uint32_t* p, int32_t delta);    // adds delta, returns the old value

// The non-volatile floating-point registers are saved by the calling
// convention itself here; both do nothing.
void SaveFR14ToFR31(double* area);
void RestoreFR14ToFR31(const double* area);

// Entry of compiled code: every parameter is pointer-sized. The result is 0
// or a resume address; values below 4096 are statuses, never addresses.
typedef uintptr_t (*CompiledCodeProc)(void* context, void* elementArea, void* argument, void* callbacks);

// Runs compiled code and returns its result; mgArgErr for null code.
uintptr_t CallCompiledCode(CompiledCodeProc code, void* context, void* elementArea, void* argument,
                         void* callbacks);

// Frame glue of the original processor; each only reports that it is not used here.
void StdVIEntryHelper(void);
void StdVIExitHelper(void);

// Saturating conversion of a double to uint32 under the current rounding mode.
uint32_t PPCAsmF64ToU32(double x);

// Makes code written to memory in [start, start + length) executable.
void FlushCodeCache(void* start, uint32_t length);

}  // extern "C"
