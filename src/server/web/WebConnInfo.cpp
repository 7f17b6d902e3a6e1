/*
 * Takes an accepted socket through one HTTP request: lines are read and parsed into a WebConnInfo,
 * a POST body follows, and the finished request goes to an error reply, the front-panel protocol,
 * a CGI server, a file or a command. Reads either finish at once and are handled in a loop, or
 * finish later in a callback that picks up at the same place. Callbacks carry the connection's
 * cookie instead of its address, because the record may have been freed meanwhile. The
 * open-connection count and the cookie table in gWeb are shared, and a closed record has to leave
 * both.
 */
#include "server/web/WebConnInfo.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "manager/files/FileManager.h"
#include "manager/net/TCPConnections.h"
#include "manager/report/DebugStream.h"
#include "manager/time/TimeManager.h"
#include "server/base/TcpAccessList.h"
#include "server/web/WebFPPHandOver.h"
#include "server/web/WebFiles.h"
#include "server/web/WebLog.h"
#include "server/web/WebPanelImages.h"
#include "server/web/WebReply.h"
#include "server/web/WebServer.h"
#include "server/web/WebSocketCalls.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/webserver";

bool EndsWith(std::string const& s, char const* tail) {
    size_t const n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Folds ASCII letters only, whatever the locale. p needs no terminator, and text shorter than the
// prefix does not match.
bool StartsWithNoCase(char const* p, size_t n, char const* prefix) {
    size_t const m = std::strlen(prefix);
    if (n < m)
        return false;
    for (size_t i = 0; i < m; ++i) {
        char a = p[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

// Content-Length: a plain decimal within the limit, else 400.
MgErr ReadContentLength(WebConnInfo* conn, char const* bytes, size_t n) {
    // The caller has already matched the name, so its length is skipped unseen. In
    // "Content-Length: 12\r\n" n is 20, the digits run from 16 to 18, and the two bytes left must
    // be CR and LF.
    size_t i = std::strlen("Content-Length:");
    while (i < n && (bytes[i] == ' ' || bytes[i] == '\t'))
        ++i;
    int64_t value = 0;
    size_t digits = 0;
    for (; i < n && bytes[i] >= '0' && bytes[i] <= '9'; ++i, ++digits) {
        value = value * 10 + (bytes[i] - '0');
        // Tested after each digit, so the value stops just past the limit and cannot overflow
        // however many digits are sent.
        if (value > gWeb.settings.maxBodyBytes)
            return mgArgErr;
    }
    while (i < n && (bytes[i] == ' ' || bytes[i] == '\t'))
        ++i;
    // Refuses a missing number, a sign, a list such as "1,2" and a line that came without its CR
    // LF.
    if (!digits || i + 2 != n || bytes[i] != '\r' || bytes[i + 1] != '\n')
        return mgArgErr;
    conn->bodyLength = static_cast<int32_t>(value);
    return mgNoErr;
}

// Milliseconds left for the request, 0 once the deadline has passed. The difference is taken
// before its sign is read, so it holds across the wrap of the 32-bit counter: a deadline of 0x10
// at time 0xFFFFFFF0 leaves 32 ms.
int32_t ReadTimeout(WebConnInfo const* conn) {
    int32_t const left = static_cast<int32_t>(conn->deadline - MilliSecs());
    return left > 0 ? left : 0;
}

int32_t ReadCallback(NCEvt* evt, MagicCookie_t nc);
int32_t ReadBodyCallback(NCEvt* evt, MagicCookie_t nc);

// Processes the request once everything arrived; the record may be gone after.
void Complete(WebConnInfo* conn) {
    // Copied first, since processing may free conn. After an error there is something to close
    // only if the cookie still resolves.
    MagicCookie_t const id = conn->connId;
    MgErr const err = WebServerProcessRequest(conn);
    if (err != mgNoErr)
        if (WebConnInfo* const still = ResolveWebConnID(id))
            WebServerCloseConnection(still, err);
}

// Grows the body to the announced length and reads straight into it, so the string must not be
// resized while a read is pending.
void ReadBody(WebConnInfo* conn) {
    size_t const have = conn->body.size();
    conn->body.resize(static_cast<size_t>(conn->bodyLength));
    int32_t count = conn->bodyLength - static_cast<int32_t>(have);
    MgErr const err = GetWebSocketCalls().read(conn->nc, conn->body.data() + have, &count, ReadTimeout(conn),
                                               ReadBodyCallback, conn->connId, kNCReadStandard);
    if (err == ncInProgress) {
        conn->state = kWebConnReading;
        return;
    }
    if (err != mgNoErr) {
        WebServerCloseConnection(conn, err);
        return;
    }
    // After a short read the zero bytes added by the resize are cut off, or they would pass for
    // received data.
    conn->body.resize(have + static_cast<size_t>(count));
    Complete(conn);
}

// Reads lines until the request is complete or a read is pending.
void ReadRequest(WebConnInfo* conn) {
    // Lines that are already there are handled by looping, not by nested calls. conn may be freed
    // by the time this returns.
    for (;;) {
        // The deadline is set once, on accept, so each further line gets only what is left of it
        // and a slow sender cannot stretch the request.
        if (ReadTimeout(conn) <= 0) {
            WebServerCloseConnection(conn, ncTimeOutErr);
            return;
        }
        // Room in the buffer on the way in, bytes received on the way out. The buffer is part of
        // the record, so it stays valid for a pending read.
        int32_t count = kWebLineBytes;
        MgErr err = GetWebSocketCalls().read(conn->nc, conn->lineBuffer.data(), &count, ReadTimeout(conn),
                                             ReadCallback, conn->connId, kNCReadCRLF);
        if (err == ncInProgress) {
            conn->state = kWebConnReading;
            return;
        }
        WebChunkResult result = kWebChunkMore;
        if (err == mgNoErr)
            err = WebServerProcessChunk(conn, conn->lineBuffer.data(), count, &result);
        if (err != mgNoErr) {
            WebServerCloseConnection(conn, err);
            return;
        }
        if (result == kWebChunkBody)
            return ReadBody(conn);
        if (result == kWebChunkComplete)
            return Complete(conn);
    }
}

// Continues ReadRequest after a pending read: handles the line that arrived, then returns to the
// loop for the rest.
int32_t ReadCallback(NCEvt* evt, MagicCookie_t nc) {
    WebConnInfo* const conn = ResolveWebConnID(static_cast<MagicCookie_t>(evt->arg));
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
        << "WebServerReadCallback: connID=" << static_cast<uint32_t>(evt->arg) << ", connInfo=" << conn
        << ", nc=" << nc << ", err=" << evt->result;
    if (!conn)
        return 1;
    conn->state = kWebConnIdle;
    MgErr err = evt->result;
    WebChunkResult result = kWebChunkMore;
    if (err == mgNoErr)
        err = WebServerProcessChunk(conn, conn->lineBuffer.data(), evt->u.io.done, &result);
    if (err != mgNoErr)
        WebServerCloseConnection(conn, err);
    else if (result == kWebChunkBody)
        ReadBody(conn);
    else if (result == kWebChunkComplete)
        Complete(conn);
    else
        ReadRequest(conn);
    return 0;
}

int32_t ReadBodyCallback(NCEvt* evt, MagicCookie_t nc) {
    WebConnInfo* const conn = ResolveWebConnID(static_cast<MagicCookie_t>(evt->arg));
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
        << "WebServerReadBodyCallback: connID=" << static_cast<uint32_t>(evt->arg) << ", connInfo=" << conn
        << ", nc=" << nc << ", err=" << evt->result;
    if (!conn)
        return 1;
    conn->state = kWebConnIdle;
    if (evt->result != mgNoErr) {
        WebServerCloseConnection(conn, evt->result);
        return 0;
    }
    int32_t const requested = evt->u.io.requested;
    // Clamped to 0..requested so that the sum below stays within the body. With a body of 100
    // bytes, 100 requested and 60 done, got is 100 - 100 + 60 = 60, and the request goes on with
    // the shorter body.
    int32_t const done = evt->u.io.done < 0 ? 0 : evt->u.io.done > requested ? requested : evt->u.io.done;
    size_t const got = conn->body.size() - static_cast<size_t>(requested) + static_cast<size_t>(done);
    if (got < conn->body.size()) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "NCRead2 length does not return expected length";
        conn->body.resize(got);
    }
    Complete(conn);
    return 0;
}

// The dotted address when the name is not known in time.
std::string PeerName(uint32_t address) {
    // A Pascal string: the length in byte 0, the text from byte 1.
    unsigned char name[256] = {};
    TcpPeerName(address, name);
    return std::string(reinterpret_cast<char const*>(name + 1), name[0]);
}

}  // namespace

// Expects conn->header to hold just the request line with its CR LF. Problems go into status and
// not into the result, so that the client gets an answer.
MgErr WebServerParseRequestLine(WebConnInfo* conn) {
    // Stays when the version is absent or unreadable; WebServerProcessChunk then takes the request
    // as complete without waiting for header lines.
    conn->httpVersion = 0.9;
    std::string const& h = conn->header;
    // The final CR ends the last token: split the text before it.
    size_t const end = h.size() >= 2 ? h.size() - 2 : 0;
    std::string tokens[3];
    int32_t index = 0;
    // Each separator moves on by one token, so two blanks in a row give an empty one. "GET /a
    // HTTP/1.0" ends with index 2, "GET /a" with index 1, and text after a third separator is
    // dropped.
    for (size_t i = 0; i < end && index < 3; ++i) {
        char const c = h[i];
        if (c == ' ' || c == '\r' || c == '\n' || c == '\t')
            ++index;
        else if (index < 3)
            tokens[index] += c;
    }
    std::string const& method = tokens[0];
    // A POST while POST is disabled ends in 501, like an unknown method.
    if (method == "GET")
        conn->method = kWebMethodGet;
    else if (method == "POST" && gWeb.settings.postEnabled)
        conn->method = kWebMethodPost;
    else if (method == "FPP")
        conn->method = kWebMethodFPP;
    else
        conn->status = 501;
    conn->url = tokens[1];
    conn->reqType = conn->url.rfind("/.snap?", 0) == 0      ? kWebReqSnap
                    : conn->url.rfind("/.monitor?", 0) == 0 ? kWebReqMonitor
                                                            : kWebReqURL;
    if (index >= 2) {
        std::string const& version = tokens[2];
        char* stop = nullptr;
        double value = 0;
        bool ok = version.size() > 5 && version.compare(0, 5, "HTTP/") == 0;
        if (ok) {
            std::string const number = version.substr(5);
            // Keeps from strtod what it would also accept: signs, exponents, hexadecimal and
            // "inf". "1.1.1" passes this test, but strtod stops at the second dot and the version
            // is refused.
            ok = number.find_first_not_of("0123456789.") == std::string::npos && number[0] != '.';
            if (ok) {
                value = std::strtod(number.c_str(), &stop);
                ok = stop && *stop == '\0';
            }
        }
        if (ok)
            conn->httpVersion = value;
        else if (!conn->status)
            conn->status = 400;
    }
    conn->requestLine = h.substr(0, h.size() >= 2 ? h.size() - 2 : 0);
    conn->haveRequestLine = true;
    return mgNoErr;
}

// The header text doubles as the parser's state: completeness is judged by how it ends, and a
// first piece without a line end just waits for the next one.
MgErr WebServerProcessChunk(WebConnInfo* conn, char const* bytes, int32_t n, WebChunkResult* result) {
    *result = kWebChunkMore;
    if (n < 0 || (n > 0 && !bytes))
        return mgArgErr;
    if (conn->header.size() + static_cast<size_t>(n) > static_cast<size_t>(gWeb.settings.maxHeaderBytes)) {
        // Too long: answered with 400 as soon as the request line is known.
        if (!conn->haveRequestLine) {
            conn->header.append(bytes, static_cast<size_t>(n));
            size_t const lf = conn->header.find('\n');
            size_t const limit = static_cast<size_t>(gWeb.settings.maxHeaderBytes);
            // Keeps the first line only, or nothing when it has no LF or exceeds the limit by
            // itself.
            conn->header.resize(lf == std::string::npos || lf + 1 > limit ? 0 : lf + 1);
            if (conn->header.size() >= 2 && EndsWith(conn->header, "\r\n"))
                WebServerParseRequestLine(conn);
        }
        // Set after the parse, so that 400 replaces a 501 from there.
        conn->status = 400;
        *result = kWebChunkComplete;
        return mgNoErr;
    }
    conn->header.append(bytes, static_cast<size_t>(n));
    if (!conn->haveRequestLine) {
        if (conn->header.size() >= 2 && EndsWith(conn->header, "\r\n")) {
            if (MgErr const err = WebServerParseRequestLine(conn))
                return err;
        } else if (conn->header.find('\n') != std::string::npos) {
            // A line ending in a bare LF: no request line can follow.
            conn->header.resize(conn->header.find('\n') + 1);
            conn->requestLine = conn->header.substr(0, conn->header.size() - 1);
            conn->haveRequestLine = true;
            conn->status = 400;
            *result = kWebChunkComplete;
            return mgNoErr;
        }
    } else if (conn->method == kWebMethodPost && StartsWithNoCase(bytes, static_cast<size_t>(n), "Content-Length:")) {
        // Reached for POST only; for other methods bodyLength stays 0 and no body is read.
        if (ReadContentLength(conn, bytes, static_cast<size_t>(n)) != mgNoErr) {
            conn->status = 400;
            *result = kWebChunkComplete;
            return mgNoErr;
        }
    }
    // A blank line leaves the text ending in two CR LF pairs, while up to version 0.9 the request
    // line is the whole request. A request that already has an error status is complete without
    // its body.
    bool const complete = EndsWith(conn->header, "\r\n\r\n") || (conn->haveRequestLine && conn->httpVersion <= 0.9);
    if (!complete)
        return mgNoErr;
    *result = conn->method == kWebMethodPost && conn->bodyLength > 0 && !conn->status ? kWebChunkBody
                                                                                     : kWebChunkComplete;
    return mgNoErr;
}

void WebFileCloser::operator()(PlatformFile* file) const {
    FMClose(file);
}

// Null means that the connection was closed or handed over, or that the table itself is gone; the
// callbacks then leave everything alone.
WebConnInfo* ResolveWebConnID(MagicCookie_t cookie) {
    WebConnInfo* conn = nullptr;
    if (!gWeb.connections.IsValid() || gWeb.connections.GetCookieInfo(cookie, &conn) != mgNoErr || !conn) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "ResolveWebConnID: could not resolve " << cookie;
        return nullptr;
    }
    return conn;
}

namespace {

void DisposeConnCookie(WebConnInfo* conn) {
    if (gWeb.connections.IsValid() && gWeb.connections.DisposeCookie(conn->connId) != mgNoErr)
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "WebServerDeleteConnection: can't dispose connection cookie";
}

}  // namespace

// Does not touch gWeb.openConnections, so whoever hands the socket over lowers the count first.
void WebServerDeleteConnection(WebConnInfo* conn) {
    if (!conn)
        return;
    DisposeConnCookie(conn);
    delete conn;
}

// Frees conn, so callers must not use it afterwards; those that still need to know whether it
// exists keep its cookie.
void WebServerCloseConnection(WebConnInfo* conn, MgErr err) {
    if (!conn || conn->state == kWebConnClosed)
        return;
    --gWeb.openConnections;
    // Set before the calls below, so that a nested close of the same record returns at the test
    // above.
    conn->state = kWebConnClosed;
    // The log's lines are written while the server is idle.
    if (gWeb.openConnections <= 0)
        WebServerFlushLog();
    // Out of the table before the close: the callback of a pending read
    // that the close completes finds no connection to close a second time.
    DisposeConnCookie(conn);
    GetWebSocketCalls().close(conn->nc);
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
        << "\n>>>>>>>>WebServer Connection Closed: connInfo = " << conn << ", nc = " << conn->nc
        << ", err = " << err << "\n";
    delete conn;
}

void WebServerCloseAllConns() {
    if (!gWeb.connections.IsValid())
        return;
    // Works from a list taken beforehand, since each close removes an entry from the table. Each
    // cookie is looked up again in case its connection has ended in the meantime.
    CookieArray cookies;
    if (gWeb.connections.GetCookies(cookies) != mgNoErr) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "WebServerCloseAllConns: error getting cookie list";
        return;
    }
    for (int32_t i = 0; i < cookies.Size(); ++i) {
        WebConnInfo* conn = nullptr;
        if (gWeb.connections.GetCookieInfo(cookies[i], &conn) == mgNoErr && conn)
            WebServerCloseConnection(conn, mgNoErr);
    }
}

