// The front-panel protocol's start-up: the web server's hand-over, the
// panel observers' sender and the main event procedure's connection
// events.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/threads/CookieJar.h"

class ProtocolGlobals;

// Makes a remote-panel connection of a socket the web server answered and
// starts reading (55, read pending, is normal). The connection is closed,
// and the error returned, when TCP no-delay cannot be set; 2 without memory
// (the socket is closed).
MgErr FPPTakeOverConnection(ProtocolGlobals* globals, MagicCookie_t socket, unsigned char const* name,
                            uint32_t ipAddr, uint16_t port);

void InstallFrontPanelServices();
