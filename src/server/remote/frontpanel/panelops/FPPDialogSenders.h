// Dialogs of a VI shown on the remote-panel client that controls it: the
// one- and two-button alerts (43, 44) with the pending reference that the
// client's answer finishes, their cancel from compiled code (slot 725) and
// the hooks of the main event procedure.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

class FPAsyncRef;
class FPServerConnection;
class VirtualInstrument;
struct ExecPostedProcRec;

// The reference under which the connection's client holds vi, or 0.
uint32_t FPPFindVIRefOfVI(FPServerConnection* conn, VirtualInstrument* vi);

// Queue kFPServerOneButtonAlert / kFPServerTwoButtonAlert: text (null or
// empty: none; copied), the button texts as Pascal strings (null: empty),
// the words, and a new FPDialogAsyncRef on record, returned through ref
// (null when nothing was queued). 2 when a copy cannot be made, else the
// send's result.
MgErr FPPSendOneButtonDialog(FPServerConnection* conn, UHandle text, unsigned char const* button, uint32_t wordB,
                             uint32_t wordC, ExecPostedProcRec* record, FPAsyncRef** ref, VirtualInstrument* vi);
MgErr FPPSendTwoButtonDialog(FPServerConnection* conn, UHandle text, unsigned char const* first,
                             unsigned char const* second, uint32_t wordA, uint32_t wordB, uint32_t wordC,
                             ExecPostedProcRec* record, FPAsyncRef** ref, VirtualInstrument* vi);
// kFPServerTwoButtonAlert without VI references for a Pascal-string text,
// with an FPKnownNBDialogAsyncRef.
MgErr FPPSendKnownNBDialog(FPServerConnection* conn, unsigned char const* text, unsigned char const* button,
                           uint32_t wordA, uint32_t wordB, uint32_t wordC, ExecPostedProcRec* record,
                           FPAsyncRef** ref);

// Cancels a pending front-panel reference (slot 725); null is ignored.
extern "C" void KillFPAsyncRef(FPAsyncRef* ref);

// The slot, the finisher of references a dropped message carried, and the
// dialog search of the main event procedure.
MgErr InstallFPPDialogs();
