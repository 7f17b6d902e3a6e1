// The table of front-panel connections: a cookie jar of connection
// pointers, made with the first connection and gone with the last. The
// cookie is the connection id that callbacks and posted events carry.
#pragma once

#include <cstdint>
#include <vector>

#include "manager/threads/CookieJar.h"

class FPConnection;
class FPServerConnection;

// Makes and registers a connection, in state closed (3) until the caller
// opens it; null when there is no memory or no id.
FPServerConnection* NewFPServerConnection(unsigned char const* name, uint32_t ipAddr, int32_t port,
                                          MagicCookie_t socket, bool remoteDebug);
// The connection of the id, or null (reported when a table exists).
FPConnection* ResolveConnectionID(MagicCookie_t id);
// The first server connection of that peer, or null.
FPServerConnection* FindFPServerConnectionByAddress(uint32_t ipAddr, int32_t port);
void DisposeConnectionID(MagicCookie_t id);
// The ids registered now, in the table's order.
std::vector<MagicCookie_t> FPConnectionIDs();
