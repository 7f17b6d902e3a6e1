// The VI server's own listener over loopback: start and stop per context,
// the access check and connection limit of the accept path, the service
// name at a locator of the test's own, and the request framework.
#include "server/tcp/server/TSServerStart.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "context/app/ContextServices.h"
#include "editor/events/EventPosting.h"
#include "manager/app/EventQueue.h"
#include "manager/memory/MemoryManager.h"
#include "manager/net/TCPConnections.h"
#include "manager/text/StringCPStr.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/threads/ThreadManager.h"
#include "server/base/ServerLog.h"
#include "server/net/ServiceLocator.h"
#include "server/tcp/connection/ConnInfo.h"
#include "server/tcp/server/ServerConnection.h"
#include "server/tcp/server/TCPServerRequestHandler.h"
#include "server/tcp/connection/TSServerSettings.h"
#include "server/vis/VisTestSupport.h"
#include "support/AcceptFaults.h"
#include "support/CapturedReports.h"
#include "support/TestThreads.h"
#include "wire/FakeLineServer.h"
#include "wire/VIServerClient.h"

namespace ZB_FILE_LOCAL {

constexpr uint32_t kLoopback = 0x7F000001;
// A single client wait ends after 20 s, well before Pump's default of 60 s, so a missing reply
// fails in the client's own check while the server is still being pumped.
constexpr int kWaitMs = 20000;

// Counts the entries of /proc/self/fd. The iterator holds a descriptor on that directory while it
// runs and so counts itself; this happens in every call, so two results can be compared with each
// other. An error ends the loop with what was counted so far, 0 if the directory can't be opened.
std::size_t OpenDescriptors() {
    std::error_code ec;
    std::size_t n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        ++n;
    return n;
}

// The test's thread plays the server: completions and posted procedures run only while it is
// inside Pump. Blocking client calls that need an answer therefore go through OnClientThread, or
// neither side would move on.
class ServerStartTest : public VisTest {
protected:
    // The thread, occurrence and network layers come up before the connection registry, and
    // TearDown takes them down in the opposite order. A failed ASSERT here makes gtest skip the
    // test body but still run TearDown.
    void SetUp() override {
        VisTest::SetUp();
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        ASSERT_EQ(InitOccurrences(), mgNoErr);
        NCPreInit();
        ASSERT_EQ(NCInit(), mgNoErr);
        ASSERT_EQ(TSConnRegistryCreate(), mgNoErr);
        m_allowed = gTSIncommingConnsAllowed;
        // With 0 here a greeting is answered with error 63 instead of being served, as one of the
        // tests below shows.
        gTSIncommingConnsAllowed = 1;
        // The important entries, mirrored to the debug stream without a file.
        m_loggingOn = gTS.loggingOn;
        gTS.loggingOn = 1;
        m_savedLocator = gSvcLocPort;
        // Set before the locator client is initialised and before any Start, so that publish and
        // delete requests reach the test's own locator.
        gSvcLocPort = m_locator.Port();
        ASSERT_EQ(InitServiceLocatorClient(), mgNoErr);
        m_context = m_chain->context;
        // Port 0 lets the system choose a free port, so tests can't collide on a fixed one. The
        // real number is known only after the listener exists, which is why Start returns it.
        m_context->Config().tcpPort = 0;
        SetAccess({"+127.0.0.1"});
    }
    void TearDown() override {
        // Stopping comes first, then Pump until the registry has emptied, since connections go
        // away through completions that only Pump runs. The registry and the network layer may be
        // disposed only after that.
        TSStopServer(m_context);
        EXPECT_TRUE(Pump([] { return TSRegistryCount() == 0; }));
        TSConnRegistryDispose();
        UninitServiceLocatorClient();
        gSvcLocPort = m_savedLocator;
        NCUninit();
        EndOccurrences();
        gTSIncommingConnsAllowed = m_allowed;
        gTS.loggingOn = m_loggingOn;
        VisTest::TearDown();
    }

