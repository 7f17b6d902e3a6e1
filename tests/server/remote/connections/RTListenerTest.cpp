// The host listener and the establishing of a host, end to end: a context's
// real-time behaviour starts its protocol, which listens on a port of the
// system's choice; the kit's hosts connect over loopback from their own
// threads while this (user-interface) thread runs the target.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "context/app/ContextServices.h"
#include "context/execbehavior/ExecBehaviorServices.h"
#include "context/execbehavior/RTEmbProtocol.h"
#include "context/execbehavior/RTExecBehavior.h"
#include "context/support/ContextChain.h"
#include "context/support/ContextTestSupport.h"
#include "editor/StartupStepHooks.h"
#include "editor/appres/AppPreferences.h"
#include "editor/base/MainEventServices.h"
#include "editor/events/EventPosting.h"
#include "editor/events/InternalMessages.h"
#include "linker/vihooks/VITestSet.h"
#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "manager/net/TCPConnections.h"
#include "manager/text/StringCPStr.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/threads/ThreadManager.h"
#include "manager/time/TimeManager.h"
#include "server/base/TcpAccessList.h"
#include "server/net/ServiceLocator.h"
#include "server/panel/RZBObjectReferenceMapping.h"
#include "server/remote/RTLoopbackSupport.h"
#include "server/remote/RemoteServices.h"
#include "server/remote/connections/RTCloseSteps.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/connections/RTListener.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "server/remote/packets/HTPVerifier.h"
#include "support/AcceptFaults.h"
#include "support/TestThreads.h"
#include "support/VITestSupport.h"
#include "wire/FakeLineServer.h"
#include "wire/HTPClient.h"
#include "support/VITestSupport.h"

