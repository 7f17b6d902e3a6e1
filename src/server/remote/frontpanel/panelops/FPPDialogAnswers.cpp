/*
 * Finds a pending dialog by id among the connection's references, takes it out of the list, and
 * only then stores the answer, finishes it and deletes it.
 */
#include "server/remote/frontpanel/panelops/FPPDialogAnswers.h"

#include "server/panel/FPAsyncRef.h"
#include "server/remote/frontpanel/connection/FPConnection.h"

bool FPPFinishDialog(FPServerConnection* conn, uint32_t id, int32_t answer) {
    FPAsyncRefList& refs = conn->AsyncRefs();
    for (int32_t i = 0; id != 0 && i < refs.Count(); ++i) {
        // References of other kinds share the list and are passed over; an id of 0 never enters
        // the loop.
        auto* const dialog = dynamic_cast<FPDialogAsyncRef*>(refs.Nth(i));
        if (!dialog || refs.IdOf(dialog) != id)
            continue;
        if (refs.Take(id) != dialog)
            return false;
        dialog->answer = answer != 0 ? 1 : 0;
        dialog->Finish();
        delete dialog;
        return true;
    }
    return false;
}