    // Replaces the whole access list, so a test that calls this again drops the entry from SetUp.
    // Call it before the peer in question connects.
    void SetAccess(std::vector<std::string> const& entries) {
        CPStrHandle& text = m_context->Config().tcpAccess;
        // A context without a list gets a cleared handle of just the four count bytes, which is a
        // list of 0 strings.
        if (!text)
            text = reinterpret_cast<CPStrHandle>(DSNewHClr(sizeof(int32_t)));
        ASSERT_NE(text, nullptr);
        CPStrEmpty(text);
        for (std::string const& e : entries) {
            unsigned char p[256] = {static_cast<unsigned char>(e.size())};
            std::copy(e.begin(), e.end(), p + 1);
            // The present size serves as the insert position, so entries are appended and keep the
            // caller's order.
            ASSERT_EQ(CPStrInsert(text, p, CPStrSize(*text)), mgNoErr);
        }
    }
    // Uses EXPECT, as gtest's ASSERT macros can't return from a function with a result. Callers
    // that depend on the port go on after a failure here.
    uint16_t Start() {
        EXPECT_EQ(TSSwitchServer(m_context, 1), mgNoErr);
        EXPECT_NE(m_context->Listener().connection, 0u);
        return m_context->Listener().port;
    }
    // Runs the socket completions and the posted procedures until done.
    bool Pump(std::function<bool()> const& done, int ms = 60000) {
        // One round runs the waiting occurrences first and then drains the event queue, so a
        // procedure posted by a completion runs in the same round.
        auto const between = [] {
            OccurProcessCurrentGroup();
            WEvent e;
            // Events of other kinds are taken off the queue and dropped. For a posted procedure
            // data[0] is its address and data[1] to data[4] are its arguments; an address of 0 is
            // skipped.
            while (WGetNextEvent(&e))
                if (e.what == kWEvProcCall)
                    if (auto const proc = reinterpret_cast<WPostedProc>(e.data[0]))
                        proc(e.data[1], e.data[2], e.data[3], e.data[4]);
        };
        return WaitFor(done, std::chrono::milliseconds(ms), between, std::chrono::microseconds(200));
    }
    // The body on its own thread while this one serves.
    void OnClientThread(std::function<void()> const& body) {
        // A failed ASSERT inside the body returns from the body only, so done is still set and
        // Pump ends promptly. The test itself then continues after this call.
        std::atomic<bool> done{false};
        std::thread t([&] {
            body();
            done = true;
        });
        EXPECT_TRUE(Pump([&] { return done.load(); }));
        // Joined even if Pump ran out of time, because the thread uses done and body by reference
        // and both must outlive it.
        t.join();
    }
    // The name's length comes from its count, not from a terminating zero. It is escaped in the
    // same way as in the locator's request lines, so tests can compare the two directly.
    std::string EscapedServiceName() {
        LStr const* const* const name = m_context->GetServiceName();
        return SvcLocEscape(std::string(reinterpret_cast<char const*>((*name)->str), (*name)->cnt));
    }

