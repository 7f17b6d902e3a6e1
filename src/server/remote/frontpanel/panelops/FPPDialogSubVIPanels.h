// The panel of a subVI that opens while it runs ("show panel when called"),
// under a VI whose panel a remote-panel client controls: it is opened on
// that client and the call waits for the client to build it; when the call
// ends the panel is closed there and the call waits for the client's
// acknowledgement. A client that never answers holds the call only until
// its connection closes: the close finishes every pending reference, which
// puts the call back on its run queue. These run on the user-interface
// thread.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class FPServerConnection;
class VirtualInstrument;
struct QElement;

// resume is 1 when the caller is to queue the element itself, 0 when the
// client's answer does (the element waits for it).
// Opens the VI's panel on conn's client (kFPServerOpenSubVI, waiting when
// wait is set), or gives the client control of a panel it already shows; a
// debugging client that controls it already is sent its object values and
// kFPServerDbgOpenSubVIPanel, whose answer the call waits for.
MgErr FPPSendOpenSubVIMsgToController(VirtualInstrument* vi, FPServerConnection* conn, QElement* element,
                                      int32_t wait, int32_t* resume);
// Closes the VI's panel on every client showing it (kFPServerCloseSubVI),
// dropping each client's reference, observer, object references of the VI
// and the messages still queued for that reference.
MgErr FPPSendCloseSubVIMsgToController(VirtualInstrument* vi, QElement* element, int32_t* resume);

// The main event procedure's suspend and resume of such a call.
void InstallFPPSubVIPanels();
