// The process-wide session of the protocol library, which the
// data-connection library asks for.
#pragma once

#include "execsupp/sharewire/SharewireInterfaces.h"
#include "manager/report/MgErr.h"

// Makes the session lock and binds the protocol library's entry points when
// they are not bound; failures are reported or left unbound, never returned.
MgErr TavroSessionInit();
// Releases the session and cleans the protocol up when it was started; the
// lock goes.
void TavroSessionUninit();

extern "C" {

// Starts the protocol on the first call; the session with a reference the
// caller owns, or null (the protocol library or an entry point missing).
ITavroSession* GetTavroSession(void);

}  // extern "C"