    ZBContext* m_context = nullptr;
    wire::FakeLineServer m_locator;
    CapturedReports m_reports;

private:
    int32_t m_allowed = 0;
    int32_t m_loggingOn = 0;
    uint16_t m_savedLocator = 0;
};

TEST_F(ServerStartTest, ThePortChosenBySystemServesGreetingsAndIsReported) {
    uint16_t const port = Start();
    ASSERT_NE(port, 0);
    EXPECT_EQ(TSGetServerPort(m_context), port);
    unsigned char text[256] = {};
    EXPECT_NE(TSGetServerStatus(m_context, text), 0);
    // The status text is a length byte and then the characters, so text[0] gives the length and
    // the text starts at text + 1.
    EXPECT_NE(std::string(reinterpret_cast<char*>(text + 1), text[0]).find(std::to_string(port)), std::string::npos);
    // On again: nothing changes.
    EXPECT_EQ(TSSwitchServer(m_context, 1), mgNoErr);
    // A second start would show as a new port here, as the configured port is 0 and the system
    // would choose again.
    EXPECT_EQ(m_context->Listener().port, port);
    OnClientThread([&] {
        // Two clients one after the other: the second is served only if the listener went on
        // waiting after its first accept.
        for (int i = 0; i < 2; ++i) {
            wire::VIServerClient client;
            ASSERT_TRUE(client.Connect(kLoopback, port, kWaitMs));
            auto const reply = client.Handshake(kWaitMs);
            ASSERT_TRUE(reply.has_value());
            EXPECT_EQ(reply->header.error, 0);
        }
    });
    EXPECT_TRUE(m_reports.contains("CONNECTION ACCEPTED; client=\"127.0.0.1\" (127.0.0.1)"));
}

TEST_F(ServerStartTest, APeerTheListRefusesIsClosedWithoutAByteAndLogged) {
    // The only entry is now another address, so the loopback peer matches nothing on the list.
    SetAccess({"+10.1.2.3"});
    uint16_t const port = Start();
    OnClientThread([&] {
        wire::VIServerClient client;
        // Connecting succeeds even for a refused peer: the system completes the TCP connection
        // before the server accepts it and looks at the address.
        ASSERT_TRUE(client.Connect(kLoopback, port, kWaitMs));
        client.Greet(5, wire::GreetingBody(11));
        EXPECT_TRUE(client.AwaitClose(kWaitMs));
        // An empty record separates this refusal from an error reply: the peer learns nothing but
        // the close.
        EXPECT_TRUE(client.Record().empty());
    });
    EXPECT_TRUE(m_reports.contains("CONNECTION FAILED; err=1032; client=\"\" (127.0.0.1)"));
    EXPECT_EQ(TSRegistryCount(), 0);
}

TEST_F(ServerStartTest, AGreetingBeforeStartUpHasFinishedIsRefusedWith63) {
    // Changed before Start, so the listener runs but start-up counts as unfinished. Unlike a peer
    // refused by the list, this one gets a reply, and the connection is closed after it.
    gTSIncommingConnsAllowed = 0;
    uint16_t const port = Start();
    OnClientThread([&] {
        wire::VIServerClient client;
        ASSERT_TRUE(client.Connect(kLoopback, port, kWaitMs));
        auto const reply = client.Handshake(kWaitMs);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->header.error, 63);
        EXPECT_TRUE(client.AwaitClose(kWaitMs));
    });
}

TEST_F(ServerStartTest, TheServiceNameIsPublishedWithTheBoundPortAndWithdrawnAtStop) {
    uint16_t const port = Start();
    // The request may reach the locator's thread later than Start returns, so it is waited for
    // before the list of requests is read.
    ASSERT_TRUE(m_locator.WaitForRequests(1, kWaitMs));
    std::string const name = EscapedServiceName();
    EXPECT_NE(name.find("VI%20Server"), std::string::npos);
    std::string const published = m_locator.Requests()[0];
    EXPECT_EQ(published.rfind("GET publish?" + name + "=", 0), 0u) << published;
    // The published content is escaped as a whole, line end included, so the expected piece has to
    // go through the same function.
    EXPECT_NE(published.find(SvcLocEscape("Port=" + std::to_string(port) + "\r\n")), std::string::npos);
    EXPECT_EQ(SvcLocRegisteredNames().size(), 1u);
    EXPECT_EQ(TSSwitchServer(m_context, 0), mgNoErr);
    ASSERT_TRUE(m_locator.WaitForRequests(2, kWaitMs));
    // Index 1 is the second request overall: the publish from Start was number 0.
    EXPECT_EQ(m_locator.Requests()[1], "GET delete?" + name + "\r\n\r\n");
    EXPECT_TRUE(SvcLocRegisteredNames().empty());
}

