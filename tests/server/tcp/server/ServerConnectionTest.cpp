// A server connection over loopback, talked to by the wire kit's client:
// the greeting and its refusals, pings, unrecognised and error messages,
// bodies too large to store, releases, goodbyes in both directions and the
// ping timing of a silent peer.
#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "context/app/AppRefCore.h"
#include "manager/config/ZBConfigSettings.h"
#include "server/base/SaltedHash.h"
#include "server/tcp/server/ServerRefReleases.h"
#include "server/tcp/server/TSServerStart.h"
#include "server/tcp/connection/TSWritePump.h"
#include "server/tcp/VIServerTestSupport.h"
#include "server/vis/dispatch/ZBObjRef.h"

namespace ZB_FILE_LOCAL {

using wire::Frame;
using wire::VIServerClient;

constexpr int kWait = kClientWaitMs;

// The engine's own client greeting, byte for byte.
wire::Bytes const kEngineGreeting = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 8, 0, 0, 0, 11, 0, 0, 0, 0};

// A failed ASSERT leaves only this helper, not the test that called it. Callers therefore test the
// frame again before they read its body.
void ExpectFrame(std::optional<Frame> const& f, int32_t error, uint32_t id, uint32_t uid, char const* what) {
    ASSERT_TRUE(f.has_value()) << what;
    EXPECT_EQ(f->header.error, error) << what;
    EXPECT_EQ(f->header.messageId, id) << what;
    EXPECT_EQ(f->header.uniqueId, uid) << what;
}

// Greets and expects the acceptance of version 11.
void Greeted(VIServerClient& c) {
    // The unique id of an accepting reply is the agreed version, not an echo of the greeting's own
    // id, hence the 11.
    ExpectFrame(c.Handshake(kWait), 0, wire::kMsgGreetingReply, 11, "greeting");
}

TEST_F(VIServerTest, TheEngineClientsGreetingIsAcceptedByteForByte) {
    RunClient([](VIServerClient& c) {
        // Four big-endian words make the header: error 0, message 0, unique id 6, body size 8. The
        // body holds version 11 and a zero word.
        ASSERT_TRUE(c.SendRaw(kEngineGreeting));
        std::optional<Frame> f = c.Receive(kWait);
        ASSERT_TRUE(f);
        // Compared as bytes, so the order of the words is checked too: error 0, message 10, unique
        // id 11, no body.
        EXPECT_EQ(wire::EncodeHeader(f->header), (wire::Bytes{0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 11, 0, 0, 0, 0}));
        EXPECT_TRUE(f->body.empty());
        ASSERT_TRUE(c.Ping(5));
        ExpectFrame(c.AwaitUid(5, kWait), 0, wire::kMsgPingReply, 5, "ping after greeting");
    });
    // The connection leaves the registry some time after the client has gone, and only while the
    // test keeps pumping, so the count is waited for and not read once.
    EXPECT_TRUE(Pump([] { return TSRegistryCount() == 0; }));
}

// The greeting's unique id is the oldest version the client accepts and the body names its newest.
// The server agrees on the lower of the body's version and its own 11: 20 gives 11, 8 gives 8. An
// empty body leaves only the unique id, so 7 gives 7. An oldest version of 12 is above 11 and is
// refused with 1037, as are versions below 5 and bodies cut short.
TEST_F(VIServerTest, GreetingsAreAcceptedOrRefusedAsTheirVersionsSay) {
    struct Case {
        char const* name;
        uint32_t uid;
        wire::Bytes body;
        int32_t error;  // 0: accepted
        uint32_t peerVersion;
    };
    for (Case const& k : std::vector<Case>{{"version 4", 6, wire::GreetingBody(4), 1037, 0},
                                           {"version 5", 5, wire::GreetingBody(5), 0, 5},
                                           {"oldest 12", 12, wire::GreetingBody(11), 1037, 0},
                                           {"version 20", 6, wire::GreetingBody(20), 0, 11},
                                           {"version 8 without credentials", 6, wire::GreetingBody(8), 0, 8},
                                           {"empty body", 7, {}, 0, 7},
                                           {"version 9 without its string", 6, wire::Writer().U32(9).bytes(), 1037, 0},
                                           {"three bytes", 6, {0, 0, 11}, 1037, 0}}) {
        RunClient([&](VIServerClient& c) {
            ASSERT_TRUE(c.Greet(k.uid, k.body));
            std::optional<Frame> f = c.Receive(kWait);
            if (k.error == 0) {
                ExpectFrame(f, 0, wire::kMsgGreetingReply, k.peerVersion, k.name);
                // A second exchange shows that the accepted connection stays in use after its
                // greeting.
                ASSERT_TRUE(c.Ping(1));
                ExpectFrame(c.AwaitUid(1, kWait), 0, wire::kMsgPingReply, 1, k.name);
            } else {
                // A refusal carries the server's own version 11, whatever the client offered: the
                // greeting of version 4 gets 11 as well.
                ExpectFrame(f, k.error, wire::kMsgGreetingReply, 11, k.name);
                EXPECT_TRUE(f && f->body.empty()) << k.name;
                EXPECT_TRUE(c.AwaitClose(kWait)) << k.name;
            }
        });
    }
}

