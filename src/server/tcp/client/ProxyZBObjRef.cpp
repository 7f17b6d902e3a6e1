#include "server/tcp/client/ProxyZBObjRef.h"

#include <new>

#include "manager/report/DebugStream.h"
#include "server/tcp/client/ProxyApp.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

void Note(int line, char const* what) {
    DebugStream("server/tcpserver", line, _rcsid_, kDWarn) << what;
}

}  // namespace

ProxyZBObjRef::ProxyZBObjRef(ProxyApp* proxy, VirtualInstrument* vi, int32_t classId)
    : ZBObjRef(proxy, vi, 0, classId) {}

int32_t ProxyZBObjRef::GetObjIndex() {
    Note(__LINE__, "ProxyZBObjRef::GetObjIndex");
    return -1;
}

void ProxyZBObjRef::SetObjIndex(int32_t) {
    Note(__LINE__, "ProxyZBObjRef::SetObjIndex");
}

ZBObjSubKindEnum ProxyZBObjRef::GetObjSubKind() {
    Note(__LINE__, "ProxyZBObjRef::GetObjSubKind");
    return kZBObjSubKindNone;
}

void ProxyZBObjRef::SetObjSubKind(ZBObjSubKindEnum) {
    Note(__LINE__, "ProxyZBObjRef::SetObjSubKind");
}

MgErr NewProxyZBObjRef(ProxyApp* proxy, VirtualInstrument* vi, int32_t classId, ZBObjRef** out, uint32_t flags) {
    *out = nullptr;
    if (!proxy || !vi || vi->GetVIType() != VirtualInstrument::kPxCalleeVI)
        return mgArgErr;
    auto* const ref = new (std::nothrow) ProxyZBObjRef(proxy, vi, classId);
    if (!ref)
        return mFullErr;
    ref->SetObroFlags(flags);
    ref->cookie = gZBObjRefJar.NewCookie(ref);
    if (!ref->cookie) {
        delete ref;
        return mFullErr;
    }
    {
        VIObjRefListLock const lock(vi->ObjRefs());
        vi->ObjRefs().Cookies().Insert(static_cast<int32_t>(ref->cookie), GenericList<int32_t>::kEnd);
    }
    *out = ref;
    return mgNoErr;
}