// Takes charge of nc: it is closed on failure and otherwise goes with the record. An error is
// returned only when no record could be set up.
MgErr WebServerNewConn(uint32_t peerAddress, MagicCookie_t nc, uint16_t peerPort) {
    ++gWeb.openConnections;
    ++gWeb.acceptedConnections;
    // Octets from the high end: 0x7F000001 gives 127, 0, 0, 1.
    auto const octet = [peerAddress](int i) { return static_cast<long>((peerAddress >> (24 - 8 * i)) & 0xFF); };
    MgErr err = gWeb.listener ? mgNoErr : mgArgErr;
    WebConnInfo* conn = nullptr;
    if (err == mgNoErr) {
        conn = new (std::nothrow) WebConnInfo;
        if (!conn) {
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "WebServerNewConn: Out of memory";
            err = mFullErr;
        }
    }
    if (conn) {
        conn->nc = nc;
        conn->peerAddress = peerAddress;
        conn->peerPort = peerPort;
        conn->deadline = MilliSecs() + static_cast<uint32_t>(gWeb.settings.timeoutMs);
        // From here on callbacks can find the record. A cookie of 0 means that the table took no
        // entry.
        conn->connId = gWeb.connections.NewCookie(conn);
        if (!conn->connId) {
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "WebServerAllocateConnection: can't get table space";
            delete conn;
            conn = nullptr;
            err = mFullErr;
        }
    }
    if (err != mgNoErr) {
        // The name is looked up only when the detail line will really be written.
        std::string const peer = gWeb.loggingOn && gWeb.logDetails ? PeerName(peerAddress) : std::string();
        WebServerLog(kWebLogDetail, nullptr,
                     "New incoming connection: CONNECTION FAILED; err=%ld; client=\"%s\" (%ld.%ld.%ld.%ld)",
                     static_cast<long>(err), WebEscapeControls(peer).c_str(), octet(0), octet(1), octet(2), octet(3));
        // There is no record for WebServerCloseConnection to work on, so the count and the socket
        // are undone by hand.
        --gWeb.openConnections;
        GetWebSocketCalls().close(nc);
        return err;
    }
    if (gWeb.loggingOn && gWeb.logDetails)
        WebServerLog(kWebLogDetail, nullptr,
                     "New incoming connection: CONNECTION ACCEPTED; client=\"%s\" (%ld.%ld.%ld.%ld)",
                     WebEscapeControls(WebPeerName(conn)).c_str(), octet(0), octet(1), octet(2), octet(3));
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
        << "\n<<<<<<<<WebServer New connection: connInfo = " << conn << ", nc = " << nc << "\n";
    // The new connection is already counted: with a maximum of 10, the eleventh open one gets 503.
    if (gWeb.openConnections > gWeb.settings.maxConnections) {
        // Over the limit: answered at once, without reading the request.
        conn->httpVersion = 1.0;
        conn->status = 503;
        MagicCookie_t const id = conn->connId;
        // Sending may free the record even when it fails, hence the lookup by cookie.
        if (WebServerSendErrorReply(conn) != mgNoErr)
            if (WebConnInfo* const still = ResolveWebConnID(id))
                WebServerCloseConnection(still, mgNoErr);
        return mgNoErr;
    }
    // The request may have been answered and conn freed before this returns.
    ReadRequest(conn);
    return mgNoErr;
}

