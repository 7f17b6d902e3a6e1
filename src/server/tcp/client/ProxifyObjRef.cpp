/*
 * Replaces references that came from another engine with local ones and records each pair on the
 * client connection. ProxifyRecord and ProxifyValue walk a value by its type and pass each
 * reference word to the connection's proxifier; for a client connection that is ProxifyObjRef,
 * which picks a step by the class of the refnum. A step makes the local reference and adds the
 * pair, undoing the first when the second fails. The steps leave the value alone on failure; it is
 * the walk that clears it.
 */
#include "server/tcp/client/ProxifyObjRef.h"

#include "context/app/AppRefCore.h"
#include "context/app/TargetRefRequests.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringCPStr.h"
#include "server/net/Connection.h"
#include "server/base/ZBObjClassTable.h"
#include "server/panel/RZBObjectReferenceMapping.h"
#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/client/ProxyApp.h"
#include "server/tcp/client/ProxyCalleeVIRef.h"
#include "server/tcp/client/ProxyZBObjRef.h"
#include "server/tcp/server/TSObjRefWalk.h"
#include "server/vis/dispatch/ZBObjRef.h"
#include "server/vis/refs/VIRef.h"
#include "typedesc/refnum/TDZBObjRefnum.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr uint16_t kAppClass = 1;
constexpr uint16_t kVIClass = 2;
constexpr uint16_t kProjectClass = 74;
constexpr uint16_t kTargetClass = 91;
// A stand-in made for a reference found in data: the VI keeps it.
constexpr uint32_t kImplicitObjRef = 0x80000;

// Makes a new local VI reference at each call, without first looking for a pair as the application
// and object steps do. With an owner VI the reference is to that VI; without one a new proxy
// callee is made under the application's cookie.
MgErr ProxifyVIRef(ProxifyContext const& ctx, Connection* conn, uint32_t remote, uint16_t classId,
                   uint32_t* local) {
    auto* const c = static_cast<ClientConnection*>(conn);
    LogVIRefProxy(remote);
    VIRef* ref = nullptr;
    if (ctx.ownerVI) {
        if (MgErr const err = MakeProxyCalleeVIRef(ctx.app, ctx.ownerVI, &ref, classId))
            return err;
    } else {
        MgErr err = mgNoErr;
        uint32_t const app = FindAppRefCookie(ctx.app, &err);
        if (err)
            return err;
        // The arguments carry only the remote number and no VI name, so the callee gets a fixed
        // one-part name: length byte 2, then px.
        CPStrList names;
        if (MgErr const e = names.Insert(reinterpret_cast<unsigned char const*>("\x02" "px"), -1))
            return e;
        if (MgErr const e = NewProxyCalleeVIRef(app, names, TDR(), false, &ref))
            return e;
    }
    // Without its pair the local reference could not be traced to the remote one, so it is
    // released again and *local stays unwritten.
    if (MgErr const err = c->refPairs.vis.AddPair(ref->cookie, remote)) {
        VIRefRelease(ref->cookie);
        return err;
    }
    *local = ref->cookie;
    return mgNoErr;
}

MgErr ProxifyOtherRef(ProxifyContext const& ctx, Connection* conn, uint32_t remote, uint16_t classId,
                      uint32_t* local) {
    auto* const c = static_cast<ClientConnection*>(conn);
    // A remote object met before keeps its local reference; 0 from FindLocal means there is no
    // pair yet.
    if ((*local = c->refPairs.objs.FindLocal(remote)))
        return mgNoErr;
    ZBObjRef* ref = nullptr;
    if (MgErr const err = NewProxyZBObjRef(ctx.app, ctx.ownerVI, classId, &ref, kImplicitObjRef))
        return err;
    if (MgErr const err = c->refPairs.objs.AddPair(ref->cookie, remote)) {
        ObroReleaseCore(ref);
        return err;
    }
    *local = ref->cookie;
    return mgNoErr;
}

