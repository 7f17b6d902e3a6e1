// A client's answers to the dialogs shown on its panel over loopback: the
// answer finishes the dialog reference it names, and only one that the
// client's connection holds.
#include <memory>
#include <vector>

#include "server/panel/FPAsyncRef.h"
#include "server/remote/frontpanel/FPLoopbackSupport.h"
#include "server/remote/frontpanel/panelops/FPPDialogAnswers.h"

namespace ZB_FILE_LOCAL {

// A dialog whose waiter records the answer it was finished with.
class RecordedDialog final : public FPDialogAsyncRef {
public:
    RecordedDialog(int32_t* finishedWith) : FPDialogAsyncRef(nullptr, true), m_finishedWith(finishedWith) {}
    void Finish() override { *m_finishedWith = answer; }

private:
    int32_t* m_finishedWith;
};

constexpr int32_t kNotFinished = -2;

class FPPDialogAnswersTest : public FPLoopbackTest {
protected:
    struct Client {
        wire::FPPClient wire;
        FPServerConnection* conn = nullptr;
    };

    Client& OpenClient() {
        m_clients.push_back(std::make_unique<Client>());
        Client& c = *m_clients.back();
        c.conn = ConnectOpened(c.wire);
        EXPECT_NE(c.conn, nullptr);
        return c;
    }
    // A dialog pending on the connection: its id.
    uint32_t ShowDialog(Client& c, int32_t* finishedWith) {
        *finishedWith = kNotFinished;
        uint32_t const id = c.conn->AsyncRefs().Add(new RecordedDialog(finishedWith));
        EXPECT_NE(id, 0u);
        return id;
    }
    // The client answers; the server has acted on it when this returns.
    void Answer(Client& c, uint32_t op, std::vector<uint32_t> const& args) {
        size_t const before = c.conn->receivedMsgs.size();
        Step(c.wire, [&](wire::FPPClient& w) { w.Send(op, args); });
        EXPECT_TRUE(FPPump([&] { return c.conn->receivedMsgs.size() > before; }));
    }

    std::vector<std::unique_ptr<Client>> m_clients;
};

TEST_F(FPPDialogAnswersTest, AnAnswerFinishesTheDialogItNames) {
    struct Row {
        uint32_t op;
        std::vector<uint32_t> extra;
        int32_t answer;
    } const rows[] = {
        {kFPClientOneButtonAlertAck, {}, 1},
        {kFPClientTwoButtonAlertAck, {1}, 1},
        {kFPClientTwoButtonAlertAck, {0}, 0},
    };
    Client& c = OpenClient();
    for (Row const& r : rows) {
        int32_t finishedWith = kNotFinished;
        uint32_t const id = ShowDialog(c, &finishedWith);
        std::vector<uint32_t> args{id};
        args.insert(args.end(), r.extra.begin(), r.extra.end());
        Answer(c, r.op, args);
        EXPECT_EQ(finishedWith, r.answer) << r.op;
        EXPECT_EQ(c.conn->AsyncRefs().Count(), 0);
    }
}

TEST_F(FPPDialogAnswersTest, AnAnswerNamingADialogTheConnectionDoesNotHoldChangesNothing) {
    Client& a = OpenClient();
    Client& b = OpenClient();
    int32_t finishedWith = kNotFinished;
    uint32_t const id = ShowDialog(a, &finishedWith);
    for (uint32_t forged : {id + 1, 0u})
        Answer(a, kFPClientTwoButtonAlertAck, {forged, 1});
    Answer(b, kFPClientOneButtonAlertAck, {id});
    EXPECT_EQ(finishedWith, kNotFinished);
    EXPECT_EQ(a.conn->AsyncRefs().IdOf(a.conn->AsyncRefs().Nth(0)), id);
    Answer(a, kFPClientOneButtonAlertAck, {id});
    EXPECT_EQ(finishedWith, 1);
}

}  // namespace ZB_FILE_LOCAL