// The context's setter reaches the locator through the hook the server
// installs at start-up: the old name is withdrawn, the new one published.
TEST_F(ServerStartTest, ARenamedServiceIsWithdrawnAndPublishedAnew) {
    // The hooks are shared by the whole process, so a copy is kept here and put back at the end of
    // the test.
    ContextServices const saved = GetContextServices();
    GetContextServices().registerServiceName = TSRegisterServiceName;
    uint16_t const port = Start();
    ASSERT_TRUE(m_locator.WaitForRequests(1, kWaitMs));
    std::string const old = EscapedServiceName();
    LStr** name = LStrOf("Lab/Bench 2").release();
    ASSERT_EQ(m_context->SetServiceName(&name), mgNoErr);
    // Three in all: the publish from Start, the delete of the old name and the publish of the new
    // one, in that order.
    ASSERT_TRUE(m_locator.WaitForRequests(3, kWaitMs));
    auto const requests = m_locator.Requests();
    EXPECT_EQ(requests[1], "GET delete?" + old + "\r\n\r\n");
    // The slash becomes %2F and the space %20 in the request, while the list of registered names
    // below keeps the plain spelling.
    EXPECT_EQ(requests[2].rfind("GET publish?Lab%2FBench%202=", 0), 0u) << requests[2];
    EXPECT_NE(requests[2].find(SvcLocEscape("Port=" + std::to_string(port))), std::string::npos);
    EXPECT_EQ(SvcLocRegisteredNames(), std::vector<std::string>{"Lab/Bench 2"});
    GetContextServices() = saved;
}

TEST_F(ServerStartTest, StoppingClosesTheConnectionsAndARestartListensAnew) {
    uint16_t const first = Start();
    // Declared outside the client thread's body so that the connection stays open across the
    // restart and the second body can read from it.
    wire::VIServerClient client;
    OnClientThread([&] {
        ASSERT_TRUE(client.Connect(kLoopback, first, kWaitMs));
        ASSERT_TRUE(client.Handshake(kWaitMs).has_value());
    });
    ASSERT_TRUE(Pump([] { return TSServerConnCount() == 1; }));
    EXPECT_EQ(TSRestartContextServer(m_context), mgNoErr);
    // Read again after the restart: with port 0 configured the new listener may have a different
    // number.
    uint16_t const second = m_context->Listener().port;
    ASSERT_NE(m_context->Listener().connection, 0u);
    OnClientThread([&] {
        // The old connection isn't simply cut: a bye message from the server is there to be read
        // first.
        auto const bye = client.Receive(kWaitMs);
        ASSERT_TRUE(bye.has_value());
        EXPECT_EQ(bye->header.messageId, wire::kMsgServerBye);
        wire::VIServerClient again;
        ASSERT_TRUE(again.Connect(kLoopback, second, kWaitMs));
        EXPECT_TRUE(again.Handshake(kWaitMs).has_value());
    });
    EXPECT_TRUE(m_reports.contains("Turning off server. port=" + std::to_string(first)));
}

TEST_F(ServerStartTest, APortInUseLeavesTheServerOffWithItsError) {
    NetAddr params;
    NCListenParamsInit(&params, 0);
    MagicCookie_t other = 0;
    uint16_t taken = 0;
    // The test's own listener occupies a port the system chose and reports it in taken, so the
    // server's attempt on that port must fail.
    ASSERT_EQ(NCCreateListener2(&params, &other, 0, &taken), mgNoErr);
    m_context->Config().tcpPort = taken;
    MgErr const err = TSSwitchServer(m_context, 1);
    EXPECT_NE(err, mgNoErr);
    EXPECT_EQ(m_context->Listener().connection, 0u);
    // Without a listener the configured port is reported, here the one set above.
    EXPECT_EQ(TSGetServerPort(m_context), taken);
    unsigned char text[256] = {};
    // The result 0 means off, and the text names the error that TSSwitchServer returned.
    EXPECT_EQ(TSGetServerStatus(m_context, text), 0);
    EXPECT_NE(std::string(reinterpret_cast<char*>(text + 1), text[0]).find(std::to_string(err)), std::string::npos);
    EXPECT_TRUE(m_reports.contains("TSSetServerStatus: Failed to Created Listener on Port " + std::to_string(taken)));
    NCClose(other);
}

