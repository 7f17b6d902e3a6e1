// The two cookie jars of the event run time: user-event refnums and dynamic
// event registrations. Both are counted jars of pointer-sized records, so a
// user of a cookie can hold it against its disposal; cookies stay 32 bits.
#pragma once

#include "manager/report/MgErr.h"
#include "manager/threads/CookieJar.h"

// Items: UserEventInfo pointers (UserEvents.h).
extern MagicCookieJar gUserEventRefJar;
// Items: DynEventRegInfo handles.
extern MagicCookieJar gDynamicEventRegJar;

// Makes each jar that does not exist yet; 2 when either is missing after.
MgErr InitEventRefnumJars();
// Frees the user events left and disposes both jars.
void DisposeEventRefnumJars();
