// The host-target connection over loopback with the kit's host: the
// greeting first, then headers and tails, the write queue's purge, drop and
// append, the close after a disconnect, acknowledgements from worker
// threads, and the close sequence's effects.
#include <atomic>
#include <barrier>
#include <functional>
#include <thread>
#include <vector>

#include "manager/app/WindowManager.h"
#include "server/remote/RTConnTestSupport.h"
#include "server/remote/connections/RTChannels.h"

namespace ZB_FILE_LOCAL {

using wire::Bytes;
using wire::HTPHeader;

uint32_t Word(std::vector<uint8_t> const& b, size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

HTPHeader Header(uint32_t opCode) {
    HTPHeader h;
    h.opCode = opCode;
    return h;
}

Bytes Pattern(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(i * 7 + 1);
    return b;
}

// Runs body on n threads in rounds that they start together; between runs
// on one of them after each round.
void RunRounds(int n, int rounds, std::function<void()> const& body, std::function<void()> const& between) {
    std::barrier sync(n, [&]() noexcept { between(); });
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i)
        threads.emplace_back([&] {
            sync.arrive_and_wait();
            for (int r = 0; r < rounds; ++r) {
                body();
                sync.arrive_and_wait();
            }
        });
    for (std::thread& t : threads)
        t.join();
}

constexpr int kSenders = 8;

class RTConnectionIOTest : public RTConnFixture {
protected:
    // The host's next message, while this thread serves the target.
    std::optional<wire::HTPMessage> ReceiveServing() {
        auto got = m_client.Receive(0);
        for (int i = 0; !got && i < 2000; ++i) {
            Pump();
            got = m_client.Receive(10);
        }
        return got;
    }
};

TEST_F(RTConnectionIOTest, ReadsTheGreetingFirstAndAnswersIt) {
    Accept(false);
    ASSERT_NE(m_conn, nullptr);
    EXPECT_EQ(m_conn->GetHeaderSize(), kHTPGreetingSize);
    ASSERT_TRUE(m_client.Greet(wire::kHTPBigEndianHost));
    ASSERT_TRUE(PumpUntil([&] { return Part()->state == kRTProtoEstablished; }));
    EXPECT_EQ(m_establishCalls, 1);
    EXPECT_EQ(m_conn->GetHeaderSize(), kHTPHeaderSize);
    auto answer = m_client.ReadGreetingAnswer(kRTTestWaitMs);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->verifier, kHTPVerifier);
    EXPECT_EQ(answer->version, 3u);
    EXPECT_EQ(answer->cpuKind, 2u);
    EXPECT_EQ(answer->osKind, 14u);
    EXPECT_EQ(answer->flags & 1, 1u);
    EXPECT_TRUE(answer->restZero);
    Bytes const greeting = wire::HTPGreeting(wire::kHTPBigEndianHost);
    EXPECT_TRUE(std::equal(greeting.begin(), greeting.end(), Part()->greeting));
    EXPECT_EQ(m_conn->swap, 0);
}

TEST_F(RTConnectionIOTest, LittleEndianHostSetsTheSwapFlag) {
    Accept(true, wire::kHTPLittleEndianHost);
    EXPECT_EQ(m_conn->swap, 1);
    MsgInfo msg = Msg(kOpPingAck);
    msg.result = 0x01020304;
    ASSERT_EQ(RTSendMsg(m_protocol, &msg, nullptr), mgNoErr);
    std::optional<wire::HTPMessage> got;
    ASSERT_TRUE(PumpUntil([&] { return (got = m_client.Await(kOpPingAck, std::nullopt, 1)).has_value(); }));
    EXPECT_EQ(got->header.result, 0x01020304u);
}

TEST_F(RTConnectionIOTest, HeadersAndTailsReachTheCommandAction) {
    Accept();
    Bytes const tail = Pattern(10);
    uint32_t const first = m_client.SendNext(Header(kOpPing));
    uint32_t const second = m_client.SendNext(Header(kOpGetCfgInfo), tail);
    ASSERT_TRUE(PumpUntil([&] { return ReceivedCount() == 2; }));
    auto r = Received();
    EXPECT_EQ(Word(r[0].header, kHTPSeq), first);
    EXPECT_EQ(Word(r[0].header, kHTPOpCode), uint32_t{kOpPing});
    EXPECT_TRUE(r[0].tail.empty());
    EXPECT_EQ(Word(r[1].header, kHTPSeq), second);
    EXPECT_EQ(r[1].tail, tail);
}

