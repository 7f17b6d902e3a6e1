// A client's acknowledgement of a VI image (kFPClientDownloadVIAck,
// kFPClientSubVIDownloadAck, kFPClientSubPanelDownloadAck,
// kFPClientDbgDownloadVIAck): the client built the panel, or failed to.
#pragma once

#include "server/remote/frontpanel/packet/FPPacket.h"

class FPServerConnection;

// A failed client (h16 nonzero) or a VI without a live data space: the
// reference goes (and a failed debugging client with it, except for the
// debugging acknowledgement). Otherwise the client observes the VI (a
// subpanel's also its owner, h24), the VI keeps a local observer (with
// control when nobody controls it; a debugging client's VI gives its local
// panel control and the client is sent the VI's whole debugging state when
// the debugging server took more than one client since it started, or, in
// an engine not hosted as a client library, when the context's conception
// flag 0x100 is set; else a request for its node flags) and its panel
// attached; the client gets one kFPServerDCOUpdate per object (a debugging
// client only with the panel attached), then kFPServerVIState, and the
// connection's mapping every published object reference of the VI. The subVI acknowledgement finishes
// its pending reference h20.
void FPPDownloadAck(FPServerConnection* conn, FPPacketHeader const& header);