namespace ZB_FILE_LOCAL {

constexpr uint32_t kLoopback = 0x7F000001;
// Limit of a single client wait. It is well below the 60000 ms that OnClientThreads pumps, so a
// client that gets no answer normally gives up by itself and its thread can be joined.
constexpr int kWaitMs = 20000;
constexpr uint32_t kVersionWord = 0x08208002;

// SetUp prepares the services, a fake service locator, the access list and a context, but starts
// no protocol. A test first sets its configuration, then calls Start, which reads it. Client calls
// block until the target answers, and the target runs on the test's own thread, so they belong on
// other threads while this one pumps.
class RTListenerTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        m_steps = GetStartupStepHooks();
        ASSERT_NO_FATAL_FAILURE(m_services.Start(RTTestAppProc));
        // The locator port is redirected before the client is initialised, so publications go to
        // the fake server. TearDown undoes this in the opposite order.
        m_savedLocator = gSvcLocPort;
        gSvcLocPort = m_locator.Port();
        ASSERT_EQ(InitServiceLocatorClient(), mgNoErr);
        // The process-wide list is set aside and the global cleared, so SetAccess builds a
        // separate list and leaves the saved handle untouched.
        m_savedAccess = gZBTcpAccessList;
        gZBTcpAccessList = nullptr;
        SetAccess({"+127.0.0.1"});
        // Port 0 lets the system pick a free port, so the test does not depend on a fixed one. The
        // real number is known only after Start, through Port().
        m_config.SetLong("RT_FPProtocol.Port", 0);
        m_chain = std::make_unique<ContextChain>(NewTarget("RT", "localhost"));
    }

    void TearDown() override {
        // The behaviour works on a context of the chain, so it has to be uninitialised before the
        // chain is destroyed. After a test that already called Stop this does nothing.
        Stop();
        m_chain.reset();
        ZBSSpecifyTcpAccess(reinterpret_cast<TcpAccessList*>(&gZBTcpAccessList), nullptr);
        // The test's own list is disposed before the saved handle returns to the global; the other
        // way round would free the saved list and leak this one.
        DSDisposeHandleAndNull(&gZBTcpAccessList);
        gZBTcpAccessList = m_savedAccess;
        DSDisposeHandleAndNull(reinterpret_cast<UHandle*>(&m_accessText));
        UninitServiceLocatorClient();
        gSvcLocPort = m_savedLocator;
        GetStartupStepHooks() = m_steps;
        m_services.Stop();
        ContextTest::TearDown();
    }

    // The machine access list of the hosts.
    void SetAccess(std::vector<std::string> const& entries) {
        // Created on the first call and reused afterwards, so a test can switch lists as often as
        // it needs; TearDown disposes it.
        if (!m_accessText)
            m_accessText = reinterpret_cast<CPStrHandle>(DSNewHClr(sizeof(int32_t)));
        ASSERT_NE(m_accessText, nullptr);
        CPStrEmpty(m_accessText);
        for (std::string const& e : entries) {
            unsigned char p[256] = {static_cast<unsigned char>(e.size())};
            std::copy(e.begin(), e.end(), p + 1);
            // Inserting at the current size appends, so the entries keep the order of the vector.
            ASSERT_EQ(CPStrInsert(m_accessText, p, CPStrSize(*m_accessText)), mgNoErr);
        }
        ASSERT_EQ(ZBSSpecifyTcpAccess(reinterpret_cast<TcpAccessList*>(&gZBTcpAccessList), m_accessText), mgNoErr);
    }

    // The context's real-time behaviour starts its protocol and listener.
    MgErr Start() {
        m_behavior = std::make_unique<RTEmbExecBehavior>();
        // The protocol is fetched whatever the result, because the tests of failed starts still
        // ask it for its port and failure.
        MgErr const err = m_behavior->Initialize(m_chain->context, 0, 0);
        m_protocol = m_behavior->GetRTProtocol();
        return err;
    }
    // Callable more than once: the first call resets the behaviour, and later ones, such as the
    // one in TearDown, return at once.
    void Stop() {
        if (!m_behavior)
            return;
        // The hosts hang up first and this thread pumps until the target has noticed. The result
        // of the pump is ignored, so a connection that lingers past 5 seconds does not keep the
        // behaviour from being uninitialised.
        for (auto& client : m_clients)
            client->Close();
        RTTestPumpUntil([&] { return !Conn(); }, 5000);
        m_behavior->Uninitialize();
        m_behavior.reset();
        m_protocol = nullptr;
    }
    uint16_t Port() { return RTListenerPort(m_protocol); }
    RTProtocolPart* Part() { return FindProtocolPart(m_protocol); }
    // Returns null for a connection that is no longer in the validity list. Tests therefore wait
    // for a closed connection by pumping until this is null, without touching freed memory.
    RTConnection* Conn() {
        RTConnection* const c = m_protocol ? m_protocol->GetConnection() : nullptr;
        return IsValidRTConnection(c) ? c : nullptr;
    }

    // The bodies on their own threads while this one serves the target.
    static void OnClientThreads(std::vector<std::function<void()>> const& bodies) {
        // Each body raises the counter when it returns, which ends the pump. Joining straight away
        // instead would leave the clients waiting for answers that only this thread can produce.
        std::atomic<size_t> done{0};
        std::vector<std::thread> threads;
        for (auto const& body : bodies)
            threads.emplace_back([&done, &body] {
                body();
                ++done;
            });
        // A timeout fails the test but still goes on to the joins: the threads refer to the
        // counter and the bodies, so none may outlive this call.
        EXPECT_TRUE(RTTestPumpUntil([&] { return done.load() == bodies.size(); }, 60000));
        for (std::thread& t : threads)
            t.join();
    }

    wire::HTPClient& NewClient() {
        // The clients are held by pointer, so a reference returned earlier stays valid when the
        // vector grows. Tests rely on this when they keep a first host while adding others.
        m_clients.push_back(std::make_unique<wire::HTPClient>());
        return *m_clients.back();
    }

    // A host greets and reads the answer.
    std::optional<wire::HTPGreetingAnswer> Greet(wire::HTPClient& client, wire::HTPHostKind host,
                                                 uint32_t verifier = kHTPVerifier, uint32_t version = 3) {
        // Written on the client thread and read after the join, so it needs no lock. It stays
        // empty when connecting, greeting or reading fails.
        std::optional<wire::HTPGreetingAnswer> answer;
        OnClientThreads({[&] {
            if (client.Connect(kLoopback, Port(), kWaitMs) && client.Greet(host, verifier, version))
                answer = client.ReadGreetingAnswer(kWaitMs);
        }});
        return answer;
    }

    wire::HTPClient& EstablishedHost(wire::HTPHostKind host = wire::kHTPBigEndianHost) {
        wire::HTPClient& client = NewClient();
        std::optional<wire::HTPGreetingAnswer> const answer = Greet(client, host);
        EXPECT_TRUE(answer && answer->establishStatus == 0);
        // The host having its answer does not by itself mean that the protocol state has been
        // switched, so that is pumped for separately. Failures here are only recorded, and the
        // client is returned in either case.
        EXPECT_TRUE(RTTestPumpUntil([&] { return Part() && Part()->state == kRTProtoEstablished; }));
        return client;
    }

    // Declared before the behaviour, so that the behaviour is destroyed first should it still
    // exist.
    std::unique_ptr<ContextChain> m_chain;
    std::unique_ptr<RTEmbExecBehavior> m_behavior;
    RTProtocol* m_protocol = nullptr;
    wire::FakeLineServer m_locator;
    std::vector<std::unique_ptr<wire::HTPClient>> m_clients;

private:
    RTTestServices m_services;
    StartupStepHooks m_steps;
    uint16_t m_savedLocator = 0;
    UHandle m_savedAccess = nullptr;
    CPStrHandle m_accessText = nullptr;
};

