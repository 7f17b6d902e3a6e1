/*
 * Passes dialogs and file dialog notices on to remote clients through two hooks. While a hook is
 * empty, the notice is dropped or the dialog counts as not shown, and the caller has to show it
 * here.
 */
#include "execsupp/fileio/RemotePanelDialogs.h"

#include "editor/base/MainEventServices.h"
#include "exec/sync/PostedProc.h"

HookSlot<RemotePanelDialogSender> gRemotePanelDialogSender("RemotePanelDialogs.sender");
HookSlot<RemoteDebugFileDialogNotice> gRemoteDebugFileDialogNotice("RemotePanelDialogs.debugFileDialogNotice");

void TellDebuggerOfFileDialog(ExecPostedProcPB const* block, bool begins) {
    RemoteDebugFileDialogNotice const tell = gRemoteDebugFileDialogNotice.load();
    if (tell && block && block->element && block->element->ds && block->element->ds->vi)
        tell(static_cast<VirtualInstrument*>(block->element->ds->vi), begins);
}

bool ShownOnRemotePanel(ExecPostedProcPB* block, RemotePanelDialog const& dialog, uintptr_t* pending) {
    auto const find = GetMainEventServices().fppFindDialogConnection;
    RemotePanelDialogSender const send = gRemotePanelDialogSender.load();
    // The record must still be valid, because it goes along with the dialog for an answer that
    // comes later.
    if (!find || !send || !block || !block->element || !block->element->ds ||
        !ExecPostedProcPBIsValid(block->record))
        return false;
    VirtualInstrument* vi = nullptr;
    ProtocolConnection* const conn = find(block->element->ds, &vi);
    // Received in a local, so that *pending changes only when the dialog was really sent.
    uintptr_t request = 0;
    if (!conn || send(conn, vi, dialog, block->record, &request) != mgNoErr)
        return false;
    *pending = request;
    return true;
}
