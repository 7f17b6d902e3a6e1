/*
 * Checks the client that asks a network-interface service for its device list and for the state or
 * reset of one interface, and the naming of targets that goes through the same locator. Two fake
 * line servers play the locator and the service: a call first learns a port from the locator, then
 * connects to that port and exchanges text lines. The fixture points the global locator port at
 * its fake, so a test that expects traffic scripts the answers before it calls the client. The
 * line parser is tested first, without sockets.
 */
#include "server/net/NetInterfaceClient.h"

#include <gtest/gtest.h>

#include <string>

#include "server/net/ServiceLocator.h"
#include "server/net/TargetServiceAddress.h"
#include "support/SocketTestSupport.h"
#include "wire/FakeLineServer.h"

namespace ZB_FILE_LOCAL {

constexpr int kWaitMs = 20000;

// Byte 0 holds the length and the text follows it, so the string is built from the count and not
// from a terminating null.
std::string Name(unsigned char const* p) {
    return std::string(reinterpret_cast<char const*>(p + 1), p[0]);
}

TEST(RTPluginDeviceListTest, LinesGiveANameAndAHexadecimalValue) {
    // The value is read as hexadecimal up to the first other character: 1f is 31, and FFz9 stops
    // at the z with 255. A missing or unreadable number gives 0, and a leading space gives an
    // empty name.
    struct Case {
        char const* line;
        std::string name;
        uint32_t value;
    } const cases[] = {
        {"eth0 1f", "eth0", 31}, {"eth1\t\t0", "eth1", 0}, {"wlan0 FFz9", "wlan0", 255},
        {"lo", "lo", 0},         {"x  zz", "x", 0},       {" 12", "", 0x12},
    };
    for (Case const& c : cases) {
        RTPluginDeviceList list;
        ASSERT_EQ(list.AddLine(c.line), mgNoErr);
        unsigned char name[256];
        // Starts at a number that no case expects, so a 0 afterwards must have been written by
        // GetEntry.
        uint32_t value = 7;
        list.GetEntry(0, name, &value);
        EXPECT_EQ(Name(name), c.name) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
    }
}

TEST(RTPluginDeviceListTest, LongNamesAreCutAndMissingEntriesAreEmpty) {
    RTPluginDeviceList list;
    // One length byte counts to 255 at most, so 400 characters are cut there; the value behind the
    // name is still found.
    ASSERT_EQ(list.AddLine(std::string(400, 'n') + " 1"), mgNoErr);
    unsigned char name[256];
    uint32_t value = 0;
    list.GetEntry(0, name, &value);
    EXPECT_EQ(name[0], 255);
    EXPECT_EQ(value, 1u);
    list.GetEntry(1, name, &value);
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(value, 0u);
    // A negative index is answered like one past the end, and the caller may pass null when it
    // does not want the value.
    list.GetEntry(-1, name, nullptr);
    EXPECT_EQ(name[0], 0);
}

// The service at a port the fake locator maps its path to.
class NetInterfaceClientTest : public SocketTest {
protected:
    void SetUp() override {
        SocketTest::SetUp();
        ASSERT_NE(m_locator.Port(), 0);
        ASSERT_NE(m_service.Port(), 0);
        // The port is global to the process, so the old one is kept here for TearDown to put back
        // before another test runs.
        m_saved = gSvcLocPort;
        gSvcLocPort = m_locator.Port();
    }
    void TearDown() override {
        gSvcLocPort = m_saved;
        SocketTest::TearDown();
    }
    void MapService(uint16_t port) {
        m_locator.Script("HTTP/1.0 200 OK\r\n\r\nMapping=" + std::to_string(port) + "\r\n");
    }
    // Waits for i + 1 requests because i counts from 0. After a time-out the test is marked
    // failed, and the bounds check returns an empty string instead of reading past the end.
    std::string ServiceRequest(std::size_t i) {
        EXPECT_TRUE(m_service.WaitForRequests(i + 1, kWaitMs));
        auto const all = m_service.Requests();
        return i < all.size() ? all[i] : std::string();
    }

