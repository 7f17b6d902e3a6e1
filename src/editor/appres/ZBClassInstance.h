// The factory of interface objects for external code, and two small exports
// of the shell.
#pragma once

#include <cstdint>

#include "manager/report/HookCensus.h"

// The data-connection objects the factory makes, installed by their owner;
// null until then.
struct ZBClassInstanceHooks {
    HookSlot<void* (*)()> asyncSocket{"ZBClassInstanceHooks.asyncSocket"};
    HookSlot<void* (*)()> userSessionManager{"ZBClassInstanceHooks.userSessionManager"};
    HookSlot<void* (*)()> threadProvider{"ZBClassInstanceHooks.threadProvider"};
};

extern ZBClassInstanceHooks gZBClassInstanceHooks;

extern int32_t gLogFileSaved;

extern "C" {

// 1 asynchronous socket, 2 user-session manager (a reference added), 8
// thread provider, 3 and 4 waveform data (one and an array); null for any
// other number and for an owner not installed.
void* CreateZBClassInstance(int32_t classNumber);
void LogFileHasBeenSaved(void);

}  // extern "C"
