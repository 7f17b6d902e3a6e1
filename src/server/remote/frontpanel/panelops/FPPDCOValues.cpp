/*
 * Sends one update message per table entry, in index order; a null data space or an empty table
 * sends nothing and returns mgNoErr.
 */
#include "server/remote/frontpanel/panelops/FPPDCOValues.h"

#include "server/remote/frontpanel/connection/FPConnection.h"

MgErr FPPSendDCOValues(FPServerConnection* conn, DSHeader const* ds, uint32_t viRefS) {
    MgErr err = mgNoErr;
    for (int32_t i = 0; ds && err == mgNoErr && i < ds->dcoCount; ++i) {
        FPMsgInfo msg;
        conn->InitMsgInfo(&msg, kFPServerDCOUpdate, 0, viRefS);
        msg.params[0] = static_cast<uintptr_t>(i);
        err = conn->SendPacket(&msg, 0);
    }
    return err;
}
