// A VI opened by path while a debugging client serves its context: the
// client is offered the VI with its hierarchy (kFPServerDbgDownloadVI for
// the VI itself) and, when the opener waits, the open completes on the
// client's answer that names the pending reference again.
#include <new>

#include "server/panel/FPAsyncRef.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/debug/FPDebugTransfer.h"
#include "server/remote/frontpanel/debug/RDProtocolGlobals.h"
#include "server/vis/refs/AppRefs.h"
#include "vi/VirtualInstrument.h"

MgErr RDGetVIRef(VirtualInstrument* vi, AppRefCore* owner, AsyncRef** pending) {
    if (pending)
        *pending = nullptr;
    // A VI already debugged, or a clone, is never offered.
    if (!vi || vi->IsClone() || RDFindVIConnection(vi))
        return mgNoErr;
    FPServerConnection* const conn = RDFindContextConnection(vi->GetContext());
    if (!conn)
        return mgNoErr;
    RDGetVIAsyncRef* rdRef = nullptr;
    uint32_t id = 0;
    MgErr err = mgNoErr;
    if (pending) {
        rdRef = new (std::nothrow) RDGetVIAsyncRef(owner);
        FPRDGetVIAsyncRef* fpRef = nullptr;
        err = rdRef ? CreateFPRDGetVIPartner(rdRef, conn, &conn->AsyncRefs(), vi, &fpRef) : MgErr{mFullErr};
        if (!err && (id = conn->AsyncRefs().Add(fpRef)) == 0)
            err = mFullErr;
    }
    if (!err)
        err = FPPSendHierarchy(conn, vi, kFPServerDbgDownloadVI, id);
    if (err) {
        FPMsgInfo refusal;
        conn->InitMsgInfo(&refusal, kFPServerVIError, 0, 0);
        refusal.error = err;
        if (conn->SendPacket(&refusal, 0) != mgNoErr)
            conn->Close(mgArgErr);
        delete rdRef;
        return err;
    }
    if (!rdRef)
        return mgNoErr;
    AsyncRefListAppend(owner, rdRef);
    *pending = rdRef;
    return ncInProgress;
}

bool FPPFinishAsyncRef(FPServerConnection* conn, uint32_t id) {
    FPAsyncRef* const ref = id ? conn->AsyncRefs().Take(id) : nullptr;
    if (!ref)
        return false;
    ref->Finish();
    delete ref;
    return true;
}
