// How the execution system reaches the user-interface thread: internal
// messages and posted procedures leave through these two slots, which the
// application shell fills at start-up with WPostZBMessage and WPostUserProc.
#pragma once

#include <cstdint>

#include "manager/app/EventQueue.h"
#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

// WPostZBMessage: internal message `message` for window `target` with a1 ... a5.
using ExecPostZBMessageFn = MgErr (*)(int32_t target, int32_t message, intptr_t a1, intptr_t a2, intptr_t a3,
                                      intptr_t a4, intptr_t a5, int32_t dropIfEqual, int32_t loopType,
                                      int32_t level);
// WPostUserProc: proc(a0, a1, a2, a3) on the user-interface thread; holdPredicate
// (may be null) keeps it waiting while it answers nonzero.
using ExecPostUserProcFn = MgErr (*)(WPostedProc proc, int32_t dropIfEqual, int32_t loopType, intptr_t a0,
                                     intptr_t a1, intptr_t a2, intptr_t a3, int32_t level,
                                     WPostedProc holdPredicate);

extern HookSlot<ExecPostZBMessageFn> gExecPostZBMessage;
extern HookSlot<ExecPostUserProcFn> gExecPostUserProc;

// Post through the installed procedures; 2 (no queue) while none is installed.
MgErr ExecPostZBMessage(int32_t target, int32_t message, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4,
                        intptr_t a5, int32_t dropIfEqual, int32_t loopType, int32_t level);
MgErr ExecPostUserProc(WPostedProc proc, int32_t dropIfEqual, int32_t loopType, intptr_t a0, intptr_t a1,
                       intptr_t a2, intptr_t a3, int32_t level, WPostedProc holdPredicate);