TEST_F(RTConnectionIOTest, TailAboveTheBufferGrowsIt) {
    Accept();
    Bytes const tail = Pattern(10000);
    m_client.SendNext(Header(kOpDownLoad), tail);
    ASSERT_TRUE(PumpUntil([&] { return ReceivedCount() == 1; }));
    EXPECT_EQ(Received()[0].tail, tail);
    EXPECT_GE(DSGetHandleSize(m_conn->receiveBuffer), 10000);
}

TEST_F(RTConnectionIOTest, NegativeTailSizeMeansNoTail) {
    Accept();
    HTPHeader h = Header(kOpPing);
    h.tailSz = -5;
    h.seq = 1;
    ASSERT_TRUE(m_client.Send(h));
    m_client.SendNext(Header(kOpPing));
    ASSERT_TRUE(PumpUntil([&] { return ReceivedCount() == 2; }));
    EXPECT_TRUE(Received()[0].tail.empty());
}

TEST_F(RTConnectionIOTest, TailAboveTheCapClosesTheConnection) {
    m_config.SetLong("RTTarget.MaxTailBytes", 1000);
    Accept();
    CapturedReports reports;
    m_client.SendNext(Header(kOpDownLoad), Pattern(2000));
    ASSERT_TRUE(PumpUntil([&] { return Conn() == nullptr; }));
    EXPECT_TRUE(reports.contains("RTTarget.MaxTailBytes"));
    EXPECT_EQ(ReceivedCount(), 0u);
    EXPECT_EQ(Part()->closeError.load(), ncConnClosedErr);
    EXPECT_EQ(Part()->state.load(), kRTProtoClosed);
    EXPECT_TRUE(m_client.AwaitClose(kRTTestWaitMs));
}

TEST_F(RTConnectionIOTest, SendMsgPurgesDropsAndAppends) {
    Accept();
    m_conn->hold = 1;
    struct Step {
        uint32_t opCode;
        uint32_t channel;
        uintptr_t p1;
        int32_t queuedAfter;
    };
    // 1114 drops an equal queued one (same channel and word P1); 1125
    // purges its channel first.
    Step const steps[] = {
        {kOpScheduleUpdateDCODisplay, 7, 1, 1}, {kOpScheduleUpdateDCODisplay, 7, 1, 1},
        {kOpScheduleUpdateDCODisplay, 7, 2, 2}, {kOpPingAck, 8, 0, 3},
        {kOpPingAck, 8, 0, 4},                  {kOpInstrumentClosed, 7, 0, 3},
    };
    for (Step const& s : steps) {
        MsgInfo msg = Msg(s.opCode, s.channel, 0, s.p1);
        ASSERT_EQ(RTSendMsg(m_protocol, &msg, nullptr), mgNoErr);
        EXPECT_EQ(m_conn->writeQueue.Count(), s.queuedAfter) << s.opCode;
    }
    m_conn->hold = 0;
    uint32_t const expected[] = {kOpPingAck, kOpPingAck, kOpInstrumentClosed};
    for (uint32_t op : expected) {
        auto const got = ReceiveServing();
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->header.opCode, op);
    }
}

TEST_F(RTConnectionIOTest, NothingIsQueuedBeforeTheHostIsEstablished) {
    Accept(false);
    MsgInfo msg = Msg(kOpPingAck);
    EXPECT_EQ(RTSendMsg(m_protocol, &msg, nullptr), mgNoErr);
    EXPECT_EQ(m_conn->writeQueue.Count(), 0);
}

// A packet that cannot start its write is dropped, and the next one goes.
TEST_F(RTConnectionIOTest, APacketThatCannotStartIsDroppedAndTheNextGoes) {
    Accept();
    CapturedReports reports;
    m_conn->state = kConnClosing;
    MsgInfo first = Msg(kOpPingAck, 8);
    ASSERT_EQ(RTSendMsg(m_protocol, &first, nullptr), mgNoErr);
    RTWritePending(m_protocol);
    EXPECT_TRUE(reports.contains("bad state"));
    EXPECT_EQ(m_conn->outLength, 0u);
    EXPECT_EQ(m_conn->currentWriteElm, nullptr);
    m_conn->state = kConnIdle;
    MsgInfo second = Msg(kOpPingAck, 9);
    ASSERT_EQ(RTSendMsg(m_protocol, &second, nullptr), mgNoErr);
    auto const got = ReceiveServing();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->header.channelID, 9u);
}

