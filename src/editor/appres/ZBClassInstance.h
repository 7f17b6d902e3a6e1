// The factory of interface objects for external code, and two small exports
// of the shell.
#pragma once

#include <cstdint>

// The data-connection owner's objects, until that subsystem exists: none.
void* NewAsyncTCPSocketObject();
void* AddRefUserSessionManager();
void* NewAsyncSocketThreadProvider();

extern int32_t gLogFileSaved;

extern "C" {

// 1 TCP socket, 2 user-session manager, 3 and 4 waveform data (one and an
// array); null for any other number.
void* CreateZBClassInstance(int32_t classNumber);
void LogFileHasBeenSaved(void);

}  // extern "C"
