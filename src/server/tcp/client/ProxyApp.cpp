#include "server/tcp/client/ProxyApp.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "context/app/TargetRefRequests.h"
#include "manager/numeric/Geometry.h"
#include "manager/report/DebugStream.h"
#include "server/base/ServerLog.h"
#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/client/GetAppAsyncRef.h"
#include "server/tcp/connection/PollingConnection.h"
#include "server/tcp/connection/TSWritePump.h"
#include "server/vis/refs/AppRefs.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/tcpserver";
constexpr MgErr kNoProxyErr = 42;

// Takes the first pending reference the test accepts off the list.
template <class Accept>
AsyncRef* TakePending(AppRefCore* app, Accept const& accept) {
    // Walking the links rather than the nodes lets the head be unhooked like any other node.
    for (AsyncRef** link = &app->PendingRefs(); *link; link = &(*link)->next)
        if (accept(*link)) {
            AsyncRef* const ref = *link;
            *link = ref->next;
            ref->next = nullptr;
            return ref;
        }
    return nullptr;
}

template <class Accept>
void FinishPending(AppRefCore* app, int32_t err, unsigned char const* detail, Accept const& accept) {
    // Each reference leaves the list before its callback runs, and the search starts over from the
    // head, so a callback may change the list freely. The list owned the reference, so it is
    // deleted here.
    while (AsyncRef* const ref = TakePending(app, accept)) {
        ref->FinishOnce(err, const_cast<unsigned char*>(detail), nullptr);
        delete ref;
    }
}

std::string Hex(void const* p) {
    char text[24];
    // Where long has 32 bits, a 64-bit pointer shows only its low half.
    std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)));
    return text;
}

}  // namespace

ProxyApp::ProxyApp(ZBContext* context, unsigned char const* machineName) : AppRefCore(context) {
    // Byte 0 is the length, so a name of 5 characters copies 6 bytes.
    if (machineName)
        std::memcpy(m_machineName, machineName, static_cast<size_t>(machineName[0]) + 1);
}

ProxyApp::~ProxyApp() = default;

MgErr IsProxyUsable(ProxyApp const* proxy) {
    if (!proxy)
        return kNoProxyErr;
    ClientConnection const* const c = proxy->m_connInfo;
    // A closing connection is reported before an unresponsive one.
    if (!c || c->state == kConnClosing || c->state == kConnClosed)
        return kTSClosingErr;
    if (c->pingState == kTSPingUnresponsive)
        return kTSUnresponsiveErr;
    return mgNoErr;
}

// Takes over ref in either case: a failed send deletes it without calling its callback, a
// successful one leaves it on the pending list. The caller then gets kAsyncInProgress, not
// mgNoErr.
MgErr QueueOrDiscardAsyncRef(AppRefCore* proxy, MgErr sent, AsyncRef* ref) {
    if (sent != mgNoErr) {
        delete ref;
        return sent;
    }
    AsyncRefListAppend(proxy, ref);
    return kAsyncInProgress;
}

void FailPendingAsyncRefs(AppRefCore* app, int32_t err, unsigned char const* detail) {
    // A proxy goes through its own method, which keeps it alive during the callbacks; other
    // applications need no such guard.
    if (auto* const proxy = dynamic_cast<ProxyApp*>(app))
        proxy->FailPendingAsyncRefs(err, detail);
    else if (app)
        FinishPending(app, err, detail, [](AsyncRef*) { return true; });
}

bool IsPlugInObjMsg(uint32_t msgId) {
    return (msgId >= 36 && msgId <= 39) || msgId == 58 || msgId == 59;
}

template <class Accept>
void ProxyApp::FinishWaiters(int32_t err, unsigned char const* detail, Accept const& accept) {
    // While the counter is above 0, DieIfUnreferenced only notes that the proxy should go. The
    // outermost call makes up for it, and must do so last, as the object may be gone afterwards.
    ++m_finishing;
    FinishPending(this, err, detail, accept);
    if (--m_finishing == 0 && m_dieWhenFinished) {
        m_dieWhenFinished = false;
        DieIfUnreferenced();
    }
}

