#include "server/tcp/client/ClientConnection.h"

#include "context/app/AppRefCore.h"
#include "manager/report/DebugStream.h"
#include "manager/time/TimeManager.h"
#include "server/base/AsyncRef.h"
#include "server/tcp/client/ProxifyObjRef.h"
#include "server/tcp/client/ProxyApp.h"
#include "server/tcp/connection/TSWritePump.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/tcpserver";
// The oldest protocol version this client speaks.
constexpr int32_t kOldestPeerVersion = 5;

// Finishes the request with err and the detail, and deletes it.
void Fail(AsyncRef* ref, int32_t err, unsigned char const* detail) {
    ref->FinishOnce(err, const_cast<unsigned char*>(detail), nullptr);
    delete ref;
}

}  // namespace

ClientConnection::ClientConnection(unsigned char const* peerName, uint32_t peerAddr, int32_t peerPort,
                                   int32_t kind, AppRefCore* remoteApp)
    : ConnInfo(peerName, peerAddr, peerPort), app(remoteApp), addressKind(kind) {
    state = kConnClosed;
}

ClientConnection::~ClientConnection() {
    if (auto* const proxy = dynamic_cast<ProxyApp*>(app))
        proxy->ConnectionGone();
}

uint32_t ClientConnection::UniqueIdOf(AsyncRef const* ref) {
    return ref->requestId;
}

ConnProxifyingProc ClientConnection::GetProxifyingProc() {
    return ProxifyObjRef;
}

// The server lets the objects it handed this client go before the
// goodbye, as it would for their stand-ins' releases.
int32_t ClientConnection::SendClose() {
    uint32_t remote = 0;
    for (int32_t i = 0; refPairs.objs.GetPair(i, nullptr, &remote); ++i)
        TSSendMessage(this, kTSReleaseObjRef, remote, nullptr);
    return TSSendMessage(this, kTSClientBye, 0, TSHandleConnClose);
}

void ClientConnection::CloseSelf(int32_t error) {
    FailWaiting(error, nullptr);
    TSrvrLog(kTSClientImportant, "Closing connection", "CLIENT closing ref=0x%08lx; \"%s\"",
             static_cast<unsigned long>(conn), TSLogPeerName(name).c_str());
    if (gTS.trace)
        DBPrint("ClientConnection::CloseSelf: connInfo", kLogImportant);
    refPairs.ReleaseLocalRefs();
    // The releases may have let the proxy go, which clears app.
    if (auto* const proxy = dynamic_cast<ProxyApp*>(app))
        proxy->ConnectionGone();
    app = nullptr;
}

void ClientConnection::ConnectionAliveCheck() {
    AsyncRef const* const oldest = app ? app->PendingRefs() : nullptr;
    uint32_t const waited = oldest ? MilliSecs() - oldest->startTime : 0;
    if (pingDelay >= 0 && waited <= static_cast<uint32_t>(pingDelay))
        delayTimer.Start(2 * pingDelay - static_cast<int32_t>(waited));
    else
        PingCheck();
}

void ClientConnection::FailWaiting(int32_t err, unsigned char const* detail) {
    FailPendingAsyncRefs(app, err, detail);
}

AsyncRef* ClientConnection::TakeWaiting(uint32_t uniqueId) {
    if (!app)
        return nullptr;
    for (AsyncRef** link = &app->PendingRefs(); *link; link = &(*link)->next)
        if (UniqueIdOf(*link) == uniqueId) {
            AsyncRef* const ref = *link;
            *link = ref->next;
            ref->next = nullptr;
            return ref;
        }
    return nullptr;
}

// The server's answer settles the version only once, and only to one this
// client speaks; any other ends the connection with 1037.
int32_t ClientConnection::TakeGreeting() {
    if (greetingDone) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "ClientConnection::TakeGreeting: greeting answered again";
        return 1;
    }
    auto const version = static_cast<int32_t>(header.uniqueId);
    if (header.uniqueId > static_cast<uint32_t>(kTSProtocolVersion) || version < kOldestPeerVersion) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "ClientConnection::TakeGreeting: no common protocol version, server says " << header.uniqueId;
        TSCloseConnection(this, kTSNoCommonVersionErr);
        return 0;
    }
    peerVersion = version;
    StartPolling();
    greetingDone = 1;
    FinishGreetingWaiters(app);
    return 1;
}

TSValidity ClientConnection::CheckMessageValidity(uint32_t id) {
    return TSCheckValidity(id, greetingDone != 0, kTSServerSaysHeaveno, kTSMsgToClient);
}

void ClientConnection::LogHeader(LogLevel level, char const* text, TSMessageHeader const* hdr) {
    if (gTS.trace)
        TSLogHeader(static_cast<TSrvrLogType>(level), text, this, hdr ? hdr : &header);
}

int32_t ClientConnection::HandleCompletedMessageSelf() {
    switch (header.msgId) {
    case kTSServerSaysHeaveno:
        return TakeGreeting();
    case kTSServerBye:
        TSCloseConnection(this, 1);
        return 0;
    case kTSPingSend:
        TSSendMessage(this, kTSPingReturn, header.uniqueId, nullptr);
        return 1;
    case kTSPingReturn:
    case kTSSecCredentialsReturn:
        return 1;
    default:
        break;
    }
    if (AsyncRef* const ref = TakeWaiting(header.uniqueId)) {
        ref->FinishOnce(mgNoErr, nullptr, this);
        delete ref;
    } else {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "ClientConnection::HandleCompletedMessageSelf: no asyncRef for msg: \"" << TSMessageName(header.msgId)
            << "\" (" << header.msgId << ")";
    }
    return 1;
}

void ClientConnection::HandleReadWithError(int32_t error, unsigned char const* detail) {
    switch (header.msgId) {
    case kTSServerBye:
        TSCloseConnection(this, 1);
        return;
    case kTSServerSaysHeaveno:
    case kTSSecCredentialsReturn:
        FailWaiting(error, detail);
        return;
    default:
        break;
    }
    if (AsyncRef* const ref = TakeWaiting(header.uniqueId))
        Fail(ref, error, detail);
    else
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "ClientConnection::HandleReadWithError: Bad uniqueID (asyncRef=" << DbgFmtCookie(header.uniqueId)
            << ")";
}

void ClientConnection::HandleUserChangeIfClient() {
    DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
        << "CliSendCredentials : Security is not enabled but we are trying to send credentials";
    TSCloseConnection(this, kTSNotYetAllowedErr);
}

void ClientConnection::DBPrint(char const* title, LogLevel level) {
    ConnInfo::DBPrint(title, level);
    DebugStream s(kSource, __LINE__, _rcsid_, kDPrintf);
    s << "...(ClientConnection continued)\n";
    for (int32_t k = 0; k < kTSRefKinds; ++k) {
        CRefPairBase const& pairs = refPairs.Of(static_cast<TSRefKind>(k));
        s << "\t\tpairs=" << pairs.Count();
        uint32_t local = 0, remote = 0;
        for (int32_t i = 0; pairs.GetPair(i, &local, &remote); ++i)
            s << "\n\t\t\t" << DbgFmtCookie(local) << " -> " << DbgFmtCookie(remote);
        s << "\n";
    }
}
