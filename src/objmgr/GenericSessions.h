// Sessions of the generic refnum kinds: one 32-bit session word per refnum,
// owned by an external library. No session is registered yet.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/threads/CookieJar.h"

// Clears both outputs, then gives the session of the refnum: 1 when either
// output is missing; 0 otherwise, *found 1 only when the refnum has one.
MgErr GMCookieToSesn(MagicCookie_t cookie, uint32_t* session, int32_t* found);

// Enters GMCookieToSesn in the descriptor services.
void InstallGenericSessionServices();
