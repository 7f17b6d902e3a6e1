/*
 * Sends dialogs to a remote-panel client and tracks each one with an asynchronous reference that
 * stays pending until it is answered or dropped. The public senders and the installed hook copy
 * the text, create the reference and pass both to SendAlert, which fills the message and queues
 * it. Once the send succeeds, text and reference travel with the message; on failure SendAlert
 * frees them. InstallFPPDialogs connects these functions to the rest of the program.
 */
#include "server/remote/frontpanel/panelops/FPPDialogSenders.h"

#include <cstring>
#include <new>

#include "editor/base/MainEventServices.h"
#include "execsupp/fileio/RemotePanelDialogs.h"
#include "manager/app/GenCallbackSlots.h"
#include "server/net/FPConnWriteQueElm.h"
#include "server/panel/FPAsyncRef.h"
#include "server/panel/PanelHooks.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/packet/FPMsgLayout.h"
#include "server/remote/frontpanel/panelops/FPPDialogConnection.h"

namespace {

// A copy of the handle's bytes; null for none or an empty one (err 0).
UHandle CopyText(UHandle text, MgErr* err) {
    *err = mgNoErr;
    // A missing handle counts as size 0, so it takes the same path as an empty one.
    int32_t const size = text ? DSGetHandleSize(text) : 0;
    if (size <= 0)
        return nullptr;
    UHandle const copy = DSNewHandle(static_cast<uint32_t>(size));
    if (!copy) {
        *err = mFullErr;
        return nullptr;
    }
    std::memcpy(*copy, *text, static_cast<size_t>(size));
    return copy;
}

// Fills and queues the alert; on failure nothing stays allocated.
MgErr SendAlert(FPServerConnection* conn, uint32_t opCode, uint32_t viRefS, UHandle text,
                unsigned char const* first, unsigned char const* second, uint32_t const (&words)[3],
                FPDialogAsyncRef* dialog, FPAsyncRef** ref) {
    *ref = nullptr;
    // Callers allocate the reference in the argument list, so a failed allocation shows up here.
    // The text already belongs to this function and has to be freed.
    if (!dialog) {
        DSDisposeHandle(text);
        return mFullErr;
    }
    FPMsgInfo msg;
    conn->InitMsgInfo(&msg, opCode, 0, viRefS);
    msg.params[kFPAlertWordA] = words[0];
    msg.params[kFPAlertWordB] = words[1];
    msg.params[kFPAlertWordC] = words[2];
    msg.params[kFPAlertText] = reinterpret_cast<uintptr_t>(text);
    // Cast to the base class before it becomes a number, because FinishDroppedRef turns the number
    // back into a base pointer and the two addresses need not be equal.
    msg.params[kFPAlertAsyncRef] = reinterpret_cast<uintptr_t>(static_cast<FPAsyncRef*>(dialog));
    FPMsgSetText(msg, kFPAlertButtons, 0, first);
    // Both button texts share one area of the message; the second starts kFPAlertButtonBytes after
    // the first.
    FPMsgSetText(msg, kFPAlertButtons, kFPAlertButtonBytes, second);
    MgErr const err = conn->SendPacket(&msg, 0);
    if (err == mgNoErr)
        *ref = dialog;
    // A refused send queued nothing: what the message held is the caller's.
    if (err != mgNoErr) {
        DSDisposeHandle(text);
        delete dialog;
    }
    return err;
}

// A handle with a Pascal string's characters; null for none or an empty one
// (err 0).
UHandle TextOf(unsigned char const* text, MgErr* err) {
    *err = mgNoErr;
    if (!text || !text[0])
        return nullptr;
    UHandle const copy = DSNewHandle(text[0]);
    if (!copy) {
        *err = mFullErr;
        return nullptr;
    }
    // The first byte is the length and is not copied: the bytes 2, 'O', 'K' give a two-byte handle
    // holding OK.
    std::memcpy(*copy, text + 1, text[0]);
    return copy;
}

// Reverses the cast at the end of FindDialogConnection, which converts to FPConnection first, so
// the address that comes back is the right one.
FPConnection* AsFPConnection(ProtocolConnection* conn) {
    return reinterpret_cast<FPConnection*>(conn);
}

// An alert of the dialog procedures, on the client that controls vi.
MgErr SendRemotePanelDialog(ProtocolConnection* protocol, VirtualInstrument* vi, RemotePanelDialog const& d,
                            ExecPostedProcRec* record, uintptr_t* pending) {
    auto* const conn = dynamic_cast<FPServerConnection*>(AsFPConnection(protocol));
    if (!conn)
        return mgArgErr;
    FPAsyncRef* ref = nullptr;
    MgErr err = mgNoErr;
    // A known dialog makes its own copy of the text in its sender. For the other kinds a failed
    // copy skips the send and leaves the pending value 0, while an empty message gives a null
    // handle without an error and is still sent.
    if (d.kind == RemotePanelDialogKind::kKnown) {
        err = FPPSendKnownNBDialog(conn, d.message, d.first, d.wordA, d.wordB, d.wordC, record, &ref);
    } else if (UHandle const text = TextOf(d.message, &err); err == mgNoErr) {
        bool const two = d.kind == RemotePanelDialogKind::kTwoButtons;
        err = SendAlert(conn, two ? kFPServerTwoButtonAlert : kFPServerOneButtonAlert, FPPFindVIRefOfVI(conn, vi),
                        text, d.first, two ? d.second : nullptr, {two ? d.wordA : 0, d.wordB, d.wordC},
                        new (std::nothrow) FPDialogAsyncRef(record, two), &ref);
    }
    *pending = reinterpret_cast<uintptr_t>(ref);
    return err;
}

// Called for the reference of a queued message that is dropped; it owns the reference from here,
// finishes it and deletes it.
void FinishDroppedRef(uintptr_t ref) {
    auto* const pending = reinterpret_cast<FPAsyncRef*>(ref);
    pending->Finish();
    delete pending;
}

ProtocolConnection* FindDialogConnection(DSHeader* header, VirtualInstrument** ownerVI) {
    Connection* conn = nullptr;
    VirtualInstrument* vi = nullptr;
    FPPFindDialogConnection(header, &conn, &vi);
    if (ownerVI)
        *ownerVI = vi;
    // When no client controls the VI or a caller, the connection is still null and the cast passes
    // the null on.
    return reinterpret_cast<ProtocolConnection*>(dynamic_cast<FPConnection*>(conn));
}

}  // namespace