// The sender may still hold the connection and its channels: the close
// comes from the event loop, and nothing more is queued before it.
TEST_F(RTConnectionIOTest, QueueLimitClosesTheConnection) {
    m_config.SetLong("RTTarget.MaxQueuedMessages", 3);
    Accept();
    m_conn->hold = 1;
    CapturedReports reports;
    for (int i = 0; i < 3; ++i) {
        MsgInfo msg = Msg(kOpPingAck);
        ASSERT_EQ(RTSendMsg(m_protocol, &msg, nullptr), mgNoErr);
    }
    MsgInfo msg = Msg(kOpPingAck);
    EXPECT_EQ(RTSendMsg(m_protocol, &msg, nullptr), ncConnClosedErr);
    ASSERT_EQ(Conn(), m_conn);
    m_conn->hold = 0;
    MsgInfo more = Msg(kOpPingAck);
    EXPECT_EQ(RTSendMsg(m_protocol, &more, nullptr), ncConnClosedErr);
    EXPECT_EQ(m_conn->writeQueue.Count(), 3);
    EXPECT_TRUE(PumpUntil([&] { return Conn() == nullptr; }));
    EXPECT_EQ(Conn(), nullptr);
    EXPECT_TRUE(reports.contains("RTTarget.MaxQueuedMessages"));
}

// Senders on several threads: the limit is checked as the message is
// queued, so together they queue no more than it allows.
TEST_F(RTConnectionIOTest, ConcurrentSendersKeepTheQueueLimit) {
    constexpr int kLimit = 8;
    m_config.SetLong("RTTarget.MaxQueuedMessages", kLimit);
    Accept();
    m_conn->hold = 1;
    CapturedReports reports;
    MsgInfo const ping = Msg(kOpPingAck);
    std::atomic<int> refused{0};
    RunRounds(
        kSenders, 1,
        [&] {
            for (int i = 0; i < kLimit; ++i) {
                MsgInfo msg = ping;
                if (RTSendMsg(m_protocol, &msg, nullptr) == ncConnClosedErr)
                    refused.fetch_add(1);
            }
        },
        [] {});
    EXPECT_EQ(m_conn->writeQueue.Count(), kLimit);
    EXPECT_EQ(refused.load(), kSenders * kLimit - kLimit);
    m_conn->hold = 0;
    EXPECT_TRUE(PumpUntil([&] { return Conn() == nullptr; }));
    EXPECT_TRUE(reports.contains("RTTarget.MaxQueuedMessages"));
}

// Equal schedule updates sent at once from several threads, behind another
// message, are queued once.
TEST_F(RTConnectionIOTest, ConcurrentEqualScheduleUpdatesAreQueuedOnce) {
    Accept();
    m_conn->hold = 1;
    MsgInfo ping = Msg(kOpPingAck, 8);
    ASSERT_EQ(RTSendMsg(m_protocol, &ping, nullptr), mgNoErr);
    MsgInfo const update = Msg(kOpScheduleUpdateDCODisplay, 7, 0, 1);
    std::atomic<int> rounds{0};
    std::atomic<int> doubled{0};
    RunRounds(
        kSenders, 2000,
        [&] {
            MsgInfo msg = update;
            EXPECT_EQ(RTSendMsg(m_protocol, &msg, nullptr), mgNoErr);
        },
        [&]() noexcept {
            if (rounds.fetch_add(1) > 0 && m_conn->writeQueue.Count() != 2)
                doubled.fetch_add(1);
            m_conn->writeQueue.RemoveForChannel(7);
        });
    EXPECT_EQ(doubled.load(), 0);
    EXPECT_EQ(m_conn->writeQueue.Count(), 1);
    m_conn->hold = 0;
}

class RTClosingOpTest : public RTConnFixture, public testing::WithParamInterface<uint32_t> {};

TEST_P(RTClosingOpTest, ClosesAfterTheMessageIsWritten) {
    Accept();
    MsgInfo msg = Msg(GetParam());
    ASSERT_EQ(RTSendMsg(m_protocol, &msg, nullptr), mgNoErr);
    ASSERT_TRUE(PumpUntil([&] { return Conn() == nullptr; }));
    auto got = m_client.Await(GetParam(), std::nullopt, kRTTestWaitMs);
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(m_client.AwaitClose(kRTTestWaitMs));
    EXPECT_EQ(Part()->closeError.load(), ncConnClosedErr);
}

