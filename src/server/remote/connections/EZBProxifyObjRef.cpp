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

MgErr ProxifyVIRef(ProxifyContext const& ctx, Connection*, uint32_t remote, uint16_t classId, uint32_t* local) {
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

MgErr ProxifyObject(ProxifyContext const& ctx, Connection*, uint32_t remote, uint16_t classId, uint32_t* local) {
    ZBObjReferenceInfo info{};
    if (MgErr const err = MappedRecord(remote, &info))
        return err;
    if (MgErr const err = MappedObjRef(info, classId, ctx.ownerVI, local); err || *local)
        return err;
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

// A project-side or target refnum gets none: an object reference's cookie
// would be looked up in the other kind's jar.
constexpr ProxifySteps kHostTargetSteps{ProxifyAppRefOfProxy, ProxifyVIRef, nullptr, ProxifyObject};

}  // namespace

MgErr EZBProxifyObjRef(uint32_t* value, TDR const& type, void* context, Connection* conn) {
    auto const* const ctx = static_cast<ProxifyContext const*>(context);
    if (!value || !ctx || !ctx->app || !dynamic_cast<RTConnection*>(conn))
        return mgArgErr;
    return ProxifyByKind(kHostTargetSteps, value, type, *ctx, conn);
}
