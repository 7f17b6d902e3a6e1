// Event callback VIs as the oracle calls them, on the posting thread with
// no oracle lock held: the queue's front event goes to a reserved clone of
// the callback VI, through its connector pane.
//
// Calls nest on the poster's stack when a callback VI posts again; a
// thread runs at most 20 at once, over all queues, so that its stack
// cannot run out. A post past that leaves its event queued, and the next
// call on that queue takes it first.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

class QueueObject;
struct VIENTRYPOINT;

inline constexpr int32_t kMaxCallbackDepth = 20;
// The connector flag of an indicator-only terminal.
inline constexpr uint16_t kIndicatorOnlyTerminal = 0x100;
// A terminal of the call table that no value has been copied into.
inline constexpr uint32_t kUnsetTerminal = 0x80000000u;

// 2 at the depth limit (the event stays queued), the error of reserving a
// clone, else the result of releasing it after the call.
MgErr CallEventCallbackVI(QueueObject* queue, VIENTRYPOINT* callback, TDR const& paramType, void* paramData);
// The calls the calling thread runs now.
int32_t CallbackDepthOfThread();
