// A web-server connection as a browser sees it, over a session of steps
// (see LiveSession.h), POST enabled and every address admitted: whatever
// was sent, cut or closed, the connection is consistent after every pass of
// the loop (its header and body within the server's limits), is gone once
// the browser closes, and the open-connection count is back where it was; a
// fresh browser then asks for a page and gets an HTTP reply.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "LiveSession.h"
#include "server/base/TcpAccessList.h"
#include "server/web/WebConnInfo.h"
#include "server/web/WebServer.h"
#include "server/web/WebSocketCalls.h"

namespace {

constexpr MagicCookie_t kSocket = 0x200001;
constexpr MagicCookie_t kListener = 0x200002;
constexpr int32_t kBodyCap = 0x10000;

struct PendingRead {
    bool active = false;
    void* buffer = nullptr;
    int32_t want = 0;
    int32_t mode = 0;
    NCCompletionProc proc = nullptr;
    uintptr_t arg = 0;
};

live::PeerSocket* gPeer = nullptr;
PendingRead gRead;

int32_t Want(int32_t want, int32_t mode) {
    return mode == kNCReadCRLF ? gPeer->LineWant(want) : want;
}

MgErr Read(MagicCookie_t, void* buffer, int32_t* count, int32_t, NCCompletionProc proc, uintptr_t arg,
           int32_t mode) {
    Check(!gRead.active);
    int32_t const want = Want(*count, mode);
    if (gPeer->Ready(want))
        return gPeer->Take(buffer, want, count);
    gRead = {true, buffer, *count, mode, proc, arg};
    return ncInProgress;
}

MgErr Write(MagicCookie_t, void const* buffer, int32_t* count, int32_t, NCCompletionProc, uintptr_t) {
    return gPeer->Put(buffer, *count);
}

// The server's close: a pending read then ends with 66, taking nothing.
MgErr Close(MagicCookie_t nc) {
    if (nc == kSocket && gPeer)
        gPeer->shut = true;
    return mgNoErr;
}

MgErr NameOf(uint32_t, unsigned char* name) {
    name[0] = 9;
    std::copy_n("localhost", 9, name + 1);
    return mgNoErr;
}

// One pass: the pending read completes when its bytes are there.
void Pass() {
    if (!gRead.active)
        return;
    int32_t const want = Want(gRead.want, gRead.mode);
    if (!gPeer->Ready(want))
        return;
    gRead.active = false;
    NCEvt evt = {};
    evt.what = kNCEvtRead;
    evt.arg = gRead.arg;
    evt.u.io.requested = gRead.want;
    evt.u.io.buffer = gRead.buffer;
    int32_t done = 0;
    evt.result = gPeer->Take(gRead.buffer, want, &done);
    evt.u.io.done = done;
    gRead.proc(&evt, kSocket);
}

void CheckConsistent(MagicCookie_t id) {
    WebConnInfo const* const conn = ResolveWebConnID(id);
    if (!conn)
        return;
    Check(conn->state >= kWebConnIdle && conn->state <= kWebConnWriting);
    Check(conn->header.size() <= static_cast<size_t>(gWeb.settings.maxHeaderBytes));
    Check(conn->body.size() <= static_cast<size_t>(kBodyCap));
}

// A connection over the peer, its first read started; its cookie (0 when
// it ended at once).
MagicCookie_t Open(live::PeerSocket& peer) {
    gPeer = &peer;
    gRead = {};
    CookieArray before;
    Check(gWeb.connections.GetCookies(before) == mgNoErr && before.Size() == 0);
    Check(WebServerNewConn(0x7F000001, kSocket, 4000) == mgNoErr);
    CookieArray cookies;
    Check(gWeb.connections.GetCookies(cookies) == mgNoErr && cookies.Size() <= 1);
    return cookies.Size() ? cookies[0] : 0;
}

// The browser closes; the connection is gone within a few passes and no
// connection is counted or registered.
void CloseAndCheckGone(MagicCookie_t id) {
    gPeer->closed = true;
    for (int i = 0; i < 4 && ResolveWebConnID(id); ++i)
        Pass();
    Pass();
    Check(!ResolveWebConnID(id));
    Check(!gRead.active);
    Check(gWeb.openConnections == 0);
    CookieArray cookies;
    Check(gWeb.connections.GetCookies(cookies) == mgNoErr && cookies.Size() == 0);
    gPeer = nullptr;
}

// A fresh browser asks for the index page; the answer is an HTTP reply.
void CheckFreshBrowser() {
    live::PeerSocket peer;
    std::string const request = "GET / HTTP/1.0\r\nUser-Agent: fuzz\r\n\r\n";
    peer.inbox.assign(request.begin(), request.end());
    MagicCookie_t const id = Open(peer);
    for (int i = 0; i < 4; ++i)
        Pass();
    std::string const reply(peer.out.begin(), peer.out.end());
    Check(reply.rfind("HTTP/1.0 ", 0) == 0 && reply.find("\r\n\r\n") != std::string::npos);
    CloseAndCheckGone(id);
}

bool Start() {
    EnsureZoneAndQuietReports();
    WebSocketCalls& calls = GetWebSocketCalls();
    calls.read = Read;
    calls.write = Write;
    calls.close = Close;
    TcpAccessResolver const resolver{NameOf, nullptr};
    SetTcpAccessResolver(&resolver);
    if (gWeb.connections.Create() != mgNoErr)
        return false;
    gWeb.listener = kListener;
    gWeb.settings.postEnabled = 1;
    gWeb.settings.maxBodyBytes = kBodyCap;
    gWeb.settings.tcpAccessText = {"+*"};
    return WebServerCompileTcpAccess() == mgNoErr;
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static bool const started = Start();
    if (!started || size > 0x20000)
        return 0;
    live::PeerSocket peer;
    MagicCookie_t const id = Open(peer);
    live::Play(data, size, peer, [&](int passes) {
        for (int i = 0; i < passes; ++i) {
            Pass();
            CheckConsistent(id);
        }
    });
    CloseAndCheckGone(id);
    CheckFreshBrowser();
    return 0;
}
