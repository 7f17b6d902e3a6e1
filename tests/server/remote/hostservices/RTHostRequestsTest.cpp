// What the target asks of its host over loopback: alerts answered by the
// host (one button, and two with the button it chose), a silent host ended
// by the time-out, pings, the dynamic download refused by default, and the
// headless alerts without a host.
#include <gtest/gtest.h>

#include <thread>

#include "context/app/UnknownContext.h"
#include "context/execbehavior/RTOpCodes.h"
#include "server/remote/RTConnTestSupport.h"
#include "server/remote/RTHostFileTestSupport.h"
#include "server/remote/RTHostLoadFixture.h"
#include "server/remote/hostservices/RTHostRequests.h"
#include "server/vis/refs/VIServerHooks.h"

namespace ZB_FILE_LOCAL {

using rthost::Bytes;
using wire::HTPHeader;

// The host on its own thread: the first packet of the op-code, answered
// with answerOp (none for 0) carrying the result.
struct Host {
    // The thread starts here, so a Host has to be created before the call that waits for its
    // answer. The client is held by reference and must outlive the Host, while the other arguments
    // are copied into the thread.
    Host(wire::HTPClient& client, uint32_t opCode, uint32_t answerOp, uint32_t result)
        : thread([this, &client, opCode, answerOp, result] {
              got = client.Await(opCode, std::nullopt, kRTTestWaitMs);
              if (!got || !answerOp)
                  return;
              HTPHeader ack;
              ack.opCode = answerOp;
              // The answer names its request by the sequence number, which is known only once the
              // packet has arrived.
              ack.answeredSeq = got->header.seq;
              ack.result = result;
              client.SendNext(ack);
          }) {}
    // Joins also when a failed ASSERT leaves the test early. Destroying a std::thread that is
    // still joinable would end the whole process.
    ~Host() { Got(); }
    // The join comes before the read, so the message is not looked at while the thread may still
    // write it. After the first call the thread is no longer joinable, and further calls just
    // return the stored message.
    std::optional<wire::HTPMessage> const& Got() {
        if (thread.joinable())
            thread.join();
        return got;
    }
    // Declared before the thread, because members are initialised in the order of their
    // declaration and the thread writes to this one as soon as it runs.
    std::optional<wire::HTPMessage> got;
    std::thread thread;
};

// The connection is accepted in SetUp, so a test that needs a host in another state sets that
// state itself and puts it back.
class RTHostRequestsTest : public RTConnFixture {
protected:
    void SetUp() override {
        RTConnFixture::SetUp();
        Accept();
    }

