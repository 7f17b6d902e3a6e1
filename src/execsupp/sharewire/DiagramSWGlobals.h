// The connection lock and the two jars of the data connections: every
// connection, both jars and the parked parameter blocks change under the
// lock, which is never held across a library call or a wake-up.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/threads/CookieJar.h"
#include "manager/threads/ThreadManager.h"

class DiagramSW;

extern ThMutex gDiagramSWMutex;
// Refnum to connection.
extern CookieJar<DiagramSW*> gSWCookieJar;
// Time-out cookie to connection.
extern CookieJar<DiagramSW*> gOccCookieJar;
// Milliseconds a write waits for the library (configuration token 290).
extern int32_t gSWWriteTimeout;

inline constexpr int32_t kSWDefaultWriteTimeout = 25000;

// Makes the lock and both jars (start-up); nothing when they exist.
MgErr DiagramSWGlobalsCreate();
// Disposes of them (shutdown).
void DiagramSWGlobalsDispose();
