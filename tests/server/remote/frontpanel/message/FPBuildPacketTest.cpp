// The bytes of the messages a server connection builds, as a wire-kit client
// decodes them: header words from the parameters, texts, alert records,
// blocks, the VI state's masks, and builds that fail or are not made.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "exec/dataspace/DataSpace.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/report/FourCharCode.h"
#include "server/net/FPConnWriteQueElm.h"
#include "server/panel/FPAsyncRef.h"
#include "server/panel/PanelHooks.h"
#include "server/remote/frontpanel/CountedAsyncRef.h"
#include "server/remote/frontpanel/FPLoopbackSupport.h"
#include "server/remote/frontpanel/packet/FPMsgLayout.h"
#include "support/VITestSupport.h"
#include "typedesc/support/AttributeTestSupport.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

using wire::FPPClient;
using wire::FPPFrame;

// Sends messages from a server connection to a loopback client and compares the decoded frames
// with the parameters that went in. SetUp opens the connection, Msg prepares a message for it, and
// SendAndRead queues the message and waits through Next for a frame of the same op-code. Next
// remembers the last sequence number it returned, so calls must follow the order in which the
// frames are expected. Builds that must send nothing are shown by a later idle message, either by
// its sequence number or by the frames received up to it. A derived fixture adds a VI that a
// reference resolves to.
class FPBuildPacketTest : public FPLoopbackTest {
protected:
    void SetUp() override {
        FPLoopbackTest::SetUp();
        m_conn = ConnectOpened(m_client);
        ASSERT_NE(m_conn, nullptr);
    }
    // Queues msg and returns the client's next frame of its op-code.
    FPPFrame SendAndRead(FPMsgInfo& msg) {
        EXPECT_EQ(m_conn->SendPacket(&msg, 0), mgNoErr);
        return Next(msg.opCode);
    }
    // The first frame of the op-code after the last one returned.
    FPPFrame Next(uint32_t opCode) {
        // If no frame comes within kFPWaitMs, this default-constructed frame is returned and its
        // number becomes m_lastSeq; callers notice through their checks on the contents.
        FPPFrame frame;
        uint32_t const after = m_lastSeq;
        Step(m_client, [&](FPPClient& c) {
            // The sequence test skips earlier frames of the same op-code, which matters when one
            // test sends the same message twice, as with the idle messages.
            if (FPPFrame const* f = c.Await(
                    [&](FPPFrame const& g) { return g.OpCode() == opCode && FPSeqAfter(g.SeqNo(), after); },
                    kFPWaitMs))
                frame = *f;
        });
        m_lastSeq = frame.SeqNo();
        return frame;
    }
    FPMsgInfo Msg(uint32_t opCode, uint32_t viRefS = 0) {
        FPMsgInfo msg;
        m_conn->InitMsgInfo(&msg, opCode, 0, viRefS);
        return msg;
    }

    FPPClient m_client;
    FPServerConnection* m_conn = nullptr;
    // Outlives the connection, which finishes the references it still holds.
    int m_finished = 0;
    uint32_t m_lastSeq = 0;  // the open's reply
};