INSTANTIATE_TEST_SUITE_P(DisconnectAckQuit, RTClosingOpTest,
                         testing::Values(uint32_t{kOpDisconnect}, uint32_t{kOpDisconnectAck}, uint32_t{kOpQuit}));

TEST_F(RTConnectionIOTest, DisconnectSendsItAndWaitsForTheClose) {
    Accept();
    EXPECT_EQ(RTProtocolDisconnect(m_protocol, 1, 0), mgNoErr);
    EXPECT_EQ(Conn(), nullptr);
    auto got = m_client.Await(kOpDisconnect, std::nullopt, kRTTestWaitMs);
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(m_client.AwaitClose(kRTTestWaitMs));
}

// A host that stops reading never lets the disconnect message out: the wait
// ends at the sync-call time-out and the connection is closed.
TEST_F(RTConnectionIOTest, DisconnectFromAHostThatStopsReadingEndsAtTheTimeOut) {
    m_config.SetLong("RTTarget.SyncCallTimeoutSecs", 1);
    Accept();
    int32_t const textSize = 32 << 20;
    UHandle const text = DSNewHandle(static_cast<uint32_t>(4 + textSize));
    ASSERT_NE(text, nullptr);
    *reinterpret_cast<int32_t*>(*text) = textSize;
    MsgInfo big = Msg(kOpOneButtonAlert);
    MsgInfoSetTail(&big, text, 1);
    ASSERT_EQ(RTSendMsg(m_protocol, &big, nullptr), mgNoErr);
    auto const started = std::chrono::steady_clock::now();
    EXPECT_NE(RTProtocolDisconnect(m_protocol, 1, 0), mgNoErr);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
    EXPECT_EQ(Conn(), nullptr);
    EXPECT_TRUE(m_client.AwaitClose(kRTTestWaitMs));
}

TEST_F(RTConnectionIOTest, DisconnectBeforeEstablishingClosesAtOnce) {
    Accept(false);
    EXPECT_EQ(RTProtocolDisconnect(m_protocol, 1, 0), mgNoErr);
    EXPECT_EQ(Conn(), nullptr);
    EXPECT_TRUE(m_client.AwaitClose(kRTTestWaitMs));
    EXPECT_TRUE(m_client.Record().empty());
}

TEST_F(RTConnectionIOTest, HostClosingEndsTheConnection) {
    Accept();
    m_client.Close();
    ASSERT_TRUE(PumpUntil([&] { return Conn() == nullptr; }));
    EXPECT_EQ(Part()->state.load(), kRTProtoClosed);
}

TEST_F(RTConnectionIOTest, AckFromAWorkerThreadArrivesWithItsSeq) {
    Accept();
    std::thread worker([&] { EXPECT_EQ(PostAckToHost(m_protocol, nullptr, 5, kOpSyncAck, 7, 42, 99), mgNoErr); });
    worker.join();
    std::optional<wire::HTPMessage> got;
    ASSERT_TRUE(PumpUntil([&] { return (got = m_client.Await(kOpSyncAck, 42u, 1)).has_value(); }));
    EXPECT_EQ(got->header.hostChannelID, 5u);
    EXPECT_EQ(got->header.error, 7);
    EXPECT_EQ(got->header.result, 99u);
}

TEST_F(RTConnectionIOTest, PostedAcknowledgementsByInternalOpCode) {
    Accept();
    RZBFinishWriteToFifoQue(m_protocol, kOpEmptySSQAndEnQRunQ, 0, 3, kOpDeQNodeFlagEnQRunQAck, 0, 9, 0);
    std::optional<wire::HTPMessage> got;
    ASSERT_TRUE(PumpUntil([&] { return (got = m_client.Await(kOpDeQNodeFlagEnQRunQAck, 9u, 1)).has_value(); }));
    EXPECT_EQ(got->header.hostChannelID, 3u);
    CapturedReports reports;
    RZBFinishWriteToFifoQue(m_protocol, kOpPing, 0, 0, kOpPingAck, 0, 1, 0);
    EXPECT_TRUE(reports.contains("RZBFinishWriteToFiFoQue got unhandled opcode"));
    EXPECT_EQ(m_conn->writeQueue.Count(), 0);
}

