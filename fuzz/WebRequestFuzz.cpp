// The web server's readers of a browser's bytes: the request reader and
// request-line parser (fed in the pieces the socket layer's CR-LF mode
// delivers: up to a CR LF, at most 1024 bytes), the URL-to-path walk with
// URL decoding, and for panel URLs the query walk and browser detection.
// Input: a mode byte (bit 0: POST enabled, bit 1: a small header limit,
// bit 2: the VI access list admits every VI, bit 3: every panel VI named is
// found), then the request bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "manager/memory/MemoryManager.h"
#include "server/base/VIAccessList.h"
#include "server/web/WebConnInfo.h"
#include "server/web/WebFiles.h"
#include "server/web/WebPanelImages.h"
#include "server/web/WebReply.h"
#include "server/web/WebServer.h"

namespace {

// A VI access list admitting every VI.
VIAccessList AnyVI() {
    static uint8_t text[] = {0, 0, 0, 0, 2, '+', '*'};
    int32_t const one = 1;
    std::memcpy(text, &one, sizeof one);
    UHandle h = nullptr;
    VIAccessList list = nullptr;
    if (DSNewHandleFromPtr(text, &h, sizeof text) != mgNoErr)
        return nullptr;
    MgErr const err = ZBSSpecifyVIAccess(&list, reinterpret_cast<CPStr**>(h));
    DSDisposeHandle(h);
    return err ? nullptr : list;
}

// Any name finds a VI of that name.
int32_t FindAnyPanelVI(unsigned char const* name, Path_t***, unsigned char* found) {
    std::memcpy(found, name, 1 + static_cast<size_t>(name[0]));
    return 1;
}

// The length of the next piece the socket layer would deliver.
size_t Piece(uint8_t const* data, size_t size) {
    size_t const most = size < static_cast<size_t>(kWebLineBytes) ? size : static_cast<size_t>(kWebLineBytes);
    for (size_t i = 1; i < most; ++i)
        if (data[i - 1] == '\r' && data[i] == '\n')
            return i + 1;
    return most;
}

void Walk(std::string const& url) {
    WebURLWalk const walk = WebServerWalkURL(url, "index.html");
    Check(walk.status == 0 || walk.status == 200 || walk.status == 400 || walk.status == 404 ||
          walk.status == 414 || walk.status == 500);
    if (walk.status == 0)
        for (std::string const& name : walk.components)
            Check(!name.empty() && name.size() <= 255 && name != "." && name != ".." &&
                  name.find('/') == std::string::npos && name.find('\0') == std::string::npos);
}

void Command(WebConnInfo* conn) {
    WebServerParseCommand(conn);
    Check(conn->status == 200 || conn->status == 403 || conn->status == 404 || conn->status == 414);
    Check(conn->viName.size() <= 255);
    if (conn->status == 200)
        Check(conn->depth == 1 || conn->depth == 4 || conn->depth == 8 || conn->depth == 24);
    Check(conn->browserKind >= 1 && conn->browserKind <= 3);
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    if (size < 1)
        return 0;
    gWeb.settings.postEnabled = data[0] & 1;
    gWeb.settings.maxHeaderBytes = (data[0] & 2) ? 64 : 8192;
    static VIAccessList const anyVI = AnyVI();
    gWeb.viAccess = (data[0] & 4) ? anyVI : nullptr;
    GetWebPanelHooks().findPanelVI.store((data[0] & 8) ? FindAnyPanelVI : nullptr);
    WebConnInfo conn;
    WebChunkResult result = kWebChunkMore;
    for (size_t at = 1; at < size && result == kWebChunkMore;) {
        size_t const n = Piece(data + at, size - at);
        Check(WebServerProcessChunk(&conn, reinterpret_cast<char const*>(data + at), static_cast<int32_t>(n),
                                    &result) == mgNoErr);
        Check(conn.header.size() <= static_cast<size_t>(gWeb.settings.maxHeaderBytes));
        at += n;
    }
    Check(conn.status == 0 || conn.status == 400 || conn.status == 501);
    Check(conn.bodyLength >= 0 && conn.bodyLength <= gWeb.settings.maxBodyBytes);
    if (result == kWebChunkMore || conn.status)
        return 0;
    if (conn.reqType == kWebReqURL)
        Walk(conn.url);
    else
        Command(&conn);
    return 0;
}
