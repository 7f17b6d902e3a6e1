// The quit: always on the user-interface thread at its outermost loop with
// no synchronous VI call active (requests made elsewhere are posted again
// until then); the quit notifications that replace it; the quit state.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/threads/OccurrenceManager.h"

class ZBQuitState {
public:
    virtual ~ZBQuitState();

    int32_t quitting = 0;
    int32_t responseReported = 0;
    int32_t response = 2;
};

extern ZBQuitState gAppExiting;

// The user's response about running VIs at quit time. set 0 reads it into
// *response: 1 when quitting and reported, else 0 (*response untouched).
// set 1 reports it: 0 when not quitting; a second report is reported and
// replaces the first. 0 for a null response.
int32_t ZBQuitTimeUserResponseForRunningVIs(ZBQuitState* state, int32_t* response, int32_t set);

// The quit event (-19).
void HandleQuitEvent();
// The quit attempt; the arguments are not used.
void DoQuitExit(int32_t a, int32_t b);
// The quit as a posted procedure: posted again while inside execution.
int32_t QuitUserProc(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
// Posts QuitUserProc to run at the outermost loop once no synchronous VI
// call is active.
void PostQuitUserProc();
int32_t IsAppQuitting();

extern "C" {

// install != 0 puts the occurrence first in the list a quit fires instead
// of quitting; 0 removes it (42 when it was not listed). The quit-aborted
// occurrence goes to abortedOut when given. 2 when the list cannot be made.
MgErr InstallQuitNotification(Occurrence occurrence, int32_t install, Occurrence* abortedOut);

}  // extern "C"

// The notification list and the quit-aborted occurrence go with the base
// layer's memory and occurrences.
void DisposeQuitNotifications();
