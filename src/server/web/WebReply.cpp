/*
 * Builds replies for a web connection and moves them to its socket, resuming from callbacks when a
 * socket call can't finish at once. A reply takes one of two paths: sources queued on the
 * connection, which Fill and WriteMore pass through its write buffer, or an open file, which
 * SendFileMore sends behind the header. Progress for both is kept in the WebConnInfo, so a
 * callback can carry on where the last call stopped. A queued reply must be complete before
 * WebServerStartWrite runs, because an empty queue ends the write. Error pages are ordinary queued
 * replies.
 */
#include "server/web/WebReply.h"

#include <cstdio>
#include <cstring>

#include "manager/files/FileManager.h"
#include "manager/memory/MemoryManager.h"
#include "manager/net/TCPConnections.h"
#include "manager/report/DebugStream.h"
#include "manager/text/AsciiCase.h"
#include "server/web/WebConnInfo.h"
#include "server/web/WebLog.h"
#include "server/web/WebServer.h"
#include "server/web/WebTexts.h"
#include "server/web/WebSocketCalls.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/webserver";

struct StatusText {
    int32_t code;
    char const* text;
};
// 301 has its own text: the redirect of a folder asked without its "/"
// would otherwise go out as "301 Unknown Error".
constexpr StatusText webSrvrStatusStrings[] = {
    {200, "OK"},          {301, "Moved Permanently"},         {400, "Bad Request"},
    {403, "Forbidden"},   {404, "File Not Found"},            {414, "URI Too Long"},
    {500, "Internal Error"}, {501, "Method Not Implemented"}, {503, "Service Temporarily Overloaded"},
};

// Owns its text.
class StringSource final : public InputBuf {
public:
    // m_buf is built from m_text's pointer and size, so m_text must stay declared before it:
    // members are initialised in declaration order, not in the order of this list.
    explicit StringSource(std::string text) : m_text(std::move(text)), m_buf(m_text.data(), Size()) {}
    uint8_t const* GetDataPointer(uint32_t n, MgErr& err, uint32_t* got, int32_t peek) override {
        return m_buf.GetDataPointer(n, err, got, peek);
    }
    uint32_t GetBytesRead() const override { return m_buf.GetBytesRead(); }
    int32_t GetSize() const override { return static_cast<int32_t>(m_text.size()); }

private:
    uint32_t Size() const { return static_cast<uint32_t>(m_text.size()); }
    std::string m_text;
    MemInputBuf m_buf;
};

int32_t WriteCallback(NCEvt* evt, MagicCookie_t);

// Read again for each socket call, so a new value from WebServerSetTimeout also reaches
// connections that are already open.
int32_t Timeout() {
    return gWeb.settings.timeoutMs;
}

// Fills the write buffer from the queue; the count filled.
uint32_t Fill(WebConnInfo* conn, MgErr* err) {
    // One buffer may join the end of one source and the start of the next, so a short header and
    // its body can leave in a single write.
    uint32_t filled = 0;
    while (filled < kWebWriteBytes) {
        if (!conn->currentSource) {
            if (conn->output.empty())
                break;
            conn->currentSource = std::move(conn->output.front());
            conn->output.pop_front();
        }
        uint32_t const want = kWebWriteBytes - filled;
        uint32_t got = 0;
        MgErr e = mgNoErr;
        uint8_t const* const p = conn->currentSource->GetDataPointer(want, e, &got, 0);
        if (p && got)
            std::memcpy(conn->writeBuffer.data() + filled, p, got);
        else if (e != mgNoErr && got == 0 && conn->currentSource->GetBytesRead() == 0 &&
                 conn->currentSource->GetSize() != 0) {
            *err = e;
            break;
        }
        filled += got;
        // A short read is taken as the end of the source. A source that ends exactly at the
        // buffer's edge stays current, and the next call gets 0 bytes from it and drops it.
        if (got < want) {
            int32_t const size = conn->currentSource->GetSize();
            // The source's whole size is added once it is drained, header included: a 180-byte
            // header and a 1000-byte body make 1180. Sources reporting a size of 0 or less add
            // nothing.
            if (size > 0)
                conn->bytesSent += size;
            conn->currentSource.reset();
        }
    }
    return filled;
}

