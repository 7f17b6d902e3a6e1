#include "execsupp/fileio/RemotePanelDialogs.h"

#include "editor/base/MainEventServices.h"
#include "exec/sync/PostedProc.h"

HookSlot<RemotePanelDialogSender> gRemotePanelDialogSender("RemotePanelDialogs.sender");

bool ShownOnRemotePanel(ExecPostedProcPB* block, RemotePanelDialog const& dialog, uintptr_t* pending) {
    auto const find = GetMainEventServices().fppFindDialogConnection;
    RemotePanelDialogSender const send = gRemotePanelDialogSender.load();
    if (!find || !send || !block || !block->element || !block->element->ds ||
        !ExecPostedProcPBIsValid(block->record))
        return false;
    VirtualInstrument* vi = nullptr;
    ProtocolConnection* const conn = find(block->element->ds, &vi);
    uintptr_t request = 0;
    if (!conn || send(conn, vi, dialog, block->record, &request) != mgNoErr)
        return false;
    *pending = request;
    return true;
}