MgErr ProxifyAppRef(ProxyApp* proxy, ClientConnection* c, uint32_t remote, uint32_t* local) {
    // ProxifyAppRefOfProxy passes a null connection when the proxy has none, so both arguments are
    // checked here too.
    if (!proxy || !c)
        return mgArgErr;
    if ((*local = c->refPairs.apps.FindLocal(remote)))
        return mgNoErr;
    if (MgErr const err = MakeAppRefCookie(proxy, local))
        return err;
    if (MgErr const err = c->refPairs.apps.AddPair(*local, remote)) {
        // The new cookie is known to nobody else yet; it is disposed here, and *local is cleared
        // so that the caller cannot pick up a dead one.
        gAppRefJar.DisposeCookie(*local);
        *local = 0;
        return err;
    }
    return mgNoErr;
}

MgErr ProxifyClientAppRef(ProxifyContext const& ctx, Connection* conn, uint32_t remote, uint16_t, uint32_t* local) {
    return ProxifyAppRef(ctx.app, static_cast<ClientConnection*>(conn), remote, local);
}

// In the order of ProxifySteps: application, VI, project or target, any other object. The null
// third step makes ProxifyByKind answer mgNotSupported.
constexpr ProxifySteps kClientSteps{ProxifyClientAppRef, ProxifyVIRef, nullptr, ProxifyOtherRef};

bool IsAClassOf(int32_t classId, uint16_t of) {
    // The range is checked before the cast to 16 bits, which would wrap: 65538 would turn into 2,
    // the VI class.
    return classId > 0 && classId <= 0xFFFF && ZBObjClassIsA(static_cast<uint16_t>(classId), of);
}

// The walk hands each reference word to the connection's proxifier. A word
// it cannot make local is cleared, so that no number of the other engine's
// is left to name a reference of this one, and the walk goes on.
struct ProxifyWalk {
    ConnProxifyingProc proc;
    void* context;
    Connection* conn;
    // WalkStep hides failures from the walk, so the first one is kept here for ProxifyValue to
    // return.
    MgErr firstErr = mgNoErr;
};

// Returns mgNoErr even when the proxifier fails, since an error would be the walk's signal to stop
// and leave later words with remote numbers.
MgErr WalkStep(void* ref, TDR const& type, void* walk, ConnInfo*) {
    auto* const w = static_cast<ProxifyWalk*>(walk);
    auto* const word = static_cast<uint32_t*>(ref);
    if (MgErr const err = w->proc(word, type, w->context, w->conn)) {
        *word = 0;
        if (w->firstErr == mgNoErr)
            w->firstErr = err;
    }
    return mgNoErr;
}

}  // namespace

MgErr ProxifyObjRef(uint32_t* value, TDR const& type, void* context, Connection* conn) {
    auto const* const ctx = static_cast<ProxifyContext const*>(context);
    // The steps of kClientSteps cast conn to ClientConnection without a check of their own, so its
    // type has to be proved here.
    if (!value || !ctx || !ctx->app || !dynamic_cast<ClientConnection*>(conn))
        return mgArgErr;
    return ProxifyByKind(kClientSteps, value, type, *ctx, conn);
}

MgErr ProxifyByKind(ProxifySteps const& steps, uint32_t* value, TDR const& type, ProxifyContext const& ctx,
                    Connection* conn) {
    // The class comes from the value's type descriptor, not from the remote number, which says
    // nothing about it on this side.
    uint16_t const classId = TDRZBObjRefnum(type.GetTDImpPtr(), 1).GetClassId();
    ProxifyStep step = steps.object;
    if (ZBObjClassIsA(classId, kAppClass))
        step = steps.app;
    else if (ZBObjClassIsA(classId, kVIClass))
        step = steps.vi;
    else if (ZBObjClassIsA(classId, kProjectClass) || ZBObjClassIsA(classId, kTargetClass))
        step = steps.projectOrTarget;
    if (!step)
        return mgNotSupported;
    uint32_t local = 0;
    MgErr const err = step(ctx, conn, *value, classId, &local);
    // The step writes to a separate variable, so a failed one cannot leave a half-made value
    // behind.
    if (err == mgNoErr)
        *value = local;
    return err;
}