TEST_F(FPBuildPacketTest, HeaderWordsComeFromTheirParameters) {
    // Each row lists the header words that are filled from parameters. For op 115, word 6 must
    // hold parameter 1 (0x1001) and word 8 parameter 3 (0x1003), while the rest of words 5 to 11
    // stay zero.
    struct Row {
        uint32_t op;
        std::vector<std::pair<int, int>> wordFromParam;  // header word index, parameter index
    } const rows[] = {
        {19, {{5, 0}}},
        {25, {{5, 0}, {6, 1}, {7, 2}}},
        {26, {{5, 0}, {6, 1}}},
        {34, {{6, 1}}},
        {35, {{5, 0}, {6, 1}}},
        {58, {{5, 0}}},
        {60, {{6, 2}}},
        {76, {{5, 0}, {6, 1}, {7, 2}}},
        {93, {{5, 0}, {6, 2}}},
        {115, {{6, 1}, {8, 3}}},
        // Header-only messages carry none of their parameters.
        {18, {}},
        {21, {}},
        {33, {}},
        {64, {}},
        {98, {}},
        {107, {}},
    };
    for (Row const& row : rows) {
        FPMsgInfo msg = Msg(row.op, 0x100077);
        msg.refSeqNo = 41;
        msg.error = 1349;
        // Each parameter gets a different value, so a word filled from the wrong one shows up.
        for (int i = 0; i < 10; ++i)
            msg.params[i] = 0x1000u + static_cast<uint32_t>(i);
        FPPFrame const f = SendAndRead(msg);
        ASSERT_EQ(f.OpCode(), row.op);
        EXPECT_EQ(f.ViRef(), 0x100077u);
        EXPECT_EQ(f.RefSeqNo(), 41u);
        EXPECT_EQ(f.Error(), 1349);
        // Words 0 to 4 are taken over from the frame, so the comparison below really tests words 5
        // to 12. The op-code, reference, answered sequence number and error have their own checks
        // above.
        std::array<uint32_t, 13> expected = f.words;
        for (int w = 5; w <= 11; ++w)
            expected[static_cast<size_t>(w)] = 0;
        for (auto const& [word, param] : row.wordFromParam)
            expected[static_cast<size_t>(word)] = 0x1000u + static_cast<uint32_t>(param);
        expected[12] = 0;
        EXPECT_EQ(f.words, expected) << "op " << row.op;
        EXPECT_TRUE(f.tail.empty()) << "op " << row.op;
    }
}

TEST_F(FPBuildPacketTest, ErrorAndLoadAcknowledgementCarryTheirText) {
    for (uint32_t const op : {uint32_t{kFPServerVIError}, uint32_t{kFPLoadVIAck}}) {
        FPMsgInfo msg = Msg(op);
        msg.error = 1352;
        FPMsgSetText(msg, 0, 0, P("\x07" "main.vi"));
        FPPFrame const f = SendAndRead(msg);
        EXPECT_EQ(f.Error(), 1352);
        // The last header word counts the tail's bytes: one length byte and the seven characters
        // of the name.
        EXPECT_EQ(f.words[12], 8u);
        wire::Reader r(f.tail);
        EXPECT_EQ(r.PStr(), "main.vi");
        EXPECT_TRUE(r.AtEnd());
    }
}

TEST_F(FPBuildPacketTest, TwoButtonAlertWithoutTextHasCountZeroThenBothButtons) {
    int& finished = m_finished;
    auto* const ref = new CountedRef(&finished);
    FPMsgInfo msg = Msg(kFPServerTwoButtonAlert);
    msg.params[kFPAlertWordA] = 7;
    msg.params[kFPAlertWordB] = 8;
    msg.params[kFPAlertWordC] = 9;
    // The cast to FPAsyncRef comes first because the parameter holds a bare address, and a base
    // class pointer need not equal the derived one.
    msg.params[kFPAlertAsyncRef] = reinterpret_cast<uintptr_t>(static_cast<FPAsyncRef*>(ref));
    FPMsgSetText(msg, kFPAlertButtons, 0, P("\x02" "OK"));
    // Both button texts share one parameter area, the second starting kFPAlertButtonBytes into it.
    // The literal is split because the hex escape would otherwise swallow the C and a of Cancel.
    FPMsgSetText(msg, kFPAlertButtons, kFPAlertButtonBytes, P("\x06" "Cancel"));
    FPPFrame const f = SendAndRead(msg);
    wire::Reader r(f.tail);
    EXPECT_EQ(r.U32(), 7u);
    EXPECT_EQ(r.U32(), 8u);
    EXPECT_EQ(r.U32(), 9u);
    uint32_t const id = r.U32();
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.PStr(), "OK");
    EXPECT_EQ(r.PStr(), "Cancel");
    EXPECT_TRUE(r.AtEnd());
    // Four words make 16 bytes, the zero text count 4, OK with its length byte 3 and Cancel with
    // its length byte 7: 30 in all.
    EXPECT_EQ(f.words[12], 16u + 4 + 3 + 7);
    // The reference is the connection's now, under the id the client saw.
    EXPECT_NE(id, 0u);
    EXPECT_EQ(m_conn->AsyncRefs().IdOf(ref), id);
    // Sending the alert must not finish the reference. That happens later, which is why the
    // counter is a fixture member and not a local.
    EXPECT_EQ(finished, 0);
}

