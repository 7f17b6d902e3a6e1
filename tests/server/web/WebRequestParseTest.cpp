// The request reader and the request-line parser fed line by line, as the
// socket layer's CR-LF mode delivers them, without a socket.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/web/WebConnInfo.h"
#include "server/web/WebFiles.h"
#include "server/web/WebReply.h"
#include "server/web/WebServer.h"

namespace ZB_FILE_LOCAL {

// Hands single lines to the request reader and looks at what they leave in the connection. The
// connection keeps its state from one line to the next, so the order of the lines matters; table
// tests take a fresh one for each row. The reader asks for more, reports the request complete, or
// announces a body. Limits and the POST switch are global settings, which the fixture saves and
// restores around each test. The last tests call the helpers for URLs, HTML and status texts
// without a connection.
class WebRequestParseTest : public testing::Test {
protected:
    void SetUp() override { m_saved = gWeb.settings; }
    void TearDown() override { gWeb.settings = m_saved; }

    // Feeds the lines; the result of the last.
    WebChunkResult Feed(std::initializer_list<char const*> lines) {
        // Stays the result when the list is empty.
        WebChunkResult r = kWebChunkMore;
        // A broken request is no error of the call: the return value stays mgNoErr and the verdict
        // is in the connection's status.
        for (char const* line : lines)
            EXPECT_EQ(WebServerProcessChunk(&m_conn, line, static_cast<int32_t>(std::strlen(line)), &r), mgNoErr);
        return r;
    }