TEST_F(ServerStartTest, APeerBeyondTheConnectionLimitIsClosedAndLogged) {
    uint16_t const port = Start();
    constexpr int kLimit = 64;
    std::vector<std::unique_ptr<wire::VIServerClient>> clients;
    OnClientThread([&] {
        for (int i = 0; i < kLimit; ++i) {
            // The vector keeps every client alive after the thread has ended; a client destroyed
            // in the loop would free its place under the limit.
            clients.push_back(std::make_unique<wire::VIServerClient>());
            ASSERT_TRUE(clients.back()->Connect(kLoopback, port, kWaitMs));
            ASSERT_TRUE(clients.back()->Handshake(kWaitMs).has_value()) << i;
        }
    });
    // Each client has completed its handshake, so all 64 are already counted and no further Pump
    // is needed.
    ASSERT_EQ(TSServerConnCount(), kLimit);
    OnClientThread([&] {
        wire::VIServerClient extra;
        ASSERT_TRUE(extra.Connect(kLoopback, port, kWaitMs));
        extra.Greet(5, wire::GreetingBody(11));
        EXPECT_TRUE(extra.AwaitClose(kWaitMs));
        EXPECT_TRUE(extra.Record().empty());
    });
    EXPECT_TRUE(m_reports.contains("CONNECTION FAILED; limit=64 reached"));
    EXPECT_EQ(TSServerConnCount(), kLimit);
}

// An accept that fails while no wait is armed (the next wait is posted to
// the event loop after each accept): the wait goes on past it, and the peer
// behind it and the next one are served.
TEST_F(ServerStartTest, AnAcceptFailedWhileNoWaitIsArmedLeavesTheListenerServing) {
    uint16_t const port = Start();
    // Unlike Pump, this runs the occurrences but leaves the event queue alone. The next wait,
    // which is posted there, therefore stays unarmed for as long as the test needs.
    auto const runOccurrences = [](std::function<bool()> const& done) {
        return WaitFor(done, std::chrono::milliseconds(kWaitMs), OccurProcessCurrentGroup,
                       std::chrono::microseconds(200));
    };
    for (int const sysErr : {EMFILE, ENFILE, ECONNABORTED}) {
        SCOPED_TRACE(sysErr);
        // The clients of the previous round close at the end of the loop body; their connections
        // must be gone, or the count of 1 below could mean one of them.
        ASSERT_TRUE(Pump([] { return TSServerConnCount() == 0; }));
        wire::VIServerClient first, second, next;
        ASSERT_TRUE(first.Connect(kLoopback, port, kWaitMs));
        // Accepted, with the next wait still posted.
        ASSERT_TRUE(runOccurrences([] { return TSServerConnCount() == 1; }));
        {
            accept_faults::FailedAccepts failing(1, sysErr);
            ASSERT_TRUE(second.Connect(kLoopback, port, kWaitMs));
            // Left() reaching 0 shows that the injected failure was really used up. The block then
            // ends the fault, so later accepts behave normally.
            ASSERT_TRUE(runOccurrences([&] { return failing.Left() == 0; }));
        }
        // Pump inside this call runs the event queue again, which arms the posted wait; only now
        // can the second peer be accepted.
        OnClientThread([&] {
            for (wire::VIServerClient* c : {&first, &second}) {
                auto const reply = c->Handshake(kWaitMs);
                ASSERT_TRUE(reply.has_value());
                EXPECT_EQ(reply->header.error, 0);
            }
            ASSERT_TRUE(next.Connect(kLoopback, port, kWaitMs));
            auto const reply = next.Handshake(kWaitMs);
            ASSERT_TRUE(reply.has_value());
            EXPECT_EQ(reply->header.error, 0);
        });
        EXPECT_NE(m_context->Listener().connection, 0u);
    }
}

