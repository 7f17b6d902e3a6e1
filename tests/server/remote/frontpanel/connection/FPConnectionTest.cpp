// Front-panel connections handed over by the web server, seen from the wire
// kit's client: the open, reads of headers and tails, the window in both
// directions, the queue limit, stalls, inactivity, closing and sequence
// numbers across 2^32.
#include "server/panel/FPAsyncRef.h"
#include "server/panel/PanelHooks.h"
#include "server/remote/frontpanel/CountedAsyncRef.h"
#include "server/remote/frontpanel/FPLoopbackSupport.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using wire::FPPClient;
using wire::FPPFrame;

// In these tests the message that carries this op-code has no tail, so it is complete with its
// header.
constexpr uint32_t kFPClientSignalFPActivity = 13;
// The tests send this op-code with a tail, so the server has to read a body before it can take the
// next header.
constexpr uint32_t kFPClientDCOUpdate = 7;

// Bytes that give away a tail read from the wrong place. The step 7 is odd, so all 256 byte values
// pass before the pattern repeats: bytes 0, 1 and 2 are 3, 10 and 17, and byte 37 is 262, cut to
// 6. A tail shifted by fewer than 256 bytes therefore compares unequal.
wire::Bytes Pattern(size_t n) {
    wire::Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(i * 7 + 3);
    return b;
}

// Adds nothing to the loopback fixture; it gives these tests a suite name of their own.
class FPConnectionTest : public FPLoopbackTest {};

// Uses Connect, which stops short of the open, where most tests here use ConnectOpened. That
// leaves the time between the hand-over and the open to look at.
TEST_F(FPConnectionTest, HandedOverConnectionWaitsForTheOpenAndAnswersIt) {
    FPPClient client;
    FPServerConnection* const conn = Connect(client);
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(conn->ipAddr, kLoopback);
    EXPECT_EQ(FindFPServerConnectionByAddress(kLoopback, conn->port), conn);
    // The port is right and the address is one off, so a lookup that compared the port alone would
    // fail here.
    EXPECT_EQ(FindFPServerConnectionByAddress(kLoopback + 1, conn->port), nullptr);
    EXPECT_FALSE(conn->admitted);
    // Reads for 100 ms before the client has said anything, to show that the server does not speak
    // first.
    Step(client, [](FPPClient& c) { c.Drain(100); });
    EXPECT_TRUE(client.frames().empty());
    Step(client, [](FPPClient& c) {
        ASSERT_TRUE(c.SendOpen("panel"));
        FPPFrame const* const reply = c.AwaitOp(wire::kFPPOpServerOpenReply, kFPWaitMs);
        ASSERT_NE(reply, nullptr);
        // The reply is the server's first message and takes number 0. It refers to the client's
        // open, which also has number 0, as the client's next message carries 1.
        EXPECT_EQ(reply->SeqNo(), 0u);
        EXPECT_EQ(reply->RefSeqNo(), 0u);
        EXPECT_EQ(reply->Error(), 0);
    });
    EXPECT_TRUE(conn->admitted);
    EXPECT_EQ(conn->greetingDone, 1);
    // The open itself stays in receivedMsgs. Later tests therefore find the first message they
    // send at index 1 and wait for one message more than they sent.
    ASSERT_EQ(conn->receivedMsgs.size(), 1u);
    EXPECT_EQ(conn->receivedMsgs[0].header.Arg(2), kFPProtocolVersion);
}

// Sends a message without a tail and one with a tail back to back. The server must neither wait
// for a body after the first nor take the second header for one.
TEST_F(FPConnectionTest, HeaderOnlyMessageIsHandledAndTheNextHeaderFollows) {
    FPPClient client;
    FPServerConnection* const conn = ConnectOpened(client);
    ASSERT_NE(conn, nullptr);
    wire::Bytes const tail = Pattern(40);
    Step(client, [&](FPPClient& c) {
        c.Send(kFPClientSignalFPActivity, {11, 12});
        c.Send(kFPClientDCOUpdate, {21}, tail, 0, 0x100042);
    });
    // Three are the open, the message without a tail and the one with it.
    ASSERT_TRUE(FPPump([&] { return conn->receivedMsgs.size() == 3; }));
    FPReceivedMsg const& headerOnly = conn->receivedMsgs[1];
    EXPECT_EQ(headerOnly.header.OpCode(), kFPClientSignalFPActivity);
    EXPECT_EQ(headerOnly.header.SeqNo(), 1u);
    EXPECT_EQ(headerOnly.header.Arg(0), 11u);
    EXPECT_EQ(headerOnly.header.Arg(1), 12u);
    EXPECT_TRUE(headerOnly.tail.empty());
    FPReceivedMsg const& withTail = conn->receivedMsgs[2];
    EXPECT_EQ(withTail.header.OpCode(), kFPClientDCOUpdate);
    EXPECT_EQ(withTail.header.w[kFPWordViRef], 0x100042u);
    EXPECT_EQ(withTail.tail, tail);
}