TEST_F(FPBuildPacketTest, OneButtonAlertCarriesItsTextAsALongString) {
    // The handle holds the bare characters with no count in front, so the length on the wire has
    // to come from the handle's size.
    UHandle const text = DSNewHandle(5);
    std::memcpy(*text, "Stop!", 5);
    FPMsgInfo msg = Msg(kFPServerOneButtonAlert);
    msg.params[kFPAlertText] = reinterpret_cast<uintptr_t>(text);
    FPMsgSetText(msg, kFPAlertButtons, 0, P("\x02" "OK"));
    FPMsgSetText(msg, kFPAlertButtons, kFPAlertButtonBytes, P("\x03" "Not"));
    FPPFrame const f = SendAndRead(msg);
    wire::Reader r(f.tail);
    // The three alert words and the reference were left unset, and an alert without a reference
    // carries id 0.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.LStr(), "Stop!");
    EXPECT_EQ(r.PStr(), "OK");
    // One button only: the second text is not sent.
    EXPECT_TRUE(r.AtEnd());
}

TEST_F(FPBuildPacketTest, AlertDroppedBeforeItWasBuiltFinishesItsReferenceOnce) {
    int finished = 0;
    FPMsgInfo msg = Msg(kFPServerOneButtonAlert);
    msg.params[kFPAlertAsyncRef] = reinterpret_cast<uintptr_t>(static_cast<FPAsyncRef*>(new CountedRef(&finished)));
    msg.params[kFPAlertText] = reinterpret_cast<uintptr_t>(DSNewHandle(3));
    // The element is made but never queued, so deleting it is the only thing that can finish the
    // reference. This happens before the test returns, so a local counter is enough.
    ConnWriteQueElm* const elm = m_conn->AllocNewQueElement(msg);
    ASSERT_NE(elm, nullptr);
    elm->DeleteSelf();
    EXPECT_EQ(finished, 1);
}

TEST_F(FPBuildPacketTest, BlocksAndWordTailsInWireOrder) {
    uint8_t block[5] = {1, 2, 3, 4, 5};
    {
        FPMsgInfo msg = Msg(52);
        // Parameters 1, 3 and 5 go to the header, 2 and 4 to the tail in big-endian order:
        // 0x01020304 arrives as the bytes 1, 2, 3, 4.
        msg.params[1] = 11, msg.params[2] = 0xA1B2C3D4, msg.params[3] = 33, msg.params[4] = 0x01020304,
        msg.params[5] = 55;
        FPPFrame const f = SendAndRead(msg);
        EXPECT_EQ(f.Arg(1), 11u);
        EXPECT_EQ(f.Arg(2), 33u);
        EXPECT_EQ(f.Arg(3), 55u);
        EXPECT_EQ(f.tail, (wire::Bytes{0xA1, 0xB2, 0xC3, 0xD4, 1, 2, 3, 4}));
    }
    {
        FPMsgInfo msg = Msg(53);
        msg.params[2] = 0x0A0B0C0D;
        // This block is a stack array that the message only points to. It stays alive long enough
        // because SendAndRead waits for the frame.
        msg.params[6] = reinterpret_cast<uintptr_t>(block);
        msg.params[7] = sizeof block;
        FPPFrame const f = SendAndRead(msg);
        // The header gives the length of the block alone, 5, although the tail is 9 bytes with the
        // word in front.
        EXPECT_EQ(f.words[9], 5u);
        EXPECT_EQ(f.tail, (wire::Bytes{0x0A, 0x0B, 0x0C, 0x0D, 1, 2, 3, 4, 5}));
    }
    {
        // All fourteen parameters travel in the tail in index order, 14 times 4 bytes making the
        // 56.
        FPMsgInfo msg = Msg(68);
        for (int i = 0; i < 14; ++i)
            msg.params[i] = static_cast<uint32_t>(100 + i);
        FPPFrame const f = SendAndRead(msg);
        ASSERT_EQ(f.tail.size(), 56u);
        wire::Reader r(f.tail);
        for (uint32_t i = 0; i < 14; ++i)
            EXPECT_EQ(r.U32(), 100 + i);
    }
    {
        // 119's block is the caller's pointer, freed by the queue.
        auto* const copy = DSNewPtr(sizeof block);
        std::memcpy(copy, block, sizeof block);
        FPMsgInfo msg = Msg(119);
        msg.params[0] = 4, msg.params[1] = 6, msg.params[2] = reinterpret_cast<uintptr_t>(copy),
        msg.params[3] = sizeof block;
        FPPFrame const f = SendAndRead(msg);
        EXPECT_EQ(f.Arg(0), 4u);
        EXPECT_EQ(f.Arg(1), 6u);
        EXPECT_EQ(f.Arg(2), 5u);
        EXPECT_EQ(f.tail, (wire::Bytes{1, 2, 3, 4, 5}));
    }
}

