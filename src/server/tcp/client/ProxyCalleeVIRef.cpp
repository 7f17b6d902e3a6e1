#include "server/tcp/client/ProxyCalleeVIRef.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "context/app/TargetRefRequests.h"
#include "manager/text/StringCPStr.h"
#include "manager/threads/ThreadManager.h"
#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/client/ProxyApp.h"
#include "server/vis/refs/PxCallee.h"
#include "server/vis/refs/VIRef.h"
#include "typedesc/refnum/TDZBObjRefnum.h"
#include "vi/LinkIdentity.h"

namespace {

constexpr MgErr kBadAppRefErr = 1025;
constexpr int32_t kVIClass = 2;
constexpr uint32_t kNativeOpen = 0x100;

// "<name>@<machine>:<port>" as a Pascal string, cut at 255 characters.
void CalleeName(ConstPStr name, ProxyApp const& proxy, unsigned char out[256]) {
    std::string text;
    if (name)
        text.assign(reinterpret_cast<char const*>(name + 1), name[0]);
    text += '@';
    text.append(reinterpret_cast<char const*>(proxy.m_machineName + 1), proxy.m_machineName[0]);
    text += ':';
    text += std::to_string(proxy.m_connInfo ? proxy.m_connInfo->port : 0);
    out[0] = static_cast<unsigned char>(std::min<size_t>(text.size(), 255));
    std::memcpy(out + 1, text.data(), out[0]);
}

}  // namespace

MgErr NewProxyCalleeVIRef(ZBAppReference_t app, CPStrList const& names, TDR const& type, bool native, VIRef** out) {
    *out = nullptr;
    TDR pane;
    int32_t classId = kVIClass;
    if (!type.IsEmpty()) {
        TDRZBObjRefnum const ref(type.GetTDImpPtr(), 1);
        if (!ref.IsEmpty()) {
            classId = ref.GetClassId();
            pane = ref.GetRIDo().GetContainedTD();
        }
    }
    auto* const proxy = dynamic_cast<ProxyApp*>(ResolveZBAppRef(app));
    if (!proxy)
        return kBadAppRefErr;
    unsigned char name[256];
    CalleeName(names.Count() > 0 ? names.Get(names.Count() - 1) : nullptr, *proxy, name);
    VirtualInstrument* callee = nullptr;
    if (MgErr const err = FindOrCreatePxCallee(
            LinkIdentity(name, proxy->GetContext(), nullptr, LinkIdentity::kArchiveUnknown), pane, &callee))
        return err;
    VIRef* ref = nullptr;
    if (MgErr const err = NewVIRef(callee, app, &ref, classId)) {
        if (!VIHasReferencesCore(callee, nullptr))
            ReleasePxCalleeVI(callee);
        return err;
    }
    {
        ThMutexLock lock(gVIRefMutex);
        if (native)
            ref->flags |= kNativeOpen;
        if (!pane.IsEmpty()) {
            ref->flags |= kViroStrictType;
            ref->reservation = 2;
        } else {
            ref->reservation = 0;
        }
    }
    ++proxy->m_viroRefCount;
    *out = ref;
    return mgNoErr;
}