// Handled on this thread, an acknowledgement leaves at once, behind what a
// worker queued before it.
TEST_F(RTConnectionIOTest, PostedAcknowledgementIsWrittenAtOnceInQueueOrder) {
    Accept();
    std::thread worker([&] {
        MsgInfo msg = Msg(kOpSyncAck);
        msg.ansSeqNo = 8;
        EXPECT_EQ(RTSendMsg(m_protocol, &msg, nullptr), mgNoErr);
    });
    worker.join();
    ASSERT_EQ(m_conn->writeQueue.Count(), 1);
    RZBFinishWriteToFifoQue(m_protocol, kOpAckOpCode, 0, 4, kOpPingAck, 0, 9, 0);
    EXPECT_EQ(m_conn->writeQueue.Count(), 0);
    auto first = m_client.Receive(kRTTestWaitMs);
    auto second = m_client.Receive(kRTTestWaitMs);
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(first->header.opCode, kOpSyncAck);
    EXPECT_EQ(first->header.answeredSeq, 8u);
    EXPECT_EQ(second->header.opCode, kOpPingAck);
    EXPECT_EQ(second->header.answeredSeq, 9u);
    EXPECT_EQ(second->header.hostChannelID, 4u);
}

TEST_F(RTConnectionIOTest, CloseSequenceEffects) {
    Accept();
    ChanInfo* a = CreateChannel(m_conn, 11);
    ChanInfo* b = CreateChannel(m_conn, 12);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a->channel, b->channel);
    EXPECT_EQ(m_conn->m_nChannels, 2);
    MagicCookie_t const aCookie = a->channel;
    EXPECT_EQ(CloseChannel(m_conn, b->channel), mgNoErr);
    EXPECT_EQ(m_conn->m_nChannels, 1);
    EXPECT_EQ(FindChannel(m_protocol, aCookie), a);
    m_conn->uQSynchronizeList->push_back({nullptr, 3});
    RTConnection* const old = m_conn;
    EXPECT_EQ(RTCloseConnection(m_protocol), mgNoErr);
    EXPECT_FALSE(IsValidRTConnection(old));
    EXPECT_EQ(Conn(), nullptr);
    EXPECT_EQ(Part()->closeError.load(), ncConnClosedErr);
    EXPECT_EQ(Part()->state.load(), kRTProtoClosed);
    EXPECT_TRUE(Part()->channels.IsValid());
    EXPECT_EQ(FindChannel(m_protocol, aCookie), nullptr);
    int32_t closed = 0;
    EXPECT_EQ(IsConnectionClosed(m_protocol, &closed), mgNoErr);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(m_client.AwaitClose(kRTTestWaitMs));
}

// At application shutdown the close aborts the protocol's listener first;
// otherwise the listener stays for the next host.
class RTShutdownCloseTest : public RTConnFixture, public testing::WithParamInterface<int32_t> {};

TEST_P(RTShutdownCloseTest, TheListenerIsAbortedOnlyAtShutdown) {
    Accept();
    uint16_t port = 0;
    MagicCookie_t const listener = NewListener(&port);
    ASSERT_NE(listener, 0u);
    Part()->listener = listener;
    gNCShMemQuiting = GetParam();
    EXPECT_EQ(RTCloseConnection(m_protocol), mgNoErr);
    EXPECT_EQ(Conn(), nullptr);
    EXPECT_EQ(Part()->listener, GetParam() ? 0u : listener);
    EXPECT_TRUE(m_client.AwaitClose(kRTTestWaitMs));
}

INSTANTIATE_TEST_SUITE_P(RunningAndQuitting, RTShutdownCloseTest, testing::Values(0, 1));

TEST_F(RTConnectionIOTest, SecondCloseOnlySetsTheCloseError) {
    Accept();
    Part()->closing = 1;
    Part()->closeError = mgNoErr;
    EXPECT_EQ(RTCloseConnection(m_protocol), mgNoErr);
    EXPECT_EQ(Part()->closeError.load(), ncConnClosedErr);
    EXPECT_NE(Conn(), nullptr);
    Part()->closing = 0;
}

