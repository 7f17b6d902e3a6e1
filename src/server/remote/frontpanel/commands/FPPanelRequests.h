// The requests a client makes of a VI it was given: run, run continuously,
// abort, a control's new value, the controls' defaults, panel activity, a
// chart's history cleared, and the close of the VI it shows. The
// controller gate has passed the ones only the controlling client may make.
#pragma once

#include "server/remote/frontpanel/packet/FPPacket.h"

class FPServerConnection;

// Performs the received message when it is one of these: true, else false.
bool FPPPanelRequest(FPServerConnection* conn, FPPacketHeader const& request);
