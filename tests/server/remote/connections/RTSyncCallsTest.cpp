// Synchronous calls to the host over loopback, and the answers' copy rules.
#include <cstring>
#include <thread>

#include "manager/path/FlatPathRecord.h"
#include "manager/memory/MemoryManager.h"
#include "server/remote/RTConnTestSupport.h"

namespace ZB_FILE_LOCAL {

using wire::Bytes;
using wire::HTPHeader;

using RTSyncCallsTest = RTConnFixture;

// A request queued for the host, as the target's senders do before waiting.
uint32_t Queue(RTProtocol* protocol, uint32_t opCode) {
    // The sequence number is read back after the send because the answer is matched by it: the
    // host repeats it as answeredSeq.
    MsgInfo msg;
    InitMsgInfo(nullptr, &msg, opCode, nullptr, protocol, nullptr);
    EXPECT_EQ(RTSendMsg(protocol, &msg, nullptr), mgNoErr);
    return msg.seqNo;
}

// The host's side on its own thread: waits for the request, then runs answer.
struct Host {
    // The thread starts in the constructor and keeps a reference to the client, which must outlive
    // it. If no request comes within kRTTestWaitMs, answer is not run and the thread ends, so the
    // join cannot wait forever.
    template <class Answer>
    Host(wire::HTPClient& client, uint32_t opCode, Answer answer)
        : thread([&client, opCode, answer] {
              auto got = client.Await(opCode, std::nullopt, kRTTestWaitMs);
              if (got)
                  answer(got->header);
          }) {}
    // Joining at the end of the scope makes sure the answer has finished with the test's locals
    // before they are checked. Destroying a std::thread that is still joinable would end the
    // process.
    ~Host() { thread.join(); }
    std::thread thread;
};

TEST_F(RTSyncCallsTest, AnswerCompletesTheMatchingSlot) {
    Accept();
    MsgInfo msg;
    InitMsgInfo(nullptr, &msg, kOpDllRequest, nullptr, m_protocol, nullptr);
    ASSERT_EQ(RTSendMsg(m_protocol, &msg, nullptr), mgNoErr);
    uint32_t result[2] = {};
    // Both start with values that differ from the expected 3 and mgNoErr, so an output that was
    // never written shows up.
    MgErr answerErr = -1;
    MgErr err = 1;
    {
        Host host(m_client, kOpDllRequest, [&](HTPHeader const& req) {
            // An answer to an unknown sequence number goes first. It must neither end the wait nor
            // leave its nines in result.
            HTPHeader wrong;
            wrong.opCode = kOpSyncAck;
            wrong.answeredSeq = req.seq + 100;
            m_client.SendNext(wrong, Bytes{9, 9, 9, 9, 9, 9, 9, 9});
            HTPHeader ack;
            ack.opCode = kOpSyncAck;
            ack.answeredSeq = req.seq;
            ack.error = 3;
            // The tail is eight bytes, exactly sizeof result. It is compared as raw bytes because
            // the call does not convert the numbers in it to the machine's byte order.
            m_client.SendNext(ack, Bytes{0, 0, 0, 1, 0, 0, 0, 2});
        });
        err = MakeProtocolSyncCall(m_protocol, &msg, kOpSyncAck, &answerErr, 0, sizeof result, result);
    }
    EXPECT_EQ(err, mgNoErr);
    // The host's error 3 travels separately: the call itself succeeds, since an answer did arrive.
    EXPECT_EQ(answerErr, 3);
    unsigned char const expected[8] = {0, 0, 0, 1, 0, 0, 0, 2};
    EXPECT_EQ(std::memcmp(result, expected, sizeof expected), 0);
    ASSERT_NE(Conn(), nullptr);
    // A sentOpCode of 0 marks a free slot, so a finished call must leave none taken.
    for (RTSyncSlot const& s : Conn()->syncSlots)
        EXPECT_EQ(s.sentOpCode, 0u);
}

TEST_F(RTSyncCallsTest, CloseDuringTheWaitEndsWith56) {
    Accept();
    MsgInfo msg;
    InitMsgInfo(nullptr, &msg, kOpDllRequest, nullptr, m_protocol, nullptr);
    ASSERT_EQ(RTSendMsg(m_protocol, &msg, nullptr), mgNoErr);
    MgErr answerErr = -1;
    MgErr err = 0;
    {
        Host host(m_client, kOpDllRequest, [&](HTPHeader const&) { m_client.Close(); });
        err = MakeProtocolSyncCall(m_protocol, &msg, kOpSyncAck, &answerErr, 0, 0, nullptr);
    }
    EXPECT_EQ(err, ncTimeOutErr);
    // No answer came, so the caller's error variable keeps its starting value.
    EXPECT_EQ(answerErr, -1);
}

TEST_F(RTSyncCallsTest, SilentHostEndsWith56AfterTheTimeOut) {
    // One second keeps the wait short, as this test has to sit through the whole time-out.
    m_config.SetLong("RTTarget.SyncCallTimeoutSecs", 1);
    Accept();
    uint32_t const seq = Queue(m_protocol, kOpDllRequest);
    MsgInfo msg;
    // Only the sequence number and the operation code are filled in; the wait needs no more of the
    // message than that.
    std::memset(&msg, 0, sizeof msg);
    msg.seqNo = seq;
    msg.opCode = kOpDllRequest;
    uint32_t late = 0;
    EXPECT_EQ(MakeProtocolSyncCall(m_protocol, &msg, kOpSyncAck, nullptr, 0, sizeof late, &late), ncTimeOutErr);
    // A time-out gives up the call but not the connection.
    EXPECT_NE(Conn(), nullptr);
    // The slot is free again: a late answer has no result to write.
    for (RTSyncSlot const& s : m_conn->syncSlots)
        EXPECT_EQ(s.sentOpCode, 0u);
}

TEST_F(RTSyncCallsTest, AFifthCallIsRefused) {
    Accept();
    // A nonzero sentOpCode is enough to make a slot count as taken, so no real calls need to be
    // waiting.
    for (RTSyncSlot& s : m_conn->syncSlots)
        s.sentOpCode = kOpDllRequest;
    CapturedReports reports;
    MsgInfo msg = Msg(kOpDllRequest);
    EXPECT_EQ(MakeProtocolSyncCall(m_protocol, &msg, kOpSyncAck, nullptr, 0, 0, nullptr), mgArgErr);
    EXPECT_TRUE(reports.contains("MakeSyncCallEx: No available slots for opcode"));
    EXPECT_TRUE(reports.contains("kOpDllRequest"));
}

TEST_F(RTSyncCallsTest, RefusedInsideTheCommandAction) {
    Accept();
    // The flag is global and is put back at the end; left set, it would make later tests' calls
    // fail. The checks in between are EXPECTs, which do not leave the function early.
    gInCommandAction = 1;
    CapturedReports reports;
    MsgInfo msg = Msg(kOpDllRequest);
    EXPECT_EQ(MakeProtocolSyncCall(m_protocol, &msg, kOpSyncAck, nullptr, 0, 0, nullptr), ncConnClosedErr);
    EXPECT_TRUE(reports.contains("Should never make sync call from inside command action"));
    gInCommandAction = 0;
}

// Accept() is not called, so the protocol has no connection. Both ways in, by protocol and by a
// null connection, give the same error.
TEST_F(RTSyncCallsTest, WithoutAConnectionItIsRefused) {
    MsgInfo msg{};
    EXPECT_EQ(MakeProtocolSyncCall(m_protocol, &msg, kOpSyncAck, nullptr, 0, 0, nullptr), ncConnClosedErr);
    EXPECT_EQ(MakeSyncCallEx(nullptr, &msg, kOpSyncAck, nullptr, 0, 0, nullptr), ncConnClosedErr);
}

// ReceivedAck on a header and tail put in place by hand.
class RTReceivedAckTest : public RTConnFixture {
protected:
    void SetUp() override {
        RTConnFixture::SetUp();
        // The connection is allocated without a client, so the only answers are those that
        // Receive() puts in place.
        ASSERT_EQ(RTAllocateConnection(m_protocol, kRTTestLoopback, 0), mgNoErr);
        m_conn = Conn();
        ASSERT_NE(m_conn, nullptr);
    }
    // The answer arrives; failAllocs: that many of its allocations fail.
    void Receive(uint32_t opCode, uint32_t answered, Bytes const& tail, uint32_t result = 0, uint32_t failAllocs = 0) {
        HTPHeader h;
        h.opCode = opCode;
        h.answeredSeq = answered;
        h.error = 5;
        h.result = result;
        h.tailSz = static_cast<int32_t>(tail.size());
        for (size_t i = 0; i < h.params.size(); ++i)
            h.params[i] = static_cast<uint32_t>(0x100 + i);
        // The packet is encoded as a whole and then split as ReceivedAck expects it: the header in
        // receivedHeader, the tail in receiveBuffer.
        Bytes const bytes = wire::EncodeHTPPacket(h, tail);
        std::memcpy(m_conn->receivedHeader, bytes.data(), kHTPHeaderSize);
        // The buffer keeps at least one byte even for an empty tail; the length that counts is the
        // header's tailSz.
        ASSERT_EQ(DSSetHandleSize(m_conn->receiveBuffer, static_cast<uint32_t>(std::max<size_t>(tail.size(), 1))),
                  mgNoErr);
        if (!tail.empty())
            std::memcpy(*m_conn->receiveBuffer, tail.data(), tail.size());
        // Failures are switched on only after the buffer has been sized, so that they hit
        // ReceivedAck's own allocations, and are switched off before the test allocates again.
        MemInjectAllocFailures(failAllocs);
        ReceivedAck(m_conn);
        MemInjectAllocFailures(0);
    }
    // The reference points into the connection's own array, so tests see what ReceivedAck writes.
    // The initializer is positional and must follow the field order of RTSyncSlot.
    RTSyncSlot& Slot(int i, uint32_t seq, uint32_t awaited, uint32_t size, void* dest, uint32_t flags = 0) {
        m_conn->syncSlots[i] = RTSyncSlot{seq, kOpDllRequest, awaited, 0, 0, size, dest, flags};
        return m_conn->syncSlots[i];
    }
};

TEST_F(RTReceivedAckTest, CopiesByTheReplyOpCode) {
    struct Case {
        uint32_t opCode;
        Bytes tail;
        uint32_t result;
        Bytes expected;  // the first bytes of the destination
    };
    // The result word and the parameters are expected in the machine's byte order, since they are
    // decoded from the header, while tail bytes are copied as they came. On a little-endian
    // machine the word reads 44 33 22 11.
    uint32_t const resultWord = 0x11223344;
    Bytes resultBytes(4);
    std::memcpy(resultBytes.data(), &resultWord, 4);
    uint32_t const p0 = 0x100, p1 = 0x101;
    Bytes params(8);
    std::memcpy(params.data(), &p0, 4);
    std::memcpy(params.data() + 4, &p1, 4);
    // Two codes copy the tail, three copy the result word and one copies the first two parameters.
    // The last gets both a tail and a result, yet its eight bytes must stay zero.
    Case const cases[] = {
        {kOpDoDDOAttrCallDone, {1, 2, 3, 4, 5, 6, 7, 8}, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
        {kOpSyncAck, {8, 7, 6, 5, 4, 3, 2, 1}, 0, {8, 7, 6, 5, 4, 3, 2, 1}},
        {kOpTwoButtonAlertAck, {}, resultWord, resultBytes},
        {kOpVIHasReferencesAck, {}, resultWord, resultBytes},
        {kOpConfirmPasswordAck, {}, resultWord, resultBytes},
        {kOpGetCallerForStepOutAck, {}, 0, params},
        {kOpOneButtonAlertAck, {1, 2, 3, 4, 5, 6, 7, 8}, resultWord, Bytes(8, 0)},
    };
    for (Case const& c : cases) {
        uint8_t dest[8] = {};
        // Slot 1 is built anew in each round, which also clears the returned mark of the round
        // before.
        RTSyncSlot& slot = Slot(1, 40, c.opCode, 8, dest);
        Receive(c.opCode, 40, c.tail, c.result);
        EXPECT_EQ(slot.returned, 1) << c.opCode;
        EXPECT_EQ(slot.error, 5) << c.opCode;
        EXPECT_EQ(Bytes(dest, dest + c.expected.size()), c.expected) << c.opCode;
    }
}

TEST_F(RTReceivedAckTest, AnAnswerOfAnotherSeqOrOpCodeChangesNothing) {
    uint8_t dest[4] = {};
    RTSyncSlot& slot = Slot(0, 40, kOpSyncAck, 4, dest);
    // Each answer has one half right: the first the operation code, the second the sequence
    // number. Both must match before a slot is touched.
    Receive(kOpSyncAck, 41, {1, 2, 3, 4});
    Receive(kOpDoDDOAttrCallDone, 40, {1, 2, 3, 4});
    EXPECT_EQ(slot.returned, 0);
    EXPECT_EQ(dest[0], 0);
}

TEST_F(RTReceivedAckTest, SyncAckOfAnotherSizeCopiesNothing) {
    uint8_t dest[8] = {};
    RTSyncSlot& slot = Slot(2, 9, kOpSyncAck, 8, dest);
    CapturedReports reports;
    Receive(kOpSyncAck, 9, {1, 2, 3, 4});
    // The slot is completed although nothing is copied, so a waiting caller is released instead of
    // running into the time-out.
    EXPECT_EQ(slot.returned, 1);
    EXPECT_EQ(dest[0], 0);
    EXPECT_TRUE(reports.contains("ReceivedAck:kOpSyncAck - return data sizes do not match"));
}

TEST_F(RTReceivedAckTest, HandleDestinationEndsTailLong) {
    UHandle h = DSNewHClr(2);
    ASSERT_NE(h, nullptr);
    // With kRTSyncHandleResult the destination is the handle itself and the slot's size is not a
    // limit: it is 0 here, yet the handle grows from 2 to 5 bytes.
    Slot(0, 3, kOpSyncAck, 0, h, kRTSyncHandleResult);
    Receive(kOpSyncAck, 3, {1, 2, 3, 4, 5});
    EXPECT_EQ(DSGetHandleSize(h), 5);
    EXPECT_EQ((*h)[4], 5);
    DSDisposeHandle(h);
}

// An answer whose bytes the handle cannot take is not reported as a success.
TEST_F(RTReceivedAckTest, AHandleThatCannotGrowFailsTheAnswer) {
    UHandle h = DSNewHClr(2);
    ASSERT_NE(h, nullptr);
    RTSyncSlot const& slot = Slot(0, 3, kOpSyncAck, 0, h, kRTSyncHandleResult);
    // 64 KB cannot fit the two-byte handle, so it has to grow, and the one injected failure hits
    // that step. mFullErr then replaces the error 5 from the header.
    Bytes const tail(64 * 1024, 7);
    Receive(kOpSyncAck, 3, tail, 0, 1);
    EXPECT_EQ(slot.returned, 1);
    EXPECT_EQ(slot.error, mFullErr);
    DSDisposeHandle(h);
}

TEST_F(RTReceivedAckTest, LowestMatchingSlotFirst) {
    uint8_t a[4] = {}, b[4] = {};
    RTSyncSlot& first = Slot(1, 7, kOpDoDDOAttrCallDone, 4, a);
    RTSyncSlot& second = Slot(3, 7, kOpDoDDOAttrCallDone, 4, b);
    // Slots 1 and 3 both match this answer. One answer completes one slot, and the search goes
    // upward from index 0.
    Receive(kOpDoDDOAttrCallDone, 7, {1, 1, 1, 1});
    EXPECT_EQ(first.returned, 1);
    EXPECT_EQ(second.returned, 0);
}

TEST_F(RTReceivedAckTest, TruncatedPathAnswerLeavesTheDestination) {
    Path_t** path = nullptr;
    // The destination is the address of the path variable. Three bytes are too few for a flattened
    // path, so the variable stays null and there is nothing to dispose of.
    Slot(0, 1, kOpGetEmbeddedPathAck, 4, &path);
    Receive(kOpGetEmbeddedPathAck, 1, {0, 0, 0});
    EXPECT_EQ(path, nullptr);
}

}  // namespace ZB_FILE_LOCAL
