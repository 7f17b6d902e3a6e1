// The data connections' part of the engine's start-up: the user-session
// manager, the protocol session, the client's start-up and shutdown, the
// class factory's user-session manager, asynchronous socket and thread
// provider, the refnum validity test and the primitives' slots.
#pragma once

#include "manager/report/MgErr.h"

MgErr InstallSharewireServices();
