// Requests from a raw client over loopback: parsing, status lines and the
// header order, files below the root, redirects, refusals and limits.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "server/web/WebServerTestSupport.h"
#include "wire/StreamSocket.h"

namespace ZB_FILE_LOCAL {

namespace fs = std::filesystem;

// Sends raw requests to the running server and compares replies down to single bytes. The fixture
// fills the served folder /c/www after the base set-up and puts one file beside it that no request
// may reach. Exchange hands back the raw bytes and Get the parsed reply, and AllClosed then checks
// that no connection is left behind. Settings live in the global gWeb: the test with a peer list
// stops the server, changes the list and starts again, while others set a field on the running
// server.
class WebRepliesTest : public WebServerTest {
protected:
    void SetUp() override {
        WebServerTest::SetUp();
        WriteRoot("index.html", "<p>root index</p>");
        WriteRoot("hello.txt", "hello, web");
        // The blank in the name can be reached as %20 or as a plus sign.
        WriteRoot("a b.html", "spaced");
        WriteRoot("page.html", "page");
        // No extension, so the content type falls back to application/binary.
        WriteRoot("README", "read me");
        WriteRoot("docs/index.html", "docs index");
        // One level above the served folder, where /../secret.txt would lead if the dots were
        // followed.
        std::ofstream(m_box.Host("/c/secret.txt")) << "outside";
    }
};

TEST_F(WebRepliesTest, HttpZeroNineGetsTheBodyOnly) {
    // Without a version the request is complete after its first line, and the reply has neither a
    // status line nor headers.
    EXPECT_EQ(Exchange("GET /hello.txt\r\n").bytes, "hello, web");
    EXPECT_TRUE(AllClosed());
}

TEST_F(WebRepliesTest, HeaderLinesComeInTheirOrder) {
    wire::HttpReply const r = Get("/hello.txt");
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.statusLine, "HTTP/1.0 200 OK");
    EXPECT_EQ(r.HeaderNames(), (std::vector<std::string>{"Server", "Connection", "Date", "Last-modified",
                                                         "Content-type", "Content-length"}));
    // Tests for the prefix only, so the version behind the slash may change.
    EXPECT_EQ(r.Header("Server")->rfind("Zembrol/", 0), 0u);
    EXPECT_EQ(*r.Header("Connection"), "close");
    EXPECT_EQ(*r.Header("Content-type"), "text/plain");
    // "hello, web" has ten characters.
    EXPECT_EQ(*r.Header("Content-length"), "10");
    EXPECT_EQ(r.body, "hello, web");
    EXPECT_TRUE(AllClosed());
}

struct StatusCase {
    char const* request;
    int status;
    // Not compared for status 400, where the reply comes without a status line.
    char const* statusLine;
};

class WebStatusTest : public WebRepliesTest, public testing::WithParamInterface<StatusCase> {};

TEST_P(WebStatusTest, AnswersWithTheStatus) {
    std::string const bytes = Exchange(GetParam().request).bytes;
    wire::HttpReply const r = wire::ParseHttpReply(bytes);
    // Holds for requests whose version or spacing is broken. A 400 for an over-long header does
    // come with a status line, as OverLongHeaderIs400 shows.
    if (GetParam().status == 400) {
        // A version that cannot be read leaves the request at HTTP/0.9: the page alone.
        EXPECT_FALSE(r.valid);
        EXPECT_EQ(bytes.rfind("<HTML><HEAD><TITLE>400 Bad Request</TITLE>", 0), 0u) << bytes;
        EXPECT_TRUE(AllClosed());
        return;
    }
    ASSERT_TRUE(r.valid) << GetParam().request;
    EXPECT_EQ(r.statusLine, GetParam().statusLine);
    EXPECT_EQ(*r.Header("Content-type"), "text/html");
    // The error page repeats the number of the status in its text.
    EXPECT_NE(r.body.find(std::to_string(GetParam().status)), std::string::npos);
    EXPECT_TRUE(AllClosed());
}