TEST_F(VIServerTest, GreetingsBeforeTheStartUpHasFinishedAreRefusedWith63) {
    // Cleared before the client connects. The greeting is the one accepted elsewhere in these
    // tests, so the 63 can come only from this flag.
    gTSIncommingConnsAllowed = 0;
    RunClient([](VIServerClient& c) {
        ASSERT_TRUE(c.SendRaw(kEngineGreeting));
        ExpectFrame(c.Receive(kWait), 63, wire::kMsgGreetingReply, 11, "not yet");
        EXPECT_TRUE(c.AwaitClose(kWait));
    });
    EXPECT_TRUE(Pump([] { return TSRegistryCount() == 0; }));
}

TEST_F(VIServerTest, CredentialsAreCheckedAgainstTheStoredHash) {
    std::string const secret = "let me in";
    // Stored before any client connects, because a connection takes its settings when it is made.
    m_config.SetPString("server.tcp.credentialsHash",
                        SaltedHashText("pepper", reinterpret_cast<uint8_t const*>(secret.data()), secret.size()));
    struct Case {
        char const* name;
        wire::Bytes body;
        int32_t error;
    };
    // The code depends on the version the client speaks: missing credentials give 1379 to version
    // 8 but 1032 to version 6.
    for (Case const& k : std::vector<Case>{{"right", wire::GreetingBody(11, secret), 0},
                                           {"wrong", wire::GreetingBody(11, "let me out"), 1379},
                                           {"none from version 8", wire::GreetingBody(8), 1379},
                                           {"none from version 6", wire::GreetingBody(6), 1032}}) {
        RunClient([&](VIServerClient& c) {
            ASSERT_TRUE(c.Greet(6, k.body));
            std::optional<Frame> f = c.Receive(kWait);
            ASSERT_TRUE(f) << k.name;
            EXPECT_EQ(f->header.error, k.error) << k.name;
            if (k.error != 0) {
                EXPECT_TRUE(c.AwaitClose(kWait)) << k.name;
            }
        });
    }
}

TEST_F(VIServerTest, LaterCredentialsReplaceTheFirstOrCloseTheConnection) {
    std::string const secret = "s3";
    m_config.SetPString("server.tcp.credentialsHash",
                        SaltedHashText("x", reinterpret_cast<uint8_t const*>(secret.data()), secret.size()));
    RunClient([&](VIServerClient& c) {
        ASSERT_TRUE(c.Greet(6, wire::GreetingBody(11, secret)));
        ExpectFrame(c.Receive(kWait), 0, wire::kMsgGreetingReply, 11, "greeting");
        // Message 54 sends credentials again on an open connection. When they match, the answer 55
        // echoes the request's unique id, here 77.
        ASSERT_TRUE(c.Send(0, 54, 77, wire::Writer().LStr(secret).bytes()));
        ExpectFrame(c.AwaitUid(77, kWait), 0, 55, 77, "same credentials");
        ASSERT_TRUE(c.Send(0, 54, 78, wire::Writer().LStr("other").bytes()));
        // The refusal carries unique id 11 and not the request's 78, so the next frame is taken as
        // it comes; waiting for 78 would find nothing.
        ExpectFrame(c.Receive(kWait), 1379, 55, 11, "other credentials");
        EXPECT_TRUE(c.AwaitClose(kWait));
    });
}