// Refills and writes the buffer until the queue is empty, an error occurs or the socket call goes
// pending. It runs first from WebServerStartWrite and then from WriteCallback, which passes the
// result of the pending write as err; an error there skips the loop and goes straight to logging
// and closing.
MgErr WriteMore(WebConnInfo* conn, MgErr err, bool fromCallback) {
    while (err == mgNoErr) {
        uint32_t const filled = Fill(conn, &err);
        if (filled == 0 || err != mgNoErr)
            break;
        uint32_t sent = 0;
        while (err == mgNoErr && sent < filled) {
            int32_t count = static_cast<int32_t>(filled - sent);
            err = GetWebSocketCalls().write(conn->nc, conn->writeBuffer.data() + sent, &count, Timeout(), WriteCallback,
                                            conn->connId);
            if (err == ncInProgress) {
                // The socket layer writes the rest of the buffer and then calls back.
                conn->state = kWebConnWriting;
                return mgNoErr;
            }
            // On success a count of 0 or less is taken as the whole remainder written, which also
            // keeps this loop from spinning without progress.
            if (err == mgNoErr)
                sent += static_cast<uint32_t>(count > 0 ? count : static_cast<int32_t>(filled - sent));
        }
    }
    // Logged before the close below, while the connection's fields can still be read.
    if (conn->logMode)
        WebServerLog(conn->logMode, conn, nullptr);
    // An error on the first, direct call is returned with the connection left open for the caller
    // to handle. From a callback no caller is left to act on it, so the connection is closed here.
    if (err == mgNoErr || fromCallback) {
        if (conn->state == kWebConnWriting)
            conn->state = kWebConnIdle;
        if (conn->closeWhenWritten || err != mgNoErr)
            WebServerCloseConnection(conn, err);
    }
    return err;
}

// The event carries the connection's id instead of a pointer, because the connection may have gone
// while the write was pending; the lookup then gives null and nothing is touched.
int32_t WriteCallback(NCEvt* evt, MagicCookie_t nc) {
    WebConnInfo* const conn = ResolveWebConnID(static_cast<MagicCookie_t>(evt->arg));
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
        << "WebServerWriteCallback: connID=" << static_cast<uint32_t>(evt->arg) << ", connInfo=" << conn
        << ", nc=" << nc << ", err=" << evt->result;
    if (!conn)
        return 1;
    WriteMore(conn, evt->result, true);
    return 0;
}

int32_t FileSentCallback(NCEvt* evt, MagicCookie_t);

// Hands the rest of the file reply to the socket layer, a piece at a time;
// logs and closes once it is sent or has failed.
MgErr SendFileMore(WebConnInfo* conn) {
    MgErr err = mgNoErr;
    // fileSent counts header and file bytes as one stream, so the reply is finished when it
    // reaches the sum of both.
    int64_t const total = static_cast<int64_t>(conn->replyHead.size()) + conn->fileSize;
    while (err == mgNoErr && conn->fileSent < total) {
        int64_t const head = static_cast<int64_t>(conn->replyHead.size());
        int64_t const left = total - conn->fileSent;
        int32_t count = static_cast<int32_t>(left < kWebFileSendBytes ? left : kWebFileSendBytes);
        // Splits the next piece between header and file. With a 200-byte header, a 1000-byte file
        // and 50 bytes sent, 150 header bytes remain and the file offset is 0; with 700 sent, no
        // header remains and the file goes on at offset 500.
        int32_t const headCount = conn->fileSent < head ? static_cast<int32_t>(head - conn->fileSent) : 0;
        int64_t const offset = conn->fileSent < head ? 0 : conn->fileSent - head;
        err = GetWebSocketCalls().sendFile(
            conn->nc, conn->replyHead.data() + (conn->fileSent < head ? conn->fileSent : head),
            headCount < count ? headCount : count, conn->file.get(), offset, &count, Timeout(), FileSentCallback,
            conn->connId);
        if (err == ncInProgress) {
            conn->state = kWebConnWriting;
            return mgNoErr;
        }
        // Added before the loop tests err, so the count left by a failing call is part of the
        // logged total too.
        conn->fileSent += count;
    }
    conn->bytesSent = static_cast<int32_t>(conn->fileSent);
    WebServerLog(conn->logMode, conn, nullptr);
    conn->state = kWebConnIdle;
    WebServerCloseConnection(conn, err);
    // A send failure isn't returned: the connection has already been logged and closed with it,
    // and a caller acting on the error would handle the same connection twice.
    return mgNoErr;
}

