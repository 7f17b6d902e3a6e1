#include "server/remote/connections/EZBProxifyObjRef.h"

#include <mutex>

#include "server/panel/RZBObjectReferenceMapping.h"
#include "server/remote/connections/RTConnection.h"
#include "server/tcp/client/ProxifyObjRef.h"
#include "server/tcp/client/ProxyApp.h"
#include "server/vis/dispatch/ZBObjRef.h"
#include "server/vis/refs/VIRef.h"

namespace {

// A stand-in made from a recipe: its VI keeps it.
constexpr uint32_t kMadeObjRefFlags = 0xC0000;

MgErr ProxifyVIRef(ProxifyContext const& ctx, uint32_t remote, uint16_t classId, uint32_t* local) {
    LogVIRefProxy(remote);
    VIRef* ref = nullptr;
    if (MgErr const err = MakeProxyCalleeVIRef(ctx.app, ctx.ownerVI, &ref, classId))
        return err;
    std::lock_guard<std::mutex> const hold(EZBObjRefMappingLock());
    if (gEZBObjRefMapping)
        gEZBObjRefMapping->AddVIRefPair(ref->cookie, remote);
    *local = ref->cookie;
    return mgNoErr;
}

// The mapping's record of the remote reference, copied out under its lock.
MgErr MappedRecord(uint32_t remote, ZBObjReferenceInfo* info) {
    std::lock_guard<std::mutex> const hold(EZBObjRefMappingLock());
    return gEZBObjRefMapping ? static_cast<MgErr>(gEZBObjRefMapping->GetByRemote(remote, info)) : MgErr{mgArgErr};
}

MgErr ProxifyObject(ProxifyContext const& ctx, uint32_t remote, uint16_t classId, uint32_t* local) {
    ZBObjReferenceInfo info{};
    if (MgErr const err = MappedRecord(remote, &info))
        return err;
    if (info.local) {
        if (MgErr const err = CheckMappedObjRef(info.local, classId))
            return err;
        *local = info.local;
        return mgNoErr;
    }
    if (!ctx.ownerVI || !RecipeClassFits(info.words[1], classId))
        return mgArgErr;
    // Made outside the mapping's lock: the new reference is announced to it.
    ZBObjRef* ref = nullptr;
    if (MgErr const err = NewZBObjRef(ctx.ownerVI, info.words[0], info.words[1], kMadeObjRefFlags, info.words[2],
                                      static_cast<ZBObjSubKindEnum>(info.kind), &ref, 0))
        return err;
    bool associated = false;
    {
        std::lock_guard<std::mutex> const hold(EZBObjRefMappingLock());
        associated = gEZBObjRefMapping && gEZBObjRefMapping->AssociateLocalRefWithRemoteRef(ref->cookie, remote) == 0;
    }
    if (!associated) {
        // the release takes the reference out of the mapping, under its lock
        ObroReleaseCore(ref);
        return mgArgErr;
    }
    *local = ref->cookie;
    return mgNoErr;
}

}  // namespace

MgErr EZBProxifyObjRef(uint32_t* value, TDR const& type, void* context, Connection* conn) {
    auto const* const ctx = static_cast<ProxifyContext const*>(context);
    if (!value || !ctx || !ctx->app || !dynamic_cast<RTConnection*>(conn))
        return mgArgErr;
    uint16_t const classId = ProxifiedClassOf(type);
    uint32_t local = 0;
    MgErr err = mgNoErr;
    switch (ProxifiedKindOf(classId)) {
    case kProxifiedApp:
        err = ProxifyAppRef(ctx->app, ctx->app->m_connInfo, *value, &local);
        break;
    case kProxifiedVI:
        err = ProxifyVIRef(*ctx, *value, classId, &local);
        break;
    case kProxifiedProjectOrTarget:
        // an object reference's cookie would be read as a project's or a
        // target's
        err = mgNotSupported;
        break;
    case kProxifiedObject:
        err = ProxifyObject(*ctx, *value, classId, &local);
        break;
    }
    if (err == mgNoErr)
        *value = local;
    return err;
}