    // A one-button alert with a C string as its text. The words 11 and 12 differ so that a swap of
    // the two would show in the packet; a test with two buttons adds the second title and its word
    // itself.
    static RTHostAlert Alert(char const* text, unsigned char const* title) {
        RTHostAlert a;
        a.textKind = kRTAlertCString;
        a.text = text;
        a.title = title;
        a.words[0] = 11;
        a.words[1] = 12;
        return a;
    }
};

// Pascal strings: the first byte is the length, written in octal, and the terminating zero added
// by the compiler is not counted in it.
constexpr unsigned char kOK[] = "\002OK";
constexpr unsigned char kCancel[] = "\006Cancel";

TEST_F(RTHostRequestsTest, AOneButtonAlertCarriesItsTextAndEndsWithTheHostsAnswer) {
    // The host has to be listening first, since RTAlertHost does not return before the answer or
    // the time-out.
    Host host(m_client, kOpOneButtonAlert, kOpOneButtonAlertAck, 0);
    EXPECT_EQ(RTAlertHost(m_protocol, false, Alert("Disk full", kOK), nullptr), mgNoErr);
    auto const& got = host.Got();
    ASSERT_TRUE(got);
    Bytes const& t = got->tail;
    // The fixed part is 528 bytes: the text kind (4), two title fields of 256, the second button's
    // word at 516 and the two words at 520 and 524. The text follows as a length word (4) and the
    // 9 characters of "Disk full".
    ASSERT_EQ(t.size(), 528u + 4 + 9);
    // The text is handed over as a C string but travels as a counted string, and the kind in the
    // packet is changed to match.
    EXPECT_EQ(rthost::WordAt(t, 0), uint32_t(kRTAlertLStrHandle));
    EXPECT_EQ(Bytes(t.begin() + 4, t.begin() + 7), (Bytes{2, 'O', 'K'}));
    EXPECT_EQ(rthost::WordAt(t, 520), 11u);
    EXPECT_EQ(rthost::WordAt(t, 524), 12u);
    EXPECT_EQ(rthost::WordAt(t, 528), 9u);
    EXPECT_EQ(std::string(t.begin() + 532, t.end()), "Disk full");
}

TEST_F(RTHostRequestsTest, ATwoButtonAlertAnswersTheButtonTheHostChose) {
    RTHostAlert a = Alert("Save?", kOK);
    a.second = kCancel;
    a.secondWord = 5;
    uint32_t button = 0;
    // The result 2 in the acknowledgement is the button that RTAlertHost has to hand back through
    // its last argument.
    Host host(m_client, kOpTwoButtonAlert, kOpTwoButtonAlertAck, 2);
    EXPECT_EQ(RTAlertHost(m_protocol, true, a, &button), mgNoErr);
    auto const& got = host.Got();
    EXPECT_EQ(button, 2u);
    ASSERT_TRUE(got);
    // The second title begins at 260, which is 4 for the kind plus 256 for the first title, and
    // takes 7 bytes: the length 6 and its letters.
    EXPECT_EQ(Bytes(got->tail.begin() + 260, got->tail.begin() + 267), (Bytes{6, 'C', 'a', 'n', 'c', 'e', 'l'}));
    EXPECT_EQ(rthost::WordAt(got->tail, 516), 5u);
}

TEST_F(RTHostRequestsTest, ASilentHostEndsTheAlertWithTheTimeOut) {
    // Shortens the wait, as this test has to sit through the whole time-out.
    m_config.SetLong("RTTarget.SyncCallTimeoutSecs", 1);
    // A start value other than 0 shows that the button is written on failure too, and not merely
    // left alone.
    uint32_t button = 7;
    Host host(m_client, kOpTwoButtonAlert, 0, 0);
    EXPECT_EQ(RTAlertHost(m_protocol, true, Alert("Anyone?", kOK), &button), ncTimeOutErr);
    EXPECT_EQ(button, 0u);
}

TEST_F(RTHostRequestsTest, AnUnknownTextKindIsRefusedAndNothingSent) {
    RTHostAlert a = Alert("x", kOK);
    a.textKind = 49;
    EXPECT_EQ(RTAlertHost(m_protocol, false, a, nullptr), mgArgErr);
    // The return value alone would not show that the refusal came before anything was put on the
    // wire.
    EXPECT_FALSE(m_client.Receive(100).has_value());
}

TEST_F(RTHostRequestsTest, InsideTheCommandDispatchAnAlertIsNotSent) {
    gInCommandAction = 1;
    EXPECT_EQ(RTAlertHost(m_protocol, false, Alert("x", kOK), nullptr), ncConnClosedErr);
    // Cleared before the Pump, so that an alert wrongly left in the queue would now go out and be
    // seen by the Receive.
    gInCommandAction = 0;
    Pump();
    EXPECT_FALSE(m_client.Receive(100).has_value());
}

TEST_F(RTHostRequestsTest, WithoutAnEstablishedHostNothingIsSentOrAwaited) {
    Part()->state = kRTProtoAccepted;
    uint32_t button = 7;
    EXPECT_EQ(RTAlertHost(m_protocol, true, Alert("x", kOK), &button), kRTHostNotConnectedErr);
    EXPECT_EQ(button, 0u);
    EXPECT_EQ(PingHost(m_protocol, nullptr), kRTHostNotConnectedErr);
    // Established again before the Pump, so that a packet queued during the refused calls would
    // reach the client and fail the test.
    Part()->state = kRTProtoEstablished;
    Pump();
    EXPECT_FALSE(m_client.Receive(100).has_value());
}

TEST_F(RTHostRequestsTest, APingWithoutAVIIsSentAndNotAwaited) {
    EXPECT_EQ(PingHost(nullptr, nullptr), mgArgErr);
    // No Host thread is needed: without a VI the call returns at once, and the packet is sent by
    // the Pump that follows.
    EXPECT_EQ(PingHost(m_protocol, nullptr), mgNoErr);
    Pump();
    auto const got = m_client.Await(kOpPingFromEZB, std::nullopt, kRTTestWaitMs);
    EXPECT_TRUE(got.has_value());
}

TEST_F(RTHostRequestsTest, TheHostsAddressNeedsAPlaceAndAProtocol) {
    // The missing place is reported first. With a valid place the missing context is what counts.
    EXPECT_EQ(GetZBRTHostIP(nullptr), mgArgErr);
    unsigned int ip = 5;
    EXPECT_EQ(GetZBRTHostIP(&ip), kRTHostNotConnectedErr) << "no main context here";
}

using RTDynamicDownloadTest = rtdown::RTHostLoadTest;

TEST_F(RTDynamicDownloadTest, WithoutAllowDynamicDownloadTheRequestIsRefusedWith42AndNothingSent) {
    Path_t** path = nullptr;
    // The length 17 counts the characters of the path without the terminating zero. In the name
    // below, the octal 012 is 10, the length of "missing.vi".
    ASSERT_EQ(FTextToPath("/c/vis/missing.vi", 17, &path), mgNoErr);
    unsigned char name[] = "\012missing.vi";
    EXPECT_EQ(HZBDownLoadRequest(Context(), path, name, 0), kRTDynamicDownloadRefusedErr);
    EXPECT_TRUE(Drain().empty());
    ProtocolPart(m_protocol)->state = kRTProtoAccepted;
    // The same request now ends with a different error, so the state of the connection is judged
    // before the permission to download.
    EXPECT_EQ(HZBDownLoadRequest(Context(), path, name, 0), kRTHostNotConnectedErr);
    // Without a context the request counts as done and gives no error.
    EXPECT_EQ(HZBDownLoadRequest(nullptr, path, name, 0), mgNoErr);
    FDestroyPath(&path);
}

// The headless alerts of the engine as they reach the default context's
// host, or answer without one.
class RTHeadlessAlertTest : public rtdown::RTHostLoadTest {
protected:
    // The default context and the hook are saved before the services are installed, since these
    // are the globals the tests and the installation may change.
    void SetUp() override {
        rtdown::RTHostLoadTest::SetUp();
        m_savedDefault = gUnknownZBContext;
        m_savedForward = GetVIServerHooks().forwardAlert.load();
        InstallHostRequestServices();
    }
    // Both globals go back before the base fixture takes its context and protocol down, so they no
    // longer lead to this test's objects by then.
    void TearDown() override {
        gUnknownZBContext = m_savedDefault;
        GetVIServerHooks().forwardAlert.store(m_savedForward);
        rtdown::RTHostLoadTest::TearDown();
    }

