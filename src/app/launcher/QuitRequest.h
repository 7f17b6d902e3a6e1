// zbrt's request to quit, made as any thread would, through the event queue:
// the quit then runs on the user-interface thread, in its main loop, which
// stops the VIs that run. One request at a time: a quit the engine refused
// (its VIs would not close) lets the next request through.
#pragma once

#include <cstdint>

#include "manager/app/EventQueue.h"

// How often the request is posted while the event queue cannot take it, and
// the wait before each try again.
inline constexpr int32_t kQuitPostTries = 5;
inline constexpr int32_t kQuitRetryTicks = 10;

using QuitPoster = MgErr (*)(WEvent const* event, int32_t unique, int32_t loopKind);

// Posts the quit request; the last try's error, its line (QuitNotPosted)
// written to standard error then.
MgErr RequestQuit(QuitPoster post = WQueueEvent);

// Watches the engine's quit-aborted occurrence, so that a refused quit ends
// the request under way (its line written to standard error); once the
// engine's occurrences are up. Without the watch a request stays under way.
MgErr WatchRefusedQuits();
// A request was posted and the engine did not refuse it.
bool QuitUnderWay();
