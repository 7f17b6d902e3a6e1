// Requests that leave the web server with their connection: the "FPP"
// acceptance line and the hand-over to the front-panel protocol (or the
// close when the line cannot be written), and the CGI road through a
// stand-in of the VI calls.
#include "server/web/WebFPPHandOver.h"
#include "server/web/WebServerTestSupport.h"
#include "server/web/WebSocketCalls.h"

namespace ZB_FILE_LOCAL {

// Filled by the hooks set in SetUp, which are lambdas without captures and so can reach only
// static data. SetUp resets the count alone; the other members may hold values of an earlier test
// and mean something only after a call was counted.
struct TakenOver {
    static inline int calls = 0;
    static inline std::string peer;
    static inline uint32_t address = 0;
    static inline std::string request;
    static inline std::string body;
};

class WebHandOverTest : public WebServerTest {
protected:
    void SetUp() override {
        TakenOver::calls = 0;
        m_saved.fpp = GetWebHandOverHooks().fppTakeOverConnection.load();
        m_saved.isCGI = GetWebHandOverHooks().isCGI.load();
        m_saved.bridge = GetWebHandOverHooks().cgiBridge.load();
        m_saved.running = GetWebHandOverHooks().httpServerRunning.load();
        GetWebHandOverHooks().fppTakeOverConnection.store(
            [](MagicCookie_t nc, unsigned char const* name, uint32_t address, uint16_t) {
                ++TakenOver::calls;
                TakenOver::peer.assign(reinterpret_cast<char const*>(name + 1), name[0]);
                TakenOver::address = address;
                // The connection belongs to the hook once it is called. Without this close the
                // client would go on waiting for the end of the reply.
                NCClose(nc);
                return MgErr{mgNoErr};
            });
        GetWebHandOverHooks().httpServerRunning.store([] { return int32_t{1}; });
        // The request comes with a length, so the string is built from n bytes. The search covers
        // all of that text, not only the URL.
        GetWebHandOverHooks().isCGI.store([](char const* request, int32_t n, int32_t* isCGI) {
            *isCGI = std::string(request, static_cast<size_t>(n)).find("/cgi/") != std::string::npos;
            return MgErr{mgNoErr};
        });
        // Receives header and body apart, each with its length. It writes a bare "done" without a
        // status line, so a client that reads exactly that shows that the server added nothing of
        // its own.
        GetWebHandOverHooks().cgiBridge.store([](uint32_t, MagicCookie_t nc, uint32_t, char const* request, int32_t n,
                                                 char const* body, int32_t bodyLength) {
            ++TakenOver::calls;
            TakenOver::request.assign(request, static_cast<size_t>(n));
            TakenOver::body.assign(body, static_cast<size_t>(bodyLength));
            int32_t count = 4;
            NCBlockingWrite(nc, "done", &count, kHttpWaitMs);
            NCClose(nc);
            return MgErr{mgNoErr};
        });
        WebServerTest::SetUp();
        // A real file under the CGI address, so the same URL can also be answered as a file.
        WriteRoot("cgi/run", "file");
    }
    void TearDown() override {
        WebServerTest::TearDown();
        GetWebHandOverHooks().fppTakeOverConnection.store(m_saved.fpp);
        GetWebHandOverHooks().isCGI.store(m_saved.isCGI);
        GetWebHandOverHooks().cgiBridge.store(m_saved.bridge);
        GetWebHandOverHooks().httpServerRunning.store(m_saved.running);
    }

private:
    struct {
        decltype(GetWebHandOverHooks().fppTakeOverConnection.load()) fpp;
        decltype(GetWebHandOverHooks().isCGI.load()) isCGI;
        decltype(GetWebHandOverHooks().cgiBridge.load()) bridge;
        decltype(GetWebHandOverHooks().httpServerRunning.load()) running;
    } m_saved{};
};

TEST_F(WebHandOverTest, FPPGetsTheAcceptanceLineAndTheSocketIsHandedOver) {
    wire::HttpExchangeResult const r = Exchange("FPP / HTTP/1.0\r\n\r\n");
    EXPECT_EQ(r.bytes, std::string("HTTP/1.0 200 FPP_OK\r\n\r\n"));
    // 19 characters of text and two line ends of 2 bytes each.
    EXPECT_EQ(r.bytes.size(), 23u);
    EXPECT_EQ(TakenOver::calls, 1);
    EXPECT_EQ(TakenOver::peer, "localhost");
    EXPECT_EQ(TakenOver::address, kLoopback);
    EXPECT_EQ(gWeb.openConnections, 0);
    // Starts at -1 so that a call that leaves it unset cannot pass for an empty registry.
    int32_t records = -1;
    EXPECT_EQ(gWeb.connections.JarSize(&records), mgNoErr);
    EXPECT_EQ(records, 0);
}

TEST_F(WebHandOverTest, RefusedPeerGets403InsteadOfFPP) {
    // The access list is replaced while the server is off, and the restart brings it up with the
    // new one.
    WebServerSetStatus(0);
    gWeb.settings.tcpAccessText = {"-*"};
    Start();
    wire::HttpReply const r = wire::ParseHttpReply(Exchange("FPP / HTTP/1.0\r\n\r\n").bytes);
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(TakenOver::calls, 0);
}

TEST_F(WebHandOverTest, WithoutTheFrontPanelProtocolTheSocketIsClosed) {
    GetWebHandOverHooks().fppTakeOverConnection.store(nullptr);
    wire::HttpExchangeResult const r = Exchange("FPP / HTTP/1.0\r\n\r\n");
    EXPECT_TRUE(r.closedByPeer);
    EXPECT_EQ(r.bytes, "HTTP/1.0 200 FPP_OK\r\n\r\n");
    EXPECT_EQ(gWeb.openConnections, 0);
}

TEST_F(WebHandOverTest, CGIRequestsNeedPostEnabled) {
    // POST disabled: served as a file.
    EXPECT_EQ(Get("/cgi/run").body, "file");
    EXPECT_EQ(TakenOver::calls, 0);
    gWeb.settings.postEnabled = 1;
    wire::HttpExchangeResult const r =
        Exchange("POST /cgi/run HTTP/1.0\r\nContent-Length: 5\r\n\r\nab\r\nc");
    EXPECT_EQ(r.bytes, "done");
    EXPECT_EQ(TakenOver::calls, 1);
    // The request text runs up to and includes the blank line, and the body starts right after it.
    EXPECT_EQ(TakenOver::request, "POST /cgi/run HTTP/1.0\r\nContent-Length: 5\r\n\r\n");
    EXPECT_EQ(TakenOver::body, "ab\r\nc");
    EXPECT_EQ(gWeb.openConnections, 0);
    // Requests that the CGI VI does not claim stay files.
    EXPECT_EQ(Get("/hello").status, 404);
}

// A browser gone before the acceptance line is written: the write fails, and
// the connection is closed, neither counted nor registered.
TEST_F(WebHandOverTest, FPPWhoseAcceptanceLineCannotBeWrittenIsClosed) {
    // The whole table is copied, one call is replaced, and the copy goes back before the first
    // expectation.
    WebSocketCalls const saved = GetWebSocketCalls();
    GetWebSocketCalls().write = [](MagicCookie_t, void const*, int32_t*, int32_t, NCCompletionProc, uintptr_t) {
        return MgErr{ncConnClosedErr};
    };
    wire::HttpExchangeResult const r = Exchange("FPP / HTTP/1.0\r\n\r\n");
    GetWebSocketCalls() = saved;
    EXPECT_TRUE(r.closedByPeer);
    EXPECT_EQ(r.bytes, "");
    // The hand-over comes only after the line has been written, so a failed write must not reach
    // the hook.
    EXPECT_EQ(TakenOver::calls, 0);
    EXPECT_EQ(gWeb.openConnections, 0);
    int32_t records = -1;
    EXPECT_EQ(gWeb.connections.JarSize(&records), mgNoErr);
    EXPECT_EQ(records, 0);
}

}  // namespace ZB_FILE_LOCAL
