/*
 * Passes a request's socket on to another owner. The record is copied into a Detached and freed
 * with the socket left open, then the socket and the copies go to the function set in the hooks. A
 * front-panel request is sent its accept line before that, a CGI request nothing. Once detached
 * there is no WebConnInfo to answer an error with, so without a taker the socket is simply closed.
 */
#include "server/web/WebFPPHandOver.h"

#include <string>

#include "manager/net/TCPConnections.h"
#include "manager/report/DebugStream.h"
#include "server/web/WebConnInfo.h"
#include "server/web/WebServer.h"
#include "server/web/WebSocketCalls.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/webserver";

// Out of the record, which is freed without closing the socket.
struct Detached {
    MagicCookie_t nc;
    uint32_t address;
    uint32_t port;
    std::string peerName;
    std::string request;
    std::string body;
};

// conn is invalid after this. Everything needed is copied before the delete, and the count is
// lowered here because WebServerDeleteConnection leaves it alone.
Detached Detach(WebConnInfo* conn) {
    Detached d{conn->nc, conn->peerAddress, conn->peerPort, WebPeerName(conn), conn->header, {}};
    if (conn->method == kWebMethodPost && conn->bodyLength > 0)
        d.body = conn->body;
    --gWeb.openConnections;
    conn->state = kWebConnClosed;
    WebServerDeleteConnection(conn);
    return d;
}

MgErr HandOverToFPP(WebConnInfo* conn) {
    Detached const d = Detach(conn);
    unsigned char name[256] = {};
    // The length byte allows 255 characters at most, so a name of 300 is cut to 255.
    size_t const n = d.peerName.size() < 255 ? d.peerName.size() : 255;
    name[0] = static_cast<unsigned char>(n);
    d.peerName.copy(reinterpret_cast<char*>(name + 1), n);
    MgErr const err = FPPTakeOverConnection(d.nc, name, d.address, static_cast<uint16_t>(d.port));
    return err == ncInProgress ? mgNoErr : err;
}

// Second half of WebServerStartFPPConnection when the write was pending. The result of the
// hand-over is dropped, as no record is left to close.
int32_t AcceptLineWritten(NCEvt* evt, MagicCookie_t) {
    WebConnInfo* const conn = ResolveWebConnID(static_cast<MagicCookie_t>(evt->arg));
    if (!conn)
        return 1;
    if (evt->result != mgNoErr) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "WebServerStartFPPConnectionCallBack err = " << evt->result;
        WebServerCloseConnection(conn, evt->result);
        return 0;
    }
    HandOverToFPP(conn);
    return 0;
}

WebHandOverHooks gHooks;

}  // namespace

WebHandOverHooks& GetWebHandOverHooks() {
    return gHooks;
}

MgErr FPPTakeOverConnection(MagicCookie_t nc, unsigned char const* peerName, uint32_t address, uint16_t port) {
    // Loaded once, so the function tested is the one called even if the slot changes in between.
    if (auto const fn = gHooks.fppTakeOverConnection.load(std::memory_order_acquire))
        return fn(nc, peerName, address, port);
    GetWebSocketCalls().close(nc);
    return mgNotSupported;
}

MgErr WebServerStartFPPConnection(WebConnInfo* conn) {
    // Leaves out the terminating NUL: 23 bytes of a 24-byte array.
    int32_t count = static_cast<int32_t>(sizeof kFPPAcceptLine - 1);
    MgErr const err = GetWebSocketCalls().write(conn->nc, kFPPAcceptLine, &count, gWeb.settings.timeoutMs,
                                                AcceptLineWritten, conn->connId);
    if (err == ncInProgress)
        return mgNoErr;
    // Closed here: a peer gone before the accept line leaves no record.
    if (err != mgNoErr) {
        WebServerCloseConnection(conn, err);
        return err;
    }
    return HandOverToFPP(conn);
}

bool WebServerIsCGIRequest(WebConnInfo* conn) {
    auto const fn = gHooks.isCGI.load(std::memory_order_acquire);
    int32_t isCGI = 0;
    // A missing hook, a failed call and an answer of 0 all mean no.
    return fn && fn(conn->header.data(), static_cast<int32_t>(conn->header.size()), &isCGI) == mgNoErr && isCGI;
}

bool WebServerCGIClaims(WebConnInfo* conn) {
    auto const running = gHooks.httpServerRunning.load(std::memory_order_acquire);
    // Evaluated from left to right, so "IsCGI.vi" is not called unless the server VI runs and POST
    // is enabled, even for a GET.
    return running && running() && gWeb.settings.postEnabled && WebServerIsCGIRequest(conn);
}

MgErr WebServerCallCGI(WebConnInfo* conn) {
    // Lives until the end of the function, which keeps the request and body pointers valid during
    // the bridge call.
    Detached const d = Detach(conn);
    MgErr err = NCSetCallbackInIOThread(d.nc, 1);
    auto const fn = gHooks.cgiBridge.load(std::memory_order_acquire);
    if (err == mgNoErr)
        err = fn ? fn(d.address, d.nc, d.port, d.request.data(), static_cast<int32_t>(d.request.size()), d.body.data(),
                      static_cast<int32_t>(d.body.size()))
                 : mgNotSupported;
    if (err != mgNoErr)
        GetWebSocketCalls().close(d.nc);
    return err;
}
