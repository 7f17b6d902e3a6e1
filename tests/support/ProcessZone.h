// The process's memory zone for tests, brought up the one way the engine does
// it, so that every test sees the same zone whichever test made it first.
#pragma once

#include "manager/report/MgErr.h"

// Makes the memory-full record and the zone, whose memory-full procedure is
// the record's, unless they exist.
MgErr EnsureProcessZone();

// The zone as above, the thread manager, and the test's thread as the start-up
// (user-interface) thread unless it already is.
MgErr EnsureStartUpThread();