TEST_F(FPBuildPacketTest, UnbuiltOpCodesSendNothingAndSpendNoSequenceNumber) {
    FPMsgInfo idle = Msg(kFPServerVIIdle);
    // The idle messages before and after the loop must have neighbouring numbers. If just one of
    // the six op-codes used up a number, the second idle would come at before + 2 or later.
    uint32_t const before = SendAndRead(idle).SeqNo();
    for (uint32_t const op : {70u, 71u, 75u, 96u, 117u, 200u}) {
        FPMsgInfo msg = Msg(op);
        m_conn->SendPacket(&msg, 0);
    }
    FPMsgInfo again = Msg(kFPServerVIIdle);
    EXPECT_EQ(SendAndRead(again).SeqNo(), before + 1);
}

// A vector or a block whose length leaves no room for the words before it
// is refused before anything is copied: no frame, no sequence number.
TEST_F(FPBuildPacketTest, AVectorTooLongForAPacketIsNotBuilt) {
    FPMsgInfo idle = Msg(kFPServerVIIdle);
    uint32_t const before = SendAndRead(idle).SeqNo();
    uint8_t block[8] = {};
    // These lengths break 32-bit sums: 0xFFFFFFFF plus the 4-byte word that op 53 puts before its
    // block would wrap to 3, and 0x7FFFFFF0 is only 15 below the signed maximum.
    for (uint32_t const size : {0xFFFFFFF0u, 0xFFFFFFFFu, 0x7FFFFFF0u}) {
        SCOPED_TRACE(size);
        // The vector's data is the message's own pointer, freed by the queue.
        FPMsgInfo vector = Msg(23);
        vector.params[0] = size;
        // Only 8 bytes stand behind the claimed length, so a copy made before the length check
        // would run far past them.
        vector.params[1] = reinterpret_cast<uintptr_t>(DSNewPtr(8));
        m_conn->SendPacket(&vector, 0);
        FPMsgInfo words = Msg(53);
        words.params[6] = reinterpret_cast<uintptr_t>(block);
        words.params[7] = size;
        m_conn->SendPacket(&words, 0);
    }
    FPMsgInfo again = Msg(kFPServerVIIdle);
    EXPECT_EQ(SendAndRead(again).SeqNo(), before + 1);
}

