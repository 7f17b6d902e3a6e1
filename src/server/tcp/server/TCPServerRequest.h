// The requests a server connection dispatches (property and method
// vectors, references, calls, type casts, resets): each message kind with a
// request factory becomes a request; a kind not built yet is answered on its
// reply id with 53 and the request's unique id, so that no client waits for
// ever.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class ConnInfo;

// kind names the request class ("AppPropertyRequest" ...). 1: reading goes on.
int32_t TSHandleRequest(ConnInfo* conn, char const* kind);