TEST_F(FPConnectionTest, TailAboveTheBufferGrowsIt) {
    FPPClient client;
    FPServerConnection* const conn = ConnectOpened(client);
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(DSGetHandleSize(conn->body), static_cast<int32_t>(kFPBufferSize));
    // Three buffers and 5 bytes more, so the tail neither fits the first buffer nor ends on a
    // multiple of its size.
    wire::Bytes const tail = Pattern(3 * kFPBufferSize + 5);
    Step(client, [&](FPPClient& c) { c.Send(kFPClientDCOUpdate, {1}, tail); });
    ASSERT_TRUE(FPPump([&] { return conn->receivedMsgs.size() == 2; }));
    EXPECT_EQ(conn->receivedMsgs[1].tail, tail);
    // A lower bound, so the test does not depend on how far beyond the tail the handle grows.
    EXPECT_GE(DSGetHandleSize(conn->body), static_cast<int32_t>(tail.size()));
}

// What the connection keeps of the messages it received stays within its
// byte budget however large the tails; the latest is always kept whole.
TEST_F(FPConnectionTest, TheKeptMessagesStayWithinTheirByteBudget) {
    FPPClient client;
    FPServerConnection* const conn = ConnectOpened(client);
    ASSERT_NE(conn, nullptr);
    // A little over a quarter of the budget, so that three tails fit and four do not. With a
    // budget of 1000 each tail has 251 bytes: three make 753, four make 1004.
    size_t const each = FPServerConnection::kReceivedTailBytesKept / 4 + 1;
    constexpr uint32_t kSent = 12;
    Step(client, [&](FPPClient& c) {
        for (uint32_t i = 0; i < kSent; ++i) {
            wire::Bytes tail = Pattern(each);
            // The first byte holds the message's index, so tails of equal length can be told apart
            // below.
            tail[0] = static_cast<uint8_t>(i);
            c.Send(kFPClientDCOUpdate, {i}, tail);
        }
    });
    // Waits for the last message by its argument. The number of kept messages cannot show that all
    // have arrived, because older ones are dropped on the way.
    ASSERT_TRUE(FPPump([&] {
        return !conn->receivedMsgs.empty() && conn->receivedMsgs.back().header.OpCode() == kFPClientDCOUpdate &&
               conn->receivedMsgs.back().header.Arg(0) == kSent - 1;
    }));
    size_t kept = 0;
    for (FPReceivedMsg const& msg : conn->receivedMsgs)
        kept += msg.tail.size();
    EXPECT_LE(kept, FPServerConnection::kReceivedTailBytesKept);
    // The exact count complements the upper bound above: a connection that dropped more than it
    // had to would stay within the budget but fail here.
    EXPECT_EQ(conn->receivedMsgs.size(), 3u);
    ASSERT_EQ(conn->receivedMsgs.back().tail.size(), each);
    EXPECT_EQ(conn->receivedMsgs.back().tail[0], kSent - 1);
}

// The cap is lowered to 1000 and the client announces 1001 bytes, the smallest tail that must be
// refused.
TEST_F(FPConnectionTest, TailAboveTheCapClosesWithTheCloseMessage) {
    GetFPSettings().maxTailBytes = 1000;
    FPPClient client;
    FPServerConnection* const conn = ConnectOpened(client);
    ASSERT_NE(conn, nullptr);
    // The connection object is deleted once it has closed, so the tests copy its identifier first
    // and afterwards ask Gone about that instead of using the pointer.
    MagicCookie_t const id = conn->conn;
    bool closed = false;
    Step(client, [&](FPPClient& c) {
        // The header is put together by hand: word 1 is the sequence number, word 2 the op-code,
        // and the other words are handed over as zero. Taking nextSeqNo with an increment keeps
        // the client's numbering without a gap.
        std::array<uint32_t, 13> words{};
        words[1] = c.nextSeqNo++;
        words[2] = kFPClientDCOUpdate;
        wire::Bytes bytes = wire::FPPEncode(words, Pattern(1001));
        c.SendRaw(bytes);
        // The order matters: the close message must be read first, and the end of the stream is
        // awaited only if it came.
        closed = c.AwaitOp(wire::kFPPOpServerClose, kFPWaitMs) && c.AwaitPeerClose(kFPWaitMs);
    });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(FPPump([&] { return Gone(id); }));
}

