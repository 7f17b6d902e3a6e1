/*
 * Finds the VI behind a reference and the number the other engine knows that reference by,
 * resolving it locally first and then looking it up in the pairs of the proxy's connection.
 */
#include "server/tcp/client/RemoteObjOwner.h"

#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/client/ProxyApp.h"
#include "server/vis/refs/VIRef.h"

MgErr FindRemoteObjOwner(ProxyApp* proxy, VIReference_t const* vi, ZBObjReference_t const* obj,
                         RemoteObjOwner* out) {
    *out = RemoteObjOwner{};
    // The proxy must have a connection here, since its pairs are consulted directly.
    ClientConnection* const c = proxy->m_connInfo;
    ZBObjRef* owner = nullptr;
    if (VIRef const* const ref = vi && *vi ? ResolveVIRef(*vi) : nullptr) {
        out->vi = ref->vi;
        out->remoteVI = c->refPairs.vis.FindRemote(*vi, false);
    } else if (obj && *obj && ZBObjRefResolve(*obj, &owner) == mgNoErr) {
        out->vi = owner->GetOwnerVI();
        out->remoteOwner = c->refPairs.objs.FindRemote(*obj, false);
    }
    return out->vi && (out->remoteVI || out->remoteOwner) ? mgNoErr : MgErr{mgArgErr};
}
