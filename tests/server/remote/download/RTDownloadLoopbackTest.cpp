// A development host of the wire kit downloads, attaches and closes a VI
// over a loopback connection, through the command dispatch.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "editor/events/EventPosting.h"
#include "editor/events/InternalMessages.h"
#include "server/remote/RTHostLoadFixture.h"
#include "server/remote/RTLoopbackSupport.h"
#include "server/remote/commands/RTCommandAction.h"

namespace ZB_FILE_LOCAL {

using namespace rtdown;

class RTDownloadLoopbackTest : public RTHostLoadTest {
protected:
    void SetUp() override {
        RTHostLoadTest::SetUp();
        WSetEventProc(WRealWind(wAPPWIND, 1), RTTestAppProc);
        m_actions = GetRTActionHooks();
        GetRTActionHooks().establishAction = RTTestEstablish;
        GetRTActionHooks().commandAction = RTEmbCommandAction;
        Accept();
    }
    void TearDown() override {
        m_client.Close();
        RTHostLoadTest::TearDown();
        GetRTActionHooks() = m_actions;
    }

    // The kit's host accepted on the protocol's connection and greeted.
    void Accept() {
        MagicCookie_t socket = 0;
        RTAcceptLoopbackHost(m_client, &socket);
        ASSERT_NE(socket, 0u);
        m_conn->nc = socket;
        m_conn->greetingDone = 0;
        ProtocolPart(m_protocol)->state = kRTProtoAccepted;
        ProtocolPart(m_protocol)->authRequired = false;
        MgErr const read = StartHeaderRead(m_protocol);
        ASSERT_TRUE(read == mgNoErr || read == ncInProgress) << read;
        ASSERT_TRUE(m_client.Greet(wire::kHTPBigEndianHost));
        ASSERT_TRUE(RTTestPumpUntil([&] { return RTProtocolState(m_protocol) == kRTProtoEstablished; }));
        ASSERT_TRUE(m_client.ReadGreetingAnswer(kRTTestWaitMs).has_value());
    }

    // Sends the request and serves the target until the answer came back.
    std::optional<wire::HTPMessage> Request(uint32_t opCode, uint32_t host, uint32_t channel, Bytes const& tail,
                                            uint32_t awaited) {
        wire::HTPHeader header;
        header.opCode = opCode;
        header.hostChannelID = host;
        header.channelID = channel;
        uint32_t const seq = m_client.SendNext(header, tail);
        std::optional<wire::HTPMessage> answer;
        std::atomic<bool> done{false};
        std::thread reader([&] {
            answer = m_client.Await(awaited, seq, kRTTestWaitMs);
            done = true;
        });
        EXPECT_TRUE(RTTestPumpUntil([&] { return done.load(); }));
        reader.join();
        return answer;
    }

    wire::HTPClient m_client;

private:
    // The handlers of this issue by op-code.
    RTActionHooks m_actions;
};

TEST_F(RTDownloadLoopbackTest, AHostDownloadsAttachesAndClosesAVI) {
    ZB_SKIP_WITHOUT_CODE();
    std::optional<wire::HTPMessage> const ack = Request(kOpDownLoad, kHost, 0, TailOf("sum.vi").Build(), kOpDownLoadAck);
    ASSERT_TRUE(ack.has_value());
    EXPECT_EQ(ack->header.error, 0);
    EXPECT_EQ(ack->header.result, 1u);
    EXPECT_EQ(ack->header.hostChannelID, kHost);
    uint32_t const channel = ack->header.channelID;
    EXPECT_NE(channel, 0u);
    std::optional<wire::HTPMessage> const state = m_client.Await(kOpVIStateInfo, std::nullopt, kRTTestWaitMs);
    ASSERT_TRUE(state.has_value()) << "the state follows the answer";
    EXPECT_EQ(state->header.channelID, channel);

    Bytes name(4, 0);
    Bytes const p = NameBytes("sum.vi");
    name.insert(name.end(), p.begin(), p.end());
    std::optional<wire::HTPMessage> const attached = Request(kOpAttach, kHost, 0, name, kOpAttachAck);
    ASSERT_TRUE(attached.has_value());
    EXPECT_EQ(attached->header.error, 0);

    wire::HTPHeader close;
    close.opCode = kOpCloseInstrument;
    close.channelID = channel;
    m_client.SendNext(close);
    std::optional<wire::HTPMessage> closed;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        closed = m_client.Await(kOpInstrumentClosed, std::nullopt, kRTTestWaitMs);
        done = true;
    });
    EXPECT_TRUE(RTTestPumpUntil([&] { return done.load(); }));
    reader.join();
    ASSERT_TRUE(closed.has_value());
    EXPECT_EQ(closed->header.channelID, channel);
    EXPECT_EQ(closed->header.hostChannelID, kHost);
    EXPECT_EQ(InMemory("sum.vi"), nullptr);
}

}  // namespace ZB_FILE_LOCAL