// The panel's close takes the VI's queued messages with it and so is next.
TEST_F(FPConnectionTest, SilentClientGetsTwelveMessagesThenOnlyTheAlwaysWritableOnes) {
    constexpr uint32_t kPanelVI = 0x100071;
    FPPClient client;
    // Set before the open, so that even the server's reply stays unacknowledged and counts against
    // the window.
    client.autoAck = false;
    FPServerConnection* const conn = ConnectOpened(client);
    ASSERT_NE(conn, nullptr);
    ASSERT_EQ(conn->AddVIRef(kPanelVI, nullptr, 0), mgNoErr);
    // The open reply has number 0, so idles 0 to 10 take numbers 1 to 11 and fill the window of
    // twelve. The other nine stay queued until the panel's close removes them.
    for (uintptr_t i = 0; i < 20; ++i)
        EXPECT_EQ(Send(conn, kFPServerVIIdle, {i}, kPanelVI), mgNoErr);
    EXPECT_EQ(Send(conn, kFPServerClosePanel, {}, kPanelVI), mgNoErr);
    // Five messages of the client make the server acknowledge them.
    Step(client, [](FPPClient& c) {
        for (int i = 0; i < 5; ++i)
            c.Send(kFPClientSignalFPActivity, {static_cast<uint32_t>(i)});
        ASSERT_TRUE(c.Await([](FPPFrame const& f) { return f.OpCode() == kFPAckWindow; }, kFPWaitMs));
        c.Drain(200);
    });
    std::vector<FPPFrame> const& frames = client.frames();
    // Twelve frames of the window, the panel's close and the acknowledgement make 14. The nine
    // idles left in the queue must not show up.
    ASSERT_EQ(frames.size(), 14u);
    for (uint32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(frames[i].SeqNo(), i);
        EXPECT_EQ(frames[i].OpCode(), i == 0 ? wire::kFPPOpServerOpenReply : kFPServerVIIdle);
    }
    EXPECT_EQ(frames[12].OpCode(), kFPServerClosePanel);
    EXPECT_EQ(frames[13].OpCode(), kFPAckWindow);
    // The client's open was number 0 and the five activity messages were 1 to 5, so the
    // acknowledgement refers to 5.
    EXPECT_EQ(frames[13].RefSeqNo(), 5u);
    // Until the client acknowledges, nothing ordinary goes out.
    Send(conn, kFPServerVIIdle, {100});
    Step(client, [](FPPClient& c) { c.Drain(100); });
    EXPECT_EQ(client.frames().size(), 14u);
    // The keep-alive brings the server the client's acknowledgement and so opens the window; the
    // message with argument 100, queued until then, goes out.
    Step(client, [](FPPClient& c) {
        c.SendKeepAlive();
        c.Await([](FPPFrame const& f) { return f.Arg(0) == 100; }, kFPWaitMs);
    });
    ASSERT_EQ(client.frames().size(), 15u);
    // The fifteenth frame has number 14, so the nine removed idles left no gap. A message gets its
    // number when it is written, not when it is queued.
    EXPECT_EQ(client.frames().back().SeqNo(), 14u);
}

// The client's open is number 0 and its messages are 1 to 15, so acknowledgements are due at 5, 10
// and 15.
TEST_F(FPConnectionTest, ReceivedMessagesAreAcknowledgedEveryFive) {
    FPPClient client;
    FPServerConnection* const conn = ConnectOpened(client);
    ASSERT_NE(conn, nullptr);
    std::vector<uint32_t> acks;
    Step(client, [&](FPPClient& c) {
        for (uint32_t i = 1; i <= 15; ++i)
            c.Send(kFPClientSignalFPActivity, {i});
        c.Await([](FPPFrame const& f) { return f.OpCode() == kFPAckWindow && f.RefSeqNo() == 15; }, kFPWaitMs);
        // Reads on after the last expected acknowledgement, so that a surplus one would end up in
        // the list and fail the exact comparison.
        c.Drain(100);
        for (FPPFrame const& f : c.frames())
            if (f.OpCode() == kFPAckWindow)
                acks.push_back(f.RefSeqNo());
    });
    EXPECT_EQ(acks, (std::vector<uint32_t>{5, 10, 15}));
}

