// Handlers of the server connection's dispatch beyond admission and
// control: the controller gate, the close of a panel, the VI state.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "server/remote/frontpanel/packet/FPPacket.h"

class FPServerConnection;

// Whether a control-only message of the connection for VI reference ref is
// performed: ref resolves and the VI's controlling observer is this
// connection's. Other op-codes pass.
bool FPPControllerAllows(FPServerConnection* conn, uint32_t opCode, uint32_t ref);

// kFPClientCloseVI: the client's observer and its reference of the VI go.
void FPPClientClosePanel(FPServerConnection* conn, uint32_t ref);

// kFPServerVIState of the reference to the connection's client.
MgErr FPPSendVIState(FPServerConnection* conn, uint32_t ref);