TEST_F(RTListenerTest, TheGreetingsAnswerCountsTheVIsOfTheContext) {
    // The literal is split after the length byte because a hex escape takes every hex digit that
    // follows: written together, "\x04a" would be the single character 0x4A.
    auto const a = NewTestVI(reinterpret_cast<unsigned char const*>("\x04" "a.vi"), m_chain->context);
    auto const b = NewTestVI(reinterpret_cast<unsigned char const*>("\x04" "b.vi"), m_chain->context);
    AddToTestSet(a.get());
    AddToTestSet(b.get());
    ASSERT_EQ(Start(), mgNoErr);
    std::optional<wire::HTPGreetingAnswer> const answer = Greet(NewClient(), wire::kHTPBigEndianHost);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->viCount, 2u);
    // The target is stopped while both VIs are still alive and in the set; they are freed when
    // this body ends, which is before TearDown.
    Stop();
    RemoveFromTestSet(a.get());
    RemoveFromTestSet(b.get());
}

TEST_F(RTListenerTest, ACorrectGreetingGetsTheExactAnswerAndIsEstablished) {
    ASSERT_EQ(Start(), mgNoErr);
    ASSERT_NE(Port(), 0);
    EXPECT_EQ(RTListenerFailureOf(m_protocol).error, mgNoErr);
    // The report must name the port that was really bound, not the configured 0.
    EXPECT_TRUE(m_reports.contains("ZB RT: FP Protocol Server started on Internet on port = " +
                                   std::to_string(Port())));
    wire::HTPClient& client = NewClient();
    std::optional<wire::HTPGreetingAnswer> const a = Greet(client, wire::kHTPBigEndianHost);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->verifier, kHTPVerifier);
    EXPECT_EQ(a->version, 3u);
    EXPECT_EQ(a->versionWord, kVersionWord);
    EXPECT_EQ(a->cpuKind, 2u);
    EXPECT_EQ(a->viCount, 0u);
    EXPECT_EQ(a->establishStatus, 0u);
    EXPECT_EQ(a->flags, 1u);
    EXPECT_EQ(a->osKind, 14u);
    EXPECT_TRUE(a->restZero);
    // Pumps again because the answer has reached the client but the state may not have changed
    // yet.
    ASSERT_TRUE(RTTestPumpUntil([&] { return Part()->state == kRTProtoEstablished; }));
    ASSERT_NE(Conn(), nullptr);
    EXPECT_EQ(Conn()->swap, 0);
    EXPECT_EQ(Conn()->greetingDone, 1);
    uint32_t ip = 0;
    EXPECT_EQ(m_protocol->GetZBRTHostIP(&ip), mgNoErr);
    // The peer's address comes back in the same form as the constant the client connected to, with
    // no byte swapping between them.
    EXPECT_EQ(ip, kLoopback);
    EXPECT_FALSE(client.PeerClosed());
}

struct RefusedCase {
    char const* name;
    uint32_t verifier;
    uint32_t version;
    std::vector<std::string> access;
    // The failed greeting checks are added up: 4 for the version and 16 for the verifier, so both
    // together give 20. A peer refused by the list gets 1 alone, even when its version is wrong as
    // well, instead of 5.
    uint32_t status;
    // Text expected in the log; an empty string means that the case checks no report.
    char const* report;
};

TEST_F(RTListenerTest, ARefusedHostGetsItsStatusBitsAndIsClosedAfterTheAnswer) {
    RefusedCase const cases[] = {
        {"wrong verifier", 0x12345678, 3, {"+127.0.0.1"}, 16,
         "FPProtoSrvrEstablishAction: verifier failed, value = 0x12345678"},
        {"wrong version", kHTPVerifier, 2, {"+127.0.0.1"}, 4,
         "FPProtoSrvrEstablishAction: protocol version failed, value = 2"},
        {"wrong verifier and version", 0xABCDEF01, 7, {"+127.0.0.1"}, 20,
         "FPProtoSrvrEstablishAction: protocol version failed, value = 7"},
        {"peer refused by the list", kHTPVerifier, 3, {"+10.0.0.1"}, 1, ""},
        // Refused when accepted, before the greeting is read.
        {"peer refused and wrong version", kHTPVerifier, 5, {"+10.0.0.2"}, 1, ""},
    };
    ASSERT_EQ(Start(), mgNoErr);
    for (RefusedCase const& c : cases) {
        SCOPED_TRACE(c.name);
        // Applied while the listener is already running: the list is consulted for each new peer,
        // so no restart is needed between cases.
        SetAccess(c.access);
        bool everEstablished = false;
        wire::HTPClient& client = NewClient();
        std::optional<wire::HTPGreetingAnswer> answer;
        bool closed = false;
        std::atomic<bool> done{false};
        std::thread host([&] {
            if (client.Connect(kLoopback, Port(), kWaitMs) && client.Greet(wire::kHTPBigEndianHost, c.verifier, c.version))
                answer = client.ReadGreetingAnswer(kWaitMs);
            // Only a close that follows a complete answer counts, which proves that the target did
            // not drop the host before telling it the status.
            closed = answer && client.AwaitClose(kWaitMs);
            done = true;
        });
        // The pump is written out here instead of using OnClientThreads because its condition also
        // samples the state on each pass. That way a host established only for a moment would be
        // noticed too.
        EXPECT_TRUE(RTTestPumpUntil([&] {
            everEstablished = everEstablished || (Part() && Part()->state == kRTProtoEstablished);
            return done.load();
        }));
        // Joined before the first ASSERT, since leaving the function with a joinable thread would
        // terminate the program. The join also makes the answer and the close flag readable here.
        host.join();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->establishStatus, c.status);
        EXPECT_EQ(answer->verifier, kHTPVerifier);
        EXPECT_EQ(answer->versionWord, kVersionWord);
        EXPECT_TRUE(closed);
        EXPECT_FALSE(everEstablished);
        // The slot has to be free before the next case, or that host would be turned away as a
        // second one and get a different status.
        EXPECT_TRUE(RTTestPumpUntil([&] { return !Conn(); }));
        if (*c.report) {
            EXPECT_TRUE(m_reports.contains(c.report));
        }
    }
    // The listener still serves a correct host afterwards.
    SetAccess({"+127.0.0.1"});
    EstablishedHost();
}