TEST_F(VIServerTest, AnythingButAGreetingFirstClosesWithoutAnswer) {
    RunClient([](VIServerClient& c) {
        ASSERT_TRUE(c.Send(0, 3, 9));
        EXPECT_TRUE(c.AwaitClose(kWait));
        // The record keeps the frames received, so an empty one shows that the server closed
        // without even a refusal.
        EXPECT_TRUE(c.Record().empty());
    });
}

TEST_F(VIServerTest, MessagesAreAnsweredWithTheirUniqueIds) {
    struct Case {
        char const* name;
        uint32_t id;
        int32_t error;
        uint32_t reply;
    };
    RunClient([](VIServerClient& c) {
        Greeted(c);
        // Raised before each send, so the first request has 0x1001 and a late answer to one case
        // cannot pass for the answer to the next.
        uint32_t uid = 0x1000;
        // Ids out of range, and ids that only the server sends, share the general reply 35 with
        // 1091. A request the server knows is answered on its own reply id even when it fails: 1
        // on 11, 4 on 14, 44 on 45.
        for (Case const& k : std::vector<Case>{{"ping", 32, 0, 33},
                                               {"out of range", 61, 1091, 35},
                                               {"far out of range", 0xFFFFFFFF, 1091, 35},
                                               {"server to client", 11, 1091, 35},
                                               {"server goodbye", 17, 1091, 35},
                                               {"project type cast", 44, 1043, 45},
                                               {"application property request", 1, 53, 11},
                                               {"VI call request", 4, 53, 14}}) {
            ++uid;
            ASSERT_TRUE(c.Send(0, k.id, uid));
            std::optional<Frame> f = c.AwaitUid(uid, kWait);
            ExpectFrame(f, k.error, k.reply, uid, k.name);
            EXPECT_TRUE(f && f->body.empty()) << k.name;
        }
        // A ping return gets nothing: the next answer is the ping's.
        ASSERT_TRUE(c.Send(0, 33, 1));
        ASSERT_TRUE(c.Ping(2));
        // Takes the very next frame without looking for unique id 2, so a stray answer to the ping
        // return would fail here.
        ExpectFrame(c.Receive(kWait), 0, 33, 2, "after a ping return");
    });
}

TEST_F(VIServerTest, ErrorMessagesFromTheClientAreAnsweredOnTheReplyId) {
    RunClient([](VIServerClient& c) {
        Greeted(c);
        // A nonzero error in the header makes this an error message. The server sends the same
        // error and detail back on the reply id of the message named. The pairs follow no fixed
        // distance: 3 goes to 13, but 20 goes to 21.
        ASSERT_TRUE(c.Send(7, 3, 40, wire::Writer().PStr("boom").bytes()));
        std::optional<Frame> f = c.AwaitUid(40, kWait);
        ExpectFrame(f, 7, 13, 40, "with detail");
        EXPECT_EQ(f ? wire::ErrorDetail(*f) : "", "boom");
        ASSERT_TRUE(c.Send(9, 20, 41));
        f = c.AwaitUid(41, kWait);
        ExpectFrame(f, 9, 21, 41, "without detail");
        EXPECT_TRUE(f && f->body.empty());
        // A detail longer than its body is cut to what is there.
        ASSERT_TRUE(c.Send(5, 3, 42, {200, 'a', 'b'}));
        f = c.AwaitUid(42, kWait);
        ExpectFrame(f, 5, 13, 42, "cut detail");
        // The length byte claims 200 characters and two follow, so the detail is "ab" and nothing
        // past the end of the body is read.
        EXPECT_EQ(f ? wire::ErrorDetail(*f) : "", "ab");
        // No reply id: nothing; the connection goes on.
        ASSERT_TRUE(c.Send(3, 7, 43));
        ASSERT_TRUE(c.Ping(44));
        ExpectFrame(c.Receive(kWait), 0, 33, 44, "after a release with an error");
        // An error message for the goodbye closes.
        ASSERT_TRUE(c.Send(1, 8, 0));
        EXPECT_TRUE(c.AwaitClose(kWait));
    });
}

