// The debugging transfer of a remote-debugging connection: the libraries
// and VI images of the application on the client's request, then, once the
// client acknowledged the image of the VI the transfer ends with, the
// clones of its reentrant VIs, and the end of the transfer.
// User-interface thread.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"
#include "manager/report/MgErr.h"

class FPServerConnection;
class VirtualInstrument;

// The nothing-to-debug error of kFPDbgVIsDone.
inline constexpr MgErr kFPErrNothingToDebug = 1444;

// kFPClientRequestDbgVIs: the transfer posted at the current call level;
// a failed post answers kFPServerVIError with its error.
void FPPReceiveDbgVIsRequest(FPServerConnection* conn, uint32_t seqNo);
// The transfer: each library of the context's application (kFPServerLibraryInfo)
// and each VI of it that the client can debug (kFPDownloadVI); the last
// such VI becomes the VI of the transfer. An error answers kFPServerVIError;
// a transfer with nothing that continues it ends with kFPDbgVIsDone 1444.
MgErr FPPSendDbgVIs(FPServerConnection* conn, uint32_t seqNo);
// The client acknowledged ref's image: for the VI of the transfer the
// clones of the context's reentrant VIs with clones follow
// (kFPServerDbgCloneVI), the last one becoming the VI of the transfer; with
// none the transfer ends (kFPDbgVIsDone). An error closes the connection.
void FPPContinueDbgTransfer(FPServerConnection* conn, VIReference_t ref);
// The VI's hierarchy to a debugging client: each library it uses
// (kFPServerLibraryInfo), the VI itself with opCode (P0 = word for
// kFPServerDbgDownloadVI, else its qualified name), then each VI it calls
// that is no clone or instance VI and that the client holds no reference of
// yet (kFPDownloadVI with its qualified name). Each VI sent is opened for
// the client first; a reference whose send failed goes again. An error
// also goes to the client as kFPServerVIError with the VI's name.
MgErr FPPSendHierarchy(FPServerConnection* conn, VirtualInstrument* vi, uint32_t opCode, uint32_t word);
// kFPClientDbgDownloadVIAck for the VI of the transfer ends it.
void FPPEndDbgTransfer(FPServerConnection* conn, VIReference_t ref);
