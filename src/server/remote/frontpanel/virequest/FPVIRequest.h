// A client's request for the panel of a VI by name or reference.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"
#include "manager/report/MgErr.h"

class FPServerConnection;
class VirtualInstrument;

// Codes of kFPServerVIError, also written to the access log.
inline constexpr MgErr kFPErrVIGeneral = 1348;
inline constexpr MgErr kFPErrVIAccessRefused = 1349;
inline constexpr MgErr kFPErrVINotRunnable = 1350;
inline constexpr MgErr kFPErrVINotPanelKind = 1351;
inline constexpr MgErr kFPErrVINotFound = 1352;
inline constexpr MgErr kFPErrVIForbiddenState = 1353;

// The request (name a Pascal string: a qualified name, or a text with
// exactly two "/" whose last part is the qualified name): the VI access
// list of a panel connection, the VI by reference, by name in the
// debugging context or among the main application's VIs, then the VI
// opened for the client. 0, or the step's result after the refusal was
// sent (42 for a refusal without its own).
MgErr ServerProcessClientVIRequest(FPServerConnection* conn, unsigned char const* name, VIReference_t ref,
                                   uint32_t seqNo);
// A panel connection takes only VI types 2, 10, 12 and 13 that can run and
// are in no state that forbids remote panels; the client gets a reference
// and the VI's image.
MgErr FPPOpenVIForClient(FPServerConnection* conn, VirtualInstrument* vi, unsigned char const* name, VIReference_t ref,
                         uint32_t seqNo);
// A client reference opened for a VI the client was never shown (no
// observer added): out of the connection's list and released, with the
// client clone it was made on.
void FPPReleaseUnshownVIRef(FPServerConnection* conn, VirtualInstrument* shown, VIReference_t ref);