TEST_F(RTListenerTest, ALittleEndianHostSetsTheSwapFlagWhileTheAnswerStaysBigEndian) {
    ASSERT_EQ(Start(), mgNoErr);
    wire::HTPClient& client = EstablishedHost(wire::HTPHostKind{3, 15});
    ASSERT_NE(Conn(), nullptr);
    EXPECT_EQ(Conn()->swap, 1);
    MsgInfo msg;
    InitMsgInfo(nullptr, &msg, uint32_t{kOpPingFromEZB}, nullptr, m_protocol, nullptr);
    // Four different bytes, so a wrong order shows: read the other way round, the value would be
    // 0x04030201.
    msg.result = 0x01020304;
    ASSERT_EQ(RTSendMsg(m_protocol, &msg, nullptr), mgNoErr);
    // Switched only now, because the greeting's answer is big-endian for every host and had to be
    // read that way first.
    client.SetLittleEndian(true);
    std::optional<wire::HTPMessage> ping;
    OnClientThreads({[&] { ping = client.Await(kOpPingFromEZB, std::nullopt, kWaitMs); }});
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->header.result, 0x01020304u);
    // Op-code 1200 as a little-endian host reads it.
    EXPECT_EQ(wire::Bytes(ping->raw.begin() + 4, ping->raw.begin() + 8), (wire::Bytes{0xB0, 0x04, 0, 0}));
}

TEST_F(RTListenerTest, ASecondHostIsRejectedWithReason32WhileTheFirstIsPinged) {
    ASSERT_EQ(Start(), mgNoErr);
    wire::HTPClient& first = EstablishedHost();
    wire::HTPClient& second = NewClient();
    wire::Bytes rejection;
    bool closed = false;
    std::optional<wire::HTPMessage> ping;
    // The second host connects without sending a greeting and is answered all the same, so the
    // rejection happens on accepting. The first host listens at the same time for the ping that
    // the rejection causes.
    OnClientThreads({[&] {
                         if (!second.Connect(kLoopback, Port(), kWaitMs))
                             return;
                         std::optional<wire::HTPGreetingAnswer> const a = second.ReadGreetingAnswer(kWaitMs);
                         // The fields are compared on the client thread, and the resize merely
                         // records that all of them matched. One mismatch leaves the vector empty,
                         // so the later check sees 0 instead of 76.
                         if (a && a->establishStatus == kRTRejectHostConnected && a->version == 3 &&
                             a->verifier == kHTPVerifier && a->versionWord == kVersionWord && a->cpuKind == 0 &&
                             a->osKind == 0 && a->flags == 0 && a->viCount == 0 && a->restZero)
                             rejection.resize(76);
                         closed = second.AwaitClose(kWaitMs);
                     },
                     [&] { ping = first.Await(kOpPingFromEZB, std::nullopt, kWaitMs); }});
    EXPECT_EQ(rejection.size(), 76u);
    EXPECT_TRUE(closed);
    ASSERT_TRUE(ping);
    // No data follows the header: the ping consists of the header alone.
    EXPECT_EQ(ping->header.tailSz, 0);
    EXPECT_EQ(Part()->state, kRTProtoEstablished);
    EXPECT_FALSE(first.PeerClosed());
}

