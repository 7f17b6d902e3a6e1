// Alerts that the remote-panel client controlling a VI's panel (or its
// caller's) shows in place of this target. The front-panel protocol
// installs the sender at start-up; until then every alert is answered here.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

struct ProtocolConnection;
class VirtualInstrument;

enum class RemotePanelDialogKind : int32_t { kOneButton, kTwoButtons, kKnown };

struct RemotePanelDialog {
    RemotePanelDialogKind kind;
    unsigned char const* message;  // a Pascal string, or null
    unsigned char const* first;    // button labels as Pascal strings, or null
    unsigned char const* second;   // two buttons only
    uint32_t wordA;                // two buttons and the known dialog only
    uint32_t wordB;
    uint32_t wordC;
};

// Sends the dialog to conn's client for the VI whose panel it controls; the
// pending request that the client's answer (or the connection's close)
// finishes goes to *pending. 0 when sent; otherwise nothing was sent.
using RemotePanelDialogSender = MgErr (*)(ProtocolConnection* conn, VirtualInstrument* vi,
                                          RemotePanelDialog const& dialog, ExecPostedProcRec* record,
                                          uintptr_t* pending);
extern HookSlot<RemotePanelDialogSender> gRemotePanelDialogSender;

// True when the client that controls the panel of the block's VI, or of a
// caller up its chain, was sent the dialog: the block's pending word holds
// the request, and the procedure answers 1 (the answer comes later).
bool ShownOnRemotePanel(ExecPostedProcPB* block, RemotePanelDialog const& dialog, uintptr_t* pending);

// Tells the debugging client of the VI that a file dialog of it begins
// (true) or ended (false). The remote-debugging server installs it at
// start-up.
using RemoteDebugFileDialogNotice = void (*)(VirtualInstrument* vi, bool begins);
extern HookSlot<RemoteDebugFileDialogNotice> gRemoteDebugFileDialogNotice;
// The notice for the VI of the block's element; nothing without one.
void TellDebuggerOfFileDialog(ExecPostedProcPB const* block, bool begins);
