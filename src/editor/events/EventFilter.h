// The default event filter of the window event queue: holds an entry back
// while its loop kind, the mouse tracking, a VI load, an unfinished
// start-up or the call-nesting level forbid its delivery. Called by the
// queue with its lock held: it only reads.
#pragma once

#include <cstdint>

#include "manager/app/EventQueue.h"

// Flag bits of a queue entry beyond its loop level.
inline constexpr int32_t kWQLoopLevelMask = 0x7FFF;
inline constexpr int32_t kWQHoldWhileTracking = 0x8000;
inline constexpr int32_t kWQHoldWhileLoading = 0x40000;

// 1 keeps the entry waiting, 0 lets it be delivered.
int32_t ZBDefaultEventFilterProc(WQEvent const* entry);
// True when the loop mask is held back now: by a tracking loop (0x8000) or
// a load under way (0x40000).
bool LoopMaskIsBusy(int32_t mask);