    using Answers = std::vector<int64_t>;
    // The answers of the one- and the two-button alert without a protocol
    // server, then with a host not established; nothing may be queued.
    template <class Ask>
    std::pair<Answers, Answers> WithoutHost(Ask ask) {
        // The global points to a context pointer. Here that pointer exists but is null, which is
        // the case of an engine without a context to ask.
        ZBContext* none = nullptr;
        gUnknownZBContext = &none;
        Answers const noServer = ask();
        ZBContext* context = Context();
        gUnknownZBContext = &context;
        ProtocolPart(m_protocol)->state = kRTProtoAccepted;
        Answers const notEstablished = ask();
        // The state is restored before the Drain, so that anything the alerts had queued would
        // turn up there.
        ProtocolPart(m_protocol)->state = kRTProtoEstablished;
        EXPECT_TRUE(Drain().empty());
        return {noServer, notEstablished};
    }

    static constexpr unsigned char kMsg[] = "\002hi";
    ZBContext** m_savedDefault = nullptr;
    decltype(GetVIServerHooks().forwardAlert.load()) m_savedForward = nullptr;
};

TEST_F(RTHeadlessAlertTest, WithoutAHostTheOneButtonAlertAnswers0Or64AndTheTwoButtonOne64) {
    auto const answers = WithoutHost([] {
        return Answers{OneButtonAlertToHost(kRTAlertPString, kMsg, nullptr, 0, 0),
                       TwoButtonAlertToHost(kRTAlertPString, kMsg, nullptr, nullptr, 0, 0, 0)};
    });
    // A one-button alert without a server is answered 0, as there is no choice to report. All
    // other combinations answer 64.
    EXPECT_EQ(answers.first, (Answers{0, 64})) << "no protocol server";
    EXPECT_EQ(answers.second, (Answers{64, 64})) << "host not established";
}

TEST_F(RTHeadlessAlertTest, TheEnginesAlertsAnswerWhatTheHostServiceAnswers) {
    auto const answers = WithoutHost([] {
        // The first argument is the number of buttons. The expected values are those of the test
        // before, so the engine's hook and the direct calls have to agree.
        return Answers{ForwardAlertToHost(1, kMsg, nullptr, nullptr), ForwardAlertToHost(2, kMsg, nullptr, nullptr)};
    });
    EXPECT_EQ(answers.first, (Answers{0, 64})) << "no protocol server";
    EXPECT_EQ(answers.second, (Answers{64, 64})) << "host not established";
}

}  // namespace ZB_FILE_LOCAL