TEST_F(RTConnectionIOTest, PendingWriteQueryAndProcessing) {
    Accept();
    EXPECT_FALSE(RTAnyPendingWrite());
    m_conn->hold = 1;
    MsgInfo msg = Msg(kOpPingAck);
    ASSERT_EQ(RTSendMsg(m_protocol, &msg, nullptr), mgNoErr);
    EXPECT_FALSE(RTAnyPendingWrite());
    m_conn->hold = 0;
    EXPECT_TRUE(RTAnyPendingWrite());
    RTProcessPendingWrites();
    EXPECT_TRUE(PumpUntil([&] { return m_client.Await(kOpPingAck, std::nullopt, 1).has_value(); }));
}

// Reads the host's side for a minute at most, checking that the messages of
// each sender thread (sequence numbers thread * 1000 + i) arrive in order.
class InOrderReader {
public:
    InOrderReader(wire::HTPClient& client, int threads, int each)
        : m_next(static_cast<size_t>(threads), 0), m_total(threads * each), m_thread([this, &client] { Read(client); }) {}
    ~InOrderReader() { Stop(); }
    InOrderReader(InOrderReader const&) = delete;
    InOrderReader& operator=(InOrderReader const&) = delete;

    bool Finished() const { return received == m_total || outOfOrder; }
    void Stop() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    std::atomic<int> received{0};
    std::atomic<bool> outOfOrder{false};

private:
    void Read(wire::HTPClient& client) {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (received < m_total && std::chrono::steady_clock::now() < deadline && !m_stop) {
            auto got = client.Receive(50);
            if (!got)
                continue;
            uint32_t const seq = got->header.answeredSeq;
            size_t const t = seq / 1000;
            int const i = static_cast<int>(seq % 1000);
            if (t >= m_next.size() || m_next[t] != i)
                outOfOrder = true;
            else
                ++m_next[t];
            ++received;
        }
    }

    std::vector<int> m_next;
    int const m_total;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// 16 threads post 500 acknowledgements each while the host reads: every one
// arrives once, in the order of its thread.
TEST_F(RTConnectionIOTest, AcknowledgementsOfManyThreadsArriveOnceInOrder) {
    constexpr int kThreads = 16;
    constexpr int kEach = 500;
    Accept();
    InOrderReader reader(m_client, kThreads, kEach);
    std::atomic<int> posted{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                if (PostAckToHost(m_protocol, nullptr, 1, kOpSyncAck, 0, static_cast<uint32_t>(t * 1000 + i), 0) ==
                    mgNoErr)
                    ++posted;
        });
    bool const done = WaitFor([&] { return reader.Finished(); }, std::chrono::seconds(60),
                              Pump, std::chrono::microseconds(200));
    for (std::thread& w : workers)
        w.join();
    reader.Stop();
    EXPECT_TRUE(done);
    EXPECT_EQ(posted.load(), kThreads * kEach);
    EXPECT_FALSE(reader.outOfOrder.load());
    EXPECT_EQ(reader.received.load(), kThreads * kEach);
}

// Eight threads send 200 messages each straight through RTSendMsg while this
// thread writes the connection, only when the background tasks are
// triggered: every one arrives once, in its thread's order, none waits
// behind a missed trigger, and TSan sees no race.
TEST_F(RTConnectionIOTest, MessagesSentFromManyThreadsWhileTheConnectionWritesArriveOnceInOrder) {
    constexpr int kThreads = 8;
    constexpr int kEach = 200;
    Accept();
    InOrderReader reader(m_client, kThreads, kEach);
    std::atomic<int> sent{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                MsgInfo msg = Msg(kOpPingAck, 8);
                msg.ansSeqNo = static_cast<uint32_t>(t * 1000 + i);
                if (RTSendMsg(m_protocol, &msg, nullptr) == mgNoErr)
                    ++sent;
            }
        });
    auto const triggeredPump = [] {
        OccurProcessCurrentGroup();
        WDispatchQueuedEvents();
        if (gBGAppTasksPending.exchange(0))
            RTProcessPendingWrites();
    };
    bool const done = WaitFor([&] { return reader.Finished(); }, std::chrono::seconds(60),
                              triggeredPump, std::chrono::microseconds(200));
    for (std::thread& s : senders)
        s.join();
    reader.Stop();
    EXPECT_TRUE(done);
    EXPECT_EQ(sent.load(), kThreads * kEach);
    EXPECT_FALSE(reader.outOfOrder.load());
    EXPECT_EQ(reader.received.load(), kThreads * kEach);
}

}  // namespace ZB_FILE_LOCAL
