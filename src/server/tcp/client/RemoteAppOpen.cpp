#include "server/tcp/client/RemoteAppOpen.h"

#include <new>
#include <string>

#include "context/app/AppRefCore.h"
#include "manager/report/DebugStream.h"
#include "server/base/ServerLog.h"
#include "server/net/TargetServiceAddress.h"
#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/client/ClientSetUp.h"
#include "server/tcp/client/GetAppAsyncRef.h"
#include "server/tcp/client/ProxyApp.h"
#include "server/vis/refs/AppRefs.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/tcpserver";

std::string Quoted(unsigned char const* name) {
    return "\"" + std::string(reinterpret_cast<char const*>(name + 1), name[0]) + "\"";
}

// The first proxy in the application-reference jar connected to the address.
ProxyApp* FindProxy(NetAddr const& addr, MgErr* err) {
    CookieArray cookies;
    if ((*err = gAppRefJar.GetCookies(cookies)) != mgNoErr) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "NewAppRefObjByTCP: MCGetCookieList returned error " << *err << ".";
        return nullptr;
    }
    for (int32_t i = 0; i < cookies.Size(); ++i) {
        AppRefCore* app = nullptr;
        if (gAppRefJar.GetCookieInfo(cookies[i], &app) != mgNoErr || !app || app->IsThisApp())
            continue;
        auto* const proxy = dynamic_cast<ProxyApp*>(app);
        ClientConnection const* const c = proxy ? proxy->m_connInfo : nullptr;
        if (c && c->ipAddr == addr.ip && c->port == static_cast<int32_t>(addr.port))
            return proxy;
    }
    return nullptr;
}

}  // namespace

MgErr NewAppRefObjByTCP(ZBContext* context, unsigned char const* machineName, int32_t port, int32_t timeoutMs,
                        ProxyApp** appOut, ZBAppReference_t* appRef, GetAppAsyncRef** asyncRef) {
    *appOut = nullptr;
    *appRef = kNoRefCookie;
    *asyncRef = nullptr;
    if (TSConnRegistryEnsure() != mgNoErr)
        return mFullErr;
    NetAddr addr;
    MgErr err = TCPOpenConnectionByName(machineName, static_cast<uint16_t>(port & 0xFFFF), &addr);
    if (err != mgNoErr) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "NewAppRefObjByTCP: bad machine name (" << Quoted(machineName).c_str() << "), err=" << err;
        return err;
    }
    if (addr.kind != kNCAddrInternet)
        return mgArgErr;
    ProxyApp* proxy = FindProxy(addr, &err);
    if (err != mgNoErr)
        return err;
    bool const created = proxy == nullptr;
    if (created && !(proxy = TSNewClientConnection(context, machineName, addr.ip, addr.port, addr.kind)))
        return mFullErr;
    uint32_t const cookie = NewAppRefCookie(proxy);
    if (!cookie) {
        proxy->DieIfUnreferenced();
        return mFullErr;
    }
    if (gTS.trace)
        proxy->DPrintfAppRef("NewAppRefObjByTCP: ref=0x%08lx; %s:", static_cast<unsigned long>(cookie),
                             created ? "created" : "found");
    if (!created && proxy->m_connInfo->greetingDone) {
        *appOut = proxy;
        *appRef = cookie;
        return mgNoErr;
    }
    MgErr result = kAsyncInProgress;
    if (created) {
        MgErr const started = CliEstablishConnection(proxy->m_connInfo, timeoutMs);
        if (started != mgNoErr && started != kAsyncInProgress)
            result = started;
    }
    if (result == kAsyncInProgress) {
        auto* const waiting = new (std::nothrow) GetAppAsyncRef(proxy, cookie);
        if (waiting) {
            AsyncRefListAppend(proxy, waiting);
            *asyncRef = waiting;
        } else {
            result = mFullErr;
        }
    }
    if (result != kAsyncInProgress) {
        proxy->ReleaseAppRef(RefWord<ZBAppReference_t>(cookie));
        return result;
    }
    *appOut = proxy;
    *appRef = cookie;
    return result;
}

MgErr OpenAppRefByTCP(ZBContext* context, unsigned char const* machineName, int32_t port, int32_t timeoutMs,
                      ZBAppReference_t* appRef, unsigned char* errText, GetAppAsyncRef** asyncRef) {
    if (!appRef)
        return mgArgErr;
    if (!machineName || machineName[0] == 0) {
        *appRef = kUnknownAppRefCookie;
        if (asyncRef)
            *asyncRef = nullptr;
        return mgNoErr;
    }
    if (errText)
        errText[0] = 0;
    GetAppAsyncRef* localAsync = nullptr;
    ProxyApp* proxy = nullptr;
    return NewAppRefObjByTCP(context, machineName, port, timeoutMs, &proxy, appRef,
                             asyncRef ? asyncRef : &localAsync);
}
