// Files served as the socket layer sends them and the access log kept off
// the reply path: files changed on disk, large files, a peer that stops
// reading, and the log's lines written by its timer and at a stop.
#include <chrono>
#include <string>

#include "server/web/WebServerTestSupport.h"
#include "wire/StreamSocket.h"

namespace ZB_FILE_LOCAL {

namespace fs = std::filesystem;

// 2001-01-01 and 2002-01-01, 00:00:00 UTC, in seconds since 1970.
constexpr int64_t k2001 = 978307200;
constexpr int64_t k2002 = 1009843200;

class WebFileRepliesTest : public WebServerTest {
protected:
    void SetUp() override {
        WebServerTest::SetUp();
        WriteRoot("hello.txt", "hello, web");
        // Lies beside the root /c/www, as the target for a link that leads out of it.
        std::ofstream(m_box.Host("/c/secret.txt")) << "outside";
    }
    // Dates are set by hand because two writes in quick succession may otherwise get the same one
    // or an unpredictable one. from_sys converts from the system clock, as the file clock may
    // count from another epoch.
    void SetModTime(std::string const& name, int64_t secs) {
        fs::last_write_time(m_box.Host("/c/www/" + name),
                            std::chrono::file_clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{secs}}));
    }
    // A client connected that sends nothing, counted once the server has it.
    void ConnectIdle(wire::StreamSocket* socket) {
        // A fatal assertion returns only from this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE. The count must reach exactly 1, so no other connection may be
        // open at the call.
        ASSERT_TRUE(socket->Connect(kLoopback, m_port, kHttpWaitMs));
        ASSERT_TRUE(Pump([] { return gWeb.openConnections == 1; }, kHttpWaitMs));
    }
    // The end of a log line. Callers pass the size of the whole reply, header included, not of the
    // body. The closing newline keeps a count of 120 from matching 1200.
    static std::string Entry(std::string const& url, int bytes) {
        return "\"GET " + url + " HTTP/1.0\" 200 " + std::to_string(bytes) + "\n";
    }
};

TEST_F(WebFileRepliesTest, AFileChangedOnDiskIsServedWithItsNewContentAndDate) {
    // The three versions differ from one another by date alone and then by size alone: a server
    // that recognised the file by only one of the two would send old content at the second or
    // third request.
    WriteRoot("page.txt", "one");
    SetModTime("page.txt", k2001);
    wire::HttpReply const first = Get("/page.txt");
    EXPECT_EQ(first.body, "one");
    EXPECT_EQ(*first.Header("Last-modified"), "Mon, 1 Jan 2001 00:00:00 GMT");
    // The same size, a new date.
    WriteRoot("page.txt", "two");
    SetModTime("page.txt", k2002);
    wire::HttpReply const second = Get("/page.txt");
    EXPECT_EQ(second.body, "two");
    EXPECT_EQ(*second.Header("Last-modified"), "Tue, 1 Jan 2002 00:00:00 GMT");
    EXPECT_EQ(*second.Header("Content-length"), "3");
    // A new size under the same date.
    WriteRoot("page.txt", "three!");
    SetModTime("page.txt", k2002);
    wire::HttpReply const third = Get("/page.txt");
    EXPECT_EQ(third.body, "three!");
    EXPECT_EQ(*third.Header("Content-length"), "6");
    EXPECT_TRUE(AllClosed());
}

TEST_F(WebFileRepliesTest, AServedFileReplacedByALinkLeavingTheRootIsNotServed) {
    WriteRoot("page.txt", "inside");
    // Served once first, so that the path has already been found good when the link takes its
    // place.
    EXPECT_EQ(Get("/page.txt").body, "inside");
    fs::remove(m_box.Host("/c/www/page.txt"));
    fs::create_symlink(m_box.Host("/c/secret.txt"), m_box.Host("/c/www/page.txt"));
    EXPECT_EQ(Get("/page.txt").status, 404);
    fs::remove(m_box.Host("/c/www/page.txt"));
    EXPECT_EQ(Get("/page.txt").status, 404);
}

TEST_F(WebFileRepliesTest, LargeAndEmptyFilesArriveWhole) {
    std::string data(8 << 20, 0);
    // The product alone repeats every 256 bytes. The shifted term changes every 8192 bytes, so
    // neighbouring blocks differ and a block sent twice or left out shows up.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 31) ^ (i >> 13));
    WriteRoot("big.bin", data);
    WriteRoot("empty.bin", "");
    ASSERT_EQ(WebServerSetLogging(1), mgNoErr);
    wire::HttpExchangeResult const big = Exchange("GET /big.bin HTTP/1.0\r\n\r\n");
    wire::HttpReply const reply = wire::ParseHttpReply(big.bytes);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(*reply.Header("Content-length"), std::to_string(data.size()));
    // Compared as a bool so that a failure prints the size received and not 8 MB of data.
    EXPECT_TRUE(reply.body == data) << reply.body.size();
    wire::HttpReply const empty = Get("/empty.bin");
    EXPECT_EQ(empty.status, 200);
    EXPECT_EQ(*empty.Header("Content-length"), "0");
    EXPECT_TRUE(empty.body.empty());
    // Either side of the size read into the reply.
    for (int32_t size : {kWebSmallFileBytes, kWebSmallFileBytes + 1}) {
        WriteRoot("edge.bin", data.substr(0, static_cast<size_t>(size)));
        EXPECT_TRUE(Get("/edge.bin").body == data.substr(0, static_cast<size_t>(size))) << size;
    }
    // Lines may wait while a connection is open, so the log is read only after the last one has
    // closed.
    ASSERT_TRUE(AllClosed());
    EXPECT_NE(Log().find(Entry("/big.bin", static_cast<int>(big.bytes.size()))), std::string::npos) << Log();
}

