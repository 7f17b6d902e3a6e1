// The type casts of object, VI and target references the proxy holds: the other
// engine is asked to cast its twin, and the cast holds when it answers with
// that same reference.
#include <new>

#include "context/app/ZBTargetRef.h"
#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/client/ProxyApp.h"
#include "server/tcp/client/RemoteRefAsyncRefs.h"
#include "server/tcp/message/TSBodyFields.h"
#include "server/tcp/connection/TSWritePump.h"
#include "server/vis/dispatch/ZBObjRef.h"
#include "server/vis/refs/VIRef.h"

namespace {

// The cast of the local reference's twin in the pairs of the kind, sent as
// msgId: 1 without twin.
MgErr SendTypeCast(ProxyApp* proxy, CRefPairBase& pairs, uint32_t local, TDR const& from, TDR const& to, int32_t mode,
                   uint32_t msgId, TypeCastAsyncRef** async) {
    uint32_t const remote = pairs.FindRemote(local, false);
    if (!remote)
        return mgArgErr;
    auto* const ref = new (std::nothrow) TypeCastAsyncRef(proxy, local, remote, msgId);
    if (!ref)
        return mFullErr;
    ClientConnection* const conn = proxy->m_connInfo;
    int32_t const oldForm = TSPeerOldForm(conn->peerVersion);
    TCPServerPacket packet;
    MgErr const sent = TSSendReply(conn, packet, msgId, ref->requestId, [&](bool) {
        packet.PutLong(remote);
        packet.PutTypeDescriptor(from, oldForm);
        packet.PutTypeDescriptor(to, oldForm);
        packet.PutLong(static_cast<uint32_t>(mode));
    });
    return QueueOrDiscardAsyncRef(proxy, sent, ref, async);
}

}  // namespace

MgErr ProxyApp::TypeCastObjRef(ZBObjRef* ref, TDR const& from, TDR const& to, int32_t mode, unsigned char***,
                               unsigned char*, TypeCastAsyncRef** async) {
    if (MgErr const err = IsProxyUsable(this))
        return err;
    return SendTypeCast(this, m_connInfo->refPairs.objs, ref ? ref->cookie : 0, from, to, mode, kTSTypeCastObjSend,
                        async);
}

MgErr ProxyApp::TypeCastVIRef(VIRef* ref, TDR const& from, TDR const& to, int32_t mode, unsigned char***,
                              unsigned char*, TypeCastAsyncRef** async) {
    if (MgErr const err = IsProxyUsable(this))
        return err;
    return SendTypeCast(this, m_connInfo->refPairs.vis, ref ? ref->cookie : 0, from, to, mode, kTSVITypeCastObjSend,
                        async);
}

MgErr ProxyApp::TypeCastZBTargetRef(ZBTargetRef* ref, TDR const* from, TDR const* to, int32_t mode, unsigned char***,
                                    unsigned char*, TypeCastAsyncRef** async) {
    if (MgErr const err = IsProxyUsable(this))
        return err;
    return SendTypeCast(this, m_connInfo->refPairs.targets, ref ? ref->Cookie() : 0, from ? *from : TDR(),
                        to ? *to : TDR(), mode, kTSTypeCastZBTargetRefSend, async);
}

// A project reference here names no cookie (this target has no project
// side), so it has no twin to cast.
MgErr ProxyApp::TypeCastProjRef(ProjRef*, TDR const&, TDR const&, int32_t, unsigned char***, unsigned char*,
                                TypeCastAsyncRef**) {
    if (MgErr const err = IsProxyUsable(this))
        return err;
    return mgArgErr;
}