// The reference points into the record and ends with it. An empty name is remembered too, because
// peerNamed and not the text tells whether the lookup was done.
std::string const& WebPeerName(WebConnInfo const* conn) {
    if (!conn->peerNamed) {
        conn->peerName = PeerName(conn->peerAddress);
        conn->peerNamed = true;
    }
    return conn->peerName;
}

// The result points into conn->header and is not terminated after the value, so the length must be
// used. An empty value gives a pointer with length 0.
char const* WebServerGetHeader(WebConnInfo const* conn, char const* name, int32_t* length) {
    *length = 0;
    // The CR LF in front ties the name to the start of a line, so "Host" matches neither inside a
    // value nor in "X-Host:", and the request line is never taken for a header.
    std::string const needle = std::string("\r\n") + name + ":";
    size_t const at = conn->header.find(needle);
    if (at == std::string::npos)
        return nullptr;
    size_t i = at + needle.size();
    std::string const& h = conn->header;
    while (i < h.size() && (h[i] == ' ' || h[i] == '\t'))
        ++i;
    size_t j = i;
    while (j < h.size() && h[j] != '\r' && h[j] != '\0')
        ++j;
    *length = static_cast<int32_t>(j - i);
    return h.data() + i;
}

MgErr WebServerProcessRequest(WebConnInfo* conn) {
    conn->state = kWebConnIdle;
    WebServerLog(kWebLogDetail, conn, "Request Header:\n%s\n",
                 conn->header.empty() ? "-- missing --" : WebEscapeControls(conn->header).c_str());
    // Asked before status is looked at, so a refused peer gets 403 even when its request was
    // malformed.
    if (!ZBSTcpAccessAllowed(gWeb.tcpAccess, conn->peerAddress, 1)) {
        conn->reqType = kWebReqURL;
        conn->status = 403;
    }
    if (conn->status)
        return WebServerSendErrorReply(conn);
    if (conn->method == kWebMethodFPP) {
        // When the peer is gone the connection has already been closed in there, so nothing is
        // left for the caller to report or close.
        MgErr const err = WebServerStartFPPConnection(conn);
        return err == ncConnClosedErr ? mgNoErr : err;
    }
    // The CGI VIs are asked first and may claim a URL that also names a file; snap and monitor
    // requests do not reach them.
    if (conn->reqType == kWebReqURL) {
        if (WebServerCGIClaims(conn))
            return WebServerCallCGI(conn);
        return WebServerSendFile(conn);
    }
    return WebServerProcessCommand(conn);
}
