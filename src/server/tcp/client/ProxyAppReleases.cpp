// The releases of VI, object and target references the proxy holds on the other
// engine: the pair goes and the other engine is told, without waiting for
// an answer; the last reference of a proxy callee purges it.
#include "context/app/ZBTargetRef.h"
#include "exec/dataspace/DataSpace.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/CookieJar.h"
#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/client/ProxyApp.h"
#include "server/tcp/connection/TSWritePump.h"
#include "server/vis/dispatch/ZBObjRef.h"
#include "server/vis/refs/PxCallee.h"
#include "server/vis/refs/VIRef.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/tcpserver";
constexpr uint32_t kReentrantFlags = 0x01000020;
// An object reference made for a control, which the VI keeps.
constexpr uint32_t kImplicitObjRef = 0x80000;
constexpr int32_t kCallRunning = 4;

// A remote call waits in the data space: its caller's element is, or will
// be, back on a run queue to end the call there.
bool CallRunsIn(DataSpace* ds) {
    PxCalleeCall const* const call = ds ? PxCalleeCallOf(ds->Header()) : nullptr;
    return call && call->state == kCallRunning;
}

// The pair of the local object reference removed and, with tell, the other
// engine told.
void DropObjPair(ClientConnection* conn, ZBObjReference_t local, bool tell) {
    uint32_t const remote = conn ? conn->refPairs.objs.FindRemote(local, true) : 0;
    if (remote && tell)
        TSSendMessage(conn, kTSReleaseObjRef, remote, nullptr);
}

}  // namespace

MgErr ProxyApp::Release(VIRef* ref) {
    // A remote Run that disposed of the reference has let the server's twin
    // go already; the pair goes all the same, or it would name this cookie
    // once freed.
    if (m_connInfo)
        if (uint32_t const remote = m_connInfo->refPairs.vis.FindRemote(ref->cookie, true);
            remote && !(ref->flags & kViroRemoteRunDone))
            TSSendMessage(m_connInfo, kTSReleaseRef, remote, nullptr);
    if (m_viroRefCount > 0)
        --m_viroRefCount;
    VirtualInstrument* const vi = ref->vi;
    if (!vi || vi->GetVIType() != VirtualInstrument::kPxCalleeVI) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "ProxyApp::Release: releasing a non-pxCallee!";
        return mgArgErr;
    }
    // A data space whose call still runs stays until its caller has ended
    // the call (the VI's purge with its context, or at a later reference's
    // release, takes it).
    DataSpace* const target = ref->targetDS;
    bool const running = CallRunsIn(target) || CallRunsIn(vi->GetDataBlock());
    if (target && target != vi->GetDataBlock()) {
        if (!CallRunsIn(target))
            DisposePxCalleeDS(vi, target);
    } else if (vi->GetVIFlags() & kReentrantFlags) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "parallel proxyCallee with target.ds == vi->dataBlock";
    }
    ViroReleaseCore(ref);
    if (!VIHasReferencesCore(vi, nullptr) && !running)
        ReleasePxCalleeVI(vi);
    DieIfUnreferenced();
    return mgNoErr;
}

// Once the connection is unusable the other engine is told nothing, but the
// local reference still goes: kept, it would name a proxy that dies and a
// VI that is purged.
MgErr ProxyApp::ReleaseObjRef(ZBObjRef* ref) {
    MgErr const status = IsProxyUsable(this);
    // An implicit reference stays: its VI's release of its references
    // destroys it.
    if (ref->GetObroFlags() & kImplicitObjRef)
        return status;
    DropObjPair(m_connInfo, ref->cookie, status == mgNoErr);
    MgErr const err = ObroReleaseCore(ref);
    return status != mgNoErr ? status : err;
}

// An implicit reference goes with the last VI that holds it: the other
// engine lets its twin go too, else it would keep it until the connection
// ends. Its pair goes with it: a later reply must not find the freed
// cookie.
MgErr ProxyApp::DestroyObjRef(ZBObjRef* ref) {
    MgErr const status = IsProxyUsable(this);
    DropObjPair(m_connInfo, ref->cookie, status == mgNoErr);
    MgErr const err = ObroReleaseCore(ref);
    return status != mgNoErr ? status : err;
}

void ProxyApp::DropObjStandIns() {
    if (m_connInfo) {
        CRefPairBase& objs = m_connInfo->refPairs.objs;
        bool const tell = IsProxyUsable(this) == mgNoErr;
        uint32_t remote = 0;
        while (objs.GetPair(objs.Count() - 1, nullptr, &remote)) {
            objs.RemoveAt(objs.Count() - 1);
            if (tell)
                TSSendMessage(m_connInfo, kTSReleaseObjRef, remote, nullptr);
        }
    }
    // Also those an earlier end of the connection left to their VI.
    CookieArray cookies;
    if (!gZBObjRefJar.IsValid() || gZBObjRefJar.GetCookies(cookies) != mgNoErr)
        return;
    for (int32_t i = 0; i < cookies.Size(); ++i) {
        ZBObjRef* ref = nullptr;
        if (ZBObjRefResolve(cookies[i], &ref) == mgNoErr && ref->owner == this)
            ObroReleaseCore(ref);
    }
}

MgErr ProxyApp::DestroyZBTargetRef(ZBTargetRef* ref) {
    MgErr const status = IsProxyUsable(this);
    if (status == mgNoErr && !(ref->GetObroFlags() & kImplicitObjRef))
        if (uint32_t const remote = m_connInfo->refPairs.targets.FindRemote(ref->Cookie(), true))
            TSSendMessage(m_connInfo, kTSReleaseZBTargetRef, remote, nullptr);
    ObroReleaseCore(ref);
    return status;
}

MgErr ProxyApp::ReleaseZBTargetRef(ZBTargetRef* ref) {
    return DestroyZBTargetRef(ref);
}

// A project reference here names no cookie (this target has no project
// side): it has no pair to remove, and its holder releases it.
MgErr ProxyApp::DestroyProjRef(ProjRef*) {
    return IsProxyUsable(this);
}

MgErr ProxyApp::ReleaseProjRef(ProjRef* ref) {
    return DestroyProjRef(ref);
}