TEST_F(WebFileRepliesTest, APeerThatStopsReadingIsClosedAtTheDeadlineWhileOthersAreServed) {
    // With a small send buffer, the 16 MB reply cannot disappear into the system's buffers, and
    // the server really is left with unsent data.
    gNCSettings.sendBufferSize = 4096;
    ASSERT_EQ(WebServerSetTimeout(1), mgNoErr);
    WriteRoot("big.bin", std::string(16 << 20, 'b'));
    wire::StreamSocket stalled;
    ASSERT_TRUE(stalled.Connect(kLoopback, m_port, kHttpWaitMs));
    std::string const request = "GET /big.bin HTTP/1.0\r\n\r\n";
    // Nothing reads from this socket afterwards, yet it stays open to the end of the test, so the
    // client's side never closes the connection.
    ASSERT_TRUE(stalled.SendAll(reinterpret_cast<uint8_t const*>(request.data()), request.size()));
    ASSERT_TRUE(Pump([] { return gWeb.openConnections == 1; }, kHttpWaitMs));
    auto const start = std::chrono::steady_clock::now();
    // Must be answered while the large reply is still stuck, before its deadline has freed the
    // connection.
    EXPECT_EQ(Get("/hello.txt").body, "hello, web");
    ASSERT_TRUE(AllClosed());
    // The bound is generous for slow machines; it only has to tell a deadline that works from a
    // connection left hanging.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    gNCSettings.sendBufferSize = -1;
}

TEST_F(WebFileRepliesTest, TheTimerWritesTheLogWhileAConnectionStaysOpen) {
    ASSERT_EQ(WebServerSetLogging(1), mgNoErr);
    wire::StreamSocket idle;
    ASSERT_NO_FATAL_FAILURE(ConnectIdle(&idle));
    wire::HttpExchangeResult const r = Exchange("GET /hello.txt HTTP/1.0\r\n\r\n");
    std::string const entry = Entry("/hello.txt", static_cast<int>(r.bytes.size()));
    // Kept while a connection is open and written by the timer: how soon
    // depends on the machine, so only the writing is checked.
    EXPECT_TRUE(Pump([&] { return Log().find(entry) != std::string::npos; }, 10 * kWebLogFlushMs)) << Log();
    // The idle client is still connected, so the line was not written merely because the last
    // connection closed.
    EXPECT_EQ(gWeb.openConnections, 1);
}

// The parameter is true to stop the whole server and false to turn off only the log.
class WebLogAtStopTest : public WebFileRepliesTest, public testing::WithParamInterface<bool> {};

// Stopping the server or the log with a connection open writes every line
// that waits, in order.
TEST_P(WebLogAtStopTest, TheLogIsCompleteAndInOrder) {
    WriteRoot("a.txt", "a");
    WriteRoot("b.txt", "b");
    gWeb.logDetails = 1;
    ASSERT_EQ(WebServerSetLogging(1), mgNoErr);
    wire::StreamSocket idle;
    // The open connection keeps the server from becoming idle, so that lines can still be waiting
    // when the stop comes.
    ASSERT_NO_FATAL_FAILURE(ConnectIdle(&idle));
    int const a = static_cast<int>(Exchange("GET /a.txt HTTP/1.0\r\n\r\n").bytes.size());
    int const b = static_cast<int>(Exchange("GET /b.txt HTTP/1.0\r\n\r\n").bytes.size());
    bool const stopServer = GetParam();
    if (stopServer)
        ASSERT_EQ(WebServerSetStatus(0), mgNoErr);
    else
        ASSERT_EQ(WebServerSetLogging(0), mgNoErr);
    // The test does not pump between the stop and this read, so the stop itself must have written
    // the lines.
    std::string const log = Log();
    size_t const atA = log.find(Entry("/a.txt", a));
    size_t const atB = log.find(Entry("/b.txt", b));
    size_t const end = log.find(stopServer ? "Turning off server." : "Turning off logging.");
    ASSERT_NE(atA, std::string::npos) << log;
    ASSERT_NE(atB, std::string::npos) << log;
    ASSERT_NE(end, std::string::npos) << log;
    EXPECT_LT(atA, atB);
    EXPECT_LT(atB, end);
    // The log is known not to be empty here, as the assertions above found text in it. The last
    // line must be whole, with its newline.
    EXPECT_EQ(log.back(), '\n');
}

INSTANTIATE_TEST_SUITE_P(Stops, WebLogAtStopTest, testing::Values(true, false));

}  // namespace ZB_FILE_LOCAL
