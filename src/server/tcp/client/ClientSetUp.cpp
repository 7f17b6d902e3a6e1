#include "server/tcp/client/ClientSetUp.h"

#include <cstring>
#include <new>

#include "manager/report/DebugStream.h"
#include "server/base/ServerLog.h"
#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/client/ProxyApp.h"
#include "server/tcp/message/TCPServerPacket.h"
#include "server/tcp/connection/TSReadMachine.h"
#include "server/tcp/connection/TSSocketCalls.h"
#include "server/tcp/connection/TSWritePump.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/tcpserver";
// The unique id of the client's greeting.
constexpr uint32_t kHeavenoUniqueId = 6;

DebugStream Log(int line) {
    return DebugStream(kSource, line, _rcsid_, kDPrintf);
}

}  // namespace

ProxyApp* TSNewClientConnection(ZBContext* context, unsigned char const* machineName, uint32_t ipAddr, int32_t port,
                                int32_t addressKind) {
    auto* const proxy = new (std::nothrow) ProxyApp(context, machineName);
    if (!proxy)
        return nullptr;
    auto* const c = new (std::nothrow) ClientConnection(machineName, ipAddr, port, addressKind, proxy);
    if (!c || !TSRegisterConnection(c)) {
        if (c)
            c->app = nullptr;
        delete c;
        delete proxy;
        return nullptr;
    }
    proxy->m_connInfo = c;
    return proxy;
}

MgErr CliEstablishConnection(ClientConnection* c, int32_t timeoutMs) {
    c->state = kConnConnecting;
    NetAddr remote;
    std::memset(&remote, 0, sizeof remote);
    remote.kind = c->addressKind;
    remote.ip = c->ipAddr;
    remote.port = static_cast<uint16_t>(c->port);
    MagicCookie_t socket = 0;
    MgErr const err = NCConnect2(nullptr, &remote, CliNCConnectCallback, c->conn, timeoutMs, &socket, nullptr, 0);
    if (err == mgNoErr)
        return CliConnectionComplete(c, socket);
    if (err != ncInProgress)
        Log(__LINE__) << "CliEstablishConnection: connect failed, err " << err;
    return err;
}

int32_t CliNCConnectCallback(NCEvt* evt, MagicCookie_t socket) {
    auto* const c = static_cast<ClientConnection*>(TSFindConnection(static_cast<MagicCookie_t>(evt->arg)));
    if (gTS.trace)
        Log(__LINE__) << "CliNCConnectCallback: connID=" << DbgFmtCookie(static_cast<MagicCookie_t>(evt->arg))
                      << ", connInfo=" << static_cast<void const*>(c) << ", nc=" << DbgFmtCookie(socket)
                      << ", err=" << evt->result;
    if (!c) {
        if (socket)
            NCClose(socket);
        return 1;
    }
    if (evt->what != kNCEvtConnect) {
        Log(__LINE__) << "CliNCConnectCallback: unexpected event " << evt->what;
        return 1;
    }
    if (evt->result == mgNoErr)
        return CliConnectionComplete(c, socket);
    Log(__LINE__) << "CliNCConnectCallback: callback reports error " << evt->result;
    MagicCookie_t const cookie = c->conn;
    FailPendingAsyncRefs(c->app, evt->result, nullptr);
    // A proxy that outlives its failed requests sees no connection (66)
    // rather than one that never connects.
    if (ConnInfo* const still = TSFindConnection(cookie))
        TSCloseConnection(still, evt->result);
    return evt->result;
}

MgErr CliConnectionComplete(ClientConnection* c, MagicCookie_t socket) {
    c->nc = socket;
    c->state = kConnIdle;
    int32_t on = 1;
    if (MgErr const err = GetTSSocketCalls().setNoDelay(socket, 0, &on))
        Log(__LINE__) << "CliConnectionComplete: couldn't set nodelay option; err=" << err;
    MgErr const err = CliSendHeaveno(c);
    if (err != mgNoErr) {
        Log(__LINE__) << "CliConnectionComplete: Sending heaveno reports error " << err;
        FailPendingAsyncRefs(c->app, err, nullptr);
        return err;
    }
    MagicCookie_t const cookie = c->conn;
    TSStartHeaderRead(c);
    // A server that never answers the greeting fails the opens waiting for
    // it with 1130, as one that falls silent later does. A read that ended
    // at once may have closed the connection already.
    if (auto* const still = static_cast<ClientConnection*>(TSFindConnection(cookie)))
        still->StartPolling();
    return mgNoErr;
}

MgErr CliSendHeaveno(ClientConnection* c) {
    TCPServerPacket packet;
    return TSSendReply(c, packet, kTSClientSaysHeaveno, kHeavenoUniqueId, [&](bool) {
        packet.PutLong(kTSProtocolVersion);
        packet.PutLStrHandle(nullptr);
    });
}
