// The host listener of a protocol: opened when the protocol starts, every
// accept re-armed before the accepted host is handled, at most one host
// served at a time (a newcomer gets the 76-byte rejection, and so does at
// once a host the access list refuses), the host that has not greeted by
// "RT_FPProtocol.GreetingTimeoutMs" closed, and the time of the last
// protocol activity.
#pragma once

#include <cstdint>

#include "manager/net/TCPConnections.h"
#include "manager/report/MgErr.h"

class RTProtocol;

// Rejection reasons, in the answer's establish-status word.
enum : uint32_t { kRTRejectHostConnected = 32, kRTRejectRemoteDebugging = 64 };

// Opens the listener on "RT_FPProtocol.Port" (family "RT_FPProtocol.Family"
// 0 only, else 1), publishes "<context>/RTServiceName" with the bound port
// and waits for hosts; 0 also when the listener could not be made. A
// private context (the editor's, the auto-launch ones) opens none and
// publishes nothing; of the others only the first context's protocol opens
// one: while its listener is open, those of the contexts made later do not
// try.
MgErr InitFPProtoServer(RTProtocol* protocol);
// Arms one accept; connections the socket layer gives at once are handled
// in a loop. 0 while pending, else the socket layer's error.
MgErr WaitForHostConnection(RTProtocol* protocol);
int32_t ListenCallback(NCEvt* evt, MagicCookie_t listener);
// Closes the protocol's listener, if any.
void RTCloseListener(RTProtocol* protocol);
// The port the protocol's listener is bound to; 0 without one.
uint16_t RTListenerPort(RTProtocol const* protocol);
// Why the protocol has no listener: the error of its creation and the port
// it was to bind; error 0 when it has one or did not try (the host-target
// port is another context's).
struct RTListenerFailure {
    MgErr error = mgNoErr;
    uint32_t port = 0;
};
RTListenerFailure RTListenerFailureOf(RTProtocol const* protocol);

// Writes the 76-byte rejection with the reason and closes the socket once it
// is written: 55 while pending, else the close's result.
MgErr RejectHostConnection(MagicCookie_t socket, uint32_t reason);

// Milliseconds tick of the last message to or from a host.
extern uint32_t gLastProtocolActivity;
void RTNoteProtocolActivity();
// True while at most 499 ms have passed since the last activity.
bool RTProtocolRecentlyActive();
// The tick of the last activity; false while no message went either way.
bool RTLastProtocolActivity(uint32_t* tick);