// Messages 1 to 4 are too few for an acknowledgement. Number 9 then lies 9 beyond the last
// acknowledged number, 0, and is acknowledged although it is just the fifth message to arrive
// after the open. Counting restarts from there, so the next acknowledgement comes at 14.
TEST_F(FPConnectionTest, JumpBeyondTheHalfWindowIsAcknowledgedAtOnce) {
    FPPClient client;
    FPServerConnection* const conn = ConnectOpened(client);
    ASSERT_NE(conn, nullptr);
    CapturedReports reports;
    std::vector<uint32_t> acks;
    Step(client, [&](FPPClient& c) {
        for (uint32_t i = 1; i <= 4; ++i)
            c.Send(kFPClientSignalFPActivity, {i});
        // Leaves out numbers 5 to 8, as if four messages were missing.
        c.nextSeqNo = 9;
        c.Send(kFPClientSignalFPActivity, {9});
        // Waits for the answer to the jump before sending more; otherwise a later acknowledgement
        // could take its place.
        ASSERT_TRUE(c.AwaitRefSeq(9, kFPWaitMs));
        for (uint32_t i = 10; i <= 14; ++i)
            c.Send(kFPClientSignalFPActivity, {i});
        ASSERT_TRUE(c.AwaitRefSeq(14, kFPWaitMs));
        for (FPPFrame const& f : c.frames())
            if (f.OpCode() == kFPAckWindow)
                acks.push_back(f.RefSeqNo());
    });
    EXPECT_EQ(acks, (std::vector<uint32_t>{9, 14}));
    EXPECT_TRUE(reports.contains("seqNo greater than window size!? msgSeqNo= 9 lastMsgSeqNoAck= 0"));
}

// With the client not acknowledging, the window shuts and further sends pile up in the queue until
// the connection stops accepting them.
TEST_F(FPConnectionTest, FullQueueQueuesTheCloseAndDropsLaterSends) {
    FPPClient client;
    client.autoAck = false;
    FPServerConnection* const conn = ConnectOpened(client);
    ASSERT_NE(conn, nullptr);
    MagicCookie_t const id = conn->conn;
    int32_t const limit = GetFPSettings().queueLimit;
    uintptr_t sent = 0;
    while (conn->sendingAllowed) {
        ASSERT_EQ(Send(conn, kFPServerVIIdle, {sent}), mgNoErr);
        ++sent;
        // Ends the test instead of looping forever if sendingAllowed is never cleared.
        ASSERT_LT(sent, 2u * static_cast<uint32_t>(limit));
    }
    // The one message above the limit is the close, which the connection queues itself when the
    // limit is reached.
    EXPECT_EQ(conn->writeQueue.Count(), limit + 1);
    // These sends report success although their messages are dropped; the unchanged count below is
    // what shows it.
    for (uintptr_t i = 0; i < 10; ++i)
        EXPECT_EQ(Send(conn, kFPServerVIIdle, {sent + i}), mgNoErr);
    EXPECT_EQ(conn->writeQueue.Count(), limit + 1);
    bool closed = false;
    Step(client, [&](FPPClient& c) {
        // The window is shut, so the client first acknowledges by hand what it has read. With
        // autoAck on it then acknowledges as it reads, and the rest of the queue can drain.
        c.SendKeepAlive();
        c.autoAck = true;
        closed = c.AwaitPeerClose(3 * kFPWaitMs);
    });
    EXPECT_TRUE(closed);
    std::vector<FPPFrame> const& frames = client.frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().OpCode(), wire::kFPPOpServerClose);
    std::vector<uint32_t> args;
    for (FPPFrame const& f : frames)
        if (f.OpCode() == kFPServerVIIdle)
            args.push_back(f.Arg(0));
    // Every message accepted before the limit arrives, in order, and none of the ten sent
    // afterwards does.
    ASSERT_EQ(args.size(), sent);
    for (uint32_t i = 0; i < sent; ++i)
        ASSERT_EQ(args[i], i);
    EXPECT_TRUE(FPPump([&] { return Gone(id); }));
}

// The stall is checked when something is sent. At about 50 ms a send is still queued normally; at
// about 200 ms, past the limit of 100, the next one closes the connection.
TEST_F(FPConnectionTest, WindowShutLongerThanTheTimeOutClosesAtTheNextSend) {
    GetFPSettings().stallTimeoutMs = 100;
    FPPClient client;
    client.autoAck = false;
    FPServerConnection* const conn = ConnectOpened(client);
    ASSERT_NE(conn, nullptr);
    MagicCookie_t const id = conn->conn;
    // The open reply and the first eleven of these fill the window of twelve, so the last one
    // stays queued and the window is shut from here on.
    for (uintptr_t i = 0; i < 12; ++i)
        Send(conn, kFPServerVIIdle, {i});
    EXPECT_EQ(conn->writingAllowed, 0);
    PumpFor(50);
    EXPECT_EQ(Send(conn, kFPServerVIIdle, {99}), mgNoErr);
    EXPECT_FALSE(Gone(id));
    PumpFor(150);
    // The send that finds the stall too long still returns mgNoErr; the caller learns of the close
    // by other means.
    EXPECT_EQ(Send(conn, kFPServerVIIdle, {100}), mgNoErr);
    EXPECT_TRUE(FPPump([&] { return Gone(id); }));
    bool closed = false;
    Step(client, [&](FPPClient& c) { closed = c.AwaitPeerClose(kFPWaitMs); });
    EXPECT_TRUE(closed);
}