TEST_F(RTListenerTest, AFailedAcceptLeavesTheListenerWaitingForTheHost) {
    ASSERT_EQ(Start(), mgNoErr);
    for (int const sysErr : {EMFILE, ENFILE, ECONNABORTED}) {
        SCOPED_TRACE(sysErr);
        // Makes one accept fail with the given error. The host that then gets through shows that
        // the listener kept waiting, and nothing left in the counter shows that the failure really
        // happened, without which the round would prove nothing.
        accept_faults::FailedAccepts failing(1, sysErr);
        wire::HTPClient& host = EstablishedHost();
        EXPECT_EQ(failing.Left(), 0);
        host.Close();
        // Frees the slot for the host of the next round.
        ASSERT_TRUE(RTTestPumpUntil([&] { return !Conn(); }));
    }
}

// A connection that never greets holds the host slot only until the
// greeting deadline; one from an address the list refuses never holds it.
TEST_F(RTListenerTest, ASilentConnectionHoldsTheHostSlotOnlyUntilTheGreetingDeadline) {
    constexpr int kDeadlineMs = 300;
    // Set before Start, and short, so the test need not sit through a long deadline.
    m_config.SetLong("RT_FPProtocol.GreetingTimeoutMs", kDeadlineMs);
    ASSERT_EQ(Start(), mgNoErr);
    wire::HTPClient& silent = NewClient();
    OnClientThreads({[&] { EXPECT_TRUE(silent.Connect(kLoopback, Port(), kWaitMs)); }});
    ASSERT_TRUE(RTTestPumpUntil([&] { return Conn() != nullptr; }));
    // Taken when this thread first sees the connection, which may be some time after it was
    // accepted. Part of the deadline can already have passed, so only half of it, 150 ms, is
    // demanded below.
    auto const held = std::chrono::steady_clock::now();
    ASSERT_TRUE(RTTestPumpUntil([&] { return !Conn(); }));
    EXPECT_GE(std::chrono::steady_clock::now() - held, std::chrono::milliseconds(kDeadlineMs / 2));
    bool closed = false;
    OnClientThreads({[&] { closed = silent.AwaitClose(kWaitMs); }});
    EXPECT_TRUE(closed);
    // A normal host gets in afterwards, so the slot was really released.
    EstablishedHost();
}

TEST_F(RTListenerTest, AConnectionTheListRefusesIsAnsweredWhenAcceptedAndNeverTakesTheSlot) {
    ASSERT_EQ(Start(), mgNoErr);
    // The refused client never greets, so its answer can only come from the check made on
    // accepting, and no connection object is left behind.
    SetAccess({"+10.0.0.1"});
    wire::HTPClient& refused = NewClient();
    std::optional<wire::HTPGreetingAnswer> answer;
    bool closed = false;
    OnClientThreads({[&] {
        if (refused.Connect(kLoopback, Port(), kWaitMs))
            answer = refused.ReadGreetingAnswer(kWaitMs);
        closed = answer && refused.AwaitClose(kWaitMs);
    }});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->establishStatus, 1u);
    EXPECT_TRUE(closed);
    EXPECT_EQ(Conn(), nullptr);
    SetAccess({"+127.0.0.1"});
    EstablishedHost();
}

TEST_F(RTListenerTest, AHostIsRejectedWithReason64WhileARemoteDebuggingClientIsAdmitted) {
    // Answers yes for any context and is installed before Start, so the very first host already
    // meets it.
    GetRTActionHooks().remoteDebugClientAdmitted = [](ZBContext*) { return true; };
    ASSERT_EQ(Start(), mgNoErr);
    wire::HTPClient& client = NewClient();
    std::optional<wire::HTPGreetingAnswer> answer;
    bool closed = false;
    OnClientThreads({[&] {
        if (client.Connect(kLoopback, Port(), kWaitMs))
            answer = client.ReadGreetingAnswer(kWaitMs);
        closed = answer && client.AwaitClose(kWaitMs);
    }});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->establishStatus, kRTRejectRemoteDebugging);
    EXPECT_TRUE(closed);
    // The slot is free, yet the host was refused: the reason is the debugging client and not
    // another host.
    EXPECT_EQ(Conn(), nullptr);
}

TEST_F(RTListenerTest, TheServiceNameIsPublishedWithTheBoundPort) {
    ASSERT_EQ(Start(), mgNoErr);
    // The request travels over a socket to the fake server's side, so the test waits until one has
    // arrived before reading it.
    ASSERT_TRUE(m_locator.WaitForRequests(1, kWaitMs));
    std::string const name = SvcLocEscape("Main Application Instance/RTServiceName");
    std::string const published = m_locator.Requests()[0];
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(published.rfind("GET publish?" + name + "=", 0), 0u) << published;
    // The line end is part of the searched text, so the number must match in full: port 500 would
    // not be found in a request for 5001.
    EXPECT_NE(published.find(SvcLocEscape("Port=" + std::to_string(Port()) + "\r\n")), std::string::npos)
        << published;
}

