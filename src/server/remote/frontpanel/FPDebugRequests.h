// Requests of a remote-debugging client on a VI of its connection, each
// answered with its acknowledgement: the VI's state, node debug flags, the
// panel opened with its values, and the VI's debugging state.
#pragma once

#include "server/remote/frontpanel/FPPacket.h"

class FPServerConnection;

// Performs the request when it is one of these: true, else false.
bool FPPDebugRequest(FPServerConnection* conn, FPPacketHeader const& request);
