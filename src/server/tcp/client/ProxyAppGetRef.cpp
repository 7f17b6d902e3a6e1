// Opening a VI reference on the other engine: the local reference to the
// VI's proxy callee is made first, the open goes out, and its reply pairs
// the two (or lets the local one go). The open options must ask for a
// native open (0x100) here; only the low six travel.
#include <new>

#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringCPStr.h"
#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/client/GetVIRefRequest.h"
#include "server/tcp/client/ProxyApp.h"
#include "server/tcp/client/ProxyCalleeVIRef.h"
#include "server/tcp/client/RemoteGetVIAsyncRef.h"
#include "server/tcp/message/TSRefBodies.h"
#include "server/vis/refs/VIRef.h"

static const char _rcsid_[] = "";

namespace {

constexpr uint32_t kNativeOpen = 0x100;
constexpr MgErr kBadAppRefErr = 1025;

// The open by the names, or by the path (names then hold its last
// component).
MgErr GetRefCommon(ZBAppReference_t* app, CPStrList const& names, Path_t** path, TDR const& type, uint32_t options,
                   LStr** pw, VIRef** out, GetVIAsyncRef** async) {
    if (out)
        *out = nullptr;
    if (async)
        *async = nullptr;
    if (!(options & kNativeOpen)) {
        DebugStream("server/tcpserver", __LINE__, _rcsid_, kDWarn)
            << "ProxyApp_GetRefCommon: non native caller to ProxyApp_GetRefCommon";
        return mgArgErr;
    }
    ZBAppReference_t const cookie = app ? *app : kNoRefCookie;
    auto* const proxy = dynamic_cast<ProxyApp*>(ResolveZBAppRef(cookie));
    if (!proxy)
        return kBadAppRefErr;
    if (MgErr const err = IsProxyUsable(proxy))
        return err;
    VIRef* ref = nullptr;
    if (MgErr const err = NewProxyCalleeVIRef(cookie, names, type, true, &ref))
        return err;
    VIReference_t const local = ref->cookie;
    auto* const waiting = new (std::nothrow) RemoteGetVIAsyncRef(proxy, local);
    uint32_t const sentOptions = options & kTSOpenOptionsMask;
    MgErr const sent = !waiting ? MgErr{mFullErr}
                                : SendGetVIRefRequest(proxy->m_connInfo, names, path, &type, sentOptions, pw,
                                                      waiting->requestId);
    if (sent != mgNoErr) {
        delete waiting;
        VIRefRelease(local);
        return sent;
    }
    if (out)
        *out = ref;
    return QueueOrDiscardAsyncRef(proxy, mgNoErr, waiting, async);
}

}  // namespace

MgErr ProxyApp::GetRefByName(ZBAppReference_t* app, CPStrList const& name, TDR const& type, uint32_t options, LStr** pw,
                             VirtualInstrument*, VIRef** out, unsigned char*, GetVIAsyncRef** async) {
    return GetRefCommon(app, name, nullptr, type, options, pw, out, async);
}

MgErr ProxyApp::GetRefByPath(ZBAppReference_t* app, Path_t** path, TDR const& type, uint32_t options, LStr** pw,
                             VirtualInstrument*, VIRef** out, unsigned char*, GetVIAsyncRef** async) {
    if (out)
        *out = nullptr;
    if (async)
        *async = nullptr;
    unsigned char last[256] = {};
    if (!path || FNamePtr(path, last) != mgNoErr)
        return mgArgErr;
    CPStrList names;
    if (MgErr const err = names.Insert(last, -1))
        return err;
    return GetRefCommon(app, names, path, type, options, pw, out, async);
}