// Adds a VI that kRef resolves to, for messages whose contents are read from the VI. The resolver
// hook is global, so the previous one is kept and put back.
class FPBuildPacketVITest : public FPBuildPacketTest {
protected:
    static constexpr uint32_t kRef = 0x100300;
    void SetUp() override {
        FPBuildPacketTest::SetUp();
        m_vi = NewTestVI(P("\x06" "shown."));
        s_vi = m_vi.get();
        m_saved = GetPanelHooks().resolveVIRef.load();
        GetPanelHooks().resolveVIRef.store(
            [](VIReference_t ref) -> VirtualInstrument* { return ref == kRef ? s_vi : nullptr; });
    }
    // The hook is restored before the VI is destroyed, so no lookup through it can return a dead
    // VI.
    void TearDown() override {
        GetPanelHooks().resolveVIRef.store(m_saved);
        s_vi = nullptr;
        m_vi.reset();
        FPBuildPacketTest::TearDown();
    }
    static inline VirtualInstrument* s_vi = nullptr;
    VirtualInstrument* (*m_saved)(VIReference_t) = nullptr;
    std::unique_ptr<VirtualInstrument> m_vi;
};

TEST_F(FPBuildPacketVITest, VIStateMasksTheExecutionFlagsOfAPanelConnection) {
    // Of the 0x13601 set here the client may see only 0x401, since the 0x13200 bits are masked
    // out. The execution state 0x21 likewise arrives as 1.
    m_vi->SetVIInstrState(0x13200 | 0x400 | 0x1);
    m_vi->SetExecState(0x21);
    FPMsgInfo msg = Msg(kFPServerVIState, kRef);
    FPPFrame const f = SendAndRead(msg);
    EXPECT_EQ(f.Arg(0), 0x401u);
    EXPECT_EQ(f.Arg(1), 1u);
    EXPECT_TRUE(f.tail.empty());
}

TEST_F(FPBuildPacketVITest, VIStateOfAReferenceThatDoesNotResolveIsNotSent) {
    // The resolver knows kRef alone, so the next value up gives null.
    FPMsgInfo gone = Msg(kFPServerVIState, kRef + 1);
    m_conn->SendPacket(&gone, 0);
    FPMsgInfo idle = Msg(kFPServerVIIdle);
    // The value 3 marks this message, which is sent after the state. Once it has arrived, the
    // search below covers what the client received before it.
    idle.params[0] = 3;
    FPPFrame const f = SendAndRead(idle);
    EXPECT_EQ(f.Arg(0), 3u);
    for (FPPFrame const& g : m_client.frames())
        EXPECT_NE(g.OpCode(), uint32_t{kFPServerVIState});
}

// A subVI panel whose image cannot be built (the VI has no data space):
// the client hears of the error, and the call's pending reference, which
// the build had put in the list, is taken out and finished once.
TEST_F(FPBuildPacketVITest, AnImageThatCannotBeBuiltFinishesThePendingReference) {
    int finished = 0;
    FPMsgInfo msg = Msg(42, kRef);
    msg.params[0] = reinterpret_cast<uintptr_t>(static_cast<FPAsyncRef*>(new CountedRef(&finished)));
    // Queueing succeeds even though the image cannot be built; the failure shows only in what
    // follows.
    ASSERT_EQ(m_conn->SendPacket(&msg, 0), mgNoErr);
    // The answer has a different op-code from the message sent, so SendAndRead would wait for the
    // wrong frame.
    FPPFrame const f = Next(kFPServerVIError);
    EXPECT_EQ(f.OpCode(), uint32_t{kFPServerVIError});
    // The error frame may reach the client before the reference is finished, so the server is
    // pumped until the counter moves. This also keeps the local counter alive for as long as it is
    // needed.
    EXPECT_TRUE(FPPump([&] { return finished != 0; }));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(m_conn->AsyncRefs().Count(), 0);
}

TEST_F(FPBuildPacketTest, OpenReplyIsHeaderOnlyOnAPanelConnection) {
    // The reply the fixture's open got.
    FPPFrame const* const reply = &m_client.frames().front();
    // Nothing is sent in this test: the open in SetUp already brought the reply, which must be the
    // first frame the client received.
    ASSERT_EQ(reply->OpCode(), uint32_t{kFPServerOpenReply});
    EXPECT_EQ(reply->Arg(3), 0u);
    EXPECT_TRUE(reply->tail.empty());
}

}  // namespace ZB_FILE_LOCAL