// A write the socket never completes.
MgErr NeverCompletes(MagicCookie_t, void const*, int32_t*, int32_t, NCCompletionProc, uintptr_t) {
    // The completion procedure is dropped without being called, so the connection's writePending
    // stays set after the first write.
    return ncInProgress;
}

// The counterpart of the shut window: here the window has room, and it is the one write in
// progress that holds everything up.
TEST_F(FPConnectionTest, WritePendingLongerThanTheTimeOutClosesAtTheNextSend) {
    GetFPSettings().stallTimeoutMs = 100;
    FPPClient client;
    FPServerConnection* const conn = ConnectOpened(client);
    ASSERT_NE(conn, nullptr);
    MagicCookie_t const id = conn->conn;
    // Replaced after the connection is open, because the open reply has to be written by the real
    // call.
    GetFPSocketCalls().write = NeverCompletes;
    Send(conn, kFPServerVIIdle, {1});
    EXPECT_EQ(conn->writePending, 1);
    EXPECT_EQ(conn->state, kConnReadWrite);
    // Comes well within the 100 ms, so it joins the queue behind the pending write and closes
    // nothing.
    Send(conn, kFPServerVIIdle, {2});
    EXPECT_FALSE(Gone(id));
    PumpFor(150);
    Send(conn, kFPServerVIIdle, {3});
    EXPECT_TRUE(FPPump([&] { return Gone(id); }));
}

// A send on another thread may see the window shut, or a write pending,
// before the stall's time is set, or a finished write's time already
// cleared: a stall without its time is none.
TEST_F(FPConnectionTest, AStallSeenWithoutItsTimeDoesNotClose) {
    // With a limit of 0 a stall whose start was recorded would be overdue almost at once, so the
    // connection survives just because no start is recorded.
    GetFPSettings().stallTimeoutMs = 0;
    FPPClient client;
    FPServerConnection* const conn = ConnectOpened(client);
    ASSERT_NE(conn, nullptr);
    MagicCookie_t const id = conn->conn;
    // Both flags are set directly, past the code that would also record the time, which reproduces
    // what another thread may see for a moment.
    conn->writingAllowed = 0;
    conn->writePending = 1;
    EXPECT_EQ(Send(conn, kFPServerVIIdle, {1}), mgNoErr);
    PumpFor(50);
    EXPECT_FALSE(Gone(id));
    EXPECT_FALSE(conn->IsClosing());
    // Both flags are put back by hand: no write is really in progress, so no completion would ever
    // clear writePending.
    conn->writePending = 0;
    conn->writingAllowed = 1;
}

// Checks the two limits of inactivity: pings from 60 ms on and the close at 400 ms.
TEST_F(FPConnectionTest, SilentClientIsPingedThenClosed) {
    GetFPSettings().pingMs = 60;
    GetFPSettings().closeMs = 400;
    FPPClient client;
    // With autoAck on, the client could answer what it reads and would not be silent.
    client.autoAck = false;
    FPServerConnection* const conn = ConnectOpened(client);
    ASSERT_NE(conn, nullptr);
    bool closed = false;
    Step(client, [&](FPPClient& c) { closed = c.AwaitPeerClose(kFPWaitMs); });
    EXPECT_TRUE(closed);
    std::vector<FPPFrame> const& frames = client.frames();
    // At least the open reply, two pings and the close.
    ASSERT_GE(frames.size(), 4u);
    // Times are measured from the arrival of the open reply, the client's first frame.
    int64_t const opened = frames.front().atMs;
    std::vector<int64_t> pings;
    for (FPPFrame const& f : frames)
        if (f.OpCode() == wire::kFPPOpServerPing)
            pings.push_back(f.atMs - opened);
    ASSERT_GE(pings.size(), 2u);
    // Lower bounds alone are checked here and for the close, as a busy machine may delay either.
    EXPECT_GE(pings.front(), 60);
    EXPECT_EQ(frames.back().OpCode(), wire::kFPPOpServerClose);
    EXPECT_GE(frames.back().atMs - opened, 400);
}

