// The pool of contexts lent to threads that enter the engine from outside
// and taken by extra execution systems: 128 contexts of class 128000, each
// with its own run queue, chained while free.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

// A lent context stays with its thread for its next call while fewer than
// this many are lent and nobody waits.
inline constexpr int32_t kKeptEntryPointContexts = 120;

// The lock "gEPEContextRights" (unnamed) and the event gECReleased, over
// the free chain of the count contexts from the first index of gEC.
MgErr InitEntryPointContexts(int32_t first, int32_t count);
void DisposeEntryPointContexts();

// A free context, published under its system number; with wait, the
// caller sleeps on gECReleased while none is free. Null without wait when
// none is free (after contexts of ended threads were taken back).
ExecContext* GetExtraEC(int32_t wait);
// Unpublishes the context and returns it to the free chain, waking a waiter.
void ReturnExtraEC(ExecContext* context);

// Contexts lent out, and callers waiting for one.
int32_t EntryPointContextsLent();
int32_t EntryPointContextWaiters();

extern "C" {

// The calling thread's context; for a thread without one a lent context
// (the thread is adopted first when the engine does not know it). Null
// when the thread cannot be adopted.
ExecContext* GetEntryPointEC(void);
// Gives the calling thread's lent context back when force is set, someone
// waits or 120 or more are lent; else it stays bound.
void ReleaseEntryPointEC(int32_t force);

}  // extern "C"