// Methods are case-sensitive, so "get" is as unknown as the disabled POST. A second blank counts
// as a broken line. Escapes are decoded after the path has been split at its slashes:
// "..%2Fsecret.txt" is one component that names no file and does not climb out of docs. A doubled
// slash is answered with 500, not 404.
INSTANTIATE_TEST_SUITE_P(
    Requests, WebStatusTest,
    testing::Values(StatusCase{"get / HTTP/1.0\r\n\r\n", 501, "HTTP/1.0 501 Method Not Implemented"},
                    StatusCase{"POST / HTTP/1.0\r\n\r\n", 501, "HTTP/1.0 501 Method Not Implemented"},
                    StatusCase{"GET / HTTX/1.0\r\n\r\n", 400, "HTTP/1.0 400 Bad Request"},
                    StatusCase{"GET / HTTP/\r\n\r\n", 400, "HTTP/1.0 400 Bad Request"},
                    StatusCase{"GET  / HTTP/1.0\r\n\r\n", 400, "HTTP/1.0 400 Bad Request"},
                    StatusCase{"GET /missing.html HTTP/1.0\r\n\r\n", 404, "HTTP/1.0 404 File Not Found"},
                    StatusCase{"GET /../secret.txt HTTP/1.0\r\n\r\n", 404, "HTTP/1.0 404 File Not Found"},
                    StatusCase{"GET /docs/..%2Fsecret.txt HTTP/1.0\r\n\r\n", 404, "HTTP/1.0 404 File Not Found"},
                    StatusCase{"GET /a%2Fb HTTP/1.0\r\n\r\n", 404, "HTTP/1.0 404 File Not Found"},
                    StatusCase{"GET /a%00b HTTP/1.0\r\n\r\n", 404, "HTTP/1.0 404 File Not Found"},
                    StatusCase{"GET //hello.txt HTTP/1.0\r\n\r\n", 500, "HTTP/1.0 500 Internal Error"}),
    [](testing::TestParamInfo<StatusCase> const& info) {
        // Names must be unique and hold only letters and digits. The index does the first, as
        // several rows share a status; the first row becomes Case0Status501.
        return "Case" + std::to_string(info.index) + "Status" + std::to_string(info.param.status);
    });

TEST_F(WebRepliesTest, FilesByTheirDecodedNames) {
    struct Case {
        char const* url;
        char const* body;
        char const* type;
    };
    // A path ending in a slash gets index.html. Whatever follows the question mark is left out, so
    // slashes and dots there neither change the file nor its type.
    for (Case const& c : {Case{"/", "<p>root index</p>", "text/html"}, Case{"/docs/", "docs index", "text/html"},
                          Case{"/?x=1", "<p>root index</p>", "text/html"},
                          Case{"/docs/?q=a/b", "docs index", "text/html"},
                          Case{"/a%20b.html", "spaced", "text/html"}, Case{"/a+b.html", "spaced", "text/html"},
                          Case{"/page.html?x=1/../y", "page", "text/html"},
                          Case{"/README", "read me", "application/binary"}}) {
        wire::HttpReply const r = Get(c.url);
        ASSERT_TRUE(r.valid) << c.url;
        EXPECT_EQ(r.status, 200) << c.url;
        EXPECT_EQ(r.body, c.body) << c.url;
        EXPECT_EQ(*r.Header("Content-type"), c.type) << c.url;
    }
    EXPECT_TRUE(AllClosed());
}

