/*
 * Checks the service locator client: escaping names, parsing port lines and directory lists, and
 * the lookup, publish, delete and list exchanges. The parsers are tested alone first; the fixture
 * then directs the global locator port to a fake server, whose scripted replies and recorded
 * requests show both sides of an exchange. Published names are kept in a list for the process,
 * which the clean-up walks to delete them from the locator. That state and the port are shared, so
 * the fixture brackets each test with initialisation and clean-up.
 */
#include "server/net/ServiceLocator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/CapturedReports.h"
#include "support/SocketTestSupport.h"
#include "wire/FakeLineServer.h"

namespace ZB_FILE_LOCAL {

constexpr uint32_t kLoopback = 0x7F000001;
// Generous for a slow host; the locator answers at once.
constexpr int32_t kTimeout = 10000;

TEST(SvcLocEscapeTest, EveryByteButLettersAndDigitsIsEscapedInUpperCase) {
    // The byte 0xFF must come out as %FF, which a sign-extended char would not give. The slash and
    // the space are escaped like the other punctuation.
    struct Case {
        char const* in;
        char const* out;
    } const cases[] = {
        {"a/b c", "a%2Fb%20c"},
        {"Az09", "Az09"},
        {"x=y?z", "x%3Dy%3Fz"},
        {"\xff\x01", "%FF%01"},
        {"", ""},
    };
    for (Case const& c : cases)
        EXPECT_EQ(SvcLocEscape(c.in), c.out) << c.in;
}

TEST(SvcLocParsePortLineTest, OnlyDigitsUpTo65535MakeAPort) {
    // 65535 is the largest value a uint16_t holds, so 65536 is refused instead of wrapping to 0.
    // Signs and trailing letters are refused too, and a refused line leaves the port at 0.
    struct Case {
        char const* line;
        bool ok;
        uint16_t port;
    } const cases[] = {
        {"mapping=3363", true, 3363}, {"port=80", true, 80},        {"port=65535", true, 65535},
        {"port=65536", false, 0},     {"port=", false, 0},          {"port=12a", false, 0},
        {"port=-1", false, 0},        {"mapping=999999", false, 0}, {"server: x", false, 0},
        {"port=+5", false, 0},
    };
    for (Case const& c : cases) {
        uint16_t port = 0;
        EXPECT_EQ(SvcLocParsePortLine(c.line, &port), c.ok) << c.line;
        EXPECT_EQ(port, c.port) << c.line;
    }
}

TEST(SvcLocDirectoryListTest, EntriesAreKeptInOrderByKind) {
    SvcLocUtilDirectoryList list;
    // The empty entry ends the list, so D?after is not counted and two directories remain. Indexes
    // count from 0 within each kind, which makes targets directory 1 although it is the third
    // entry.
    ASSERT_EQ(list.Parse({"D?apps", "F?one", "D?targets", "F?" + std::string(300, 'n'), "", "D?after"}), mgNoErr);
    EXPECT_EQ(list.CountDirs(), 2);
    EXPECT_EQ(list.CountFiles(), 2);
    unsigned char name[256];
    list.GetNthDir(1, name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "targets");
    list.GetNthFile(1, name);
    // The 300-character name is cut to what its length byte can hold.
    EXPECT_EQ(name[0], 255);
    list.GetNthFile(2, name);
    EXPECT_EQ(name[0], 0);
    SvcLocUtilDirectoryList bad;
    // An unknown kind stops the parse with an error, but the entry read before it stays in the
    // list.
    EXPECT_EQ(bad.Parse({"D?a", "X?b"}), bogusError);
    EXPECT_EQ(bad.CountDirs(), 1);
}

class ServiceLocatorTest : public SocketTest {
protected:
    void SetUp() override {
        SocketTest::SetUp();
        ASSERT_NE(m_locator.Port(), 0);
        m_saved = gSvcLocPort;
        gSvcLocPort = m_locator.Port();
        ASSERT_EQ(InitServiceLocatorClient(), mgNoErr);
    }
    void TearDown() override {
        // The clean-up sends deletes for names still published, so it has to run while the port
        // still leads to the fake locator.
        UninitServiceLocatorClient();
        gSvcLocPort = m_saved;
        SocketTest::TearDown();
    }
    // The wait lets a test ask for a request that may not have been recorded yet; a time-out fails
    // the test and gives an empty string.
    std::string Request(std::size_t i) {
        EXPECT_TRUE(m_locator.WaitForRequests(i + 1, kTimeout));
        auto const all = m_locator.Requests();
        return i < all.size() ? all[i] : std::string();
    }

