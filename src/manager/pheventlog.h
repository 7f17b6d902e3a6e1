// Event tracing: user events written to the event-trace log while tracing runs.
#pragma once

#include <cstdint>

extern "C" {

// Logs user event `number` with `count` int32 arguments (at most four are kept).
void EventLoggingLogUserEvent(int32_t number, uint32_t count, ...);

}  // extern "C"
