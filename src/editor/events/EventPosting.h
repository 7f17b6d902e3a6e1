// Posting to the user-interface thread from any thread: window events,
// procedure calls and internal messages of the main event procedure, each
// stamped with the call-nesting level at which it may be delivered.
#pragma once

#include <cstdint>

#include "manager/app/EventQueue.h"
#include "manager/report/MgErr.h"

// Internal messages travel with this event code (its negative alike).
inline constexpr intptr_t kWEvZBMessage = -1000;

extern "C" {

// WPostEventNested(event, dropIfEqual, loopType, 1).
MgErr WPostEvent(WEvent* event, int32_t dropIfEqual, int32_t loopType);

}  // extern "C"

// Stamps the event with GetPostCallLevel(level) and queues it: 0 also when
// dropIfEqual finds an equal event waiting, 2 without a queue.
MgErr WPostEventNested(WEvent* event, int32_t dropIfEqual, int32_t loopType, int32_t level);
// proc(a0, a1, a2, a3) on the user-interface thread; holdPredicate (may be
// null) keeps it waiting while it answers nonzero for the same arguments.
MgErr WPostUserProc(WPostedProc proc, int32_t dropIfEqual, int32_t loopType, intptr_t a0, intptr_t a1, intptr_t a2,
                    intptr_t a3, int32_t level, WPostedProc holdPredicate);
// Internal message `message` with a1 ... a5 for the window target (-2).
MgErr WPostZBMessage(int32_t target, int32_t message, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4,
                     intptr_t a5, int32_t dropIfEqual, int32_t loopType, int32_t level);

// 0 and -1 unchanged; any other value but 1 is reported and taken as 1. For
// 1: -1 off the user-interface execution system or inside execution, else
// the current call-nesting level.
int32_t GetPostCallLevel(int32_t requested);