void ProxyApp::FailPendingAsyncRefs(int32_t err, unsigned char const* detail) {
    FinishWaiters(err, detail, [](AsyncRef*) { return true; });
}

void FinishGreetingWaiters(AppRefCore* app) {
    auto* const proxy = dynamic_cast<ProxyApp*>(app);
    if (!proxy)
        return;
    // Only those waiting for the application itself are finished; other requests stay pending for
    // their replies.
    proxy->FinishWaiters(mgNoErr, nullptr, [](AsyncRef* ref) { return dynamic_cast<GetAppAsyncRef*>(ref) != nullptr; });
}

MgErr ProxyApp::ReleaseAppRef(ZBAppReference_t* app) {
    uint32_t const cookie = RefCookie(app);
    if (m_connInfo) {
        // A cookie paired with a remote reference was made for one found in a reply. The peer is
        // told to release its side, and the open list is left alone because such cookies are not
        // on it.
        if (uint32_t const remote = m_connInfo->refPairs.apps.FindRemote(cookie, true)) {
            TSSendMessage(m_connInfo, kTSReleaseZBAppRef, remote, nullptr);
            MgErr const err = gAppRefJar.DisposeCookie(cookie);
            DieIfUnreferenced();
            return err;
        }
    }
    MgErr const err = gAppRefJar.DisposeCookie(cookie);
    if (err == mgNoErr) {
        RemoveOpenAppRef(cookie);
        if (gTS.trace)
            DPrintfAppRef("ProxyApp::ReleaseAppRef: disposed ref=0x%08lx", static_cast<unsigned long>(cookie));
    }
    // This may delete the proxy, so err is held in a local and no member is touched after it.
    DieIfUnreferenced();
    return err;
}

bool ProxyApp::Referenced() {
    // The local references made for the other engine's application
    // references found in replies name this proxy too.
    return OpenAppRefCount() > 0 || m_viroRefCount != 0 || (m_connInfo && m_connInfo->refPairs.apps.Count() > 0);
}

// Returns 1 while the proxy lives on and 0 once it is deleted; after 0 the caller must not use it.
int32_t ProxyApp::DieIfUnreferenced() {
    if (Referenced())
        return 1;
    if (m_finishing > 0) {
        m_dieWhenFinished = true;
        return 1;
    }
    // Raised so that a callback which releases the last reference comes back from the nested call
    // instead of deleting the proxy under this one.
    ++m_finishing;
    FinishPending(this, kTSClosingErr, nullptr, [](AsyncRef*) { return true; });
    --m_finishing;
    m_dieWhenFinished = false;
    // A callback may have opened the application again.
    if (Referenced())
        return 1;
    DropObjStandIns();
    if (ClientConnection* const c = m_connInfo) {
        // Cut first, so that the connection does not reach the dying proxy while it closes. One
        // already closed is deleted directly.
        c->app = nullptr;
        m_connInfo = nullptr;
        if (c->state == kConnClosed)
            delete c;
        else
            TSCloseConnection(c, 0);
    }
    delete this;
    return 0;
}

bool ProxyApp::Equal(AppRefCore* other) {
    if (!other || other->IsThisApp())
        return false;
    auto* const proxy = dynamic_cast<ProxyApp*>(other);
    // Equality means same address and port, so a proxy without a connection equals nothing, not
    // even itself.
    if (!proxy || !m_connInfo || !proxy->m_connInfo)
        return false;
    return m_connInfo->ipAddr == proxy->m_connInfo->ipAddr && m_connInfo->port == proxy->m_connInfo->port;
}

void ProxyApp::DPrintfAppRef(char const* format, ...) {
    char text[512] = "ProxyApp*";
    if (format) {
        va_list args;
        va_start(args, format);
        // Text beyond 511 characters is cut; a null format leaves the default text.
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
    }
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
        << text << ": @" << Hex(this).c_str() << ";" << " \t\tappRefCount=" << OpenAppRefCount() << ";"
        << " m_viroRefCount=" << m_viroRefCount << ";" << " m_connInfo=" << Hex(m_connInfo).c_str();
}

// Accepts any reference without looking at it.
MgErr ProxyApp::CheckVIRefObj(VIRef*) {
    return mgNoErr;
}