int32_t FileSentCallback(NCEvt* evt, MagicCookie_t) {
    WebConnInfo* const conn = ResolveWebConnID(static_cast<MagicCookie_t>(evt->arg));
    if (!conn)
        return 1;
    // Bytes done are added before the result is checked, so a send that breaks off midway is still
    // logged with what it achieved.
    conn->fileSent += evt->u.io.done > 0 ? evt->u.io.done : 0;
    if (evt->result != mgNoErr) {
        conn->bytesSent = static_cast<int32_t>(conn->fileSent);
        WebServerLog(conn->logMode, conn, nullptr);
        WebServerCloseConnection(conn, evt->result);
        return 0;
    }
    SendFileMore(conn);
    return 0;
}

}  // namespace

// Codes outside the table get "Unknown Error", so the result is never null.
char const* WebServerStatusText(int32_t status) {
    for (StatusText const& s : webSrvrStatusStrings)
        if (s.code == status)
            return s.text;
    return "Unknown Error";
}

std::unique_ptr<InputBuf> WebTextSource(std::string const& text) {
    return std::make_unique<StringSource>(text);
}

// Optional lines appear only when their field is set. A null contentType drops the type line and a
// negative bodySize the length line, while a bodySize of 0 is written as a real length.
std::string WebServerReplyHeader(WebConnInfo const* conn, char const* contentType, int32_t bodySize) {
    if (conn->httpVersion < 1.0)
        return {};
    char line[512];
    std::snprintf(line, sizeof line, "HTTP/1.0 %03ld %s\r\nServer: %s\r\nConnection: close\r\nDate: %s\r\n",
                  static_cast<long>(conn->status), WebServerStatusText(conn->status), gWeb.serverName.c_str(),
                  WebServerHTTPDate(0).c_str());
    std::string text = line;
    if (conn->expiresSecs)
        text += "Expires: " + WebServerHTTPDate(WebNowSecs() + conn->expiresSecs) + "\r\n";
    if (conn->lastModified)
        text += "Last-modified: " + WebServerHTTPDate(conn->lastModified) + "\r\n";
    // Whole seconds, rounded down: 2000 gives "2" and 500 gives "0".
    if (conn->refreshMs)
        text += "Refresh: " + std::to_string(conn->refreshMs / 1000) + "\r\n";
    if (!conn->location.empty())
        text += "Location: " + conn->location + "\r\n";
    if (contentType)
        text += std::string("Content-type: ") + contentType + "\r\n";
    if (bodySize >= 0)
        text += "Content-length: " + std::to_string(bodySize) + "\r\n";
    return text + "\r\n";
}

MgErr WebServerQueueReply(WebConnInfo* conn, char const* contentType, std::unique_ptr<InputBuf> body,
                          bool withLength) {
    // The size must be taken before body is moved into the queue. Without a body, or without
    // withLength, -1 leaves the length line out.
    int32_t const size = body && withLength ? body->GetSize() : -1;
    // For HTTP/0.9 this source is empty; Fill gets no bytes from it, drops it and goes on to the
    // body.
    conn->output.push_back(WebTextSource(WebServerReplyHeader(conn, contentType, size)));
    if (body)
        conn->output.push_back(std::move(body));
    return mgNoErr;
}

