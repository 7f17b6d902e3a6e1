/*
 * Removes a client's object references for one VI and, on request, closes that client's panel.
 * FPPDisconnectRemoteClient goes from address to connection to observer to VI reference, then
 * sends the close message, cleans the mapping and closes the reference, in that order.
 */
#include "server/remote/frontpanel/panelops/FPPClientDisconnect.h"

#include <mutex>

#include "manager/net/NetAddress.h"
#include "manager/report/DebugStream.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/remote/frontpanel/connection/FPConnTable.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/panelops/FPPControl.h"
#include "server/vis/dispatch/ZBObjRef.h"
#include "server/vis/refs/VIRef.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/fppsupport";

}  // namespace

void FPPDropObjRefsOfVI(FPServerConnection* conn, VirtualInstrument* vi, char const* unresolved) {
    if (!conn)
        return;
    RZBObjectReferenceMapping& mapping = conn->ObjRefMapping();
    // Counting down keeps the indexes still to visit valid after a deletion: with entries 0, 1 and
    // 2, deleting 1 leaves 0 where it was.
    for (int32_t n = mapping.NElts() - 1; n >= 0; --n) {
        ZBObjReferenceInfo const* const info = mapping.GetNthElt(n);
        if (!info)
            continue;
        ZBObjRef* object = nullptr;
        if (ZBObjRefResolve(info->local, &object) != mgNoErr || !object) {
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << unresolved;
            mapping.DeleteNth(n);
        } else if (vi && object->GetOwnerVI() == vi) {
            mapping.DeleteNth(n);
        }
    }
}

void FPPCleanZBObjReferenceInfo(FPServerConnection* conn, VIReference_t ref) {
    // When the reference does not resolve, the VI passed on is null, and only entries that fail to
    // resolve are dropped.
    VIRef* const record = conn ? ResolveVIRef(ref) : nullptr;
    FPPDropObjRefsOfVI(conn, record ? record->vi : nullptr,
                       "FPPCleanZBObjReferenceInfo: local objRef in gObjRefMapping does not resolve!");
}

int32_t FPPDisconnectRemoteClient(VirtualInstrument* vi, unsigned char const* address, int32_t port) {
    uint32_t ip = 0;
    if (!vi || !address || NCParseIPArray(address, &ip) != mgNoErr)
        return 1;
    FPServerConnection* const conn = FindFPServerConnectionByAddress(ip, port);
    if (!conn)
        return 1;
    VIReference_t ref = 0;
    {
        // The lock covers only the lookup and the copying of the reference; the observer is not
        // used after it, and the send runs without the lock.
        std::lock_guard<std::recursive_mutex> hold(ObserversListRights());
        FPObserver* const observer = FindRemoteFPObserver(vi, conn);
        if (!observer)
            return 1;
        ref = static_cast<VIReference_t>(observer->GetVIRefS());
    }
    FPMsgInfo msg;
    conn->InitMsgInfo(&msg, kFPServerClosePanel, 0, ref);
    conn->SendPacket(&msg, 0);
    // Has to come before the close below, which releases the reference that this call resolves to
    // find the VI.
    FPPCleanZBObjReferenceInfo(conn, ref);
    FPPCloseClientVIRefOf(conn, vi, ref);
    return 0;
}