// Peers that connect and never greet fill the connection limit, so that
// the next peer is closed at once, only until the greeting deadline.
TEST_F(ServerStartTest, SilentPeersFillingTheLimitAreClosedAtTheGreetingDeadline) {
    constexpr int kDeadlineMs = 2000;
    m_config.SetLong("server.tcp.greetingTimeoutMs", kDeadlineMs);
    uint16_t const port = Start();
    int32_t const limit = TSMaxConnections();
    std::vector<std::unique_ptr<wire::VIServerClient>> silent;
    // Taken before the first connection, so no greeting deadline can begin earlier. The later
    // check that at least 2000 ms have passed rests on this.
    auto const started = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < limit; ++i) {
        silent.push_back(std::make_unique<wire::VIServerClient>());
        ASSERT_TRUE(silent.back()->Connect(kLoopback, port, kWaitMs)) << i;
    }
    ASSERT_TRUE(Pump([&] { return TSServerConnCount() == limit; }));
    // Guards the test's own premise: if filling the limit took longer than the deadline, the first
    // peers could already be closed and the extra one might be let in.
    ASSERT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(kDeadlineMs));
    OnClientThread([&] {
        wire::VIServerClient extra;
        ASSERT_TRUE(extra.Connect(kLoopback, port, kWaitMs));
        EXPECT_TRUE(extra.AwaitClose(kWaitMs));
        EXPECT_TRUE(extra.Record().empty());
    });
    // Nothing is sent or closed by the silent clients, so the count falls to 0 only through the
    // server's deadline.
    EXPECT_TRUE(Pump([] { return TSServerConnCount() == 0; }));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(kDeadlineMs));
    EXPECT_TRUE(m_reports.contains("NO GREETING WITHIN " + std::to_string(kDeadlineMs) + " ms"));
    OnClientThread([&] {
        for (auto const& c : silent)
            EXPECT_TRUE(c->AwaitClose(kWaitMs));
        // A normal handshake after the deadline shows that the places under the limit are free
        // again.
        wire::VIServerClient next;
        ASSERT_TRUE(next.Connect(kLoopback, port, kWaitMs));
        auto const reply = next.Handshake(kWaitMs);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->header.error, 0);
    });
}

// A greeted peer that sends nothing, not even a ping, is closed after the
// idle time-out; one that pings more often stays.
TEST_F(ServerStartTest, AGreetedPeerSilentPastTheIdleTimeOutIsClosedAndOneThatPingsStays) {
    constexpr int kIdleMs = 400;
    m_config.SetLong("server.tcp.idleTimeoutMs", kIdleMs);
    uint16_t const port = Start();
    OnClientThread([&] {
        wire::VIServerClient idle, pinging;
        for (wire::VIServerClient* c : {&idle, &pinging}) {
            ASSERT_TRUE(c->Connect(kLoopback, port, kWaitMs));
            ASSERT_TRUE(c->Handshake(kWaitMs).has_value());
        }
        auto const greeted = std::chrono::steady_clock::now();
        // Runs for 3 * 400 = 1200 ms with a ping about every 100 ms, a quarter of the idle time.
        // The pinging peer thus outlives several time-outs while the idle one sends nothing. The
        // uid grows each time so that a pong is matched to its own ping.
        for (uint32_t uid = 1; std::chrono::steady_clock::now() - greeted < std::chrono::milliseconds(3 * kIdleMs);
             ++uid) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kIdleMs / 4));
            ASSERT_TRUE(pinging.Ping(uid));
            auto const pong = pinging.AwaitUid(uid, kWaitMs);
            ASSERT_TRUE(pong.has_value());
            EXPECT_EQ(pong->header.messageId, 33u);
        }
        EXPECT_TRUE(idle.AwaitClose(kWaitMs));
        EXPECT_FALSE(pinging.PeerClosed());
    });
    EXPECT_TRUE(m_reports.contains("NO MESSAGE WITHIN " + std::to_string(kIdleMs) + " ms"));
}

