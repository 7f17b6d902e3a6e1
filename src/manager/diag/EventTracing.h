// Event tracing: drives the platform's event log (ring buffers, event classes,
// object instrumentation) under the "EventLogging." settings, logs the
// engine's user events into it, and reads a stopped log back entry by entry
// for a host-side trace viewer.
//
// Every operation but the two logging calls runs under one owner-recursive
// mutex; before initialisation and after shutdown each does nothing.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"

// User events of the tracing manager itself.
enum : int32_t {
    kEventLoggingOnEvent = 2,
    kEventLoggingOffEvent = 4,
    kEventLoggingThreadInfoEvent = 20
};

inline constexpr int32_t kEventLoggingDefaultBufferSize = 0x40000;
inline constexpr int32_t kEventLoggingMinBufferSize = 65536;
inline constexpr int32_t kEventLoggingRingBufferSize = 16384;

extern "C" {

// Reads the settings and configures tracing (VI tracing as asked, thread
// tracing from "EventLogging.EnableThreadTracing").
void InitEventLoggingMgr(int32_t viTracing);
void UnInitEventLoggingMgr(void);

// Sets the tracing choice; a positive *bufferSize is taken as the ring-buffer
// budget until the first log buffer exists. *bufferSize receives the budget.
void EventLoggingConfigure(int32_t previouslyEnabled, int32_t viTracing, int32_t threadTracing,
                           int32_t* bufferSize);
void EventLoggingEnable(int32_t on);

// The two flag words as the platform's event classes give them back.
void EventLoggingGetFlags(uint32_t* subsysFlags, uint32_t* realtimeFlags);
void EventLoggingSetFlags(uint32_t subsysFlags, uint32_t realtimeFlags);
void EventLoggingClearLog(void);

// Logs user event `number` with `count` int32 arguments (at most four are kept).
void EventLoggingLogUserEvent(int32_t number, uint32_t count, ...);
void EventLoggingLogUserBuffer(int32_t number, int32_t size, void const* bytes);
// Logs the thread-information record as last built, while thread tracing is asked for.
void EventLoggingLogThreadInfo(void);

// The next trace entry of the stopped log (restart nonzero: from the first).
// The payload handle holds an int32 count and then that many uint32 words; it
// grows when the entry has more words than its count. 1 when an entry was
// delivered; 0 at the end, while logging is on, before initialisation or
// without a payload handle.
int32_t EventLoggingEnumLogEntry(int32_t restart, uint32_t* eventCode, uint32_t* timeHigh, uint32_t* timeLow,
                                 int32_t* threadIndex, uint32_t* wordCount, UHandle payload);

// The thread index of the task in the last log read, or -1.
int32_t LookupThreadIdFromTaskId(int32_t taskId);

}  // extern "C"
