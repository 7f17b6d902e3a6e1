// Control of a VI's panel between remote-panel clients and the local panel,
// the removal of a client's observer and VI reference, the closing of every
// remote panel of a VI, and the run mode a client's panel puts the VI in.
// These run on the user-interface thread.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"
#include "manager/report/MgErr.h"

class FPConnection;
class FPServerConnection;
class VirtualInstrument;

inline constexpr MgErr kFPErrVIRefDoesNotResolve = 1026;

// 26 (P0 2, P1 0) to the client, then "ControlGranted" in the access log.
MgErr FPPSendControlGranted(FPConnection* conn, uint32_t viRefC, uint32_t viRefS, VirtualInstrument* vi);
// Takes control from the controlling client (28 to it when notify) and
// passes it to the next client that asked, or back to the local panel;
// logs "ControlRegained". Nothing when the local panel holds control.
void FPPReleaseControl(VirtualInstrument* vi, int32_t keepLocal, int32_t notify);
// Unlinks and deletes the client's observer of the VI (viRefC 0 matches
// any client reference), releasing its control first; re-attaches the
// VI's own panel when no client observes it and restores the run mode.
void FPPRemoveRemoteObserver(VirtualInstrument* vi, FPConnection* conn, uint32_t viRefC, uint32_t viRefS,
                             int32_t notify);
// Drops the client's VI reference and its observer, then releases the
// reference: VIRefRelease's result, or 1026 when it does not resolve.
MgErr FPPCloseClientVIRef(FPServerConnection* conn, VIReference_t ref);
// The same for the reference's VI, known to the caller: the observer goes
// even when the reference no longer resolves.
MgErr FPPCloseClientVIRefOf(FPServerConnection* conn, VirtualInstrument* vi, VIReference_t ref);
// 56 to every client showing the VI (its clones first) and each client's
// reference closed: 0.
MgErr FPPCloseVIRemotePanels(VirtualInstrument* vi);
// The run mode of a client's panel, on the VI and on the VI it was cloned
// from; restored when the last client goes.
void FPPSetRemoteRunMode(FPConnection* conn, VirtualInstrument* vi);
void FPPRestoreRunMode(FPConnection* conn, VirtualInstrument* vi);
