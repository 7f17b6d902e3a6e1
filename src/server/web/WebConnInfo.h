// One accepted web connection: the request read line by line, parsed and
// dispatched, and the reply's output sources. One request per connection.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "manager/memory/InputBuf.h"
#include "manager/report/MgErr.h"
#include "manager/threads/CookieJar.h"

enum WebConnState : int32_t { kWebConnIdle = 0, kWebConnReading = 1, kWebConnWriting = 2, kWebConnClosed = 3 };
enum WebMethod : int32_t { kWebMethodNone = 0, kWebMethodGet = 1, kWebMethodPost = 2, kWebMethodFPP = 3 };
enum WebReqType : int32_t { kWebReqURL = 1, kWebReqSnap = 2, kWebReqMonitor = 3 };

inline constexpr int32_t kWebLineBytes = 1024;
inline constexpr int32_t kWebWriteBytes = 4096;
// A file reply goes to the socket layer in sends of at most this many
// bytes, each with the connection's time-out.
inline constexpr int32_t kWebFileSendBytes = 4 << 20;
// Files up to this size are read into the reply instead.
inline constexpr int32_t kWebSmallFileBytes = 32 * 1024;

struct PlatformFile;
struct WebFileCloser {
    void operator()(PlatformFile* file) const;
};

struct WebConnInfo {
    std::deque<std::unique_ptr<InputBuf>> output;
    int32_t bytesSent = 0;
    MagicCookie_t connId = 0;
    MagicCookie_t nc = 0;
    uint32_t peerAddress = 0;
    // Looked up on first use (WebPeerName): most replies never need it.
    mutable std::string peerName;
    mutable bool peerNamed = false;
    uint32_t peerPort = 0;
    int32_t state = kWebConnIdle;
    int32_t logMode = 0;
    std::array<char, kWebLineBytes> lineBuffer{};
    std::string header;
    bool haveRequestLine = false;
    std::string url;
    std::string requestLine;
    double httpVersion = 0.0;
    int32_t method = kWebMethodNone;
    int32_t reqType = kWebReqURL;
    std::string body;
    int32_t bodyLength = 0;
    int32_t browserKind = 3;
    double browserVersion = 0.0;
    std::array<uint8_t, kWebWriteBytes> writeBuffer{};
    std::unique_ptr<InputBuf> currentSource;
    // A file reply: the header, the open file, its size and the bytes of
    // both handed to the socket layer.
    std::string replyHead;
    std::unique_ptr<PlatformFile, WebFileCloser> file;
    int64_t fileSize = 0;
    int64_t fileSent = 0;
    int32_t closeWhenWritten = 0;
    int32_t status = 0;
    int32_t refreshMs = 0;
    int32_t expiresSecs = 0;
    int64_t lastModified = 0;  // seconds since 1904
    std::string location;
    std::string viName;
    int32_t imgType = 0, depth = 0, quality = 0, compression = 0, refreshInterval = 0, full = 0, lifespan = 0;
    uint32_t deadline = 0;  // milliseconds: the whole request is read by then
};

// Outcome of one received chunk.
enum WebChunkResult : int32_t { kWebChunkMore = 0, kWebChunkComplete = 1, kWebChunkBody = 2 };

// Appends the bytes to the header and parses what is complete. Errors end
// reading (the caller closes); a limit or a bad Content-Length sets status 400
// and completes the request so that it is answered.
MgErr WebServerProcessChunk(WebConnInfo* conn, char const* bytes, int32_t n, WebChunkResult* result);
MgErr WebServerParseRequestLine(WebConnInfo* conn);

MgErr WebServerNewConn(uint32_t peerAddress, MagicCookie_t nc, uint16_t peerPort);
WebConnInfo* ResolveWebConnID(MagicCookie_t cookie);
// The peer's host name, else its dotted address; looked up once.
std::string const& WebPeerName(WebConnInfo const* conn);
void WebServerCloseConnection(WebConnInfo* conn, MgErr err);
// Frees the record without closing its socket (hand-overs).
void WebServerDeleteConnection(WebConnInfo* conn);
void WebServerCloseAllConns();
MgErr WebServerProcessRequest(WebConnInfo* conn);
// The value of a header line (case-sensitive name), null when absent.
char const* WebServerGetHeader(WebConnInfo const* conn, char const* name, int32_t* length);
