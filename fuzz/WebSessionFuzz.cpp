// A web-server connection as a browser sees it, over a session of steps
// (see LiveSession.h), POST enabled, every address admitted and a root of
// a page, a larger file and a folder to serve: whatever was sent, cut or
// closed, the connection is consistent after every pass of
// the loop (its header and body within the server's limits), is gone once
// the browser closes, and the open-connection count is back where it was; a
// fresh browser then asks for a page and gets an HTTP reply.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzSandbox.h"
#include "FuzzSupport.h"
#include "LiveSession.h"
#include "manager/files/FileManager.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "server/base/TcpAccessList.h"
#include "server/web/WebConnInfo.h"
#include "server/web/WebLog.h"
#include "server/web/WebServer.h"
#include "server/web/WebSocketCalls.h"

namespace {

constexpr MagicCookie_t kSocket = 0x200001;
constexpr MagicCookie_t kListener = 0x200002;
constexpr int32_t kBodyCap = 0x10000;

using live::gPeer;

// The file send: the head and the file's bytes from offset, written as one.
MgErr SendFile(MagicCookie_t, void const* head, int32_t headCount, PlatformFile* file, int64_t offset,
               int32_t* count, int32_t, NCCompletionProc proc, uintptr_t arg) {
    auto const* const h = static_cast<uint8_t const*>(head);
    std::vector<uint8_t> bytes(h, h + headCount);
    int32_t const want = *count - headCount;
    int32_t actual = 0;
    if (want > 0) {
        bytes.resize(static_cast<size_t>(*count));
        if (FMSeek64(file, offset, fStart) != mgNoErr ||
            FMRead(file, want, &actual, bytes.data() + headCount) != mgNoErr || actual != want)
            return mgArgErr;
    }
    *count = static_cast<int32_t>(bytes.size());
    return gPeer->Write(bytes.data(), count, proc, arg);
}

// The server's close: what is pending then ends with 66, taking nothing.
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

// One pass: the pending write, then the pending read when its bytes are
// there; the server logs in detail while the peer's mode asks.
void Pass() {
    gWeb.loggingOn = gWeb.logDetails = (gPeer->mode & live::kVerbose) != 0;
    gPeer->Pass(kSocket);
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
    CookieArray before;
    Check(gWeb.connections.GetCookies(before) == mgNoErr && before.Size() == 0);
    Check(WebServerNewConn(0x7F000001, kSocket, 4000) == mgNoErr);
    CookieArray cookies;
    Check(gWeb.connections.GetCookies(cookies) == mgNoErr && cookies.Size() <= 1);
    return cookies.Size() ? cookies[0] : 0;
}

// The browser closes; the connection is gone within a few passes (one a
// line still buffered, where reads wait for the next pass) and no
// connection is counted or registered.
void CloseAndCheckGone(MagicCookie_t id) {
    gPeer->closed = true;
    for (size_t i = 0, most = 8 + gPeer->Buffered(); i < most && (ResolveWebConnID(id) || gPeer->Pending()); ++i)
        Pass();
    Check(!ResolveWebConnID(id));
    Check(!gPeer->Pending());
    gWeb.loggingOn = gWeb.logDetails = 0;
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
    calls.read = live::PeerRead;
    calls.write = live::PeerWrite;
    calls.sendFile = SendFile;
    calls.close = Close;
    TcpAccessResolver const resolver{NameOf, nullptr};
    SetTcpAccessResolver(&resolver);
    if (gWeb.connections.Create() != mgNoErr)
        return false;
    gWeb.listener = kListener;
    gWeb.settings.postEnabled = 1;
    gWeb.settings.maxBodyBytes = kBodyCap;
    gWeb.settings.tcpAccessText = {"+*"};
    gWeb.settings.directoryIndex = "index.html";
    gWeb.settings.mimeTypes = {"html", "text/html"};
    // The root: a small page, a file sent in pieces and a folder.
    std::filesystem::path const www = std::filesystem::path(MakeFuzzSandbox("zb-websessionfuzz", {"c/www/docs"})) / "c/www";
    std::ofstream(www / "index.html", std::ios::binary) << "<html>fuzz</html>";
    std::ofstream(www / "big.bin", std::ios::binary) << std::string(kWebSmallFileBytes + 1, 'b');
    static constexpr char kRoot[] = "/c/www";
    Path_t** root = nullptr;
    bool const rooted = FTextToPath(kRoot, sizeof kRoot - 1, &root) == mgNoErr && WebServerSetRootPath(root) == mgNoErr;
    FDestroyPath(&root);
    return rooted && WebServerCompileTcpAccess() == mgNoErr;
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