// Only the first context listens: a context made while its listener is
// open says so in the log and tries no port; once it is closed, the next
// context's protocol takes the port.
TEST_F(RTListenerTest, OnlyTheFirstContextOpensTheHostTargetListener) {
    ASSERT_EQ(Start(), mgNoErr);
    ASSERT_NE(Port(), 0);
    // These behaviours are not the fixture's, so Stop does not reach them and the test has to
    // uninitialise each one itself.
    auto startOn = [](ZBContext* context) {
        auto behavior = std::make_unique<RTEmbExecBehavior>();
        EXPECT_EQ(behavior->Initialize(context, 0, 0), mgNoErr);
        return behavior;
    };
    ZBContext* const second = m_chain->AddContext("Second");
    ASSERT_NE(second, nullptr);
    // Cleared so that the message found below must come from the second context's start.
    m_reports.clear();
    std::unique_ptr<RTEmbExecBehavior> other = startOn(second);
    EXPECT_EQ(RTListenerPort(other->GetRTProtocol()), 0);
    // Giving way to another listener is not a failure: the port is 0 but no error is recorded.
    EXPECT_EQ(RTListenerFailureOf(other->GetRTProtocol()).error, mgNoErr);
    EXPECT_TRUE(m_reports.contains("InitFPProtoServer: Second opens no listener; Main Application Instance holds "
                                   "the host-target port " +
                                   std::to_string(Port())));
    other->Uninitialize();
    // Closes the main context's listener. The same second context that was refused before now gets
    // a port with a fresh behaviour.
    Stop();
    std::unique_ptr<RTEmbExecBehavior> next = startOn(second);
    EXPECT_NE(RTListenerPort(next->GetRTProtocol()), 0);
    next->Uninitialize();
}

// A private context never listens for a host nor publishes a service name,
// not even while no other context listens; the main context then does.
TEST_F(RTListenerTest, APrivateContextOpensNoListenerAndPublishesNothing) {
    ZBContext* const editor = m_chain->AddContext("QL.ZB.Editor", nullptr, ZBContext::kConceptionPrivate);
    ASSERT_NE(editor, nullptr);
    auto behavior = std::make_unique<RTEmbExecBehavior>();
    ASSERT_EQ(behavior->Initialize(editor, 0, 0), mgNoErr);
    // No other context listens at this point, so the port is 0 because the context is private and
    // not because another one came first.
    EXPECT_EQ(RTListenerPort(behavior->GetRTProtocol()), 0);
    EXPECT_EQ(RTListenerFailureOf(behavior->GetRTProtocol()).error, mgNoErr);
    EXPECT_TRUE(m_reports.contains("InitFPProtoServer: QL.ZB.Editor is private and opens no listener"));
    // Started while the private behaviour is still initialised, which shows that it does not
    // occupy the listener's place.
    ASSERT_EQ(Start(), mgNoErr);
    EXPECT_NE(Port(), 0);
    ASSERT_TRUE(m_locator.WaitForRequests(1, kWaitMs));
    std::vector<std::string> const requests = m_locator.Requests();
    // The private context started first, and by now the main one's publication has arrived. A
    // single request, carrying the main context's name, therefore means that the private one sent
    // none.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rfind("GET publish?" + SvcLocEscape("Main Application Instance/RTServiceName") + "=", 0), 0u)
        << requests[0];
    behavior->Uninitialize();
}

TEST_F(RTListenerTest, APortInUseLeavesNoListenerAndTellsThePortAndTheError) {
    NetAddr params;
    NCListenParamsInit(&params, 0);
    MagicCookie_t other = 0;
    uint16_t taken = 0;
    // A foreign listener takes a port of the system's choice and reports its number, which is then
    // configured for the protocol to make the collision certain.
    ASSERT_EQ(NCCreateListener2(&params, &other, 0, &taken), mgNoErr);
    m_config.SetLong("RT_FPProtocol.Port", taken);
    // Start still succeeds: the context runs without a listener, and the reason is kept apart, as
    // the failure with its error and port.
    EXPECT_EQ(Start(), mgNoErr);
    EXPECT_EQ(Port(), 0);
    RTListenerFailure const failure = RTListenerFailureOf(m_protocol);
    EXPECT_EQ(failure.error, ncAddrInUseErr);
    EXPECT_EQ(failure.port, taken);
    EXPECT_TRUE(m_reports.contains("InitFPProtoServer: can't create listener on port " + std::to_string(taken) +
                                   ", err=60"));
    NCClose(other);
}

TEST_F(RTListenerTest, AnUnknownFamilyIsReportedAndOpensNoListener) {
    m_config.SetLong("RT_FPProtocol.Family", 1);
    // Unlike a port in use, an unknown family makes the start itself fail, and no service name is
    // published.
    EXPECT_EQ(Start(), 1);
    EXPECT_EQ(Port(), 0);
    EXPECT_TRUE(m_reports.contains("InitFPProtoServer: unknown family"));
    EXPECT_TRUE(m_locator.Requests().empty());
}