// The file's modification time, also past the 32-bit seconds since 1904.
TEST_F(WebRepliesTest, LastModifiedIsTheFilesDate) {
    struct Case {
        int64_t secs1970;
        char const* date;
    };
    // The second date is 2212122495 + 2082844800 = 4294967295 seconds after 1904, the last one
    // that fits into 32 bits. The third is one second later and would wrap to 1904.
    for (Case const& c : {Case{915267600, "Sat, 2 Jan 1999 09:00:00 GMT"},
                          Case{2212122495, "Mon, 6 Feb 2040 06:28:15 GMT"},
                          Case{2212122496, "Mon, 6 Feb 2040 06:28:16 GMT"},
                          Case{2530073228, "Sat, 5 Mar 2050 06:07:08 GMT"}}) {
        // A system whose time_t has 32 bits holds no date after 2038.
        if (static_cast<int64_t>(static_cast<time_t>(c.secs1970)) != c.secs1970)
            continue;
        time_t const secs = static_cast<time_t>(c.secs1970);
        // Access time first, then modification time; the reply depends on the second.
        struct timespec const times[2] = {{secs, 0}, {secs, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, m_box.Host("/c/www/hello.txt").c_str(), times, 0), 0) << c.date;
        wire::HttpReply const r = Get("/hello.txt");
        ASSERT_TRUE(r.valid) << c.date;
        // A missing header turns into "none" and fails the comparison, where reading an empty
        // optional would be undefined.
        EXPECT_EQ(r.Header("Last-modified").value_or("none"), c.date);
    }
    EXPECT_TRUE(AllClosed());
}

TEST_F(WebRepliesTest, FolderWithoutSlashIsRedirected) {
    wire::HttpReply const r = Get("/docs?q=1");
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.statusLine, "HTTP/1.0 301 Moved Permanently");
    // The slash is added and the query dropped.
    EXPECT_EQ(*r.Header("Location"), "/docs/");
    EXPECT_TRUE(r.body.empty());
}

TEST_F(WebRepliesTest, LinksLeavingTheRootAreNotServed) {
    fs::create_symlink(m_box.Host("/c/secret.txt"), m_box.Host("/c/www/out.txt"));
    // Leads to the parent through a folder, so the check must cover each part of the path and not
    // just the last.
    fs::create_directory_symlink(m_box.Host("/c"), m_box.Host("/c/www/up"));
    fs::create_symlink(m_box.Host("/c/www/hello.txt"), m_box.Host("/c/www/in.txt"));
    EXPECT_EQ(Get("/out.txt").status, 404);
    EXPECT_EQ(Get("/up/secret.txt").status, 404);
    // A link is no reason for refusal in itself; where it ends decides.
    wire::HttpReply const inside = Get("/in.txt");
    EXPECT_EQ(inside.status, 200);
    EXPECT_EQ(inside.body, "hello, web");
}

TEST_F(WebRepliesTest, UnreadableFileIsForbidden) {
    // The superuser passes the permission check, so the file would be served and the test would
    // fail.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    WriteRoot("locked.txt", "x");
    ASSERT_EQ(::chmod(m_box.Host("/c/www/locked.txt").c_str(), 0), 0);
    EXPECT_EQ(Get("/locked.txt").statusLine, "HTTP/1.0 403 Forbidden");
}

TEST_F(WebRepliesTest, PipesAndSocketsAreForbiddenWithoutBeingOpened) {
    // Opening a pipe for reading normally blocks until a writer comes, so a server that opened it
    // would hang here.
    ASSERT_EQ(::mkfifo(m_box.Host("/c/www/pipe").c_str(), 0644), 0);
    EXPECT_EQ(Get("/pipe").statusLine, "HTTP/1.0 403 Forbidden");
    int const fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string const path = m_box.Host("/c/www/sock").string();
    // The address holds only a short fixed array, and the path of the test folder may be longer.
    // The socket half is left out then.
    if (path.size() < sizeof addr.sun_path) {
        // Copies the closing zero as well; the strict comparison above keeps room for it.
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        // Binding is what creates the socket file that the request then names.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(Get("/sock").statusLine, "HTTP/1.0 403 Forbidden");
    }
    ::close(fd);
    EXPECT_TRUE(AllClosed());
}

TEST_F(WebRepliesTest, ProbeOfRemotePanelClients) {
    wire::HttpReply const r = Get("/x/.ZB_FrontPanelProtocol.rpvi82");
    // The fixture has written neither the folder x nor such a file, so the name alone brings the
    // answer.
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, ".Zembrol FPP");
}