// The ping time of 40 ms passes several times before the close at 200 ms, yet the client must read
// nothing at all: a connection that was not opened gets neither a ping nor a close message.
TEST_F(FPConnectionTest, ClientThatNeverOpensIsClosedWithoutAMessage) {
    GetFPSettings().pingMs = 40;
    GetFPSettings().closeMs = 200;
    FPPClient client;
    FPServerConnection* const conn = Connect(client);
    ASSERT_NE(conn, nullptr);
    MagicCookie_t const id = conn->conn;
    bool closed = false;
    Step(client, [&](FPPClient& c) { closed = c.AwaitPeerClose(kFPWaitMs); });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(client.frames().empty());
    EXPECT_TRUE(FPPump([&] { return Gone(id); }));
}

// The client speaks for 12 times 40 ms, about 480 ms. That is longer than the 400 ms after which
// silence closes the connection, while each pause stays below the 60 ms of the ping.
TEST_F(FPConnectionTest, MessagesOfTheClientPutThePingOff) {
    GetFPSettings().pingMs = 60;
    GetFPSettings().closeMs = 400;
    FPPClient client;
    FPServerConnection* const conn = ConnectOpened(client);
    ASSERT_NE(conn, nullptr);
    Step(client, [](FPPClient& c) {
        for (int i = 0; i < 12; ++i) {
            c.Send(kFPClientSignalFPActivity, {static_cast<uint32_t>(i)});
            c.Drain(40);
        }
    });
    // Just the close is looked for, so a ping sent because one step ran late does not fail the
    // test.
    EXPECT_FALSE(client.PeerClosed());
    for (FPPFrame const& f : client.frames())
        EXPECT_NE(f.OpCode(), wire::kFPPOpServerClose);
}

// Runs twice: first with a write that stays pending, to look at the state between the close
// message and the close, then with the real socket through to the end.
TEST_F(FPConnectionTest, CloseWithoutErrorWritesTheCloseMessageFirst) {
    FPPClient client;
    FPServerConnection* const conn = ConnectOpened(client);
    ASSERT_NE(conn, nullptr);
    MagicCookie_t const id = conn->conn;
    GetFPSocketCalls().write = NeverCompletes;
    EXPECT_EQ(conn->Close(mgNoErr), 0);
    // Handed to the socket but not written: still open.
    EXPECT_EQ(conn->currentMsg.opCode, static_cast<uint32_t>(kFPServerClose));
    EXPECT_FALSE(conn->IsClosing());
    // Assigning a fresh FPSocketCalls puts the real calls back, so the second connection can
    // write.
    GetFPSocketCalls() = FPSocketCalls();
    // The completion that would carry out the close after the write will not come, so the test
    // clears the flag and closes the connection itself.
    conn->closeAfterWrite = false;
    conn->CloseNow(mgNoErr);
    EXPECT_TRUE(FPPump([&] { return Gone(id); }));

    FPPClient second;
    FPServerConnection* const other = ConnectOpened(second);
    ASSERT_NE(other, nullptr);
    MagicCookie_t const otherId = other->conn;
    EXPECT_EQ(other->Close(mgNoErr), 0);
    bool closed = false;
    Step(second, [&](FPPClient& c) {
        closed = c.AwaitOp(wire::kFPPOpServerClose, kFPWaitMs) && c.AwaitPeerClose(kFPWaitMs);
    });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(FPPump([&] { return Gone(otherId); }));
}

// After a close with an error the object stays usable until the event loop has deleted it. The
// calls on conn below rely on that and must come before the pump.
TEST_F(FPConnectionTest, CloseWithErrorClosesAtOnceAndOnlyOnce) {
    FPPClient client;
    FPServerConnection* const conn = ConnectOpened(client);
    ASSERT_NE(conn, nullptr);
    MagicCookie_t const id = conn->conn;
    EXPECT_EQ(conn->Close(mgArgErr), 0);
    EXPECT_EQ(conn->state, kConnClosing);
    EXPECT_TRUE(conn->IsClosing());
    // Closing again, with or without an error, returns 0 and changes nothing.
    EXPECT_EQ(conn->Close(mgArgErr), 0);
    EXPECT_EQ(conn->Close(mgNoErr), 0);
    EXPECT_EQ(Send(conn, kFPServerVIIdle, {1}), ncConnClosedErr);
    EXPECT_TRUE(FPPump([&] { return Gone(id); }));
    // Once the connection is deleted its identifier must no longer lead to an object.
    EXPECT_EQ(GetMainEventServices().resolveConnectionID(static_cast<intptr_t>(id)), nullptr);
    bool closed = false;
    Step(client, [&](FPPClient& c) { closed = c.AwaitPeerClose(kFPWaitMs); });
    EXPECT_TRUE(closed);
    for (FPPFrame const& f : client.frames())
        EXPECT_NE(f.OpCode(), wire::kFPPOpServerClose);
}