// Searches the connection's records in order until one runs out; 0 when vi is null or no record
// resolves to it.
uint32_t FPPFindVIRefOfVI(FPServerConnection* conn, VirtualInstrument* vi) {
    for (int32_t i = 0; vi; ++i) {
        FPVIRefRec const* const rec = conn->VIRefRecAt(i);
        if (!rec)
            break;
        // Compared by the VI a reference resolves to, so the first record that leads to the VI
        // wins.
        if (PanelResolveVIRef(rec->ref) == vi)
            return rec->ref;
    }
    return 0;
}

MgErr FPPSendOneButtonDialog(FPServerConnection* conn, UHandle text, unsigned char const* button, uint32_t wordB,
                             uint32_t wordC, ExecPostedProcRec* record, FPAsyncRef** ref, VirtualInstrument* vi) {
    MgErr err = mgNoErr;
    UHandle const copy = CopyText(text, &err);
    // The error is tested rather than the handle, since a null copy without an error only means
    // there is no text.
    if (err != mgNoErr) {
        *ref = nullptr;
        return err;
    }
    return SendAlert(conn, kFPServerOneButtonAlert, FPPFindVIRefOfVI(conn, vi), copy, button, nullptr,
                     {0, wordB, wordC}, new (std::nothrow) FPDialogAsyncRef(record, false), ref);
}

MgErr FPPSendTwoButtonDialog(FPServerConnection* conn, UHandle text, unsigned char const* first,
                             unsigned char const* second, uint32_t wordA, uint32_t wordB, uint32_t wordC,
                             ExecPostedProcRec* record, FPAsyncRef** ref, VirtualInstrument* vi) {
    MgErr err = mgNoErr;
    UHandle const copy = CopyText(text, &err);
    if (err != mgNoErr) {
        *ref = nullptr;
        return err;
    }
    // The true marks the reference as a two-button dialog, matching the message kind.
    return SendAlert(conn, kFPServerTwoButtonAlert, FPPFindVIRefOfVI(conn, vi), copy, first, second,
                     {wordA, wordB, wordC}, new (std::nothrow) FPDialogAsyncRef(record, true), ref);
}

MgErr FPPSendKnownNBDialog(FPServerConnection* conn, unsigned char const* text, unsigned char const* button,
                           uint32_t wordA, uint32_t wordB, uint32_t wordC, ExecPostedProcRec* record,
                           FPAsyncRef** ref) {
    *ref = nullptr;
    MgErr err = mgNoErr;
    UHandle const copy = TextOf(text, &err);
    if (err != mgNoErr)
        return err;
    // Uses the two-button message with no second button text and a VI reference of 0, as it is
    // given no VI. Its own reference class sets it apart from an ordinary dialog.
    return SendAlert(conn, kFPServerTwoButtonAlert, 0, copy, button, nullptr, {wordA, wordB, wordC},
                     new (std::nothrow) FPKnownNBDialogAsyncRef(record), ref);
}

// Cancels without deleting the reference here; null is accepted and ignored.
extern "C" void KillFPAsyncRef(FPAsyncRef* ref) {
    if (ref)
        ref->UserCancel();
}

// The first three hooks are plain stores; only the slot installation can report an error, and by
// then the others are already in place.
MgErr InstallFPPDialogs() {
    FPConnWriteQueElm::SetPendingRefProc(FinishDroppedRef);
    GetMainEventServices().fppFindDialogConnection = FindDialogConnection;
    gRemotePanelDialogSender.store(SendRemotePanelDialog);
    static const GenCallbackSlot kSlots[] = {ZB_GEN_SLOT(725, KillFPAsyncRef)};
    return InstallGenCallbackSlots(kSlots, sizeof kSlots / sizeof kSlots[0]);
}