TEST_F(WebRepliesTest, OverLongComponentIs414) {
    wire::HttpReply const r = Get("/" + std::string(256, 'a'));
    EXPECT_EQ(r.statusLine, "HTTP/1.0 414 URI Too Long");
    // 255 decoded characters are still a name.
    EXPECT_EQ(Get("/" + std::string(255, 'a')).status, 404);
}

TEST_F(WebRepliesTest, OverLongHeaderIs400) {
    // The 9000 characters alone exceed the header limit in force here.
    std::string const request = "GET /hello.txt HTTP/1.0\r\nX-Filler: " + std::string(9000, 'x') + "\r\n\r\n";
    // The request line was read before the limit was hit, so the version is known and the reply
    // has a status line to parse.
    EXPECT_EQ(wire::ParseHttpReply(Exchange(request).bytes).status, 400);
    EXPECT_TRUE(AllClosed());
}

// Turning the server off while a connection waits for the rest of its
// request: the close completes the pending read, whose callback finds the
// connection gone instead of closing and freeing it a second time.
TEST_F(WebRepliesTest, TurningOffClosesAConnectionWithAPendingReadOnce) {
    std::atomic<bool> sent{false};
    wire::StreamSocket client;
    std::thread t([&] {
        if (client.Connect(kLoopback, m_port, kHttpWaitMs)) {
            // The request line without the empty line: an HTTP/1.0 request is not complete yet, so
            // the server keeps reading.
            std::string const partial = "GET /hello.txt HTTP/1.0\r\n";
            client.SendAll(reinterpret_cast<uint8_t const*>(partial.data()), partial.size());
        }
        // Also set when connecting failed; the open connection is therefore asked for separately
        // below.
        sent = true;
    });
    EXPECT_TRUE(Pump([&] { return sent.load() && gWeb.openConnections == 1; }));
    // From here on this thread alone uses the client socket.
    t.join();
    ASSERT_EQ(WebServerSetStatus(0), mgNoErr);
    // Zero right after the call, with no pumping in between.
    EXPECT_EQ(gWeb.openConnections, 0);
    wire::Bytes rest;
    int64_t const deadline = wire::SteadyNowMs() + kHttpWaitMs;
    // The close may reach the client a little later. The deadline bounds the loop as well as each
    // read.
    while (!client.PeerClosed() && wire::SteadyNowMs() < deadline)
        client.ReadSome(rest, deadline);
    EXPECT_TRUE(client.PeerClosed());
}

TEST_F(WebRepliesTest, RefusedPeerIsNamedOnThe403Page) {
    WebServerSetStatus(0);
    gWeb.settings.tcpAccessText = {"+*", "-127.0.0.1"};
    Start();
    wire::HttpReply const r = Get("/hello.txt");
    EXPECT_EQ(r.statusLine, "HTTP/1.0 403 Forbidden");
    // The page names the peer by its host name, although the list refuses it by its address.
    EXPECT_NE(r.body.find("localhost"), std::string::npos) << r.body;
}

TEST_F(WebRepliesTest, EscapedArgumentsOnErrorPages) {
    // The escapes decode to <b>, and the quotation mark is sent as it is; both end up in the text
    // of the error page.
    wire::HttpReply const r = Get("/%3Cb%3E.html\"");
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body.find("<b>"), std::string::npos);
    EXPECT_NE(r.body.find("&quot;"), std::string::npos) << r.body;
}

TEST_F(WebRepliesTest, SlowClientIsCutOffAtTheRequestDeadline) {
    gWeb.settings.timeoutMs = 1500;
    wire::HttpExchangeResult const r = Exchange("GET /hello.txt HTTP/1.0\r\n\r\n", 400);
    EXPECT_TRUE(r.closedByPeer);
    // A client that ran out of time gets no error page, just the close.
    EXPECT_EQ(r.bytes, "");
    // Far above the 1.5 s limit, to leave room for a slow host.
    EXPECT_LT(r.elapsedMs, 10000);
    EXPECT_TRUE(AllClosed());
}