TEST_F(VIServerTest, ABodyAboveTheCapIsSkippedAndAnsweredWithError2) {
    m_config.SetLong("server.tcp.maxBodyBytes", 1000);
    RunClient([](VIServerClient& c) {
        Greeted(c);
        // Five times the cap, with a counting pattern. Were too little of the body skipped, the
        // rest would be read as message headers and the ping below would go unanswered.
        wire::Bytes body(5000);
        for (std::size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<uint8_t>(i);
        ASSERT_TRUE(c.Send(0, 1, 50, body));
        ASSERT_TRUE(c.Ping(51));
        std::optional<Frame> f = c.Receive(kWait);
        // The refusal still names the request: reply id 11 for message 1, with its unique id 50.
        // It comes ahead of the ping's answer because messages are answered in the order they
        // arrive.
        ExpectFrame(f, 2, 11, 50, "too large");
        EXPECT_EQ(f ? wire::ErrorDetail(*f) : "", "reading data");
        ExpectFrame(c.Receive(kWait), 0, 33, 51, "the next message");
        // At the cap itself the body is read.
        ASSERT_TRUE(c.Send(0, 1, 52, wire::Bytes(1000)));
        // The cap is inclusive: 1000 bytes at a cap of 1000 get the request's ordinary answer 53,
        // not error 2.
        ExpectFrame(c.Receive(kWait), 53, 11, 52, "at the cap");
    });
}

TEST_F(VIServerTest, AConnectionKeepsTheSettingsItWasMadeWith) {
    RunClient([this](VIServerClient& c) {
        Greeted(c);
        // Changed only after the greeting, when this connection already has its settings.
        m_config.SetLong("server.tcp.maxBodyBytes", 1000);
        ASSERT_TRUE(c.Send(0, 1, 60, wire::Bytes(5000)));
        // Error 53 means the 5000 bytes were taken in and the request itself was answered; under
        // the cap it would be error 2, as for the second client.
        ExpectFrame(c.Receive(kWait), 53, 11, 60, "made before the cap was set");
    });
    RunClient([](VIServerClient& c) {
        Greeted(c);
        ASSERT_TRUE(c.Send(0, 1, 61, wire::Bytes(5000)));
        ExpectFrame(c.Receive(kWait), 2, 11, 61, "made after");
    });
}

TEST_F(VIServerTest, AReleaseOfAReferenceNotHeldIsIgnoredByDefault) {
    AppRefCore& app = m_chain->context->App();
    uint32_t const foreign = NewAppRefCookie(&app);
    uint32_t const held = NewAppRefCookie(&app);
    ASSERT_NE(foreign, 0u);
    ASSERT_NE(held, 0u);
    std::atomic<bool> greeted{false}, retained{false};
    // The reference has to be on the connection's list before the client releases it. The client
    // says when a connection exists, this callback retains the reference, and the client waits for
    // `retained` before it goes on.
    onPump = [&] {
        if (greeted && !retained)
            if (ServerConnection* const conn = LastConnection()) {
                EXPECT_EQ(conn->RetainAppRef(held), mgNoErr);
                retained = true;
            }
    };
    RunClient([&](VIServerClient& c) {
        Greeted(c);
        greeted = true;
        ASSERT_TRUE(WaitFor([&] { return retained.load(); }, std::chrono::milliseconds(kWait)));
        // The foreign release goes first, so the release of the held reference also shows that the
        // ignored one did no harm to the connection.
        ASSERT_TRUE(c.Release(wire::kMsgReleaseAppRef, foreign));
        ASSERT_TRUE(c.Release(wire::kMsgReleaseAppRef, held));
        ASSERT_TRUE(c.Ping(3));
        // Messages are handled in order, so this answer means both releases have been dealt with
        // and the cookies can be checked. As the next frame received, it also shows that neither
        // release was answered.
        ExpectFrame(c.Receive(kWait), 0, 33, 3, "releases get no reply");
    });
    EXPECT_TRUE(gAppRefJar.IsACookie(foreign));
    EXPECT_FALSE(gAppRefJar.IsACookie(held));
    // The ignored reference is still live and still belongs to the test, which releases it here
    // itself.
    ZBAppReference_t* word = RefWord<ZBAppReference_t>(foreign);
    EXPECT_EQ(app.ReleaseAppRef(word), mgNoErr);
}

TEST_F(VIServerTest, AForeignReleaseIsHonouredWhenTheSettingAllowsIt) {
    // Set before the client connects, so the connection is made with it. No callback retains the
    // reference this time: the connection never holds it, and the release works all the same.
    m_config.SetBoolean("server.tcp.foreignRefsAllowed", true);
    uint32_t const foreign = NewAppRefCookie(&m_chain->context->App());
    RunClient([&](VIServerClient& c) {
        Greeted(c);
        ASSERT_TRUE(c.Release(wire::kMsgReleaseAppRef, foreign));
        ASSERT_TRUE(c.Ping(3));
        ExpectFrame(c.Receive(kWait), 0, 33, 3, "after the release");
    });
    EXPECT_FALSE(gAppRefJar.IsACookie(foreign));
}

TEST_F(VIServerTest, ReferencesLeftAtCloseAreReleased) {
    uint32_t const left = NewAppRefCookie(&m_chain->context->App());
    std::atomic<bool> greeted{false}, retained{false};
    onPump = [&] {
        if (greeted && !retained)
            if (ServerConnection* const conn = LastConnection()) {
                conn->RetainAppRef(left);
                // Already gone: skipped.
                conn->RetainVIRef(0x12345678);
                retained = true;
            }
    };
    RunClient([&](VIServerClient& c) {
        Greeted(c);
        greeted = true;
        ASSERT_TRUE(WaitFor([&] { return retained.load(); }, std::chrono::milliseconds(kWait)));
        // The client says goodbye without releasing anything, which leaves both entries to the
        // server's clean-up at close.
        ASSERT_TRUE(c.Bye());
        EXPECT_TRUE(c.AwaitClose(kWait));
        // The one frame is the greeting's reply: the server does not answer a client's goodbye
        // with one of its own.
        EXPECT_EQ(c.Record().size(), 1u);
    });
    // The cookie is checked only after the registry is empty, since the client can see the socket
    // close before the server has finished with the connection.
    EXPECT_TRUE(Pump([] { return TSRegistryCount() == 0; }));
    EXPECT_FALSE(gAppRefJar.IsACookie(left));
}

TEST_F(VIServerTest, ANormalCloseSaysGoodbyeBeforeTheSocketCloses) {
    std::atomic<bool> greeted{false}, closed{false};
    onPump = [&] {
        if (greeted && !closed)
            if (ServerConnection* const conn = LastConnection()) {
                // Reason 0 asks for the normal close. `closed` keeps a later pump from closing the
                // connection a second time.
                EXPECT_EQ(TSCloseConnection(conn, 0), 0);
                closed = true;
            }
    };
    RunClient([&](VIServerClient& c) {
        Greeted(c);
        greeted = true;
        EXPECT_TRUE(c.AwaitClose(kWait));
        // Two frames in order, the greeting's reply and then the goodbye. Had the socket closed
        // first, the goodbye would be missing.
        ASSERT_EQ(c.Record().size(), 2u);
        Frame const& bye = c.Record().back();
        // Message 17 with error 0, unique id 0 and no body.
        EXPECT_EQ(wire::EncodeHeader(bye.header), (wire::Bytes{0, 0, 0, 0, 0, 0, 0, 17, 0, 0, 0, 0, 0, 0, 0, 0}));
    });
    EXPECT_TRUE(Pump([] { return TSRegistryCount() == 0; }));
}

TEST_F(VIServerTest, MessagesQueuedOnAClosingConnectionAreRefused) {
    std::atomic<bool> greeted{false}, checked{false};
    onPump = [&] {
        if (greeted && !checked)
            if (ServerConnection* const conn = LastConnection()) {
                // The state is forced by hand to reach both closing states without a real close.
                // It is put back within the same callback, as the client's last ping needs the
                // connection open.
                int32_t const saved = conn->state;
                conn->state = kConnClosed;
                EXPECT_EQ(TSSendMessage(conn, kTSPingSend, 1, nullptr), 66);
                conn->state = kConnClosing;
                EXPECT_EQ(TSSendErrorReply(conn, 35, 1, 1091, nullptr), 66);
                conn->state = saved;
                checked = true;
            }
    };
    RunClient([&](VIServerClient& c) {
        Greeted(c);
        greeted = true;
        ASSERT_TRUE(WaitFor([&] { return checked.load(); }, std::chrono::milliseconds(kWait)));
        ASSERT_TRUE(c.Ping(8));
        // If the ping send refused above had been queued after all, it would arrive here ahead of
        // this answer.
        ExpectFrame(c.Receive(kWait), 0, 33, 8, "nothing was queued");
    });
}

TEST_F(VIServerTest, ASilentPeerIsPingedDeclaredUnresponsiveAndRecovers) {
    int32_t const savedDelay = gZBConfigSettings.token336, savedTimeout = gZBConfigSettings.token337;
    // Both values must be in place before the client connects, because the connection takes its
    // ping delay when it is made; the callback checks that it got the 30.
    gZBConfigSettings.token336 = 30;
    gZBConfigSettings.token337 = 60;
    std::atomic<bool> greeted{false}, polling{false}, unresponsive{false}, answered{false}, recovered{false};
    onPump = [&] {
        ServerConnection* const conn = LastConnection();
        if (!conn)
            return;
        // The steps run in turn over many pumps, each guarded by its own flag: start polling, see
        // the peer declared unresponsive, see it idle again.
        if (greeted && !polling) {
            EXPECT_EQ(conn->pingDelay, 30);
            conn->StartPolling();
            polling = true;
        }
        // Remembered in a flag because the state itself goes back to idle once the peer answers.
        if (polling && !unresponsive && conn->pingState == kTSPingUnresponsive)
            unresponsive = true;
        // Idle counts as recovery only after the client has answered; otherwise a state seen
        // before the silence could be taken for it.
        if (answered && !recovered && conn->pingState == kTSPingIdle)
            recovered = true;
    };
    RunClient([&](VIServerClient& c) {
        Greeted(c);
        greeted = true;
        ExpectFrame(c.Receive(kWait), 0, wire::kMsgPing, 0, "the server's ping");
        // The client holds its answer back on purpose until the server has given up on it.
        // Answering at once would never bring the unresponsive state about.
        ASSERT_TRUE(WaitFor([&] { return unresponsive.load(); }, std::chrono::milliseconds(kWait)));
        // A ping return with unique id 0, the id the server's ping carried.
        ASSERT_TRUE(c.Send(0, 33, 0));
        answered = true;
        ASSERT_TRUE(WaitFor([&] { return recovered.load(); }, std::chrono::milliseconds(kWait)));
    });
    // These settings are global, so they are put back once the client has finished, or later
    // connections would ping at the short times.
    gZBConfigSettings.token336 = savedDelay;
    gZBConfigSettings.token337 = savedTimeout;
}

TEST_F(VIServerTest, ThePeerVersionDecidesTheFormOfTypeDescriptors) {
    // With no connection the answer is the server's own version 11, which uses the new form of
    // type descriptors.
    EXPECT_EQ(TSGetPeerVersion(nullptr), 11);
    EXPECT_FALSE(IsPeerUsingOldTypeDescriptors(nullptr));
    std::atomic<bool> greeted{false}, seen{false};
    // Plain variables are enough: the callback writes them before it sets `seen`, and they are
    // read after the client has finished.
    int32_t version = 0;
    bool old = false;
    onPump = [&] {
        if (greeted && !seen)
            if (ServerConnection* const conn = LastConnection()) {
                version = TSGetPeerVersion(conn);
                old = IsPeerUsingOldTypeDescriptors(conn);
                seen = true;
            }
    };
    RunClient([&](VIServerClient& c) {
        // The unique id offers 5 as the oldest version and the body 6 as the newest, so 6 is
        // agreed, and that version still uses the old form.
        ASSERT_TRUE(c.Greet(5, wire::GreetingBody(6)));
        ExpectFrame(c.Receive(kWait), 0, wire::kMsgGreetingReply, 6, "version 6");
        greeted = true;
        EXPECT_TRUE(WaitFor([&] { return seen.load(); }, std::chrono::milliseconds(kWait)));
    });
    EXPECT_EQ(version, 6);
    EXPECT_TRUE(old);
}

TEST_F(VIServerTest, ReleasesWithoutTheirServiceOrRecordAreRefused) {
    // No client is needed: the release functions are called directly with a reference nobody
    // handed out. Each kind refuses with its own code, so a caller cannot test for one common
    // error.
    EXPECT_EQ(TSReleaseServerRef(kTSObjRefs, 0x00100001), kObroBadRefErr);
    EXPECT_EQ(TSReleaseServerRef(kTSProjRefs, 0x00100001), 53);
    EXPECT_EQ(TSReleaseServerRef(kTSVIRefs, 0x00100001), 1026);
    EXPECT_EQ(TSReleaseClientVIRef(0x00100001), 1026);
    // An unknown event code is no error to the caller, who gets 0; the only trace is the report
    // checked next.
    EXPECT_EQ(TSHandlePostedEvent(3, 0, 0, 0), 0);
    EXPECT_TRUE(m_reports.contains("TSHandlePostedEvent: unrecognized event code 3"));
}

}  // namespace ZB_FILE_LOCAL