TEST_F(RTListenerTest, SixteenHostsAtOnceGiveOneEstablishedAndFifteenRejections) {
    ASSERT_EQ(Start(), mgNoErr);
    constexpr int kHosts = 16;
    std::vector<wire::HTPClient*> hosts;
    for (int i = 0; i < kHosts; ++i)
        hosts.push_back(&NewClient());
    std::vector<std::optional<wire::HTPGreetingAnswer>> answers(kHosts);
    // Integers rather than bool, because a vector of bool packs its elements into shared words,
    // and threads writing neighbouring ones would race. Both vectors have their full size before
    // any thread starts, so each thread touches only its own element.
    std::vector<int> closedAfter(kHosts, 0);
    std::vector<std::function<void()>> bodies;
    for (int i = 0; i < kHosts; ++i)
        bodies.push_back([&, i] {
            wire::HTPClient& h = *hosts[size_t(i)];
            if (!h.Connect(kLoopback, Port(), kWaitMs) || !h.Greet(wire::kHTPBigEndianHost))
                return;
            answers[size_t(i)] = h.ReadGreetingAnswer(kWaitMs);
            // Only a rejected host waits for the close; the established one would wait in vain
            // until its timeout.
            if (answers[size_t(i)] && answers[size_t(i)]->establishStatus != 0)
                closedAfter[size_t(i)] = h.AwaitClose(kWaitMs) ? 1 : 0;
        });
    OnClientThreads(bodies);
    int established = -1;
    int rejected = 0;
    for (int i = 0; i < kHosts; ++i) {
        ASSERT_TRUE(answers[size_t(i)]) << i;
        if (answers[size_t(i)]->establishStatus == 0) {
            // Fails if a second host was also accepted, as the index is then no longer -1.
            EXPECT_EQ(established, -1);
            established = i;
        } else {
            EXPECT_EQ(answers[size_t(i)]->establishStatus, kRTRejectHostConnected);
            EXPECT_EQ(closedAfter[size_t(i)], 1);
            ++rejected;
        }
    }
    ASSERT_NE(established, -1);
    EXPECT_EQ(rejected, kHosts - 1);
    ASSERT_TRUE(RTTestPumpUntil([&] { return Part()->state == kRTProtoEstablished; }));

    // Rejections after the host was established already pinged it.
    wire::HTPClient& host = *hosts[size_t(established)];
    // Pings left over from the first round are read until none comes for 300 ms, so that the exact
    // count below starts from nothing. There may be fewer than 15, since a rejection made before
    // the host was established sends none.
    int earlier = 0;
    OnClientThreads({[&] {
        while (host.Await(kOpPingFromEZB, std::nullopt, 300))
            ++earlier;
    }});
    EXPECT_LE(earlier, kHosts - 1);

    // Fifteen more, one after the other, while the host is established:
    // one ping for each.
    int moreRejected = 0;
    int pings = 0;
    // Starts at 1 to give 15 rounds. Each round ends only when both the rejection and its ping
    // have been seen or timed out, so a ping cannot be credited to the wrong round.
    for (int i = 1; i < kHosts; ++i) {
        wire::HTPClient& c = NewClient();
        OnClientThreads({[&] {
                             if (!c.Connect(kLoopback, Port(), kWaitMs))
                                 return;
                             std::optional<wire::HTPGreetingAnswer> const a = c.ReadGreetingAnswer(kWaitMs);
                             if (a && a->establishStatus == kRTRejectHostConnected && c.AwaitClose(kWaitMs))
                                 ++moreRejected;
                         },
                         [&] {
                             if (host.Await(kOpPingFromEZB, std::nullopt, kWaitMs))
                                 ++pings;
                         }});
    }
    EXPECT_EQ(moreRejected, kHosts - 1);
    EXPECT_EQ(pings, kHosts - 1);
    std::optional<wire::HTPMessage> extra;
    // A short further wait finds no ping beyond the 15, so no rejection sent two.
    OnClientThreads({[&] { extra = host.Await(kOpPingFromEZB, std::nullopt, 200); }});
    EXPECT_FALSE(extra);
}

TEST_F(RTListenerTest, TheWaitOfAContextWithoutProtocolAnswers64) {
    int calls = 0;
    // Start is not called, so the context has no protocol. The wait returns its error without
    // calling the function even once.
    EXPECT_EQ(RTProtocolWait(
                  m_chain->context,
                  [](void* p, int32_t* done) {
                      // Reports itself done at once, so that a wait that did call it would end and
                      // show up in the count instead of hanging.
                      ++*static_cast<int*>(p);
                      *done = 1;
                      return MgErr{mgNoErr};
                  },
                  &calls),
              ncNotConnectedErr);
    EXPECT_EQ(calls, 0);
}