    WebConnInfo m_conn;
    WebServerSettings m_saved;
};

TEST_F(WebRequestParseTest, HttpZeroNineIsCompleteAfterTheRequestLine) {
    EXPECT_EQ(Feed({"GET /a.html\r\n"}), kWebChunkComplete);
    EXPECT_EQ(m_conn.method, kWebMethodGet);
    EXPECT_EQ(m_conn.url, "/a.html");
    EXPECT_EQ(m_conn.httpVersion, 0.9);
    // Kept without its CR-LF.
    EXPECT_EQ(m_conn.requestLine, "GET /a.html");
    // Zero means that nothing has been decided against the request so far; it is not yet a 200.
    EXPECT_EQ(m_conn.status, 0);
}

TEST_F(WebRequestParseTest, HttpOneIsCompleteAtTheEmptyLine) {
    EXPECT_EQ(Feed({"GET /.snap?Main.vi HTTP/1.0\r\n", "User-Agent: x\r\n"}), kWebChunkMore);
    // Continues the same connection, so this empty line ends the header begun above.
    EXPECT_EQ(Feed({"\r\n"}), kWebChunkComplete);
    EXPECT_EQ(m_conn.httpVersion, 1.0);
    EXPECT_EQ(m_conn.reqType, kWebReqSnap);
    int32_t n = 0;
    char const* v = WebServerGetHeader(&m_conn, "User-Agent", &n);
    ASSERT_NE(v, nullptr);
    // The value is given as pointer and length, so it must not be read as a zero-terminated
    // string.
    EXPECT_EQ(std::string(v, static_cast<size_t>(n)), "x");
    // Header names are case-sensitive.
    EXPECT_EQ(WebServerGetHeader(&m_conn, "user-agent", &n), nullptr);
    EXPECT_EQ(n, 0);
}

TEST_F(WebRequestParseTest, RequestLineTokens) {
    struct Case {
        char const* line;
        int32_t method;
        int32_t status;
        double version;
        int32_t reqType;
    };
    // A tab separates as well as a blank, but exactly one is allowed: a second one, or one at the
    // end, makes an empty part and gives 400. An unknown method keeps the version it came with,
    // whereas a line that gives 400 stays at 0.9, which decides whether the reply has a status
    // line.
    for (Case const& c : {Case{"GET / HTTP/1.1\r\n", kWebMethodGet, 0, 1.1, kWebReqURL},
                          Case{"GET\t/.monitor?x HTTP/1.0\r\n", kWebMethodGet, 0, 1.0, kWebReqMonitor},
                          Case{"FPP / HTTP/1.0\r\n", kWebMethodFPP, 0, 1.0, kWebReqURL},
                          Case{"get / HTTP/1.0\r\n", kWebMethodNone, 501, 1.0, kWebReqURL},
                          Case{"POST / HTTP/1.0\r\n", kWebMethodNone, 501, 1.0, kWebReqURL},
                          Case{"GET / HTTX/1.0\r\n", kWebMethodGet, 400, 0.9, kWebReqURL},
                          Case{"GET / HTTP/\r\n", kWebMethodGet, 400, 0.9, kWebReqURL},
                          Case{"GET / HTTP/1.x\r\n", kWebMethodGet, 400, 0.9, kWebReqURL},
                          Case{"GET  / HTTP/1.0\r\n", kWebMethodGet, 400, 0.9, kWebReqURL},
                          Case{"GET / \r\n", kWebMethodGet, 400, 0.9, kWebReqURL}}) {
        WebConnInfo conn;
        WebChunkResult r = kWebChunkMore;
        ASSERT_EQ(WebServerProcessChunk(&conn, c.line, static_cast<int32_t>(std::strlen(c.line)), &r), mgNoErr);
        EXPECT_EQ(conn.method, c.method) << c.line;
        EXPECT_EQ(conn.status, c.status) << c.line;
        EXPECT_EQ(conn.httpVersion, c.version) << c.line;
        EXPECT_EQ(conn.reqType, c.reqType) << c.line;
    }
}

TEST_F(WebRequestParseTest, PostBodyLengthWhenPostIsEnabled) {
    gWeb.settings.postEnabled = 1;
    // The length is found under a lower-case name too, unlike a look-up with WebServerGetHeader.
    EXPECT_EQ(Feed({"POST /x HTTP/1.0\r\n", "content-length: 12\r\n", "\r\n"}), kWebChunkBody);
    EXPECT_EQ(m_conn.bodyLength, 12);
}

TEST_F(WebRequestParseTest, BadContentLengthIs400) {
    gWeb.settings.postEnabled = 1;
    // In turn: a letter after the digits, a negative number, no number, one beyond 64 bits, and
    // 1048577, which is one more than 1024 * 1024.
    for (char const* line : {"Content-Length: 12x\r\n", "Content-Length: -1\r\n", "Content-Length:\r\n",
                             "Content-Length: 99999999999999999999\r\n", "Content-Length: 1048577\r\n"}) {
        WebConnInfo conn;
        WebChunkResult r = kWebChunkMore;
        char const request[] = "POST /x HTTP/1.0\r\n";
        // One less than the array's size, to leave out the closing zero.
        ASSERT_EQ(WebServerProcessChunk(&conn, request, sizeof request - 1, &r), mgNoErr);
        ASSERT_EQ(WebServerProcessChunk(&conn, line, static_cast<int32_t>(std::strlen(line)), &r), mgNoErr);
        // The bad line ends the request at once; the empty line is not waited for.
        EXPECT_EQ(r, kWebChunkComplete) << line;
        EXPECT_EQ(conn.status, 400) << line;
    }
}

TEST_F(WebRequestParseTest, HeaderBeyondTheLimitIs400) {
    gWeb.settings.maxHeaderBytes = 64;
    EXPECT_EQ(Feed({"GET / HTTP/1.0\r\n"}), kWebChunkMore);
    // With 3 + 60 + 2 = 65 bytes the line breaks the limit of 64 even without the 16 bytes before
    // it.
    std::string const filler = "X: " + std::string(60, 'y') + "\r\n";
    EXPECT_EQ(Feed({filler.c_str()}), kWebChunkComplete);
    EXPECT_EQ(m_conn.status, 400);
    // The request line read earlier survives the refusal.
    EXPECT_EQ(m_conn.requestLine, "GET / HTTP/1.0");
}

TEST_F(WebRequestParseTest, RequestLineBeyondTheLimitIs400) {
    gWeb.settings.maxHeaderBytes = 16;
    // Has no line end at all, so the reader must give up without waiting for one.
    std::string const line(1024, 'G');
    EXPECT_EQ(Feed({line.c_str()}), kWebChunkComplete);
    EXPECT_EQ(m_conn.status, 400);
    // A whole request line beyond the limit is not kept either.
    WebConnInfo conn;
    WebChunkResult r = kWebChunkMore;
    // 56 bytes in all, against a limit of 16.
    std::string const request = "GET /" + std::string(40, 'x') + " HTTP/1.0\r\n";
    ASSERT_EQ(WebServerProcessChunk(&conn, request.data(), static_cast<int32_t>(request.size()), &r), mgNoErr);
    EXPECT_EQ(r, kWebChunkComplete);
    EXPECT_EQ(conn.status, 400);
    EXPECT_LE(conn.header.size(), 16u);
}

TEST_F(WebRequestParseTest, UrlDecodingAndHtmlEscapes) {
    struct Case {
        char const* in;
        char const* out;
    };
    // Hex digits count in either case. A percent sign without two digits behind it is copied as it
    // stands, so "%4" stays "%4".
    for (Case const& c : {Case{"a+b", "a b"}, Case{"a%20b", "a b"}, Case{"%2F", "/"}, Case{"%4a%4A", "JJ"},
                          Case{"50%", "50%"}, Case{"%4", "%4"}, Case{"x%", "x%"}}) {
        char out[16] = {};
        int32_t const n = WebServerDecodeURL(c.in, static_cast<int32_t>(std::strlen(c.in)), out);
        EXPECT_EQ(std::string(out, static_cast<size_t>(n)), c.out) << c.in;
        // Without an output buffer the call only measures, and must come to the same length.
        EXPECT_EQ(WebServerDecodeURL(c.in, static_cast<int32_t>(std::strlen(c.in)), nullptr), n);
    }
    std::string const text = "<a href=\"x\">&</a>";
    EXPECT_EQ(WebServerEscapeHTML(text.data(), static_cast<int32_t>(text.size())),
              "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;");
}

TEST_F(WebRequestParseTest, StatusTexts) {
    EXPECT_STREQ(WebServerStatusText(301), "Moved Permanently");
    EXPECT_STREQ(WebServerStatusText(404), "File Not Found");
    EXPECT_STREQ(WebServerStatusText(414), "URI Too Long");
    // A number without a text of its own gets the general one, even a valid HTTP status such as
    // 302.
    EXPECT_STREQ(WebServerStatusText(302), "Unknown Error");
}

TEST_F(WebRequestParseTest, TheQueryEndsTheWalkAndIsIgnored) {
    struct Case {
        char const* url;
        std::vector<std::string> components;
        char const* cutURL;
    };
    // A path ending in a slash gets the index name as its last component; "/docs" does not. The
    // dots behind the question mark are never seen as components, and cutURL keeps just the part
    // before it.
    for (Case const& c : {Case{"/?x=1", {"index.html"}, "/"}, Case{"/?", {"index.html"}, "/"},
                          Case{"/docs/?a/../b", {"docs", "index.html"}, "/docs/"},
                          Case{"/docs?x=1", {"docs"}, "/docs"}, Case{"/a.html?..", {"a.html"}, "/a.html"}}) {
        WebURLWalk const walk = WebServerWalkURL(c.url, "index.html");
        EXPECT_EQ(walk.status, 0) << c.url;
        EXPECT_EQ(walk.components, c.components) << c.url;
        EXPECT_EQ(walk.cutURL, c.cutURL) << c.url;
    }
}

}  // namespace ZB_FILE_LOCAL
