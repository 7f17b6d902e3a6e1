// Thirty-two clients at once: each is admitted, sends 300 keep-alive
// acknowledgements and 50 control messages the controller gate drops, and
// gets every window acknowledgement once at its sequence number; none is
// closed for inactivity, and the quit then closes each with the close
// message.
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "server/remote/frontpanel/FPLoopbackSupport.h"
#include "server/remote/frontpanel/connection/FPProtocolGlobals.h"

namespace ZB_FILE_LOCAL {

using wire::FPPClient;
using wire::FPPFrame;

constexpr int kClients = 32;
constexpr uint32_t kKeepAlives = 300;
constexpr uint32_t kControls = 50;
constexpr uint32_t kFPClientRunVI = 4;
// The open and every message after it.
constexpr uint32_t kLastSeqNo = kKeepAlives + kControls;

class FPAdmissionLoadTest : public FPLoopbackTest {
protected:
    void TearDown() override {
        FPLoopbackTest::TearDown();
        gFP.shuttingDown = 0;
    }
    // Runs step for every client on its own thread while this one pumps.
    void AllAtOnce(std::vector<std::unique_ptr<FPPClient>>& clients, std::function<void(FPPClient&)> const& step) {
        std::atomic<int> done{0};
        std::vector<std::thread> threads;
        for (auto& client : clients)
            threads.emplace_back([&, c = client.get()] {
                step(*c);
                ++done;
            });
        EXPECT_TRUE(FPPump([&] { return done.load() == kClients; }, 60000));
        for (std::thread& t : threads)
            t.join();
    }
};

TEST_F(FPAdmissionLoadTest, ThirtyTwoClientsAreAdmittedAcknowledgedAndClosedAtQuit) {
    std::vector<std::unique_ptr<FPPClient>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<FPPClient>());
        clients.back()->autoAck = false;
        ASSERT_NE(Connect(*clients.back()), nullptr);
    }
    AllAtOnce(clients, [](FPPClient& c) {
        if (!c.SendOpen("load") || !c.AwaitOp(wire::kFPPOpServerOpenReply, kFPWaitMs))
            return;
        for (uint32_t i = 0; i < kKeepAlives + kControls; ++i) {
            // Every seventh message a control message of a viewer.
            bool const control = i % 7 == 3 && i / 7 < kControls;
            bool const keepAlive = !control;
            if (keepAlive ? !c.SendKeepAlive() : !c.Send(kFPClientRunVI, {}, {}, 0, 0x100001))
                return;
        }
        c.AwaitRefSeq(kLastSeqNo, 60000);
    });
    for (int i = 0; i < kClients; ++i) {
        std::vector<FPPFrame> const& frames = clients[static_cast<size_t>(i)]->frames();
        ASSERT_FALSE(frames.empty()) << i;
        EXPECT_EQ(frames[0].OpCode(), wire::kFPPOpServerOpenReply) << i;
        EXPECT_EQ(frames[0].Error(), 0) << i;
        uint32_t acks = 0;
        for (size_t s = 1; s < frames.size(); ++s) {
            EXPECT_EQ(frames[s].SeqNo(), s) << i;
            ASSERT_EQ(frames[s].OpCode(), wire::kFPPOpAckWindow) << i << " frame " << s;
            EXPECT_EQ(frames[s].RefSeqNo(), ++acks * kFPAckEvery) << i;
        }
        EXPECT_EQ(acks, kLastSeqNo / kFPAckEvery) << i;
    }
    EXPECT_EQ(FPConnectionIDs().size(), static_cast<size_t>(kClients));
    GetMainEventServices().cleanUPFPPConnections();
    EXPECT_TRUE(FPPump([] { return FPConnectionIDs().empty(); }, 60000));
    AllAtOnce(clients, [](FPPClient& c) { c.AwaitPeerClose(kFPWaitMs); });
    for (int i = 0; i < kClients; ++i) {
        FPPClient const& c = *clients[static_cast<size_t>(i)];
        EXPECT_TRUE(c.PeerClosed()) << i;
        EXPECT_EQ(c.frames().back().OpCode(), wire::kFPPOpServerClose) << i;
    }
}

}  // namespace ZB_FILE_LOCAL
