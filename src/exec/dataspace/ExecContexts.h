// The execution context of the calling thread and the words of a context
// that other layers read: the context is the thread record's user data,
// tagged 'ECTX'.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/threads/ThreadManager.h"

class ZBContext;

// A new context, zero-filled, tagged, with its OS-handling flag set, no
// thread group and no free successor, and,
// with an event name, its wake event (an empty name: unnamed); null when
// memory or the event fails.
ExecContext* NewExecContext(char const* eventName);
// Frees the context and its event.
void DisposeExecContext(ExecContext* context);

// Makes the context the thread's (null clears the thread's user data).
void BindExecContext(ThThread thread, ExecContext* context);
// The context bound to the thread; null when none is.
ExecContext* BoundExecContext(ThThread thread);

extern "C" {

ExecContext* GetCurrentEC(void);
// The calling thread has a context of the user-interface system.
int32_t CurrentECIsUISystem(void);
// 1 when no context in use has trace flags.
int32_t NoContextHasTraceFlags(void);

// The OS-handling flag: read (and cleared unless keep), set and read.
int32_t TakeHandleOS(ExecContext* context, int32_t keep);
void SetHandleOS(ExecContext* context, int32_t value);
int32_t GetHandleOS(ExecContext* context);

// Selector 0: the calling context's information word; 1: stores value there
// and gives the old word; 2: replaces the information pointer; 3: the
// pointer plus 4; 4: the engine internals record; others 0. 0 without a
// context or a pointer.
intptr_t GetSetZBInfo(int32_t selector, intptr_t value);

}  // extern "C"

// The context of the VI the calling thread runs: its element's data space's
// VI's; null at any missing link.
ZBContext* GetCurrentExecutingVIContext();