// The connection handed in may be of another kind, so the pairs are looked up on the proxy's own
// client connection instead.
MgErr ProxifyAppRefOfProxy(ProxifyContext const& ctx, Connection*, uint32_t remote, uint16_t, uint32_t* local) {
    return ProxifyAppRef(ctx.app, ctx.app ? ctx.app->m_connInfo : nullptr, remote, local);
}

void LogVIRefProxy(uint32_t remote) {
    DebugStream("server/tcpserver", __LINE__, _rcsid_, kDPrintf)
        << "ProxifyObjRef: need to create proxy for VI Ref " << remote;
}

MgErr MappedObjRef(ZBObjReferenceInfo const& info, uint16_t classId, VirtualInstrument* ownerVI, uint32_t* local) {
    *local = 0;
    if (info.local) {
        ZBObjRef* ref = nullptr;
        // A cookie that no longer resolves and one of an unrelated class get the same error, with
        // *local still 0.
        if (ZBObjRefResolve(info.local, &ref) != mgNoErr || !IsAClassOf(ref->classId, classId))
            return kObroBadRefErr;
        *local = info.local;
        return mgNoErr;
    }
    // Success with *local at 0 tells the caller that there is no local reference yet and that one
    // may be made on the owner VI.
    return ownerVI && IsAClassOf(info.words[1], classId) ? MgErr{mgNoErr} : MgErr{mgArgErr};
}

MgErr ProxifyValue(TDR const& type, void* data, ProxifyContext const& context, Connection* conn) {
    ConnProxifyingProc const proc = conn ? conn->GetProxifyingProc() : nullptr;
    if (!proc)
        return mgNotSupported;
    // The proxifier takes its context as a plain void pointer, hence the const_cast; ProxifyObjRef
    // reads it back as const.
    ProxifyWalk walk{proc, const_cast<ProxifyContext*>(&context), conn};
    MgErr const err = VisitAllObjRefs(type, data, WalkStep, &walk, nullptr, 0);
    // An error of the walk itself wins over one noted for a single reference.
    return err != mgNoErr ? err : walk.firstErr;
}

MgErr ProxifyRecord(ZBObjParamRec& rec, ProxifyContext const& context, Connection* conn) {
    if (!(rec.flags & ZBObjParamRec::kGet) || !rec.data || !rec.type)
        return mgNoErr;
    return ProxifyValue(*static_cast<TDR const*>(rec.type), rec.data, context, conn);
}

MgErr MakeProxyCalleeVIRef(AppRefCore* app, VirtualInstrument* ownerVI, VIRef** out, int32_t classId) {
    *out = nullptr;
    auto* const proxy = dynamic_cast<ProxyApp*>(app);
    if (!proxy || !ownerVI || ownerVI->GetVIType() != VirtualInstrument::kPxCalleeVI)
        return mgArgErr;
    MgErr err = mgNoErr;
    uint32_t const cookie = FindAppRefCookie(app, &err);
    if (err)
        return err;
    if (MgErr const e = NewVIRef(ownerVI, cookie, out, classId))
        return e;
    // Counted only once the reference exists. While the count is not 0, ProxyApp::Referenced holds
    // and the proxy is not deleted.
    ++proxy->m_viroRefCount;
    return mgNoErr;
}

uint32_t FindAppRefCookie(AppRefCore* app, MgErr* err) {
    // 0 is never a valid cookie here, so a null application and one not in the jar give the same
    // error.
    uint32_t const cookie = app ? gAppRefJar.FindCookie(app) : 0;
    *err = cookie ? mgNoErr : MgErr{mgArgErr};
    return cookie;
}

MgErr MakeAppRefCookie(AppRefCore* app, uint32_t* cookie) {
    *cookie = app ? gAppRefJar.NewCookie(app) : 0;
    return *cookie ? mgNoErr : MgErr{mFullErr};
}
