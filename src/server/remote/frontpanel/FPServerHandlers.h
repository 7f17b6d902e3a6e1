// Handlers of the server connection's dispatch beyond admission and
// control: the controller gate, download acknowledgements, the close of a
// panel, acknowledgements carrying a client's failure.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "server/remote/frontpanel/FPPacket.h"

class FPServerConnection;

// Whether a control-only message of the connection for VI reference ref is
// performed: ref resolves and the VI's controlling observer is this
// connection's. Other op-codes pass.
bool FPPControllerAllows(FPServerConnection* conn, uint32_t opCode, uint32_t ref);

// kFPClientDownloadVIAck, kFPClientSubVIDownloadAck,
// kFPClientSubPanelDownloadAck and kFPClientDbgDownloadVIAck: the client
// built the panel (it observes the VI and gets its values and state) or
// failed (its reference goes).
void FPPDownloadAck(FPServerConnection* conn, FPPacketHeader const& header);

// kFPClientCloseVI: the client's observer and its reference of the VI go.
void FPPClientClosePanel(FPServerConnection* conn, uint32_t ref);

// kFPServerVIState of the reference to the connection's client.
MgErr FPPSendVIState(FPServerConnection* conn, uint32_t ref);
