/*
 * Turns a remote reference that arrived in a front-panel server connection's data into a local
 * one. FPPProxifyObjRef checks its arguments and hands ProxifyByKind a table with one handler for
 * each kind of reference. VI references get a new proxy that is paired in the connection's
 * mapping; object references reuse the mapped local reference or make a control reference and
 * spread its record.
 */
#include "server/remote/frontpanel/connection/FPPProxifyObjRef.h"

#include <mutex>

#include "manager/report/DebugStream.h"
#include "server/panel/FPObjRefMappings.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/panel/RZBObjectReferenceMapping.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/tcp/client/ProxifyObjRef.h"
#include "server/tcp/client/ProxyApp.h"
#include "server/vis/dispatch/ZBObjRef.h"
#include "server/vis/refs/VIRef.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

MgErr ProxifyVIRef(ProxifyContext const& ctx, Connection* conn, uint32_t remote, uint16_t classId,
                   uint32_t* local) {
    LogVIRefProxy(remote);
    VIRef* ref = nullptr;
    if (MgErr const err = MakeProxyCalleeVIRef(ctx.app, ctx.ownerVI, &ref, classId))
        return err;
    // Pairs the new local cookie with the remote value in this connection's mapping. The unchecked
    // cast relies on FPPProxifyObjRef having refused any other connection class.
    static_cast<FPServerConnection*>(conn)->ObjRefMapping().AddVIRefPair(ref->cookie, remote);
    *local = ref->cookie;
    return mgNoErr;
}

// The record goes to the mapping of every other remote-panel observer's
// connection of the VI that does not name its local reference yet.
void PublishToOtherObservers(VirtualInstrument* vi, FPServerConnection* conn, ZBObjReferenceInfo const& info) {
    std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
    for (FPObserver* o = vi->GetLocalObserver(); o; o = o->next) {
        // A null connection or one of another class makes the cast give null, so that observer is
        // passed over. The calling connection is skipped too, since its own mapping was already
        // updated.
        auto* const other = o->IsRemotePanelObserver() ? dynamic_cast<FPServerConnection*>(o->GetConnection()) : nullptr;
        if (other && other != conn)
            FPAddToConnection(other, info);
    }
}

MgErr ProxifyObject(ProxifyContext const& ctx, Connection* c, uint32_t remote, uint16_t classId, uint32_t* local) {
    auto* const conn = static_cast<FPServerConnection*>(c);
    RZBObjectReferenceMapping& mapping = conn->ObjRefMapping();
    ZBObjReferenceInfo info{};
    if (MgErr const err = mapping.GetByRemote(remote, &info))
        return err;
    // Leaves with an error, or with success when the mapped local reference can stand in. Only no
    // error together with a zero *local goes on to make a new reference.
    if (MgErr const err = MappedObjRef(info, classId, ctx.ownerVI, local); err || *local)
        return err;
    ZBObjReference_t made = 0;
    if (MgErr const err = ZBObjUIDGetImplicitControlRef(ctx.ownerVI, info.words[0], info.words[1], info.words[2],
                                                        static_cast<ZBObjSubKindEnum>(info.kind), &made))
        return err;
    // Comes before publishing, so a reference this connection's mapping refuses never reaches
    // another connection or the process.
    if (mapping.AssociateLocalRefWithRemoteRef(made, remote) != 0)
        return mgArgErr;
    // The record was read before the new reference existed, so it must be given the reference
    // before it is passed on.
    info.local = made;
    PublishToOtherObservers(ctx.ownerVI, conn, info);
    if (MgErr const err = FPAddToProcess(info))
        return err;
    *local = made;
    return mgNoErr;
}

// A project-side or target refnum gets none: an object reference's cookie
// would be looked up in the other kind's jar.
MgErr RefuseProjectRef(ProxifyContext const&, Connection*, uint32_t, uint16_t, uint32_t*) {
    DebugStream("server/fppsupport", __LINE__, _rcsid_, kDWarnInternal)
        << "FPPProxifyObjRef : Project refs shouldn't be here";
    return mgNotSupported;
}

// The initialiser is positional, and the three handlers defined here share one signature, so
// swapping two of them would still compile.
constexpr ProxifySteps kFrontPanelSteps{ProxifyAppRefOfProxy, ProxifyVIRef, RefuseProjectRef, ProxifyObject};

}  // namespace

MgErr FPPProxifyObjRef(uint32_t* value, TDR const& type, void* context, Connection* conn) {
    auto const* const ctx = static_cast<ProxifyContext const*>(context);
    // ownerVI is not checked here; a missing one is left to the handlers.
    if (!value || !ctx || !ctx->app || !dynamic_cast<FPServerConnection*>(conn))
        return mgArgErr;
    return ProxifyByKind(kFrontPanelSteps, value, type, *ctx, conn);
}
