// A change of the context's access configuration checks every open server
// connection again: one whose peer the new TCP access list refuses, or whose
// stored credentials the current hash refuses, is told (55, unique id 11,
// 1032 up to version 6, else 1379) and closed; the others go on.
#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "manager/text/StringSupport.h"
#include "manager/text/ZBSubString.h"
#include "server/base/SaltedHash.h"
#include "server/tcp/VIServerTestSupport.h"
#include "server/tcp/connection/ConnInfo.h"
#include "server/vis/app/AppProperties.h"
#include "server/vis/app/AppServerHooks.h"

namespace ZB_FILE_LOCAL {

using wire::Frame;
using wire::VIServerClient;

constexpr int kWait = kClientWaitMs;
constexpr uint32_t kCredentialsReturn = 55;
constexpr uint32_t kPingSend = 32;
constexpr uint32_t kPingReturn = 33;

// The salt is the same on each call, so two results differ only when the secrets do.
std::string HashOf(std::string const& secret) {
    return SaltedHashText("salt", reinterpret_cast<uint8_t const*>(secret.data()), secret.size());
}

class ServerAccessChangeTest : public VIServerTest {
protected:
    void SetUp() override {
        VIServerTest::SetUp();
        // Setting the access list reaches the open connections through this hook; without it the
        // new list would be stored and no connection checked again.
        GetAppServerHooks().tsAccessChanged.store(TSRecheckServerConns);
    }
    void TearDown() override {
        // The hook outlives the fixture, so the earlier value goes back before the base class
        // takes the server down.
        GetAppServerHooks().tsAccessChanged.store(m_saved);
        VIServerTest::TearDown();
    }
    // Installs the context's TCP access list through property 27.
    MgErr SetTcpAccess(std::string const& entry) {
        // The one-element array stays this method's own: it grows from a null handle to size 1 and
        // is cut back to 0 after the property call, whether or not that call failed.
        LStrArrayHandle list = nullptr;
        EXPECT_EQ(LStrArraySetSize(&list, 1), mgNoErr);
        EXPECT_EQ(LStrHandleSetFromBuf(&(*list)->elt[0], entry.data(), static_cast<int32_t>(entry.size())), mgNoErr);
        MgErr const err = AppSetAttribute(&m_chain->context->App(), 27, &list, nullptr);
        LStrArraySetSize(&list, 0);
        return err;
    }

    // Read while the fixture is constructed, before SetUp replaces the hook, so it holds the value
    // TearDown must put back.
    decltype(GetAppServerHooks().tsAccessChanged.load()) const m_saved = GetAppServerHooks().tsAccessChanged.load();
};

// Each case opens a connection under settings that admit it, changes the configuration from the
// pump callback once the greeting is through, and then looks at what the still open connection is
// told.
TEST_F(ServerAccessChangeTest, ConnectionsTheNewConfigurationRefusesAreClosed) {
    struct Case {
        char const* name;
        int32_t version;
        char const* newList;
        char const* newSecret;  // null: no credentials asked (before and after)
        int32_t refusal;        // 0: the connection goes on
    };
    Case const cases[] = {
        {"the list still admits the peer", 11, "+127.0.0.1", "s3", 0},
        {"the list refuses the peer", 11, "-127.0.0.1", "s3", 1379},
        {"the list refuses an old peer", 6, "-127.0.0.1", nullptr, 1032},
        {"the stored credentials no longer match", 11, "+127.0.0.1", "other", 1379},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.name);
        m_config.SetPString("server.tcp.credentialsHash", k.newSecret ? HashOf("s3") : "");
        ASSERT_EQ(SetTcpAccess("+*"), mgNoErr);
        std::atomic<bool> greeted{false};
        std::atomic<bool> changed{false};
        // The client body waits for `changed` while this callback sets it, so the two run side by
        // side and share only atomics. The early return makes the change happen once per case.
        onPump = [&] {
            if (!greeted.load() || changed.load())
                return;
            // The hash is stored first because setting the list is what starts the check. The
            // other way round, the "other" case would be checked against the hash of "s3" and its
            // connection would go on.
            m_config.SetPString("server.tcp.credentialsHash", k.newSecret ? HashOf(k.newSecret) : "");
            EXPECT_EQ(SetTcpAccess(k.newList), mgNoErr);
            // Set last, so the client looks for the refusal only when the whole change has been
            // made.
            changed = true;
        };
        RunClient([&](VIServerClient& c) {
            ASSERT_TRUE(c.Greet(6, wire::GreetingBody(k.version, "s3")));
            std::optional<Frame> const hello = c.Receive(kWait);
            ASSERT_TRUE(hello.has_value());
            EXPECT_EQ(hello->header.error, 0);
            greeted = true;
            // At most 2000 waits of 5 ms, about 10 seconds, so a change that never comes fails the
            // next assertion and does not hang the test.
            for (int i = 0; i < 2000 && !changed.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ASSERT_TRUE(changed.load());
            if (k.refusal == 0) {
                // Silence alone would not prove the connection survived; an answered ping does.
                ASSERT_TRUE(c.Send(0, kPingSend, 99));
                std::optional<Frame> const pong = c.AwaitUid(99, kWait);
                ASSERT_TRUE(pong.has_value());
                EXPECT_EQ(pong->header.messageId, kPingReturn);
                return;
            }
            std::optional<Frame> const told = c.Receive(kWait);
            ASSERT_TRUE(told.has_value());
            EXPECT_EQ(told->header.messageId, kCredentialsReturn);
            EXPECT_EQ(told->header.uniqueId, 11u);
            EXPECT_EQ(told->header.error, k.refusal);
            EXPECT_TRUE(c.AwaitClose(kWait));
        });
        // The callback refers to locals of this round of the loop, so it is dropped before they go
        // out of scope.
        onPump = nullptr;
    }
}

// An open connection keeps the settings it was made with until the access
// configuration changes; then it reads them again.
TEST_F(ServerAccessChangeTest, AnAccessChangeGivesOpenConnectionsTheNewSettings) {
    ASSERT_EQ(SetTcpAccess("+*"), mgNoErr);
    std::atomic<bool> greeted{false};
    std::atomic<bool> changed{false};
    onPump = [&] {
        if (!greeted.load() || changed.load())
            return;
        m_config.SetLong("server.tcp.maxBodyBytes", 1000);
        // The entry is the same as before, so the peer stays admitted and the set alone makes the
        // connection read its settings again. Storing the cap by itself would not reach an open
        // connection.
        EXPECT_EQ(SetTcpAccess("+*"), mgNoErr);
        changed = true;
    };
    RunClient([&](VIServerClient& c) {
        std::optional<Frame> const hello = c.Handshake(kWait);
        ASSERT_TRUE(hello.has_value());
        EXPECT_EQ(hello->header.error, 0);
        greeted = true;
        ASSERT_TRUE(WaitFor([&] { return changed.load(); }));
        // 5000 bytes are above the new cap of 1000, so error 2 shows that the connection, opened
        // before the cap was set, now applies it.
        ASSERT_TRUE(c.Send(0, 1, 62, wire::Bytes(5000)));
        std::optional<Frame> const refused = c.Receive(kWait);
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(refused->header.error, 2);
        EXPECT_EQ(refused->header.uniqueId, 62u);
    });
}

}  // namespace ZB_FILE_LOCAL
