// Snapshot and monitor requests: the query walk, the VI access list, browser
// detection, the image cache and server push, with a test renderer.
#include "server/web/WebPanelImages.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>

#include "manager/time/TimeManager.h"
#include "server/web/WebServerTestSupport.h"

namespace ZB_FILE_LOCAL {

struct Renders {
    static inline int calls = 0;
    static inline WebPanelImageKey last{};
    static bool Render(WebPanelImageKey const& key, std::string* image) {
        // Counted before the image is built, so the first image of Main.vi ends in "Main.vi-1".
        ++calls;
        // Kept by value, so that a test can look at the requested depth and type after the request
        // is over.
        last = key;
        *image = "\x89PNG-" + key.viName + "-" + std::to_string(calls);
        return true;
    }
};

// Main.vi and Secret.vi, also after a prefix of folders, as the remote
// panels' look-up finds them.
int32_t FindVI(unsigned char const* name, Path_t*** path, unsigned char* found) {
    // The name comes with its length in the first byte and the text behind it, without a closing
    // zero.
    std::string n(reinterpret_cast<char const*>(name + 1), name[0]);
    // Drops the folders: in "a/b/Secret.vi" the last slash is at 3, so the name starts at 4.
    // Without a slash the whole text stays.
    n = n.substr(n.rfind('/') == std::string::npos ? 0 : n.rfind('/') + 1);
    *path = nullptr;
    // Zero reports that there is no such VI, which a request sees as 404.
    if (n != "Main.vi" && n != "Secret.vi")
        return 0;
    // The bare name goes back, length first (7 for Main.vi). The access list can thus judge
    // Secret.vi without the folders of the request.
    found[0] = static_cast<unsigned char>(n.size());
    std::memcpy(found + 1, n.data(), n.size());
    return 1;
}

class WebPanelImagesTest : public WebServerTest {
protected:
    void SetUp() override {
        Renders::calls = 0;
        // Read before the store below, or TearDown would put the test's own look-up back.
        m_savedFind = GetWebPanelHooks().findPanelVI.load();
        GetWebPanelHooks().findPanelVI.store(FindVI);
        WebServerTest::SetUp();
    }
    // The base tear-down runs between the two halves, so the test's look-up stays hooked until the
    // base fixture is done.
    void TearDown() override {
        WebServerSetPanelRenderer(nullptr);
        WebServerSetImageCacheClock(nullptr);
        WebServerTest::TearDown();
        GetWebPanelHooks().findPanelVI.store(m_savedFind);
    }
    // The connection of a parsed request.
    static WebConnInfo Parsed(std::string const& url, std::string const& headers = {}) {
        WebConnInfo conn;
        conn.url = url;
        // Every line in headers must bring its own CR-LF, because the empty line that ends the
        // request follows directly.
        conn.header = "GET " + url + " HTTP/1.0\r\n" + headers + "\r\n";
        // Runs the command parser alone; neither a socket nor the image cache takes part.
        WebServerParseCommand(&conn);
        return conn;
    }

private:
    decltype(GetWebPanelHooks().findPanelVI.load()) m_savedFind = nullptr;
};

// Detected as kind 1, version 4.0, which takes server push: a monitor request with this line gets
// multipart frames.
constexpr char kMozilla[] = "User-Agent: Mozilla/4.0 [en] (X11; U; Linux)\r\n";
// Detected as kind 2, which takes no push: a monitor request gets one image and a "Refresh:" line
// instead.
constexpr char kMSIE[] = "User-Agent: Mozilla/4.0 (compatible; MSIE 5.5; Windows NT)\r\n";

TEST_F(WebPanelImagesTest, WithoutRendererASnapshotIs500) {
    wire::HttpReply const r = Get("/.snap?Main.vi&type=png&depth=10");
    EXPECT_EQ(r.statusLine, "HTTP/1.0 500 Internal Error");
    EXPECT_TRUE(AllClosed());
}

TEST_F(WebPanelImagesTest, SnapshotWithTheRenderer) {
    WebServerSetPanelRenderer(Renders::Render);
    wire::HttpReply const r = Get("/.snap?Main.vi&type=png&depth=10");
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(*r.Header("Content-type"), "image/png");
    // The number 1 shows that a single render served the request. The escape \x89 ends before the
    // P, which is no hex digit.
    EXPECT_EQ(r.body, "\x89PNG-Main.vi-1");
    // The requested depth of 10 is brought to 8 before the renderer sees it.
    EXPECT_EQ(Renders::last.depth, 8);
    EXPECT_EQ(Renders::last.imgType, kWebImagePNG);
    // The default refresh interval of 2 s is sent as "Expires:".
    EXPECT_TRUE(r.Header("Expires"));
}

TEST_F(WebPanelImagesTest, RefusedMissingAndOverLongVIs) {
    WebServerSetStatus(0);
    // "+*" admits every VI and the entry after it takes Secret.vi out again.
    gWeb.settings.viAccessText = {"+*", "-Secret.vi"};
    Start();
    // No renderer is set here, yet the answers are 403, 404 and 414 instead of 500: all three are
    // decided before an image is asked for.
    wire::HttpReply const refused = Get("/.snap?Secret.vi");
    EXPECT_EQ(refused.status, 403);
    EXPECT_NE(refused.body.find("Secret.vi"), std::string::npos) << refused.body;
    wire::HttpReply const missing = Get("/.snap?Missing.vi");
    EXPECT_EQ(missing.status, 404);
    EXPECT_NE(missing.body.find("Missing.vi"), std::string::npos) << missing.body;
    // The name has 303 characters, more than the single length byte of a VI name can count.
    EXPECT_EQ(Get("/.snap?" + std::string(300, 'n') + ".vi").status, 414);
}

// The list decides on the VI found by its own name, whatever prefix the
// request puts before it.
TEST_F(WebPanelImagesTest, AVIRefusedByNameIsRefusedAfterAPrefixToo) {
    WebServerSetStatus(0);
    gWeb.settings.viAccessText = {"+*", "-Secret.vi"};
    Start();
    WebServerSetPanelRenderer(Renders::Render);
    EXPECT_EQ(Get("/.snap?a/b/Secret.vi").status, 403);
    EXPECT_EQ(Get("/.snap?a/b/Main.vi").status, 200);
    // One render for two requests: the refused one never reached the renderer.
    EXPECT_EQ(Renders::calls, 1);
}

TEST_F(WebPanelImagesTest, QueryParameters) {
    struct Case {
        char const* url;
        // The refresh interval is in milliseconds; lifespan and expires are in seconds.
        int32_t imgType, depth, refreshInterval, lifespan, full, expires;
    };
    // A type other than PNG as the default makes visible which rows really take their type from
    // the query.
    gWeb.settings.imgType = kWebImageJPEG;
    // Depths 10, 5 and 16 become 8, 4 and 24; a missing or unreadable one gives 1. A refresh of
    // 0.5 is stored as 500 ms and leaves 0 whole seconds for the expiry. Values and names are
    // case-sensitive where the rows try it: "PNG" keeps the default type and "FULL" is ignored.
    // When a name comes twice the later one counts, so "full&full=" ends at 0.
    for (Case const& c : {Case{"/.snap?Main.vi", kWebImageJPEG, 1, 2000, 60, 0, 2},
                          Case{"/.snap?Main.vi&type=png&depth=10", kWebImagePNG, 8, 2000, 60, 0, 2},
                          Case{"/.snap?Main.vi&type=PNG&depth=5", kWebImageJPEG, 4, 2000, 60, 0, 2},
                          Case{"/.snap?Main.vi&depth=16&quality=3", kWebImageJPEG, 24, 2000, 60, 0, 2},
                          Case{"/.snap?Main.vi&depth=x", kWebImageJPEG, 1, 2000, 60, 0, 2},
                          Case{"/.monitor?Main.vi&refresh=0.5", kWebImageJPEG, 1, 500, 60, 0, 0},
                          Case{"/.monitor?Main.vi&lifespan=-1", kWebImageJPEG, 1, 2000, -1, 0, 2},
                          Case{"/.snap?Main.vi&full", kWebImageJPEG, 1, 2000, 60, 1, 2},
                          Case{"/.snap?Main.vi&full&full=", kWebImageJPEG, 1, 2000, 60, 0, 2},
                          Case{"/.snap?Main.vi&full=True", kWebImageJPEG, 1, 2000, 60, 1, 2},
                          Case{"/.snap?Main.vi&FULL=on", kWebImageJPEG, 1, 2000, 60, 0, 2},
                          Case{"/.snap?Main%2Evi&unknown=1&depth=4", kWebImageJPEG, 4, 2000, 60, 0, 2}}) {
        WebConnInfo const conn = Parsed(c.url);
        // Unknown names and unreadable values do not fail the request; the defaults stand in for
        // them.
        EXPECT_EQ(conn.status, 200) << c.url;
        // Also holds for the row with %2E, so the VI name is decoded.
        EXPECT_EQ(conn.viName, "Main.vi") << c.url;
        EXPECT_EQ(conn.imgType, c.imgType) << c.url;
        EXPECT_EQ(conn.depth, c.depth) << c.url;
        EXPECT_EQ(conn.refreshInterval, c.refreshInterval) << c.url;
        EXPECT_EQ(conn.lifespan, c.lifespan) << c.url;
        EXPECT_EQ(conn.full, c.full) << c.url;
        EXPECT_EQ(conn.expiresSecs, c.expires) << c.url;
    }
}

TEST_F(WebPanelImagesTest, BrowserDetection) {
    struct Case {
        char const* headers;
        int32_t kind;
        double version;
        bool push, png;
    };
    // For a "compatible" browser the version is the one behind MSIE, 5.5 and not 4.0; without MSIE
    // it falls to kind 3 with version 0. Push needs kind 1, and version 1.1 is too old for it. Of
    // the two MSIE rows, the one with a "Referer:" line takes PNG.
    for (Case const& c : {Case{kMozilla, 1, 4.0, true, false},
                          Case{"User-Agent: Mozilla/4.5 (X11)\r\nReferer: http://x/\r\n", 1, 4.5, true, true},
                          Case{"User-Agent: Mozilla/1.1 (X11)\r\n", 1, 1.1, false, false},
                          Case{kMSIE, 2, 5.5, false, false},
                          Case{"User-Agent: Mozilla/4.0 (compatible; MSIE 5.5; X)\r\nReferer: y\r\n", 2, 5.5, false,
                               true},
                          Case{"User-Agent: Mozilla/4.0 (compatible; Other)\r\n", 3, 0, false, false},
                          Case{"User-Agent: curl/8\r\n", 3, 0, false, false}, Case{"", 3, 0, false, false}}) {
        WebConnInfo conn = Parsed("/.snap?Main.vi", c.headers);
        EXPECT_EQ(conn.browserKind, c.kind) << c.headers;
        EXPECT_DOUBLE_EQ(conn.browserVersion, c.version) << c.headers;
        EXPECT_EQ(WebServerBrowserDoesServerPush(&conn), c.push) << c.headers;
        EXPECT_EQ(WebServerBrowserTakesPNG(&conn), c.png) << c.headers;
    }
}

TEST_F(WebPanelImagesTest, CacheHitExpiryAndPurge) {
    WebServerSetPanelRenderer(Renders::Render);
    // A refresh of 60 s lets the second call, moments later, still find the first image young
    // enough.
    WebConnInfo conn = Parsed("/.snap?Main.vi&refresh=60");
    std::string a, b;
    ASSERT_TRUE(WebServerGetPanelImage(&conn, &a));
    ASSERT_TRUE(WebServerGetPanelImage(&conn, &b));
    EXPECT_EQ(Renders::calls, 1);
    EXPECT_EQ(a, b);
    // Hits count as requests too: two requested, one of them from the cache.
    EXPECT_EQ(gWeb.imagesRequested, 2);
    EXPECT_EQ(gWeb.imagesCached, 1);
    // Another key renders anew.
    WebConnInfo other = Parsed("/.snap?Main.vi&refresh=60&full");
    ASSERT_TRUE(WebServerGetPanelImage(&other, &b));
    EXPECT_EQ(Renders::calls, 2);
    EXPECT_EQ(WebImageCacheCount(), 2);
    // Older than the connection's refresh interval: a miss.
    WebConnInfo quick = Parsed("/.snap?Main.vi&refresh=0");
    // Lets the millisecond clock move on. Within the same millisecond the image would have age 0
    // and would not be older than an interval of 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(WebServerGetPanelImage(&quick, &b));
    EXPECT_EQ(Renders::calls, 3);
    PurgeImageCache(kWebPurgeAgeMs);
    // Still two: the new image took the place of the old one with the same key, and neither is old
    // enough for this purge.
    EXPECT_EQ(WebImageCacheCount(), 2);
    // With an age of 0 even the image rendered a moment ago goes.
    PurgeImageCache(0);
    EXPECT_EQ(WebImageCacheCount(), 0);
}

// The image clock runs behind the tick clock, so that the 120 s purge timer
// comes due within moments; moving it ahead ages the cache.
struct ImageClock {
    static inline std::atomic<int32_t> offset{0};  // 32 bits: lock-free on every build
    // A negative offset wraps in the unsigned sum and so subtracts: -118500 gives a time 118.5 s
    // behind MilliSecs.
    static uint32_t Now() { return MilliSecs() + static_cast<uint32_t>(offset.load()); }
};

class WebImagePurgeTest : public WebPanelImagesTest {
protected:
    // One image cached, with the purge timer due in dueInMs.
    void CacheOneImageDueIn(int32_t dueInMs) {
        // For 1500 ms the offset is 1500 - 120000 = -118500. A timer set to image time plus 120 s
        // is then due at tick time plus 1.5 s.
        ImageClock::offset = dueInMs - kWebPurgeIntervalMs;
        // Must precede the request, because caching the image stamps it and arms the timer by this
        // clock.
        WebServerSetImageCacheClock(ImageClock::Now);
        WebServerSetPanelRenderer(Renders::Render);
        WebConnInfo conn = Parsed("/.snap?Main.vi&refresh=600000");
        std::string image;
        // A failing ASSERT leaves this helper only; the calling test goes on.
        ASSERT_TRUE(WebServerGetPanelImage(&conn, &image));
    }
    static bool PurgedWithin(int ms) {
        return Pump([] { return WebImageCacheCount() == 0; }, ms);
    }
};

TEST_F(WebImagePurgeTest, TimerFiresAfter120Seconds) {
    constexpr int32_t kDueInMs = 1500;
    // Taken before the timer is armed, so the time measured below cannot come out shorter than the
    // timer's own wait.
    auto const armed = std::chrono::steady_clock::now();
    CacheOneImageDueIn(kDueInMs);
    // Old enough to go, but the timer is not due yet.
    ImageClock::offset += kWebPurgeAgeMs;
    // Waits 500 of the 1500 ms, so the image must survive although its age is past the limit.
    EXPECT_FALSE(PurgedWithin(500));
    ASSERT_TRUE(PurgedWithin(20000));
    // The 50 ms allow for the coarseness of the two clocks; at least 1450 ms must have passed.
    EXPECT_GE(std::chrono::steady_clock::now() - armed, std::chrono::milliseconds(kDueInMs - 50));
}

TEST_F(WebImagePurgeTest, TimerKeepsYoungImagesAndComesBack) {
    constexpr int32_t kDueInMs = 100;
    CacheOneImageDueIn(kDueInMs);
    // The timer fires a few times; the image is younger than 60 s each time.
    EXPECT_FALSE(PurgedWithin(3 * kDueInMs + 200));
    // Now the image is too old. It can only go if the timer was armed again after the rounds that
    // kept it.
    ImageClock::offset += kWebPurgeAgeMs;
    EXPECT_TRUE(PurgedWithin(20000));
    // The image that went is the first one; nothing was rendered again in between.
    EXPECT_EQ(Renders::calls, 1);
}

TEST_F(WebPanelImagesTest, StoppingPurgesTheCache) {
    WebServerSetPanelRenderer(Renders::Render);
    WebConnInfo conn = Parsed("/.snap?Main.vi");
    std::string image;
    ASSERT_TRUE(WebServerGetPanelImage(&conn, &image));
    EXPECT_EQ(WebImageCacheCount(), 1);
    WebServerSetStatus(0);
    // Stopping drops the image at once, whatever its age and without waiting for the timer.
    EXPECT_EQ(WebImageCacheCount(), 0);
}

TEST_F(WebPanelImagesTest, ClientPullMonitorSendsRefresh) {
    WebServerSetPanelRenderer(Renders::Render);
    wire::HttpReply const r = Get("/.monitor?Main.vi&refresh=3", kMSIE);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(*r.Header("Refresh"), "3");
    EXPECT_TRUE(r.Header("Expires"));
    // Compares the whole list, so an extra, missing or displaced line fails. An image carries no
    // "Last-modified:".
    EXPECT_EQ(r.HeaderNames(), (std::vector<std::string>{"Server", "Connection", "Date", "Expires", "Refresh",
                                                         "Content-type", "Content-length"}));
}

TEST_F(WebPanelImagesTest, ServerPushFramesWithTheBoundary) {
    WebServerSetPanelRenderer(Renders::Render);
    wire::HttpExchangeResult const x =
        Exchange(std::string("GET /.monitor?Main.vi&refresh=0.1&lifespan=1 HTTP/1.0\r\n") + kMozilla + "\r\n");
    wire::HttpReply const r = wire::ParseHttpReply(x.bytes);
    ASSERT_EQ(r.status, 200) << x.bytes;
    EXPECT_EQ(*r.Header("Content-type"),
              "multipart/x-mixed-replace; boundary=--------------------------------------------Qanto_Web_Server");
    // The length cannot be known in advance, as frames are still being made while the reply is
    // sent.
    EXPECT_FALSE(r.Header("Content-length"));
    // In the body a delimiter is the declared boundary with two dashes in front, as multipart
    // requires.
    std::string const boundary = "\r\n----------------------------------------------Qanto_Web_Server";
    size_t frames = 0;
    // The body opens with the first frame's own header, so a delimiter follows a frame instead of
    // leading it. The closing delimiter starts with the same text and is counted too.
    for (size_t at = r.body.find(boundary); at != std::string::npos; at = r.body.find(boundary, at + 1))
        ++frames;
    // About ten at full speed; a slow host misses some of the schedule.
    EXPECT_GE(frames, 2u) << r.body;
    EXPECT_LE(frames, 12u);
    // The type is the default JPEG, while the bytes still say PNG because the test renderer
    // ignores the type.
    EXPECT_EQ(r.body.rfind("Content-type: image/jpeg\r\n\r\n\x89PNG-Main.vi-", 0), 0u) << r.body;
    // Two more dashes after the last delimiter mark the end of the multipart body.
    EXPECT_EQ(r.body.substr(r.body.size() - 4), "--\r\n");
    EXPECT_TRUE(AllClosed());
    EXPECT_EQ(WebPushListCount(), 0);
}

TEST_F(WebPanelImagesTest, NegativeLifespanGivesOneFrame) {
    WebServerSetPanelRenderer(Renders::Render);
    wire::HttpReply const r = wire::ParseHttpReply(
        Exchange(std::string("GET /.monitor?Main.vi&lifespan=-1 HTTP/1.0\r\n") + kMozilla + "\r\n").bytes);
    ASSERT_EQ(r.status, 200);
    // The lifespan is over from the start, yet one image is made and the body is closed properly.
    EXPECT_EQ(Renders::calls, 1);
    EXPECT_EQ(r.body.substr(r.body.size() - 4), "--\r\n");
}

TEST_F(WebPanelImagesTest, PushWithoutRendererSendsNoFrames) {
    wire::HttpExchangeResult const x =
        Exchange(std::string("GET /.monitor?Main.vi&refresh=0.1&lifespan=1 HTTP/1.0\r\n") + kMozilla + "\r\n");
    wire::HttpReply const r = wire::ParseHttpReply(x.bytes);
    // Unlike a snapshot, which answers 500 here, a push has its 200 header out before the first
    // image is tried.
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "");
    EXPECT_TRUE(x.closedByPeer);
    EXPECT_TRUE(AllClosed());
}

TEST_F(WebPanelImagesTest, StoppingEmptiesThePushList) {
    WebServerSetPanelRenderer(Renders::Render);
    std::atomic<bool> started{false};
    wire::HttpExchangeResult x;
    // The exchange blocks until the server closes, so it needs its own thread while this one pumps
    // the server.
    std::thread client([&] {
        x = wire::HttpExchange(kLoopback, m_port,
                               std::string("GET /.monitor?Main.vi&refresh=0.2&lifespan=30 HTTP/1.0\r\n") + kMozilla +
                                   "\r\n",
                               kHttpWaitMs);
        // Set after the exchange has returned, so it tells that the client has finished.
        started = true;
    });
    // Stopping earlier could miss the connection before it is on the list.
    EXPECT_TRUE(Pump([] { return WebPushListCount() == 1; }, kHttpWaitMs));
    WebServerSetStatus(0);
    // Checked without pumping: the list is emptied within the call itself.
    EXPECT_EQ(WebPushListCount(), 0);
    EXPECT_TRUE(Pump([&] { return started.load(); }, kHttpWaitMs));
    // The join comes before x is read, since the client thread writes it.
    client.join();
    EXPECT_TRUE(x.closedByPeer);
}

}  // namespace ZB_FILE_LOCAL
