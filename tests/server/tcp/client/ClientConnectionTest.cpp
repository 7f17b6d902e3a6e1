// This engine's client connection talking to its own server over loopback:
// the greeting, replies matched to the waiting requests by unique id, and
// the goodbye; and the connection checks of a server connection whose peer
// stays silent.
#include <sys/mman.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "manager/config/ZBConfigSettings.h"
#include "server/base/AsyncRef.h"
#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/message/TCPServerPacket.h"
#include "server/tcp/connection/TSWritePump.h"
#include "server/tcp/VIServerTestSupport.h"

namespace ZB_FILE_LOCAL {

// Finished on the socket layer's thread, read on the test's: the flag is set
// last, so the fields are seen once it is.
struct Outcome {
    // Atomic because the pump predicates poll it from the test's thread while the socket layer's
    // thread may be storing it.
    std::atomic<bool> finished{false};
    int err = -1;
    std::string detail;
    bool withConnection = false;
};

// Stands in for a real request: instead of acting on the reply, Finish copies what it is given
// into the test's Outcome, so the test can look at the result without touching the request again.
class RecordingRef : public AsyncRef {
public:
    RecordingRef(AppRefCore* owner, Outcome* out) : AsyncRef(owner), m_out(out) {}
    void UserCancel() override {}
    void Finish(int err, unsigned char* text, void* conn) override {
        m_out->err = err;
        // The text is length-prefixed: text[0] holds the count and the characters start at text +
        // 1, with no terminator to rely on. A null text is recorded as an empty string.
        m_out->detail = text ? std::string(reinterpret_cast<char const*>(text + 1), text[0]) : std::string();
        m_out->withConnection = conn != nullptr;
        m_out->finished.store(true);
    }
    char const* GetClassString() const override { return "RecordingRef"; }

private:
    // Not owned. The Outcome must outlive the request, which is why the tests close the
    // connection, and so finish what still waits, before their locals go.
    Outcome* m_out;
};

// A recording request at a chosen address; its delete leaves the memory to
// the test.
class PlacedRef final : public RecordingRef {
public:
    using RecordingRef::RecordingRef;
    static void* operator new(std::size_t, void* at) { return at; }
    // The language calls this form only when the constructor throws during the placement new
    // above.
    static void operator delete(void*, void*) {}
    // A plain delete expression picks this one. It must stay empty: the memory came from mmap, not
    // the heap, and the test unmaps it itself.
    static void operator delete(void*) {}
};

// One page at exactly the address; null when the address space has none.
void* PageAt(uintptr_t address) {
    // MAP_FIXED_NOREPLACE makes the call fail when something is already mapped there, where
    // MAP_FIXED would silently replace it.
    void* const p = mmap(reinterpret_cast<void*>(address), 4096, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    // A kernel that doesn't know the flag takes the address as a mere hint and may map elsewhere;
    // such a page is of no use here and is given back.
    if (p != reinterpret_cast<void*>(address)) {
        munmap(p, 4096);
        return nullptr;
    }
    return p;
}

class ClientConnectionTest : public VIServerTest {
protected:
    // A connected client connection that has sent the engine's greeting.
    ClientConnection* Connect() {
        NetAddr remote;
        std::memset(&remote, 0, sizeof remote);
        remote.ip = kLoopbackIP;
        remote.port = m_port;
        MagicCookie_t socket = 0;
        // EXPECT rather than ASSERT throughout this helper: ASSERT returns without a value, which
        // a function returning a pointer can't do.
        EXPECT_EQ(NCBlockingConnect(nullptr, &remote, kClientWaitMs, &socket), mgNoErr);
        auto* const c = new ClientConnection(reinterpret_cast<unsigned char const*>("\x09localhost"), kLoopbackIP,
                                             m_port, 0, &m_chain->context->App());
        // The socket and the idle state have to be in place before the connection is registered
        // and its first header read starts.
        c->nc = socket;
        c->state = kConnIdle;
        EXPECT_NE(TSRegisterConnection(c), 0u);
        TSStartHeaderRead(c);
        TCPServerPacket packet;
        // Run twice over the same words: the first pass sizes the packet, AllocatePacket then
        // provides the memory, and the second pass fills it. Both passes must put the same words.
        // The first four are the header, with unique id 6 and body length 8; the body is 11 and 0,
        // two words of four bytes each.
        auto const put = [&] {
            for (uint32_t word : {0u, 0u, 6u, 8u, 11u, 0u})
                packet.PutLong(word);
        };
        put();
        EXPECT_EQ(packet.AllocatePacket(), mgNoErr);
        put();
        c->writeQueue.Enqueue(c->AllocNewQueElement(&packet), 0, 0, nullptr);
        EXPECT_EQ(TSStartWriteIfIdle(c), mgNoErr);
        return c;
    }
    // Appends to the application's list of pending requests. Walking the links rather than the
    // nodes lets an empty list need no special case: link then still points at the head.
    AsyncRef* Waiting(Outcome* out) {
        auto* const ref = new RecordingRef(&m_chain->context->App(), out);
        AsyncRef** link = &m_chain->context->App().PendingRefs();
        while (*link)
            link = &(*link)->next;
        *link = ref;
        return ref;
    }
};

TEST_F(ClientConnectionTest, GreetsMatchesRepliesToWaitingRequestsAndSaysGoodbye) {
    ClientConnection* c = Connect();
    // Copied now because c must not be used once the connection has closed, while the lookup at
    // the end still needs the cookie.
    MagicCookie_t const cookie = c->conn;
    ASSERT_TRUE(Pump([&] { return c->greetingDone != 0; }));
    EXPECT_EQ(c->peerVersion, 11);
    EXPECT_EQ(c->timersArmed, 1);
    Outcome cast, unknown, left;
    AsyncRef* const castRef = Waiting(&cast);
    AsyncRef* const unknownRef = Waiting(&unknown);
    Waiting(&left);
    EXPECT_EQ(TSSendMessage(c, kTSTypeCastProjRefSend, ClientConnection::UniqueIdOf(castRef), nullptr), mgNoErr);
    EXPECT_EQ(TSSendMessage(c, 61, ClientConnection::UniqueIdOf(unknownRef), nullptr), mgNoErr);
    ASSERT_TRUE(Pump([&] { return cast.finished && unknown.finished; }));
    EXPECT_EQ(cast.err, 1043) << "no project reference to cast";
    EXPECT_EQ(unknown.err, 1091);
    // No reply has named this request, so answers to the other two must leave it waiting; only the
    // close finishes it, with error 1.
    EXPECT_FALSE(left.finished);
    // A reply naming no waiting request is only logged.
    EXPECT_EQ(TSSendMessage(c, 61, 0x5A5A5A5A, nullptr), mgNoErr);
    EXPECT_EQ(TSSendMessage(c, kTSPingSend, 3, nullptr), mgNoErr);
    ASSERT_TRUE(Pump([&] { return m_reports.contains("Bad uniqueID"); }));
    EXPECT_EQ(TSCloseConnection(c, 0), 0);
    ASSERT_TRUE(Pump([&] { return TSRegistryCount() == 0; }));
    EXPECT_EQ(TSFindConnection(cookie), nullptr);
    EXPECT_TRUE(left.finished);
    EXPECT_EQ(left.err, 1);
}

TEST_F(ClientConnectionTest, RequestsWhoseAddressesShareTheirLowWordGetTheirOwnReplies) {
    if (sizeof(void*) < sizeof(uint64_t))
        GTEST_SKIP() << "addresses that share their low word need 64-bit pointers";
    // The addresses are 0x200000000000 and 0x200100000000. Their low 32 bits are both zero, so an
    // id cut from the low word alone would be the same for the two requests.
    constexpr uint64_t kLow = uint64_t{0x2000} << 32;
    constexpr uint64_t kHigh = kLow + (uint64_t{1} << 32);
    void* const low = PageAt(static_cast<uintptr_t>(kLow));
    void* const high = PageAt(static_cast<uintptr_t>(kHigh));
    // One page may have been mapped without the other, so each is unmapped on its own before
    // skipping.
    if (!low || !high) {
        if (low)
            munmap(low, 4096);
        if (high)
            munmap(high, 4096);
        GTEST_SKIP() << "the two pages could not be mapped";
    }
    ClientConnection* c = Connect();
    ASSERT_TRUE(Pump([&] { return c->greetingDone != 0; }));
    Outcome first, second;
    AppRefCore& app = m_chain->context->App();
    AsyncRef* const a = new (low) PlacedRef(&app, &first);
    AsyncRef* const b = new (high) PlacedRef(&app, &second);
    // The first request stands ahead of the one being answered, so a match by low word would reach
    // it first and show up as the wrong request finishing. Setting the head outright presumes that
    // the list is empty.
    a->next = b;
    app.PendingRefs() = a;
    EXPECT_NE(ClientConnection::UniqueIdOf(a), ClientConnection::UniqueIdOf(b));
    EXPECT_EQ(TSSendMessage(c, 61, ClientConnection::UniqueIdOf(b), nullptr), mgNoErr);
    // Waits for either request, so that a misdirected reply ends the wait and fails the checks
    // below instead of running out the time.
    ASSERT_TRUE(Pump([&] { return first.finished || second.finished; }));
    EXPECT_TRUE(second.finished) << "the reply is the second request's";
    EXPECT_FALSE(first.finished);
    EXPECT_EQ(TSCloseConnection(c, 0), 0);
    ASSERT_TRUE(Pump([&] { return TSRegistryCount() == 0; }));
    EXPECT_TRUE(first.finished && second.finished);
    // The requests live inside the two pages, so the list must have let go of them before the
    // pages are unmapped.
    EXPECT_EQ(app.PendingRefs(), nullptr);
    munmap(low, 4096);
    munmap(high, 4096);
}

TEST_F(VIServerTest, ChecksWaitOnOnePingAndFailWith1130WhenThePeerIsSilent) {
    int32_t const savedDelay = gZBConfigSettings.token336, savedTimeout = gZBConfigSettings.token337;
    // Set before the client connects: the connection takes its ping delay and timeout from here,
    // and SetPingParams later hands back 100000 and 50 as the old values.
    gZBConfigSettings.token336 = 100000;
    gZBConfigSettings.token337 = 50;
    std::atomic<bool> greeted{false}, checked{false}, paramsSet{false};
    MethAsyncRef* first = nullptr;
    MethAsyncRef* second = nullptr;
    // Starts at -1 so that any value from 0 up means the callback has run.
    std::atomic<int> firstErr{-1};
    int32_t oldDelay = 0, oldTimeout = 0, pingDelay = 0, pingTimeout = 0;
    // Everything on the connection runs on the engine's thread while the
    // client is still connected: its close removes the connection.
    onPump = [&] {
        // Called over and over, so it works in phases: nothing until the client has greeted, then
        // the two checks once, then the new ping parameters once the first check has failed.
        ServerConnection* const conn = LastConnection();
        if (!conn || !greeted)
            return;
        if (checked) {
            if (firstErr >= 0 && !paramsSet) {
                int32_t const newDelay = -1, newTimeout = 0;
                EXPECT_EQ(conn->SetPingParams(&newDelay, &newTimeout, &oldDelay, &oldTimeout), mgNoErr);
                pingDelay = conn->pingDelay;
                pingTimeout = conn->pingTimeout;
                paramsSet = true;
            }
            return;
        }
        conn->StartPolling();
        CheckConnAsyncRef* a = nullptr;
        CheckConnAsyncRef* b = nullptr;
        EXPECT_EQ(conn->SendPing(&a), mgNoErr);
        // A ping is already under way, so this check joins it and gets the same request back; the
        // client sees a single ping frame.
        EXPECT_EQ(conn->SendPing(&b), mgNoErr);
        first = a;
        second = b;
        if (a)
            a->SetCallback(
                [](MethAsyncRef* ref, void* data) {
                    static_cast<std::atomic<int>*>(data)->store(ref->error);
                },
                &firstErr);
        EXPECT_EQ(conn->pingState, kTSPingSent);
        checked = true;
    };
    RunClient([&](wire::VIServerClient& c) {
        EXPECT_TRUE(c.Handshake(kClientWaitMs).has_value());
        greeted = true;
        std::optional<wire::Frame> ping = c.Receive(kClientWaitMs);
        EXPECT_TRUE(ping && ping->header.messageId == 32 && ping->header.uniqueId == 0);
        // The client has read the ping but deliberately leaves it unanswered until the check has
        // failed.
        EXPECT_TRUE(WaitFor([&] { return firstErr >= 0; }, std::chrono::milliseconds(kClientWaitMs)));
        // The failed check must not have ended the connection: the client's own ping, with id 4,
        // still gets a reply carrying that id.
        EXPECT_TRUE(c.Ping(4));
        std::optional<wire::Frame> reply = c.Receive(kClientWaitMs);
        EXPECT_TRUE(reply && reply->header.messageId == 33 && reply->header.uniqueId == 4);
        EXPECT_TRUE(WaitFor([&] { return paramsSet.load(); }, std::chrono::milliseconds(kClientWaitMs)));
    });
    EXPECT_NE(first, nullptr);
    // Only the addresses are compared; the request itself is not touched after it has finished.
    EXPECT_EQ(first, second);
    EXPECT_EQ(firstErr.load(), 1130);
    ASSERT_TRUE(paramsSet);
    EXPECT_EQ(oldDelay, 100000);
    EXPECT_EQ(oldTimeout, 50);
    EXPECT_EQ(pingDelay, -1);
    // A timeout of 0 is raised to 1, while the delay of -1 is kept as given.
    EXPECT_EQ(pingTimeout, 1);
    gZBConfigSettings.token336 = savedDelay;
    gZBConfigSettings.token337 = savedTimeout;
}

}  // namespace ZB_FILE_LOCAL
