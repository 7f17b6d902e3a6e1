/*
 * Calls go out through two slots, each loaded once per call so that the pointer tested is the one
 * called. With an empty slot nothing is posted or kept for later.
 */
#include "exec/sched/ExecPosting.h"

HookSlot<ExecPostZBMessageFn> gExecPostZBMessage("ExecPosting.postZBMessage");
HookSlot<ExecPostUserProcFn> gExecPostUserProc("ExecPosting.postUserProc");

namespace {
// Nonzero, so that a caller can tell a post that went nowhere from one accepted.
constexpr MgErr kNoQueue = 2;
}

MgErr ExecPostZBMessage(int32_t target, int32_t message, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4,
                        intptr_t a5, int32_t dropIfEqual, int32_t loopType, int32_t level) {
    ExecPostZBMessageFn post = gExecPostZBMessage.load();
    return post ? post(target, message, a1, a2, a3, a4, a5, dropIfEqual, loopType, level) : kNoQueue;
}

MgErr ExecPostUserProc(WPostedProc proc, int32_t dropIfEqual, int32_t loopType, intptr_t a0, intptr_t a1,
                       intptr_t a2, intptr_t a3, int32_t level, WPostedProc holdPredicate) {
    ExecPostUserProcFn post = gExecPostUserProc.load();
    return post ? post(proc, dropIfEqual, loopType, a0, a1, a2, a3, level, holdPredicate) : kNoQueue;
}
