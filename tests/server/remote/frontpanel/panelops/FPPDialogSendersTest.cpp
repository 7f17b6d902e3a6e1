// Dialogs sent to a wire-kit client: the alert's bytes, the answer that
// finishes it, an answer for another id, the cancel of slot 725, and a text
// copy that cannot be made.
#include <cstring>
#include <string>

#include "manager/app/GenCallbackSlots.h"
#include "server/panel/FPAsyncRef.h"
#include "server/remote/frontpanel/FPLoopbackSupport.h"
#include "server/remote/frontpanel/panelops/FPPDialogSenders.h"
#include "typedesc/support/AttributeTestSupport.h"

namespace ZB_FILE_LOCAL {

using wire::FPPClient;
using wire::FPPFrame;

// Sends dialogs over a loopback connection and checks both ends: the frame the client reads, field
// by field, and the references the connection holds. Each sender hands back a pending reference,
// whose id travels in the frame; the client's answer must repeat that id for the reference to
// leave the connection. The last test cancels a pending dialog through a callback slot instead of
// answering it.
class FPPDialogSendersTest : public FPLoopbackTest {
protected:
    void SetUp() override {
        FPLoopbackTest::SetUp();
        m_conn = ConnectOpened(m_client);
        ASSERT_NE(m_conn, nullptr);
    }
    FPPFrame Await(uint32_t op) {
        FPPFrame frame;
        Step(m_client, [&](FPPClient& c) {
            // The frame is copied out of the client. On a timeout the default-constructed frame is
            // returned, so a caller notices only through what it checks in it.
            if (FPPFrame const* f = c.AwaitOp(op, kFPWaitMs))
                frame = *f;
        });
        return frame;
    }
    void ClientSends(uint32_t op, std::vector<uint32_t> const& args) {
        // Counted before sending, so the pump ends only once the server has received a further
        // message; the checks on the reference count rely on that.
        size_t const before = m_conn->receivedMsgs.size();
        Step(m_client, [&](FPPClient& c) { c.Send(op, args); });
        EXPECT_TRUE(FPPump([&] { return m_conn->receivedMsgs.size() > before; }));
    }

    FPPClient m_client;
    FPServerConnection* m_conn = nullptr;
};

TEST_F(FPPDialogSendersTest, TwoButtonDialogReachesTheClientAndItsAnswerFinishesIt) {
    UHandle const text = DSNewHandle(6);
    std::memcpy(*text, "Go on?", 6);
    FPAsyncRef* ref = nullptr;
    ASSERT_EQ(FPPSendTwoButtonDialog(m_conn, text, P("\x03" "Yes"), P("\x02" "No"), 1, 2, 3, nullptr, &ref, nullptr),
              mgNoErr);
    DSDisposeHandle(text);  // the message holds a copy
    ASSERT_NE(ref, nullptr);
    FPPFrame const f = Await(kFPServerTwoButtonAlert);
    wire::Reader r(f.tail);
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), 3u);
    // The id sits between the three numbers passed in and the text, and is the client's only
    // handle on the dialog.
    uint32_t const id = r.U32();
    EXPECT_EQ(r.LStr(), "Go on?");
    EXPECT_EQ(r.PStr(), "Yes");
    EXPECT_EQ(r.PStr(), "No");
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(m_conn->AsyncRefs().IdOf(ref), id);
    // An answer for an id the connection does not hold changes nothing.
    ClientSends(kFPClientTwoButtonAlertAck, {id + 1, 1});
    // The answer with id + 1 was received, yet the dialog is still pending.
    EXPECT_EQ(m_conn->AsyncRefs().Count(), 1);
    ClientSends(kFPClientTwoButtonAlertAck, {id, 1});
    EXPECT_EQ(m_conn->AsyncRefs().Count(), 0);
}

TEST_F(FPPDialogSendersTest, OneButtonDialogWithAnEmptyTextSendsNoText) {
    // A handle of size zero, as distinct from the null handle passed in the cancel test.
    UHandle const empty = DSNewHandle(0);
    FPAsyncRef* ref = nullptr;
    ASSERT_EQ(FPPSendOneButtonDialog(m_conn, empty, nullptr, 4, 5, nullptr, &ref, nullptr), mgNoErr);
    DSDisposeHandle(empty);
    FPPFrame const f = Await(kFPServerOneButtonAlert);
    wire::Reader r(f.tail);
    // The caller passes only 4 and 5; the leading 0 comes from the sender.
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 4u);
    EXPECT_EQ(r.U32(), 5u);
    EXPECT_NE(r.U32(), 0u);
    // The empty text still takes up its length word, 0, with no bytes after it; the null button
    // label likewise arrives as an empty Pascal string.
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.PStr(), "");
    EXPECT_TRUE(r.AtEnd());
    ClientSends(kFPClientOneButtonAlertAck, {m_conn->AsyncRefs().IdOf(ref)});
    EXPECT_EQ(m_conn->AsyncRefs().Count(), 0);
}

TEST_F(FPPDialogSendersTest, KnownNButtonDialogSendsThePascalTextWithoutReferences) {
    FPAsyncRef* ref = nullptr;
    ASSERT_EQ(FPPSendKnownNBDialog(m_conn, P("\x04" "Pick"), P("\x01" "A"), 9, 8, 7, nullptr, &ref), mgNoErr);
    FPPFrame const f = Await(kFPServerTwoButtonAlert);
    EXPECT_EQ(f.ViRef(), 0u);
    wire::Reader r(f.tail);
    EXPECT_EQ(r.U32(), 9u);
    EXPECT_EQ(r.U32(), 8u);
    EXPECT_EQ(r.U32(), 7u);
    // The id is not checked, but it must be read so that the text lines up.
    r.U32();
    EXPECT_EQ(r.LStr(), "Pick");
    EXPECT_EQ(r.PStr(), "A");
    // This sender takes one button label, yet the frame has the two-button layout, so the second
    // label goes out empty.
    EXPECT_EQ(r.PStr(), "");
    EXPECT_NE(dynamic_cast<FPKnownNBDialogAsyncRef*>(ref), nullptr);
}

TEST_F(FPPDialogSendersTest, SlotSevenTwoFiveCancelsThePendingDialog) {
    FPAsyncRef* ref = nullptr;
    ASSERT_EQ(FPPSendOneButtonDialog(m_conn, nullptr, P("\x02" "OK"), 0, 0, nullptr, &ref, nullptr), mgNoErr);
    // Waits until the alert has reached the client, so the cancel meets a dialog already shown.
    Await(kFPServerOneButtonAlert);
    auto const kill = reinterpret_cast<void (*)(FPAsyncRef*)>(GenCallbackSlotRoutine(725));
    ASSERT_NE(kill, nullptr);
    kill(ref);
    // The reference is read after the cancel, so the routine must mark it and not delete it at
    // once.
    EXPECT_TRUE(ref->IsCancelled());
    // A null reference must be accepted; returning from the call is the whole check.
    KillFPAsyncRef(nullptr);
}

}  // namespace ZB_FILE_LOCAL
