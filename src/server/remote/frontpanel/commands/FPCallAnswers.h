// kFPClientDDOPropOrMethCallDone: the controlling client answered a property
// or method call on an object of its panel. The call waiting under the
// answered sequence number is finished, the client's reference of the
// object and the references the answer lists join the connection's mapping.
#pragma once

#include "server/remote/frontpanel/packet/FPPacket.h"

class FPServerConnection;

void FPPFinishPropOrMethCall(FPServerConnection* conn, FPPacketHeader const& answer);