// A completion may arrive after its connection is gone. The event names the connection by
// identifier, so each procedure can find out that it no longer exists instead of following a dead
// pointer.
TEST_F(FPConnectionTest, CallbacksAfterTheDeletionGet66) {
    FPPClient client;
    FPServerConnection* const conn = ConnectOpened(client);
    ASSERT_NE(conn, nullptr);
    MagicCookie_t const id = conn->conn;
    conn->CloseNow(mgArgErr);
    ASSERT_TRUE(FPPump([&] { return Gone(id); }));
    for (NCCompletionProc const proc :
         {FPPReadPendingMsgesCallBackCover, FPReadMessageTailCallBackCover, FPWriteCallBackCover}) {
        NCEvt evt = {};
        evt.what = kNCEvtRead;
        evt.arg = id;
        EXPECT_EQ(proc(&evt, 0), 1);
        EXPECT_EQ(evt.result, ncConnClosedErr);
    }
}

// Moves both ends to just below 2^32 and lets the two directions run across it, which works only
// if distances between numbers are taken modulo 2^32.
TEST_F(FPConnectionTest, SequenceNumbersFlowAcrossTheWrap) {
    FPPClient client;
    FPServerConnection* const conn = ConnectOpened(client);
    ASSERT_NE(conn, nullptr);
    // The four values belong together. The server's next number is one above the last that the
    // client acknowledged, and the client's next number is one above the last that the server
    // acknowledged, so both windows start out empty.
    conn->seqCounter = 0xFFFFFFFAu;
    conn->lastAckedByPeer = 0xFFFFFFF9u;
    conn->lastMsgSeqNoAck = 0xFFFFFFFBu;
    client.nextSeqNo = 0xFFFFFFFCu;
    for (uintptr_t i = 0; i < 30; ++i)
        Send(conn, kFPServerVIIdle, {i});
    std::vector<uint32_t> seqs;
    std::vector<uint32_t> args;
    bool acked = false;
    Step(client, [&](FPPClient& c) {
        // These take the numbers 0xFFFFFFFC to 0xFFFFFFFF and then 0. The fifth is 5 beyond
        // 0xFFFFFFFB modulo 2^32, so the acknowledgement must refer to 0.
        for (int i = 0; i < 5; ++i)
            c.Send(kFPClientSignalFPActivity, {static_cast<uint32_t>(i)});
        acked = c.Await([](FPPFrame const& f) { return f.OpCode() == kFPAckWindow && f.RefSeqNo() == 0; }, kFPWaitMs);
        c.Await([](FPPFrame const& f) { return f.OpCode() == kFPServerVIIdle && f.Arg(0) == 29; }, kFPWaitMs);
        for (FPPFrame const& f : c.frames())
            if (f.OpCode() != wire::kFPPOpServerOpenReply) {
                seqs.push_back(f.SeqNo());
                if (f.OpCode() == kFPServerVIIdle)
                    args.push_back(f.Arg(0));
            }
    });
    EXPECT_TRUE(acked);
    // The server's acknowledgement takes a number of its own among them.
    ASSERT_GE(seqs.size(), 31u);
    // Unsigned addition wraps as the counter does: index 5 expects 0xFFFFFFFF and index 6 expects
    // 0.
    for (uint32_t i = 0; i < seqs.size(); ++i)
        EXPECT_EQ(seqs[i], 0xFFFFFFFAu + i);
    ASSERT_EQ(args.size(), 30u);
    for (uint32_t i = 0; i < 30; ++i)
        EXPECT_EQ(args[i], i);
}

// Sends through PanelSendPacket, the way a panel's observer does, instead of the helper Send.
TEST_F(FPConnectionTest, ObserverMessageReachesTheClient) {
    FPPClient client;
    FPServerConnection* const conn = ConnectOpened(client);
    ASSERT_NE(conn, nullptr);
    FPMsgInfo msg;
    conn->InitMsgInfo(&msg, kFPServerVIIdle, 0, 0x100055);
    msg.params[0] = 7;
    EXPECT_EQ(PanelSendPacket(conn, &msg, 0), mgNoErr);
    // The frame is copied out of the client. If none arrives it keeps its initial values, and the
    // checks below fail without a null pointer being followed.
    FPPFrame frame;
    Step(client, [&](FPPClient& c) {
        if (FPPFrame const* const f = c.AwaitOp(kFPServerVIIdle, kFPWaitMs))
            frame = *f;
    });
    EXPECT_EQ(frame.OpCode(), kFPServerVIIdle);
    EXPECT_EQ(frame.ViRef(), 0x100055u);
    EXPECT_EQ(frame.Arg(0), 7u);
}

