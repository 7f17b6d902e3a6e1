// The VIs a VI-based HTTP server is made of: "IsCGI.vi" and "CGIBridge.vi"
// inside the application file, called by path through the C interface, and
// the "HTTP Server" VI that must be running for them to be asked.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/threads/CookieJar.h"

// "IsCGI.vi"'s answer for the request text.
MgErr WebCallIsCGI(char const* request, int32_t length, int32_t* isCGI);
// Hands the connection to "CGIBridge.vi", which answers and closes it.
MgErr WebCallCGIBridge(uint32_t address, MagicCookie_t nc, uint32_t port, char const* request, int32_t requestLength,
                       char const* body, int32_t bodyLength);
// A VI named "HTTP Server" is in memory and running.
int32_t WebHTTPServerRunning();