// Starts sending what is already queued. It may return mgNoErr with the write still pending, and
// with closeWhenWritten set the connection may already be closed on return.
MgErr WebServerStartWrite(WebConnInfo* conn, int32_t closeWhenWritten, int32_t logMode) {
    conn->closeWhenWritten = closeWhenWritten;
    conn->logMode = logMode;
    conn->bytesSent = 0;
    return WriteMore(conn, mgNoErr, false);
}

MgErr WebServerSendFileReply(WebConnInfo* conn, char const* contentType, PlatformFile* file, int64_t size) {
    // The connection owns the file from here on, since the sends may continue after this function
    // has returned.
    conn->file.reset(file);
    conn->fileSize = size;
    conn->fileSent = 0;
    conn->replyHead = WebServerReplyHeader(conn, contentType, static_cast<int32_t>(size));
    // A small file is read once behind the header and goes out in one send;
    // a read that falls short leaves the file's end to the file send.
    if (size > 0 && size <= kWebSmallFileBytes) {
        size_t const at = conn->replyHead.size();
        conn->replyHead.resize(at + static_cast<size_t>(size));
        int32_t actual = 0;
        // After a full read the body is part of replyHead, so fileSize becomes 0 and SendFileMore
        // has just the one block to send. Otherwise the header is cut back to its old length and
        // the file is sent from offset 0.
        if (FMRead(file, static_cast<int32_t>(size), &actual, conn->replyHead.data() + at) == mgNoErr &&
            actual == size)
            conn->fileSize = 0;
        else
            conn->replyHead.resize(at);
    }
    conn->closeWhenWritten = 1;
    conn->logMode = kWebLogBytes;
    conn->bytesSent = 0;
    return SendFileMore(conn);
}

// Null text gives an empty string. The length rules, so the text needs no terminating zero.
std::string WebServerEscapeHTML(char const* text, int32_t length) {
    std::string out;
    for (int32_t i = 0; text && i < length; ++i) {
        switch (text[i]) {
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += text[i];
        }
    }
    return out;
}

// The output is never longer than the input and no terminating zero is added. A call with a null
// out gives the size to reserve for a second one.
int32_t WebServerDecodeURL(char const* text, int32_t length, char* out) {
    int32_t n = 0;
    for (int32_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c == '+') {
            c = ' ';
        } else if (c == '%' && i + 2 < length) {
            int const hi = zb::HexDigitValue(text[i + 1]) & 0xF;
            int const lo = zb::HexDigitValue(text[i + 2]) & 0xF;
            c = static_cast<char>((hi << 4) | lo);
            i += 2;
        }
        if (out)
            out[n] = c;
        ++n;
    }
    return n;
}

// Builds the page for conn->status, which must be set beforehand, then queues it and closes the
// connection once it is written.
MgErr WebServerSendErrorReply(WebConnInfo* conn) {
    bool const panel = conn->reqType != kWebReqURL;
    auto const esc = [](std::string const& s) { return WebServerEscapeHTML(s.data(), static_cast<int32_t>(s.size())); };
    int32_t item = 3;
    // Text taken from the request is escaped before it enters the page, as it could hold markup.
    // Statuses without a case below use template 3 with the request line.
    std::string arg = esc(conn->requestLine);
    switch (conn->status) {
        case 403: item = panel ? 4 : 5; arg = panel ? esc(conn->viName) : esc(WebPeerName(conn)); break;
        case 404: item = panel ? 6 : 7; arg = panel ? esc(conn->viName) : esc(conn->url); break;
        case 414: item = 8; arg = esc(conn->url); break;
        case 500: item = 9; break;
        case 501: item = 10; break;
        default: break;
    }
    char const* const text = WebServerStatusText(conn->status);
    std::string const code = std::to_string(conn->status);
    // Template 1 opens the page and takes the code and its text twice; the chosen item follows,
    // and template 2 closes the page.
    std::string page = WebPageFormat(WebPageTemplate(1), {code, text, code, text});
    page += WebPageFormat(WebPageTemplate(item), {arg});
    page += WebPageTemplate(2);
    WebServerQueueReply(conn, "text/html", WebTextSource(page), true);
    return WebServerStartWrite(conn, 1, kWebLogBytes);
}
