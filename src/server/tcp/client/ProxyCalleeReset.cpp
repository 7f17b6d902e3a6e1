#include "server/tcp/client/ProxyCalleeReset.h"

#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/client/ProxyApp.h"
#include "server/tcp/connection/TSWritePump.h"
#include "server/vis/refs/PxCallee.h"
#include "server/vis/refs/VIRef.h"

MgErr ProxySendReset(ProxyApp* proxy, VIReference_t localVIRef) {
    if (MgErr const err = IsProxyUsable(proxy))
        return err;
    uint32_t const remote = proxy->m_connInfo->refPairs.vis.FindRemote(localVIRef, false);
    return TSSendMessage(proxy->m_connInfo, kTSResetDownSend, remote, nullptr);
}

MgErr TSPxCalleeSendReset(DSHeader* ds) {
    PxCalleeCall const* const call = PxCalleeCallOf(ds);
    if (!call || !call->pending)
        return mgArgErr;
    VIRef const* const ref = ResolveVIRef(call->viRef);
    return ProxySendReset(dynamic_cast<ProxyApp*>(ref ? ref->owner : nullptr), call->viRef);
}
