// A VI image a client uploads (kFPDownloadVI, kFPDownloadProbeVI): loaded on
// the user-interface thread into the connection's context, held by a VI
// reference of the connection (whose release at the close lets the VI go),
// observed by the client, and answered with kFPLoadVIAck.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "context/app/AppRefCookies.h"
#include "manager/report/MgErr.h"
#include "server/remote/frontpanel/connection/FPUploadRequest.h"

class FPServerConnection;
class VirtualInstrument;
struct DSHeader;
struct FPPacketHeader;

// The dispatch's part: a panel connection uploads only where
// "FPPanelVIUploadAllowed" is set (else kFPLoadVIAck answers
// mgNotSupported); the request is copied and its load posted. When the copy
// or the post fails, kFPLoadVIAck carries the error (2 for memory) and
// nothing loads.
void FPPReceiveVIUpload(FPServerConnection* conn, FPPacketHeader const& header, std::span<uint8_t const> tail);

// The load: the image into the context, a probe hooked on the data space
// the descriptor names, a reference (options 0x9000) in the connection's
// list with its flag set, a local observer with control when the VI has
// none and the client's remote observer. A failure after the reference was
// made deletes it again. kFPLoadVIAck answers with the reference, the error,
// seqNo and the requested name. The result, with the reference in out.
MgErr FPPLoadUploadedVI(FPServerConnection* conn, FPUploadRequest const& request, uint32_t seqNo,
                        VIReference_t* out);
// A loaded probe on the data space it probes, on the node with the
// parameter; a plain probe (type 1) takes the flags into its VI flags.
MgErr FPPHookUploadedProbe(VirtualInstrument* probe, DSHeader* probed, uint32_t node, uint32_t param,
                           uint32_t flags);