    wire::FakeLineServer m_locator;
    uint16_t m_saved = 0;
};

TEST_F(ServiceLocatorTest, ALookupSendsTheEscapedNameAndReadsTheMapping) {
    m_locator.Script("HTTP/1.0 200 OK\r\nServer: Service Locator\r\n\r\nMapping=3363\r\n");
    uint16_t port = 0;
    EXPECT_EQ(SvcLocLookup(kLoopback, "/app/MyServer", &port, kTimeout), mgNoErr);
    EXPECT_EQ(port, 3363);
    // The leading slash is dropped, while the one inside the name is escaped.
    EXPECT_EQ(Request(0), "GET app%2FMyServer HTTP/1.0\r\n\r\n");
}

TEST_F(ServiceLocatorTest, ALookupWithoutAPortLineAnswersTheErrorAndNoPort) {
    // 70000 does not fit a port, so the line is passed over and the lookup runs on until the
    // connection closes. The port starts at 1 to show that it is cleared.
    m_locator.Script("HTTP/1.0 404 Not Found\r\n\r\nport=70000\r\n");
    uint16_t port = 1;
    EXPECT_EQ(SvcLocLookup(kLoopback, "svc", &port, kTimeout), ncConnClosedErr);
    EXPECT_EQ(port, 0);
}

TEST_F(ServiceLocatorTest, ALongReplyLineIsCutNotOverrun) {
    m_locator.Script(std::string(5000, 'x') + "\r\nPort=81\r\n");
    uint16_t port = 0;
    EXPECT_EQ(SvcLocLookup(kLoopback, "svc", &port, kTimeout), mgNoErr);
    EXPECT_EQ(port, 81);
}

// The tail of a long line is no line of its own: a "port=" there is text.
TEST_F(ServiceLocatorTest, TheTailOfALongLineIsNoPortLine) {
    // Were the line split after 1023 characters, the rest would begin with port=99 and pass for a
    // line of its own. Getting 81 shows that the rest is discarded up to the line end.
    m_locator.Script("HTTP/1.0 200 OK\r\n\r\n" + std::string(1023, 'x') + "port=99\r\nPort=81\r\n");
    uint16_t port = 0;
    EXPECT_EQ(SvcLocLookup(kLoopback, "svc", &port, kTimeout), mgNoErr);
    EXPECT_EQ(port, 81);
}

TEST_F(ServiceLocatorTest, PublishSendsTheReplyTheLocatorHandsOutAndRegistersTheName) {
    EXPECT_EQ(SvcLocPublish(kLoopback, "svc", 3363, kTimeout), mgNoErr);
    // The published text is a whole HTTP reply, escaped into the query. Its Content-Length of 11
    // is the nine characters of Port=3363 plus the line end, so it depends on the number of digits
    // in the port.
    std::string const reply =
        "HTTP/1.0 200 OK\r\nServer: Service Locator\r\nPragma: no-cache\r\nConnection: Close\r\nContent-Length: "
        "11\r\nContent-Type: text/html\r\n\r\nPort=3363\r\n";
    EXPECT_EQ(Request(0), "GET publish?svc=" + SvcLocEscape(reply) + " HTTP/1.0\r\n\r\n");
    EXPECT_EQ(SvcLocRegisteredNames(), std::vector<std::string>{"svc"});
    // The name is given with a slash here and without one above; both mean the same service, and
    // the delete request carries no slash.
    EXPECT_EQ(SvcLocUnpublish(kLoopback, "/svc", kTimeout), mgNoErr);
    EXPECT_EQ(Request(1), "GET delete?svc\r\n\r\n");
}

TEST_F(ServiceLocatorTest, DeleteTreeCarriesNoHttpVersion) {
    EXPECT_EQ(SvcLocDeleteTree(kLoopback, "a b", kTimeout), mgNoErr);
    EXPECT_EQ(Request(0), "GET deletetree?a%20b\r\n\r\n");
}

TEST_F(ServiceLocatorTest, ASilentLocatorFailsWithinTheDeadline) {
    m_locator.SetSilent(true);
    uint16_t port = 0;
    auto const start = std::chrono::steady_clock::now();
    // The deadline is 100 ms; the bound of five seconds below leaves room for a slow host while
    // still catching a call that hangs.
    EXPECT_EQ(SvcLocLookup(kLoopback, "svc", &port, 100), ncTimeOutErr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(SvcLocPublish(kLoopback, "svc", 1, 100), ncTimeOutErr);
    // A publish that timed out must not enter the name, or the clean-up would try to delete it.
    EXPECT_TRUE(SvcLocRegisteredNames().empty());
}

TEST_F(ServiceLocatorTest, NullNamesAreRefused) {
    uint16_t port = 0;
    EXPECT_EQ(SvcLocLookup(kLoopback, nullptr, &port, kTimeout), mgArgErr);
    EXPECT_EQ(SvcLocPublish(kLoopback, nullptr, 1, kTimeout), mgArgErr);
    EXPECT_EQ(SvcLocCommand(kLoopback, nullptr, "delete", kTimeout), mgArgErr);
}

TEST_F(ServiceLocatorTest, AListReadsTheBodyAfterTheHeader) {
    // The header lines have no D? or F? in front and would be refused as entries, so the read has
    // to skip to the first empty line; the second one ends the list.
    m_locator.Script("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nD?Targets\r\nF?VI Server\r\n\r\n");
    SvcLocUtilDirectoryList list;
    EXPECT_EQ(list.Read(kLoopback, "/Quarnell/", kTimeout), mgNoErr);
    // Unlike a lookup, a list request keeps the leading slash of its path and escapes it.
    EXPECT_EQ(Request(0), "GET list?%2FQuarnell%2F HTTP/1.0\r\n\r\n");
    EXPECT_EQ(list.CountDirs(), 1);
    EXPECT_EQ(list.CountFiles(), 1);
}

TEST_F(ServiceLocatorTest, TheCleanUpDeletesEveryNameThisProcessPublishedOneByOne) {
    CapturedReports reports;
    ASSERT_EQ(SvcLocPublish(kLoopback, "one", 1, kTimeout), mgNoErr);
    // Publishing a name twice enters it twice, so the clean-up sends two deletes for it. Requests
    // 0 to 2 are the publishes and 3 to 5 the deletes, in the order of publishing.
    ASSERT_EQ(SvcLocPublish(kLoopback, "one", 1, kTimeout), mgNoErr);
    ASSERT_EQ(SvcLocPublish(kLoopback, "two", 2, kTimeout), mgNoErr);
    UninitServiceLocatorClient();
    EXPECT_TRUE(SvcLocRegisteredNames().empty());
    EXPECT_EQ(Request(3), "GET delete?one\r\n\r\n");
    EXPECT_EQ(Request(4), "GET delete?one\r\n\r\n");
    EXPECT_EQ(Request(5), "GET delete?two\r\n\r\n");
    EXPECT_EQ(m_locator.Requests().size(), 6u);
    EXPECT_TRUE(reports.contains("Service \"two\" was unregistered from Service Locator during clean up."));
    // The test has already shut the client down, so it is started again to give TearDown something
    // to end.
    ASSERT_EQ(InitServiceLocatorClient(), mgNoErr);
}

// A machine without a locator: every exchange is refused, and the log gets
// one line for it, none of the socket layer's, until a locator answers.
TEST_F(ServiceLocatorTest, AMissingLocatorIsOneLineOfTheLog) {
    uint16_t gone = 0;
    {
        wire::FakeLineServer closed;
        gone = closed.Port();
    }
    ASSERT_NE(gone, 0);
    std::vector<std::string> const missing = {"no service locator at 127.0.0.1:" + std::to_string(gone) +
                                              "; service names not published"};
    // Reduced to their texts, the reports are compared as a whole list, so an extra line from the
    // socket layer fails the test as well.
    auto texts = [](CapturedReports const& reports) {
        std::vector<std::string> out;
        for (CapturedReport const& r : reports.all())
            out.push_back(r.text);
        return out;
    };
    // The second round shows that an answered exchange rearms the message: the same line must
    // appear once more.
    for (int round = 0; round < 2; ++round) {
        CapturedReports reports;
        gSvcLocPort = gone;
        uint16_t port = 0;
        EXPECT_EQ(SvcLocPublish(kLoopback, "svc", 1, kTimeout), ncConnRefusedErr);
        // The publish has already logged the absence, so this call and the lookup must fail with
        // the same error silently.
        EXPECT_EQ(SvcLocUnpublish(kLoopback, "svc", kTimeout), ncConnRefusedErr);
        EXPECT_EQ(SvcLocLookup(kLoopback, "svc", &port, kTimeout), ncConnRefusedErr);
        EXPECT_EQ(texts(reports), missing) << "round " << round;
        EXPECT_TRUE(SvcLocRegisteredNames().empty());
        // A locator answers: the next absence is news.
        gSvcLocPort = m_locator.Port();
        EXPECT_EQ(SvcLocDeleteTree(kLoopback, "svc", kTimeout), mgNoErr);
    }
}

}  // namespace ZB_FILE_LOCAL