TEST_F(WebRepliesTest, ConnectionsBeyondTheLimitAreTurnedAway) {
    // With a limit of 0 the very first connection is one too many, and it still gets a full reply.
    gWeb.settings.maxConnections = 0;
    wire::HttpReply const r = Get("/hello.txt");
    EXPECT_EQ(r.statusLine, "HTTP/1.0 503 Service Temporarily Overloaded");
    EXPECT_TRUE(AllClosed());
}

TEST_F(WebRepliesTest, AccessLogLine) {
    ASSERT_EQ(WebServerSetLogging(1), mgNoErr);
    wire::HttpExchangeResult const r = Exchange("GET /hello.txt HTTP/1.0\r\n\r\n");
    // Waits for the first connection to end before the next request, so the entries are complete
    // and in order.
    ASSERT_TRUE(AllClosed());
    Exchange("GET /\x01x\r\n");
    ASSERT_TRUE(AllClosed());
    std::string const log = Log();
    // The size in the log counts all bytes sent, header included, not just the ten of the body.
    std::string const entry = " \"GET /hello.txt HTTP/1.0\" 200 " + std::to_string(r.bytes.size()) + "\n";
    size_t const at = log.find(entry);
    ASSERT_NE(at, std::string::npos) << log;
    // The entry begins in the middle of a line; the line starts behind the newline before it, or
    // at 0 for the first line.
    size_t const start = log.rfind('\n', at) == std::string::npos ? 0 : log.rfind('\n', at) + 1;
    std::string const line = log.substr(start, at - start);
    EXPECT_EQ(line.rfind("localhost - - [", 0), 0u) << line;
    // Only the length can be compared, as time and zone differ from run to run. It is 42
    // characters, with a two-digit day.
    EXPECT_EQ(line.size(), std::string("localhost - - [02/Jan/1999:10:00:00 +0100]").size()) << line;
    // The control character of the second request stays on its line.
    EXPECT_NE(log.find("\"GET /\\x01x\" 404 "), std::string::npos) << log;
    // Without logDetails no "##" lines.
    EXPECT_EQ(log.find("##"), std::string::npos) << log;
}

TEST_F(WebRepliesTest, DetailLinesWithLogDetails) {
    // Set before logging is turned on, because the line about turning it on is itself a detail
    // line.
    gWeb.logDetails = 1;
    ASSERT_EQ(WebServerSetLogging(1), mgNoErr);
    Get("/hello.txt");
    ASSERT_TRUE(AllClosed());
    std::string const log = Log();
    EXPECT_NE(log.find("##\n\t\tTurning on logging.\n"), std::string::npos) << log;
    EXPECT_NE(log.find("New incoming connection: CONNECTION ACCEPTED; client=\"localhost\" (127.0.0.1)"),
              std::string::npos)
        << log;
    // Line ends of the request appear as the written characters \r\n, so the header stays on one
    // line of the log.
    EXPECT_NE(log.find("Request Header:\nGET /hello.txt HTTP/1.0\\r\\n\\r\\n"), std::string::npos) << log;
}

TEST_F(WebRepliesTest, TurningOnTwiceAndOffTwice) {
    MagicCookie_t const listener = gWeb.listener;
    EXPECT_EQ(WebServerSetStatus(1), mgNoErr);
    // The second call keeps the open listener and does not create another.
    EXPECT_EQ(gWeb.listener, listener);
    EXPECT_EQ(WebServerSetStatus(0), mgNoErr);
    EXPECT_EQ(gWeb.listener, 0u);
    EXPECT_EQ(WebServerSetStatus(0), mgNoErr);
    // Starts at 1, so the 0 below must come from the call.
    int32_t running = 1;
    EXPECT_EQ(GetWebServerStatus(nullptr, &running), mgNoErr);
    EXPECT_EQ(running, 0);
}

}  // namespace ZB_FILE_LOCAL
