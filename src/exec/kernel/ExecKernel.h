// The loop that runs the elements of a context's run queue, and whether the
// calling thread is inside it.
//
// The loop enters an element's compiled code at its resume address through
// CallCompiledCode with the element's data space, the address of the
// context's yield countdown, the element and the callback table. The code
// answers 0 when the context's current element has run to its end or was
// handed on (queued, resting, waiting), else the address at which that
// element continues; answers below 4096 are statuses, which are reported,
// and the element is dropped.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"

// Answers of compiled code below this are never code addresses.
inline constexpr uintptr_t kFirstResumeAddress = 4096;

// Runs the context's elements: wait 1 for execution threads (and
// synchronous runs), which sleep while there is nothing to do and return
// once told to stop or once their synchronous target finished; wait 0 for
// the user-interface thread's pass, which returns when nothing is left or
// window events wait. 0.
int32_t ExecKernelLoop(ExecContext* context, int32_t wait);

extern "C" {

// The calling thread has a context and either belongs to a system other than
// the user-interface one or is inside the user-interface thread's pass.
int32_t CurrentlyInExec(void);
// Sets the user-interface thread's in-the-kernel flag; the previous value.
int32_t SetInExec(int32_t value);

}  // extern "C"
