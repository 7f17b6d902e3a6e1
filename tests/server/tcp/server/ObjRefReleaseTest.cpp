// A client's release of an object reference (34) over loopback: one the
// connection handed out is released; one it did not hand out (another
// client's, or no reference at all) is outside input and is ignored, so a
// client cannot release what others hold.
#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

#include "manager/report/HookCensus.h"
#include "server/tcp/VIServerTestSupport.h"
#include "server/tcp/message/TSMessage.h"
#include "server/tcp/server/ServerConnection.h"
#include "server/vis/dispatch/ZBObjRef.h"
#include "support/VITestSupport.h"

namespace ZB_FILE_LOCAL {

using wire::VIServerClient;

class ObjRefReleaseTest : public VIServerTest {
protected:
    void SetUp() override {
        VIServerTest::SetUp();
        // As the engine's start-up: local object references released by
        // their application.
        m_hooks.emplace();
        InstallObjRefDispatch();
        ASSERT_EQ(ZBObjRefJarStart(), mgNoErr);
        m_vi = NewTestVI(reinterpret_cast<unsigned char const*>("\x08" "panel.vi"), m_chain->context);
        ASSERT_NE(m_vi, nullptr);
    }
    void TearDown() override {
        if (m_vi)
            ZBObjRefReleaseAll(m_vi.get());
        m_vi.reset();
        ZBObjRefJarStop();
        if (m_hooks)
            m_hooks->Restore();
        VIServerTest::TearDown();
    }
    // An ordinary reference to an object of the VI.
    ZBObjReference_t NewObject(int32_t uid) {
        ZBObjRef* ref = nullptr;
        EXPECT_EQ(NewZBObjRef(m_vi.get(), uid, 22, 0, -1, ZBObjSubKindEnum{}, &ref, 0), mgNoErr);
        return ref ? ref->cookie : 0;
    }
    // Runs the client once the connection holds the references.
    void WithHeld(std::initializer_list<ZBObjReference_t> held, std::function<void(VIServerClient&)> const& body) {
        std::atomic<bool> greeted{false}, retained{false};
        onPump = [&] {
            if (greeted && !retained)
                if (ServerConnection* const conn = LastConnection()) {
                    for (ZBObjReference_t const ref : held)
                        EXPECT_EQ(conn->RetainObjRef(ref), mgNoErr);
                    retained = true;
                }
        };
        RunClient([&](VIServerClient& c) {
            ASSERT_TRUE(c.Handshake(kClientWaitMs).has_value());
            greeted = true;
            ASSERT_TRUE(WaitFor([&] { return retained.load(); }, std::chrono::milliseconds(kClientWaitMs)));
            body(c);
            // Releases get no reply: the ping's answer shows they were read.
            ASSERT_TRUE(c.Ping(3));
            auto const pong = c.Receive(kClientWaitMs);
            ASSERT_TRUE(pong.has_value());
            EXPECT_EQ(pong->header.messageId, kTSPingReturn);
            EXPECT_EQ(Held(), 0) << "every reference held was released";
        });
        onPump = nullptr;
    }
    int32_t Held() {
        ServerConnection* const c = LastConnection();
        return c ? c->HeldCount(kTSObjRefs) : -1;
    }

    std::unique_ptr<VirtualInstrument> m_vi;
    std::optional<HookSlotValues> m_hooks;
};

TEST_F(ObjRefReleaseTest, AReferenceTheConnectionHandedOutIsReleased) {
    ZBObjReference_t const held = NewObject(5);
    ASSERT_NE(held, 0u);
    WithHeld({held}, [&](VIServerClient& c) { ASSERT_TRUE(c.Release(kTSReleaseObjRef, held)); });
    EXPECT_FALSE(IsLiveZBObjRef(held));
}

TEST_F(ObjRefReleaseTest, AReferenceTheConnectionDidNotHandOutIsLeftAlone) {
    ZBObjReference_t const foreign = NewObject(6);
    ZBObjReference_t const held = NewObject(7);
    ASSERT_NE(foreign, 0u);
    ASSERT_NE(held, 0u);
    WithHeld({held}, [&](VIServerClient& c) {
        ASSERT_TRUE(c.Release(kTSReleaseObjRef, foreign));
        ASSERT_TRUE(c.Release(kTSReleaseObjRef, 0));
        ASSERT_TRUE(c.Release(kTSReleaseObjRef, 0xFFFFFFFF));
        ASSERT_TRUE(c.Release(kTSReleaseObjRef, held));
        ASSERT_TRUE(c.Release(kTSReleaseObjRef, held)) << "a second time: no longer this connection's";
    });
    EXPECT_TRUE(IsLiveZBObjRef(foreign));
    EXPECT_FALSE(IsLiveZBObjRef(held));
}

// Handed out twice, a reference is held twice: each release takes one.
TEST_F(ObjRefReleaseTest, AReferenceHandedOutTwiceTakesTwoReleases) {
    ZBObjReference_t const twice = NewObject(8);
    ASSERT_NE(twice, 0u);
    WithHeld({twice, twice}, [&](VIServerClient& c) {
        ASSERT_TRUE(c.Release(kTSReleaseObjRef, twice));
        ASSERT_TRUE(c.Ping(2));
        ASSERT_TRUE(c.Receive(kClientWaitMs).has_value());
        EXPECT_EQ(Held(), 1);
        ASSERT_TRUE(c.Release(kTSReleaseObjRef, twice));
    });
    EXPECT_FALSE(IsLiveZBObjRef(twice));
}

}  // namespace ZB_FILE_LOCAL