TEST_F(RTListenerTest, RecentActivityLastsUnder500Milliseconds) {
    RTNoteProtocolActivity();
    EXPECT_TRUE(RTProtocolRecentlyActive());
    // Moves the noted time back instead of sleeping. The second condition allows for a slow run:
    // if a real millisecond has passed since, the age is already 500 and the activity may rightly
    // be over.
    gLastProtocolActivity -= 499;
    EXPECT_TRUE(RTProtocolRecentlyActive() || MilliSecs() - gLastProtocolActivity >= 500);
    // Now at least 499 + 1 = 500 ms old, and the limit itself no longer counts as recent.
    gLastProtocolActivity -= 1;
    EXPECT_FALSE(RTProtocolRecentlyActive());
}

// A global because the hook that fills it is a plain function pointer, and a lambda stored there
// cannot capture a local.
std::vector<std::string> gToldDisconnected;

// The close at application shutdown of an established host: the tag
// listeners hear of the context's target, the remote references are
// unresolved and the listener is aborted with the connection.
TEST_F(RTListenerTest, CloseAtShutdownEndsTheHostAndTheListener) {
    ASSERT_EQ(Start(), mgNoErr);
    wire::HTPClient& client = EstablishedHost();
    ASSERT_NE(Conn(), nullptr);
    gToldDisconnected.clear();
    // The address is a Pascal string, with its length in the first byte and the text after it;
    // only disconnections are collected.
    gRTCloseHooks.notifyTagTargetState.store([](unsigned char const* url, int32_t state) {
        if (state == kTagTargetDisconnected)
            gToldDisconnected.emplace_back(reinterpret_cast<char const*>(url + 1), url[0]);
    });
    RZBObjectReferenceMapping* const saved = gEZBObjRefMapping;
    // Lives on the stack, so the global pointer is put back right after the close, before any
    // check could leave the function.
    RZBObjectReferenceMapping mapping;
    ASSERT_EQ(mapping.AddZBObjRefPair(3, 30), 0);
    gEZBObjRefMapping = &mapping;
    // Marks the shutdown before closing; this is the case under test, in which the port is gone
    // afterwards as well as the connection.
    gNCShMemQuiting = 1;
    EXPECT_EQ(RTCloseConnection(m_protocol), mgNoErr);
    gEZBObjRefMapping = saved;
    gRTCloseHooks.notifyTagTargetState.store(nullptr);
    EXPECT_EQ(Conn(), nullptr);
    EXPECT_EQ(Port(), 0);
    EXPECT_EQ(gToldDisconnected, std::vector<std::string>{"localhost"});
    // The pair stays in the mapping and only its remote side is cleared.
    EXPECT_EQ(mapping.GetNthElt(0)->remote, 0u);
    EXPECT_TRUE(client.AwaitClose(kWaitMs));
}

// The final shutdown at application exit, as the engine's teardown calls
// it: quitting marked, the host's connection closed and the server's
// reference mapping freed.
TEST_F(RTListenerTest, ShutdownAtExitClosesTheHostAndFreesTheMapping) {
    // The protocol of the context's own behaviour, as the engine has it.
    TargetExecBehavior* behavior = new RTEmbExecBehavior();
    // The test's own reference covers the hand-over and is dropped after it. From then on the
    // context keeps the behaviour alive, and with it the protocol used below.
    behavior->AddRef();
    ASSERT_EQ(m_chain->context->SetTargetExecBehavior(&behavior, 0), mgNoErr);
    behavior->Release();
    m_protocol = m_chain->context->GetRTProtocol();
    ASSERT_NE(m_protocol, nullptr);
    wire::HTPClient& client = EstablishedHost();
    ASSERT_NE(Conn(), nullptr);
    auto const shutdown = GetMainEventServices().rtEmbShutdown;
    ASSERT_NE(shutdown, nullptr);
    RZBObjectReferenceMapping* const saved = gEZBObjRefMapping;
    // Allocated on the heap, unlike the mapping in the previous test, because the shutdown deletes
    // it and clears the global.
    gEZBObjRefMapping = new RZBObjectReferenceMapping();
    shutdown(m_chain->context);
    EXPECT_EQ(gEZBObjRefMapping, nullptr);
    gEZBObjRefMapping = saved;
    EXPECT_EQ(gNCShMemQuiting, 1);
    EXPECT_EQ(Conn(), nullptr);
    EXPECT_TRUE(client.AwaitClose(kWaitMs));
    // The fixture's behaviour was never set, so Stop would do nothing here. Setting a null
    // behaviour detaches the test's one while the context still exists, and the protocol pointer
    // is cleared because it may not be used after that.
    TargetExecBehavior* none = nullptr;
    m_chain->context->SetTargetExecBehavior(&none, 0);
    m_protocol = nullptr;
}

}  // namespace ZB_FILE_LOCAL
