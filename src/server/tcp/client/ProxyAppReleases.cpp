// The releases of VI and object references the proxy holds on the other
// engine: the pair goes and the other engine is told, without waiting for
// an answer; the last reference of a proxy callee purges it.
#include "manager/report/DebugStream.h"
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

// The pair of the local object reference removed and the other engine told.
void ReleaseRemoteObj(ClientConnection* conn, ZBObjReference_t local) {
    if (uint32_t const remote = conn->refPairs.objs.FindRemote(local, true))
        TSSendMessage(conn, kTSReleaseObjRef, remote, nullptr);
}

}  // namespace

MgErr ProxyApp::Release(VIRef* ref) {
    if (m_connInfo && !(ref->flags & kViroRemoteRunDone))
        if (uint32_t const remote = m_connInfo->refPairs.vis.FindRemote(ref->cookie, true))
            TSSendMessage(m_connInfo, kTSReleaseRef, remote, nullptr);
    if (m_viroRefCount > 0)
        --m_viroRefCount;
    VirtualInstrument* const vi = ref->vi;
    if (!vi || vi->GetVIType() != VirtualInstrument::kPxCalleeVI) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "ProxyApp::Release: releasing a non-pxCallee!";
        return mgArgErr;
    }
    if (ref->targetDS && ref->targetDS != vi->GetDataBlock())
        DisposePxCalleeDS(vi, ref->targetDS);
    else if (vi->GetVIFlags() & kReentrantFlags)
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "parallel proxyCallee with target.ds == vi->dataBlock";
    ViroReleaseCore(ref);
    if (!VIHasReferencesCore(vi, nullptr))
        ReleasePxCalleeVI(vi);
    DieIfUnreferenced();
    return mgNoErr;
}

MgErr ProxyApp::ReleaseObjRef(ZBObjRef* ref) {
    if (MgErr const err = IsProxyUsable(this))
        return err;
    if (ref->GetObroFlags() & kImplicitObjRef)
        return mgNoErr;
    ReleaseRemoteObj(m_connInfo, ref->cookie);
    return ObroReleaseCore(ref);
}

MgErr ProxyApp::DestroyObjRef(ZBObjRef* ref) {
    if (MgErr const err = IsProxyUsable(this))
        return err;
    if (!(ref->GetObroFlags() & kImplicitObjRef))
        ReleaseRemoteObj(m_connInfo, ref->cookie);
    return ObroReleaseCore(ref);
}
