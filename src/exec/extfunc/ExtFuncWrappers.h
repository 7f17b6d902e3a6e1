// The calls of compiled code into external code: a call-library node's
// function, a library's callbacks, and the growth of an array argument.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

// An exception of external code, caught ("extFuncCatching" nonzero).
inline constexpr MgErr kExtFuncExceptionErr = 1097;

typedef void (*ExtFuncProc)(DSHeader* ds);
typedef void (*ExtFuncCallbackProc)(void* arg);

extern "C" {

// Calls the function with the data-space header for the element at that
// byte offset from the header. During the call the element's context names
// it as its external call and the element's run stage is -1; both words get
// their values back afterwards, and the element's abort callback is cleared.
// A nonzero save flag saves and restores the external-code state around the
// call. 0; 1 when the external code left another element current on the
// thread (the element is requeued on its context's run queue); 1097 for a
// caught exception. With "extFuncCatching" 0 the exception ends the process
// at this edge with a level-4 report (nothing may unwind into compiled code).
int32_t ExtFuncWrapper(ExtFuncProc function, uintptr_t saveFlag, DSHeader* ds, intptr_t elementOffset);

// Calls a library's callback with its argument, the save flag as above: 0 or 1097.
MgErr ExtFuncCBWrapper(ExtFuncCallbackProc callback, uintptr_t saveFlag, void* arg);

// Grows the array (int32 count first, header bytes, then the elements;
// allocated when null) to the minimum count, clearing the new elements. A
// count already at the minimum is left alone: the array never shrinks.
MgErr ExtFuncParamSizeWrapper(UHandle* array, int32_t minimum, int32_t headerSize, int32_t elementSize);

}  // extern "C"
