// Requests that leave the web server with their connection: "FPP" request
// lines go to the front-panel protocol, CGI requests to a VI-based server.
#pragma once

#include <cstdint>

#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"
#include "manager/threads/CookieJar.h"

struct WebConnInfo;

inline constexpr char kFPPAcceptLine[] = "HTTP/1.0 200 FPP_OK\r\n\r\n";

// Filled by the front-panel protocol, which then owns the socket.
struct WebHandOverHooks {
    HookSlot<MgErr (*)(MagicCookie_t nc, unsigned char const* peerName, uint32_t address, uint16_t port)>
        fppTakeOverConnection{"WebHandOverHooks.FPPTakeOverConnection"};
    // The CGI VIs' call: the request text, the answer of "IsCGI.vi".
    HookSlot<MgErr (*)(char const* request, int32_t length, int32_t* isCGI)> isCGI{"WebHandOverHooks.IsCGI"};
    // "CGIBridge.vi", which owns the connection once called.
    HookSlot<MgErr (*)(uint32_t address, MagicCookie_t nc, uint32_t port, char const* request, int32_t requestLength,
                       char const* body, int32_t bodyLength)>
        cgiBridge{"WebHandOverHooks.CGIBridge"};
    // Whether a VI named "HTTP Server" is in memory and running.
    HookSlot<int32_t (*)()> httpServerRunning{"WebHandOverHooks.HTTPServerRunning"};
};
WebHandOverHooks& GetWebHandOverHooks();

// Without the hook the socket is closed and 53 returned.
MgErr FPPTakeOverConnection(MagicCookie_t nc, unsigned char const* peerName, uint32_t address, uint16_t port);

MgErr WebServerStartFPPConnection(WebConnInfo* conn);
// A running "HTTP Server" VI, POST enabled and "IsCGI.vi" saying yes.
bool WebServerCGIClaims(WebConnInfo* conn);
bool WebServerIsCGIRequest(WebConnInfo* conn);
MgErr WebServerCallCGI(WebConnInfo* conn);
