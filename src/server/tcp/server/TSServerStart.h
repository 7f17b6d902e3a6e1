// The VI server's start and stop: one listener per context whose server is
// on, the accept path with its access check and connection limit, the
// procedure posted to the user-interface thread, and the service name
// published while the server listens.
#pragma once

#include <cstdint>

#include "manager/net/TCPConnections.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class ZBContext;

// Posted-event codes of TSHandlePostedEvent.
enum : int32_t { kTSPostedAccept = 0, kTSPostedRequest = 5, kTSPostedVIRefRelease = 6 };

// The log, the registry and the listener of every enabled context (their
// errors are the contexts' own): 0 or the registry's error.
MgErr InitTCPServer();
// Switches the server log off, frees its path and drops the registry.
void UnInitTCPServer();
// TSSetServerStatus and TSRestartServer, which the application properties
// reach through their hooks. on 1 / 0; switching a running server on or a
// stopped one off does nothing.
MgErr TSSwitchServer(ZBContext* context, int32_t on);
// Nonzero while the server runs; text (a 256-byte Pascal string buffer, may
// be null) gets the status line of string list 30060.
int32_t TSGetServerStatus(ZBContext* context, unsigned char* text);
MgErr TSRestartContextServer(ZBContext* context);
// The listener's port while it runs, else the configured port.
uint16_t TSGetServerPort(ZBContext* context);
// The context's server (null: every context's), then its connections.
void TSStopServer(ZBContext* context);
void TSCloseListener(ZBContext* context);
// Publishes (reg 1) or withdraws (0) a service name at this machine's locator.
MgErr TSRegisterServiceName(int32_t reg, uint16_t port, LStr const* const* name);

int32_t TSListenCallback(NCEvt* event, MagicCookie_t listener);
// 1032 refused, 2 out of memory, 11 beyond "server.tcp.maxConnections";
// the socket is closed on failure.
MgErr TSAcceptConnection(ZBContext* context, NetAddr const* peer, MagicCookie_t socket);
int32_t TSHandlePostedEvent(intptr_t code, intptr_t a, intptr_t b, intptr_t c);