// A request kind of the test's own on message 3: its body must be 4 bytes.
class ProbeRequest final : public TCPServerRequestHandler {
public:
    using TCPServerRequestHandler::TCPServerRequestHandler;
    // Static, as the framework creates the handler through Make and the test never holds the
    // object. The counter is atomic so that it can be read from either thread.
    static inline std::atomic<int> s_executed{0};
    static inline bool s_immediate = true;

    bool CanExecuteImmediatelySelf() override { return s_immediate; }
    int32_t ExecuteSelf() override {
        ++s_executed;
        error = mgArgErr;
        // The text carries its length, 4, in front. The literal is split because "\x04d" would be
        // read as one longer hex escape, d being a hex digit.
        RespondWithError(reinterpret_cast<unsigned char const*>("\x04" "done"));
        return 0;
    }
    // Setting error marks the body as bad: the request is then answered with 42 and ExecuteSelf
    // isn't called, as the first framework test checks.
    void InflateFromFlat() override {
        if (!body || DSGetHandleSize(body) != 4)
            error = 42;
    }
    // Has the form TSSetRequestFactory takes. The reply's message id is passed in by the
    // framework, and the connection is handed on by its id, not as a pointer, so a handler has to
    // resolve it again when it answers.
    static TCPServerRequestHandler* Make(ConnInfo* c, int32_t reply) {
        return new ProbeRequest(c->conn, c->header.uniqueId, static_cast<ServerConnection*>(c)->Context(),
                                c->receiveBuffer, reply);
    }
};

class RequestFrameworkTest : public ServerStartTest {
protected:
    void SetUp() override {
        ServerStartTest::SetUp();
        TSSetRequestFactory(3, ProbeRequest::Make);
        // These statics outlive a single test, so each one starts from the same values.
        ProbeRequest::s_executed = 0;
        ProbeRequest::s_immediate = true;
    }
    void TearDown() override {
        // Unregistered before the base class stops the server, so message 3 has no handler of this
        // test in later ones.
        TSSetRequestFactory(3, nullptr);
        ServerStartTest::TearDown();
    }
};

TEST_F(RequestFrameworkTest, ABodyThatDoesNotParseIsAnsweredAtOnceWithItsUid) {
    // Even a request that may not run at once gets its parse error back without being executed.
    ProbeRequest::s_immediate = false;
    uint16_t const port = Start();
    OnClientThread([&] {
        wire::VIServerClient client;
        ASSERT_TRUE(client.Connect(kLoopback, port, kWaitMs));
        ASSERT_TRUE(client.Handshake(kWaitMs).has_value());
        // Two bytes instead of four, so InflateFromFlat sets 42. The uid uses the high bits too,
        // to show that it comes back whole.
        ASSERT_TRUE(client.Send(0, 3, 0xABCD0001u, wire::Bytes{1, 2}));
        auto const reply = client.AwaitUid(0xABCD0001u, kWaitMs);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->header.messageId, 13u);
        EXPECT_EQ(reply->header.error, 42);
        EXPECT_TRUE(reply->body.empty());
    });
    EXPECT_EQ(ProbeRequest::s_executed.load(), 0);
}

