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

MgErr ProxifyVIRef(ProxifyContext const& ctx, FPServerConnection* conn, uint32_t remote, uint16_t classId,
                   uint32_t* local) {
    LogVIRefProxy(remote);
    VIRef* ref = nullptr;
    if (MgErr const err = MakeProxyCalleeVIRef(ctx.app, ctx.ownerVI, &ref, classId))
        return err;
    conn->ObjRefMapping().AddVIRefPair(ref->cookie, remote);
    *local = ref->cookie;
    return mgNoErr;
}

// The record goes to the mapping of every other remote-panel observer's
// connection of the VI that does not name its local reference yet.
void PublishToOtherObservers(VirtualInstrument* vi, FPServerConnection* conn, ZBObjReferenceInfo const& info) {
    std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
    for (FPObserver* o = vi->GetLocalObserver(); o; o = o->next) {
        auto* const other = o->IsRemotePanelObserver() ? dynamic_cast<FPServerConnection*>(o->GetConnection()) : nullptr;
        if (other && other != conn && other->ObjRefMapping().LastIndexOf(info.local) < 0)
            other->ObjRefMapping().Add(info);
    }
}

MgErr ProxifyObject(ProxifyContext const& ctx, FPServerConnection* conn, uint32_t remote, uint16_t classId,
                    uint32_t* local) {
    RZBObjectReferenceMapping& mapping = conn->ObjRefMapping();
    ZBObjReferenceInfo info{};
    if (MgErr const err = mapping.GetByRemote(remote, &info))
        return err;
    if (info.local) {
        if (MgErr const err = CheckMappedObjRef(info.local, classId))
            return err;
        *local = info.local;
        return mgNoErr;
    }
    if (!ctx.ownerVI || !RecipeClassFits(info.words[1], classId))
        return mgArgErr;
    ZBObjReference_t made = 0;
    if (MgErr const err = ZBObjUIDGetImplicitControlRef(ctx.ownerVI, info.words[0], info.words[1], info.words[2],
                                                        static_cast<ZBObjSubKindEnum>(info.kind), &made))
        return err;
    if (mapping.AssociateLocalRefWithRemoteRef(made, remote) != 0)
        return mgArgErr;
    info.local = made;
    PublishToOtherObservers(ctx.ownerVI, conn, info);
    if (MgErr const err = FPAddToProcess(info))
        return err;
    *local = made;
    return mgNoErr;
}

}  // namespace

MgErr FPPProxifyObjRef(uint32_t* value, TDR const& type, void* context, Connection* conn) {
    auto const* const ctx = static_cast<ProxifyContext const*>(context);
    auto* const fp = dynamic_cast<FPServerConnection*>(conn);
    if (!value || !ctx || !ctx->app || !fp)
        return mgArgErr;
    uint16_t const classId = ProxifiedClassOf(type);
    uint32_t local = 0;
    MgErr err = mgNoErr;
    switch (ProxifiedKindOf(classId)) {
    case kProxifiedApp:
        err = ProxifyAppRef(ctx->app, ctx->app->m_connInfo, *value, &local);
        break;
    case kProxifiedVI:
        err = ProxifyVIRef(*ctx, fp, *value, classId, &local);
        break;
    case kProxifiedProjectOrTarget:
        // an object reference's cookie would be read as a project's or a
        // target's
        DebugStream("server/fppsupport", __LINE__, _rcsid_, kDWarnInternal)
            << "FPPProxifyObjRef : Project refs shouldn't be here";
        err = mgNotSupported;
        break;
    case kProxifiedObject:
        err = ProxifyObject(*ctx, fp, *value, classId, &local);
        break;
    }
    if (err == mgNoErr)
        *value = local;
    return err;
}
