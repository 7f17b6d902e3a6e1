#include "server/tcp/client/ProxyCalleeReset.h"

#include "editor/events/EventPosting.h"
#include "exec/code/VIRunSteps.h"
#include "manager/threads/ThreadManager.h"
#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/client/ProxyApp.h"
#include "server/tcp/client/ProxyCalleeAsyncRef.h"
#include "server/tcp/connection/TSWritePump.h"
#include "server/vis/refs/PxCallee.h"
#include "server/vis/refs/VIRef.h"

namespace {

constexpr int32_t kAnyLevel = -1;

ProxyApp* OwnerProxy(VIReference_t localVIRef) {
    VIRef const* const ref = ResolveVIRef(localVIRef);
    return dynamic_cast<ProxyApp*>(ref ? ref->owner : nullptr);
}

// A reset posted from another thread, sent while the call it was made for
// still waits in the proxy.
int32_t PostedReset(intptr_t localVIRef, intptr_t requestId, intptr_t, intptr_t) {
    auto const cookie = static_cast<VIReference_t>(localVIRef);
    ProxyApp* const proxy = OwnerProxy(cookie);
    if (!proxy)
        return 0;
    for (AsyncRef const* ref = proxy->PendingRefs(); ref; ref = ref->next)
        if (ref->requestId == static_cast<uint32_t>(requestId)) {
            ProxySendReset(proxy, cookie);
            break;
        }
    return 0;
}

}  // namespace

MgErr ProxySendReset(ProxyApp* proxy, VIReference_t localVIRef) {
    if (MgErr const err = IsProxyUsable(proxy))
        return err;
    uint32_t const remote = proxy->m_connInfo->refPairs.vis.FindRemote(localVIRef, false);
    return TSSendMessage(proxy->m_connInfo, kTSResetDownSend, remote, nullptr);
}

MgErr TSPxCalleeSendReset(DSHeader* ds) {
    PxCalleeCall const* const call = PxCalleeCallOf(ds);
    if (!call)
        return mgArgErr;
    if (ThIsStartUpThread())
        return call->pending ? ProxySendReset(OwnerProxy(call->viRef), call->viRef) : MgErr{mgArgErr};
    // The pending call is deleted on the user-interface thread only after
    // its record has let it go under the data space's rights: while the
    // record names it, its id can be read here.
    uint32_t requestId = 0;
    VIReference_t cookie = 0;
    {
        DSRightsHold const lock(ds);
        if (!call->pending)
            return mgArgErr;
        requestId = static_cast<ProxyCalleeAsyncRef const*>(call->pending)->requestId;
        cookie = call->viRef;
    }
    return WPostUserProc(PostedReset, 0, 0, static_cast<intptr_t>(cookie), static_cast<intptr_t>(requestId), 0, 0,
                         kAnyLevel, nullptr);
}
