// The loop that runs the elements of a context's run queue, and whether the
// calling thread is inside it.
//
// An element's resume address is the code it continues with, called with
// its data space, the address of the context's yield countdown and the
// element. The code answers 0 when the element has run to its end or was
// handed on (queued, resting or waiting), else the address to continue at.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"

using ExecCodeProc = uintptr_t (*)(DSHeader* ds, uint32_t* yieldCountdown, QElement* element);

// Runs the context's elements: wait 1 for execution threads, which sleep
// while there is nothing to do and return once told to stop; wait 0 returns
// when the queue is empty. 0.
int32_t ExecKernelLoop(ExecContext* context, int32_t wait);

extern "C" {

// The calling thread has a context and either belongs to a system other than
// the user-interface one or is inside the user-interface thread's pass.
int32_t CurrentlyInExec(void);
// Sets the user-interface thread's in-the-kernel flag; the previous value.
int32_t SetInExec(int32_t value);

}  // extern "C"