TEST_F(RequestFrameworkTest, ARequestThatMayNotRunAtOnceRunsFromThePostedEvent) {
    for (bool const immediate : {true, false}) {
        ProbeRequest::s_immediate = immediate;
        ProbeRequest::s_executed = 0;
        uint16_t const port = Start();
        OnClientThread([&] {
            wire::VIServerClient client;
            ASSERT_TRUE(client.Connect(kLoopback, port, kWaitMs));
            ASSERT_TRUE(client.Handshake(kWaitMs).has_value());
            // Four bytes pass InflateFromFlat, so this time ExecuteSelf runs and answers with
            // mgArgErr, seen below as 1, and its text.
            ASSERT_TRUE(client.Send(0, 3, 77, wire::Bytes{0, 0, 0, 1}));
            auto const reply = client.AwaitUid(77, kWaitMs);
            ASSERT_TRUE(reply.has_value());
            EXPECT_EQ(reply->header.error, 1);
            EXPECT_EQ(wire::ErrorDetail(*reply), "done");
        });
        EXPECT_EQ(ProbeRequest::s_executed.load(), 1) << immediate;
        // Each round needs a listener of its own: starting a server that is already on changes
        // nothing. The registry is emptied before the next Start.
        TSStopServer(m_context);
        ASSERT_TRUE(Pump([] { return TSRegistryCount() == 0; }));
    }
}

TEST_F(RequestFrameworkTest, ARequestWhoseConnectionHasGoneSendsNothing) {
    // No connection has this id, so every lookup fails. With no peer to ask, GetPeerVersion
    // answers 11.
    ProbeRequest request(0x7FFFFFF0u, 5, m_context, nullptr, 13);
    request.error = 1;
    EXPECT_EQ(request.Execute(), 0);
    EXPECT_EQ(request.ResolveConnection(), nullptr);
    EXPECT_EQ(request.GetPeerVersion(), 11);
    EXPECT_TRUE(m_reports.contains("TCPServerRequestHandler::ResolveConnection : couldn't resolve conn "));
}

TEST_F(ServerStartTest, FortyEightClientsGreetAndCloseWhileTheServerRestarts) {
    uint16_t port = Start();
    // Written by the serving thread after the restart while the client threads read it, hence
    // atomic.
    std::atomic<uint16_t> current{port};
    std::atomic<int> answered{0}, closedWithoutAnswer{0}, finished{0};
    constexpr int kClients = 48, kRounds = 20;
    int32_t const startCount = TSRegistryCount();
    // Both baselines are taken after Start, so they include the listener, and before any client
    // exists.
    std::size_t const startFds = OpenDescriptors();
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i)
        threads.emplace_back([&] {
            for (int r = 0; r < kRounds; ++r) {
                wire::VIServerClient client;
                // A client may still hold the old port between the closing of the old listener and
                // the store of the new one. That is an accepted outcome, and the round is just
                // counted.
                if (!client.Connect(kLoopback, current.load(), kWaitMs)) {
                    ++closedWithoutAnswer;
                    continue;
                }
                auto const reply = client.Handshake(kWaitMs);
                // A handshake cut off by the restart is fine as long as the connection really
                // closes; a client left hanging open fails.
                if (reply && reply->header.error == 0)
                    ++answered;
                else
                    EXPECT_TRUE(client.PeerClosed() || client.AwaitClose(kWaitMs));
                client.Close();
            }
            ++finished;
        });
    bool restarted = false;
    EXPECT_TRUE(Pump([&] {
        // A quarter of 48 * 20 = 960 rounds is 240, so the restart happens once more than 240
        // answers are in, with many clients still busy. Being in Pump's condition, it runs on the
        // serving thread.
        if (!restarted && answered.load() > kClients * kRounds / 4) {
            EXPECT_EQ(TSRestartContextServer(m_context), mgNoErr);
            current = m_context->Listener().port;
            restarted = true;
        }
        return finished.load() == kClients;
    }));
    for (std::thread& t : threads)
        t.join();
    EXPECT_TRUE(restarted);
    EXPECT_GT(answered.load(), 0);
    // Closing goes on after the clients have finished, so the end state is pumped for, not checked
    // once. Fewer descriptors than at the start are accepted too.
    EXPECT_TRUE(Pump([&] { return TSRegistryCount() == startCount && OpenDescriptors() <= startFds; }))
        << OpenDescriptors() << " descriptors, " << startFds << " at the start";
}

}  // namespace ZB_FILE_LOCAL
