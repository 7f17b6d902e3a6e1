// The data-connection client's start-up and shutdown, the refnum validity
// test of compiled code and the debug exports of the library.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "manager/report/MgErr.h"

// The configuration token of the write time-out, milliseconds.
inline constexpr int32_t kSWWriteTimeoutToken = 290;
// How long the shutdown waits for the last connection objects to go.
inline constexpr int32_t kSWShutdownWaitMs = 5000;

// The write time-out from the configuration, the lock and both jars: 2 when
// the lock or a jar cannot be made.
MgErr SharewireInit();
// Releases every connection (each is disconnected, so that the library
// calls back no more), waits a bounded time for the objects to go, then
// terminates and unloads the library and only then disposes of the jars and
// the lock. Objects still alive after the wait keep the library and the lock.
void SharewireUninit();

// A live refnum of the connection jar.
bool IsSharewireRefnum(uint32_t value);

extern "C" {

// Nothing on this target; 0.
int32_t DbgPrintf(char const* format, ...);
int32_t DbgPrintfv(char const* format, va_list arguments);

}  // extern "C"
