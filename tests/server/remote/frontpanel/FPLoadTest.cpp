// Sixteen clients taken over through the web server, each sent 3000
// messages from four driver threads under window flow control: every client
// gets its messages once and in order, numbered without gaps, with their
// contents whole, and no write runs off the user-interface thread.
#include "server/remote/frontpanel/FPLoopbackSupport.h"

namespace ZB_FILE_LOCAL {

constexpr int kClients = 16;
constexpr int kDrivers = 4;
constexpr uint32_t kPerDriver = 750;
// Three header words and a two-word tail: a message whose every word counts.
constexpr uint32_t kFPReserved52 = 52;

uint32_t Check(uint32_t client, uint32_t driver, uint32_t index) {
    return client * 7919u ^ driver * 104729u ^ index * 31u ^ 0x5A5A5A5Au;
}

class FPLoadTest : public FPLoopbackTest {};

TEST_F(FPLoadTest, SixteenClientsGetEveryMessageOnceInOrder) {
    // Far above what four drivers queue at once, so that only the window
    // holds them back.
    GetFPSettings().queueLimit = kDrivers * kPerDriver * 2;
    int32_t const refusedBefore = FPOffThreadWrites();
    std::vector<std::unique_ptr<wire::FPPClient>> clients;
    std::vector<FPServerConnection*> conns;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<wire::FPPClient>());
        conns.push_back(Connect(*clients.back()));
        ASSERT_NE(conns.back(), nullptr);
    }
    uint32_t const total = kDrivers * kPerDriver;
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c)
        threads.emplace_back([&, c] {
            wire::FPPClient& client = *clients[static_cast<size_t>(c)];
            uint32_t got = 0;
            client.Await([&](wire::FPPFrame const& f) { return f.OpCode() == kFPReserved52 && ++got == total; },
                         60000);
            ++finished;
        });
    for (int d = 0; d < kDrivers; ++d)
        threads.emplace_back([&, d] {
            for (uint32_t i = 0; i < kPerDriver; ++i)
                for (int c = 0; c < kClients; ++c) {
                    FPMsgInfo msg;
                    FPServerConnection* const conn = conns[static_cast<size_t>(c)];
                    conn->InitMsgInfo(&msg, kFPReserved52, 0, 0);
                    uint32_t const check = Check(static_cast<uint32_t>(c), static_cast<uint32_t>(d), i);
                    msg.params[1] = static_cast<uintptr_t>(c);
                    msg.params[3] = static_cast<uintptr_t>(d);
                    msg.params[5] = i;
                    msg.params[2] = check;
                    msg.params[4] = ~check;
                    EXPECT_EQ(conn->SendPacket(&msg, 0), mgNoErr);
                }
            ++finished;
        });
    EXPECT_TRUE(FPPump([&] { return finished.load() == kClients + kDrivers; }, 60000));
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(FPOffThreadWrites(), refusedBefore);
    for (int c = 0; c < kClients; ++c) {
        std::vector<wire::FPPFrame> const& frames = clients[static_cast<size_t>(c)]->frames();
        std::vector<uint32_t> next(kDrivers, 0);
        uint32_t messages = 0;
        // The server's acknowledgements of the client's take numbers too.
        for (uint32_t s = 0; s < frames.size(); ++s) {
            wire::FPPFrame const& f = frames[s];
            ASSERT_EQ(f.SeqNo(), s);
            if (f.OpCode() != kFPReserved52) {
                ASSERT_EQ(f.OpCode(), kFPAckWindow);
                continue;
            }
            ++messages;
            ASSERT_EQ(f.Arg(1), static_cast<uint32_t>(c));
            uint32_t const d = f.Arg(2);
            ASSERT_LT(d, static_cast<uint32_t>(kDrivers));
            ASSERT_EQ(f.Arg(3), next[d]++);
            uint32_t const check = Check(static_cast<uint32_t>(c), d, f.Arg(3));
            ASSERT_EQ(f.tail, (wire::Bytes{static_cast<uint8_t>(check >> 24), static_cast<uint8_t>(check >> 16),
                                           static_cast<uint8_t>(check >> 8), static_cast<uint8_t>(check),
                                           static_cast<uint8_t>(~check >> 24), static_cast<uint8_t>(~check >> 16),
                                           static_cast<uint8_t>(~check >> 8), static_cast<uint8_t>(~check)}));
        }
        EXPECT_EQ(messages, total) << c;
    }
}

}  // namespace ZB_FILE_LOCAL