    wire::FakeLineServer m_locator;
    wire::FakeLineServer m_service{"\r\n", "NetInterface 1.0\r\n"};
    uint16_t m_saved = 0;
};

TEST_F(NetInterfaceClientTest, OnlyOKInAnyCaseIsSuccess) {
    // Letter case is ignored but the rest must match exactly: a trailing space after OK already
    // counts as failure, as does an empty line.
    struct Case {
        char const* answer;
        int32_t result;
    } const cases[] = {{"ok\r\n", 0}, {"OK\r\n", 0}, {"oK\r\n", 0}, {"OK \r\n", 1}, {"FAIL\r\n", 1}, {"\r\n", 1}};
    for (Case const& c : cases) {
        MapService(m_service.Port());
        m_service.Script(c.answer);
        // The literal is in two parts because a hexadecimal escape takes every hexadecimal digit
        // after it, and the e of eth0 is one.
        EXPECT_EQ(NetInterfaceIsUp(reinterpret_cast<unsigned char const*>("\x04" "eth0")), c.result) << c.answer;
    }
    EXPECT_EQ(ServiceRequest(0), "ISUP eth0\r\n");
    EXPECT_EQ(m_locator.Requests()[0], "GET " + SvcLocEscape(kNetInterfaceServicePath) + " HTTP/1.0\r\n\r\n");
}

TEST_F(NetInterfaceClientTest, ResetSendsItsLine) {
    MapService(m_service.Port());
    m_service.Script("OK\r\n");
    EXPECT_EQ(NetInterfaceReset(reinterpret_cast<unsigned char const*>("\x04" "eth1")), 0);
    EXPECT_EQ(ServiceRequest(0), "RESET eth1\r\n");
}

TEST_F(NetInterfaceClientTest, ANameWithALineEndIsRefusedUnsent) {
    // Sent as it stands, this 13-byte name would reach the service as two lines, the second a
    // RESET of its own. The refusal comes before the lookup, so even the locator sees no request.
    EXPECT_EQ(NetInterfaceReset(reinterpret_cast<unsigned char const*>("\x0D" "eth0\r\nRESET x")), 1);
    EXPECT_EQ(NetInterfaceIsUp(reinterpret_cast<unsigned char const*>("\x05" "eth0\n")), 1);
    EXPECT_TRUE(m_locator.Requests().empty());
    EXPECT_TRUE(m_service.Requests().empty());
}

TEST_F(NetInterfaceClientTest, TheListEndsWithAnEmptyLine) {
    MapService(m_service.Port());
    // The empty line after eth1 closes the list, so the well-formed entry behind it must not be
    // counted.
    m_service.Script("eth0 1f\r\neth1 0\r\n\r\nignored 5\r\n");
    RTPluginDeviceList list;
    EXPECT_EQ(list.Refresh(), mgNoErr);
    EXPECT_EQ(ServiceRequest(0), "LIST\r\n");
    ASSERT_EQ(list.Count(), 2);
    unsigned char name[256];
    uint32_t value = 0;
    list.GetEntry(0, name, &value);
    EXPECT_EQ(Name(name), "eth0");
    EXPECT_EQ(value, 31u);
    list.GetEntry(1, name, &value);
    EXPECT_EQ(Name(name), "eth1");
    EXPECT_EQ(value, 0u);
}

TEST_F(NetInterfaceClientTest, AListWithoutItsEndIsAnErrorAndEmpty) {
    MapService(m_service.Port());
    // The one entry is valid, but no empty line follows; Refresh must drop it rather than keep a
    // partial list.
    m_service.Script("eth0 1f\r\n");
    RTPluginDeviceList list;
    EXPECT_NE(list.Refresh(), mgNoErr);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(NetInterfaceClientTest, ARefusedConnectionIsAnEmptyListWithoutError) {
    // Borrowed from a server that is gone at the end of the block, so that connecting to it is
    // refused.
    uint16_t closedPort = 0;
    {
        wire::FakeLineServer gone;
        closedPort = gone.Port();
    }
    MapService(closedPort);
    RTPluginDeviceList list;
    EXPECT_EQ(list.Refresh(), mgNoErr);
    EXPECT_EQ(list.Count(), 0);
}

// The split is the socket layer's: the machine before a first "::" that a
// second one follows, else this machine with the whole text as the target.
TEST_F(NetInterfaceClientTest, ANameWithATargetPartTakesThePortFromTheLocator) {
    struct Case {
        char const* name;
        char const* target;
    } const cases[] = {{"\x12" "127.0.0.1::rt1::vi", "rt1::vi"}, {"\x05" "rt::1", "rt::1"}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The locator's 4444 must replace the 3363 passed below, which then serves only as the
        // last part of the service path.
        m_locator.Script("HTTP/1.0 200 OK\r\n\r\nPort=4444\r\n");
        NetAddr addr;
        ASSERT_EQ(TCPOpenConnectionByName(reinterpret_cast<unsigned char const*>(cases[i].name), 3363, &addr),
                  mgNoErr);
        EXPECT_EQ(addr.ip, 0x7F000001u);
        EXPECT_EQ(addr.port, 4444);
        ASSERT_TRUE(m_locator.WaitForRequests(i + 1, kWaitMs));
        EXPECT_EQ(m_locator.Requests()[i], "GET " +
                                               SvcLocEscape(std::string("Quarnell/Zembrol Real-Time/Targets/") +
                                                            cases[i].target + "/Services/3363") +
                                               " HTTP/1.0\r\n\r\n");
    }
    // Without a separator the given port is used directly, and the locator's count stays at the
    // two requests of the loop.
    NetAddr addr;
    ASSERT_EQ(TCPOpenConnectionByName(reinterpret_cast<unsigned char const*>("\x09" "127.0.0.1"), 3363, &addr),
              mgNoErr);
    EXPECT_EQ(addr.port, 3363);
    EXPECT_EQ(m_locator.Requests().size(), 2u);
    EXPECT_EQ(WaitForTargetName(reinterpret_cast<unsigned char const*>("\x09" "localhost"), 1, 0), 1);
    // Starts nonzero to show that the refusal of an empty name also clears the port.
    uint16_t port = 9;
    EXPECT_EQ(LookupTargetServicePort(0x7F000001u, reinterpret_cast<unsigned char const*>("\x00"), 1, &port, 100),
              ncBadAddressErr);
    EXPECT_EQ(port, 0);
}

}  // namespace ZB_FILE_LOCAL