// VI references go at once with CloseNow, while the pending requests are checked after the object
// itself has been deleted.
TEST_F(FPConnectionTest, DeletionFinishesPendingRequestsAndFreesVIReferences) {
    FPPClient client;
    FPServerConnection* const conn = ConnectOpened(client);
    ASSERT_NE(conn, nullptr);
    MagicCookie_t const id = conn->conn;
    int finished = 0;
    // The test does not delete these objects: the connection takes them over and finishes them.
    // Each then counts up finished, which must outlive the connection.
    EXPECT_NE(conn->AsyncRefs().Add(new CountedRef(&finished)), 0u);
    EXPECT_NE(conn->AsyncRefs().Add(new CountedRef(&finished)), 0u);
    // The first byte is the length, 3, as in the other names handed to AddVIRef.
    unsigned char const name[] = "\3one";
    ASSERT_EQ(conn->AddVIRef(0x100101, name, 1), mgNoErr);
    ASSERT_EQ(conn->AddVIRef(0x100102, nullptr, 0), mgNoErr);
    // The list is searched by reference and answers with a position, so the second reference is at
    // 1; an unknown one gives -1.
    EXPECT_EQ(conn->FindVIRefRecListEntryIdx(0x100102), 1);
    EXPECT_EQ(conn->DeleteVIRef(0x100101), mgNoErr);
    EXPECT_EQ(conn->FindVIRefRecListEntryIdx(0x100101), -1);
    EXPECT_EQ(conn->GetOpenVIRefCount(), 1);
    int library = 0;
    MagicCookie_t cookie = 0;
    ASSERT_EQ(conn->AddLibraryCookie(&library, &cookie), mgNoErr);
    EXPECT_EQ(conn->GetLibraryFromCookie(cookie), &library);
    EXPECT_EQ(conn->GetLibraryFromCookie(cookie + 1), nullptr);
    conn->CloseNow(mgArgErr);
    EXPECT_EQ(conn->GetOpenVIRefCount(), 0);
    ASSERT_TRUE(FPPump([&] { return Gone(id); }));
    EXPECT_EQ(finished, 2);
}

// Other threads may queue messages, but writing to the socket belongs to this thread.
TEST_F(FPConnectionTest, WritesHappenOnlyOnTheUserInterfaceThread) {
    FPPClient client;
    FPServerConnection* const conn = ConnectOpened(client);
    ASSERT_NE(conn, nullptr);
    // Read beforehand, as the counter may already hold refusals from earlier; the test compares
    // the difference.
    int32_t const refused = FPOffThreadWrites();
    // Nothing to write: no state change.
    int32_t const state = conn->state;
    EXPECT_EQ(conn->FPWriteData(), mgNoErr);
    EXPECT_EQ(conn->state, state);
    // Off this thread a send only queues, and the write runs here.
    std::thread([conn] { EXPECT_EQ(Send(conn, kFPServerVIIdle, {5}), mgNoErr); }).join();
    EXPECT_EQ(conn->writeQueue.Count(), 1);
    MgErr direct = mgNoErr;
    // A direct write from another thread is refused and counted, and the queued message stays for
    // this thread.
    std::thread([&] { direct = conn->FPWriteData(); }).join();
    EXPECT_EQ(direct, mgArgErr);
    EXPECT_EQ(FPOffThreadWrites(), refused + 1);
    uint32_t arg = 0;
    // The message can arrive because this thread handles its events while the client waits.
    Step(client, [&](FPPClient& c) {
        if (FPPFrame const* const f = c.AwaitOp(kFPServerVIIdle, kFPWaitMs))
            arg = f->Arg(0);
    });
    EXPECT_EQ(arg, 5u);
}

MgErr NoDelayFails(MagicCookie_t, int32_t, int32_t*) {
    return ncNetErr;
}

// The failing call is in place before the client connects, since the option is set during the
// take-over. The client's connect succeeds, and then it sees the server close.
TEST_F(FPConnectionTest, TakeOverWithoutNoDelayClosesTheConnection) {
    GetFPSocketCalls().setNoDelay = NoDelayFails;
    CapturedReports reports;
    FPPClient client;
    bool closed = false;
    Step(client, [&](FPPClient& c) {
        // The client connects directly here, as the take-over leaves no server connection for a
        // helper to return.
        closed = c.Open(kLoopback, m_port, kFPWaitMs) && c.AwaitPeerClose(kFPWaitMs);
    });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(FPPump([] { return FPConnectionIDs().empty(); }));
    EXPECT_TRUE(reports.contains("FPPTakeOverConnection: NCSetOption failed."));
}

}  // namespace ZB_FILE_LOCAL
