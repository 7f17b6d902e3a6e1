// Remote VI calls against a scripted server: the call request's bytes per
// connector, and replies that would choose types, overrun the body, write
// what the call did not ask for, or never come; each ends the call once
// with its error and leaves the caller's outputs as they were.
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "manager/config/ZBConfigSettings.h"
#include "server/tcp/RemoteAppTestSupport.h"
#include "server/tcp/RemoteCallTestSupport.h"
#include "server/tcp/message/TSMessage.h"
#include "server/tcp/message/TSRefBodies.h"
#include "server/vis/ProxyCallTestSupport.h"
#include "vi/LinkIdentity.h"
#include "vi/VILookup.h"
#include "linker/linkclass/VILinkObj.h"
#include "typedesc/support/FlatTestSupport.h"
#include "wire/VIServerBodies.h"
#include "wire/WireBytes.h"
#include "wire/WireTypes.h"

namespace ZB_FILE_LOCAL {

constexpr uint32_t kRemoteRef = 0x777;
constexpr int32_t kUntouched = -1;

// int32 connectors with the given connector flags.
TDR PaneOf(std::vector<uint16_t> const& connectors) {
    Bytes parts = flat::U16(static_cast<uint32_t>(connectors.size()));
    flat::AppendU16(parts, 0);
    for (uint16_t c : connectors)
        flat::AppendU16(parts, c);
    for (size_t i = 0; i < connectors.size(); ++i) {
        Bytes const e = flat::I32();
        parts.insert(parts.end(), e.begin(), e.end());
    }
    return FromFlat(flat::Desc(kFunctionCode, parts));
}

// A whole message: the header (error, id, unique id, length), the body.
wire::Bytes Message(int32_t error, uint32_t id, uint32_t uid, wire::Bytes const& body) {
    wire::Bytes out = wire::Writer().I32(error).U32(id).U32(uid).U32(static_cast<uint32_t>(body.size())).bytes();
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// One connector's part of a call reply: the size, the type and the datum.
wire::Writer& Value(wire::Writer& w, wire::Type const& type, wire::Value const& value) {
    wire::Bytes part = wire::PeerTD(11, type);
    wire::Bytes const data = wire::FlatData(type, value);
    part.insert(part.end(), data.begin(), data.end());
    if (part.size() % 2)
        part.push_back(0);
    return w.I32(static_cast<int32_t>(part.size())).Raw(part);
}

// The server greets, takes the call request (its body kept), answers what
// the reply makes of its unique id (nothing when empty), and holds the
// connection until released.
class CallServer {
public:
    explicit CallServer(std::function<wire::Bytes(uint32_t uid)> reply)
        : m_server([this, reply](int fd) {
              Greet(fd);
              unsigned char header[16];
              while (ReadExactly(fd, header, sizeof header, kClientWaitMs)) {
                  uint32_t const id = Word(header + 4), uid = Word(header + 8), length = Word(header + 12);
                  std::vector<unsigned char> body(length);
                  if (length > (1u << 20) || !ReadExactly(fd, body.data(), body.size(), kClientWaitMs))
                      break;
                  if (id != kTSCallSend)
                      continue;
                  request = body;
                  wire::Bytes const answer = reply(uid);
                  if (!answer.empty())
                      send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
                  got = true;
                  break;
              }
              HoldUntil(release);
          }) {}
    uint16_t Port() const { return m_server.Port(); }
    bool Done() const { return m_server.Done(); }

    std::vector<unsigned char> request;
    std::atomic<bool> got{false};
    std::atomic<bool> release{false};

private:
    static uint32_t Word(unsigned char const* p) {
        return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    }
    ScriptedServer m_server;
};

class RemoteVICallTest : public ProxyCallTestOn<RemoteAppTest> {
protected:
    void SetUp() override {
        ProxyCallTestOn::SetUp();
        InstallFindVIByIdentity(FindVIByLinkIdentity);
    }
    // Opens the server's application, calls through a harness over the
    // pane, and lets everything go; the harness is handed to check first.
    void Call(CallServer& server, TDR const& pane, std::initializer_list<bool> wired,
              std::function<void(RemoteCallHarness&)> const& prepare,
              std::function<void(RemoteCallHarness&)> const& check) {
        ZBAppReference_t a = 0;
        ProxyApp* const proxy = OpenGreeted(server.Port(), &a);
        ASSERT_NE(proxy, nullptr);
        {
            RemoteCallHarness harness(m_chain->context, a, proxy, pane, kRemoteRef, wired);
            ASSERT_TRUE(harness.Ready());
            for (int32_t& v : harness.values)
                v = kUntouched;
            prepare(harness);
            EXPECT_TRUE(harness.Start());
            EXPECT_TRUE(Pump([&] { return harness.call->pending == nullptr; }, kClientWaitMs));
            EXPECT_TRUE(harness.Resumed()) << "the caller is resumed";
            EXPECT_EQ(proxy->PendingRefs(), nullptr);
            check(harness);
        }
        EXPECT_EQ(Release(a), mgNoErr);
        server.release = true;
        EXPECT_TRUE(Pump([&] { return TSRegistryCount() == 0 && server.Done(); }));
    }
};

// Unwired connectors send size 0, a wanted output size 1 and nothing else,
// a wired input its type, datum and pad; the answer's output comes back.
TEST_F(RemoteVICallTest, TheCallRequestCarriesEachConnectorAsTheCallerWiredIt) {
    CallServer server([](uint32_t uid) {
        wire::Writer w;
        w.I32(0);
        Value(w, wire::Int32(), wire::Num(99));
        w.I32(0);
        return Message(0, kTSCallReturn, uid, w.bytes());
    });
    Call(server, PaneOf({0, kTSConnOutput, 0}), {false, true, false}, [](RemoteCallHarness&) {},
         [&](RemoteCallHarness& h) {
             EXPECT_EQ(h.call->error, mgNoErr);
             EXPECT_EQ(h.values[1], 99);
             EXPECT_EQ(h.values[0], kUntouched);
             EXPECT_EQ(h.values[2], kUntouched);
         });
    EXPECT_EQ(server.request, Words({kRemoteRef, 0, 1, 0}));

    CallServer second(
        [](uint32_t uid) { return Message(0, kTSCallReturn, uid, wire::Writer().I32(0).I32(0).bytes()); });
    Call(second, PaneOf({0, kTSConnOutput}), {true, true}, [](RemoteCallHarness& h) { h.values[0] = 7; },
         [](RemoteCallHarness& h) { EXPECT_EQ(h.call->error, mgNoErr); });
    wire::Writer expected;
    expected.U32(kRemoteRef);
    Value(expected, wire::Int32(), wire::Num(7));
    expected.I32(1);
    EXPECT_EQ(second.request, expected.bytes());
}

struct HostileReply {
    char const* what;
    std::function<wire::Bytes(uint32_t uid)> reply;
    MgErr expected;
    char const* source;
};

// The pane: an input, a wanted output, an output the caller left unwired.
TEST_F(RemoteVICallTest, RepliesNotMatchingTheCallEndItWithAnErrorAndWriteNothing) {
    auto const body = [](std::function<void(wire::Writer&)> const& fill) {
        return [fill](uint32_t uid) {
            wire::Writer w;
            fill(w);
            return Message(0, kTSCallReturn, uid, w.bytes());
        };
    };
    std::vector<HostileReply> const cases = {
        {"another type", body([](wire::Writer& w) { Value(w.I32(0), wire::String(), wire::Text("long text")).I32(0); }),
         42, ""},
        {"a size past the body", body([](wire::Writer& w) { w.I32(0).I32(4000).I32(1); }), 42, ""},
        {"a negative size", body([](wire::Writer& w) { w.I32(0).I32(-8).I32(0); }), 42, ""},
        {"a value for the unwired output",
         body([](wire::Writer& w) {
             Value(Value(w.I32(0), wire::Int32(), wire::Num(1)), wire::Int32(), wire::Num(2));
         }),
         42, ""},
        {"a body that ends early", body([](wire::Writer& w) { w.I32(0); }), 42, ""},
        {"a type whose size passes its part",
         body([](wire::Writer& w) { w.I32(0).I32(2).Raw(wire::PeerTD(11, wire::Int32())).I32(0); }), 42, ""},
        {"another message for the call",
         [](uint32_t uid) { return Message(0, kTSGetVIRefReturn, uid, wire::Writer().I32(5).I32(0).bytes()); }, 42,
         ""},
        {"the answer of a reset", [](uint32_t uid) { return Message(0, kTSResetDownReturn, uid, {}); }, 1039, ""},
        {"an error stop",
         [](uint32_t uid) { return Message(5001, kTSErrorStopSend, uid, wire::Writer().PStr("boom").bytes()); }, 5001,
         "boom"},
    };
    for (HostileReply const& c : cases) {
        SCOPED_TRACE(c.what);
        CallServer server(c.reply);
        Call(server, PaneOf({0, kTSConnOutput, kTSConnOutput}), {true, true, false},
             [](RemoteCallHarness& h) { h.values[0] = 3; },
             [&](RemoteCallHarness& h) {
                 EXPECT_EQ(h.call->error, c.expected);
                 EXPECT_EQ(h.Source(), c.source);
                 EXPECT_EQ(h.values[1], kUntouched);
                 EXPECT_EQ(h.values[2], kUntouched);
             });
    }
}

// A reply under another unique id is dropped; the call goes on waiting
// for its own, which then ends it.
TEST_F(RemoteVICallTest, AReplyUnderAnUnknownIdIsDropped) {
    CallServer server([](uint32_t uid) {
        wire::Writer w;
        Value(w.I32(0), wire::Int32(), wire::Num(5)).I32(0);
        wire::Bytes out = Message(0, kTSCallReturn, uid + 1000, w.bytes());
        wire::Bytes const own = Message(0, kTSCallReturn, uid, w.bytes());
        out.insert(out.end(), own.begin(), own.end());
        return out;
    });
    Call(server, PaneOf({0, kTSConnOutput, kTSConnOutput}), {true, true, false}, [](RemoteCallHarness&) {},
         [](RemoteCallHarness& h) {
             EXPECT_EQ(h.call->error, mgNoErr);
             EXPECT_EQ(h.values[1], 5);
         });
}

// A server that never answers: the connection is found unresponsive after
// the ping times and the call ends with 1130.
TEST_F(RemoteVICallTest, ASilentServerEndsTheCallAfterThePingTimes) {
    int32_t const savedDelay = gZBConfigSettings.token336, savedTimeout = gZBConfigSettings.token337;
    gZBConfigSettings.token336 = 50;
    gZBConfigSettings.token337 = 50;
    CallServer server([](uint32_t) { return wire::Bytes(); });
    Call(server, PaneOf({0, 0, kTSConnOutput}), {true, true, true}, [](RemoteCallHarness&) {},
         [](RemoteCallHarness& h) {
             EXPECT_EQ(h.call->error, 1130);
             EXPECT_EQ(h.values[2], kUntouched);
         });
    EXPECT_TRUE(server.got.load());
    gZBConfigSettings.token336 = savedDelay;
    gZBConfigSettings.token337 = savedTimeout;
}

// The server closes while the call waits: the caller resumes with the
// close's error. The connection's end releases the caller's reference, the
// last one: the callee stays until the call has ended in it, and goes with
// a later reference's release.
TEST_F(RemoteVICallTest, AServerThatClosesMidCallResumesTheCallerWithTheError) {
    CallServer server([](uint32_t) { return wire::Bytes(); });
    server.release = true;
    ZBAppReference_t a = 0;
    ProxyApp* const proxy = OpenGreeted(server.Port(), &a);
    ASSERT_NE(proxy, nullptr);
    {
        RemoteCallHarness harness(m_chain->context, a, proxy, PaneOf({0, 0, kTSConnOutput}), kRemoteRef,
                                  {true, true, true}, false);
        ASSERT_TRUE(harness.Ready());
        harness.values[2] = kUntouched;
        LinkIdentity const identity = harness.callee->Identity();
        ASSERT_TRUE(harness.Start());
        ASSERT_TRUE(Pump([&] { return TSRegistryCount() == 0 && server.Done(); }));
        EXPECT_FALSE(IsLiveVIRef(harness.cookie)) << "the connection's end released it";
        ASSERT_EQ(FindVIByIdentity(identity), harness.callee) << "the callee stays while its call runs";
        EXPECT_EQ(harness.call->pending, nullptr);
        EXPECT_TRUE(harness.Resumed()) << "the callee's data space is still there";
        EXPECT_NE(harness.call->error, mgNoErr);
        EXPECT_EQ(harness.values[2], kUntouched);
        harness.h->paramTable = nullptr;
        harness.h = nullptr;
        VIRef* later = nullptr;
        ASSERT_EQ(NewVIRef(harness.callee, a, &later, 0), mgNoErr);
        ++proxy->m_viroRefCount;
        EXPECT_EQ(VIRefRelease(later->cookie), mgNoErr);
        EXPECT_EQ(FindVIByIdentity(identity), nullptr) << "purged once idle";
    }
    EXPECT_EQ(Release(a), mgNoErr);
}

// A proxy whose connection has closed refuses the call at once with 66 and
// sends nothing.
TEST_F(RemoteVICallTest, ACallOnAClosedConnectionFailsAtOnceWith66) {
    ScriptedServer server([](int fd) { Greet(fd); });
    ZBAppReference_t a = 0;
    ProxyApp* const proxy = OpenGreeted(server.Port(), &a);
    ASSERT_NE(proxy, nullptr);
    ASSERT_TRUE(Pump([&] { return IsProxyUsable(proxy) == 66; }));
    {
        RemoteCallHarness harness(m_chain->context, a, proxy, PaneOf({0, 0, kTSConnOutput}), 0, {true, true, true});
        ASSERT_TRUE(harness.Ready());
        EXPECT_FALSE(harness.Start()) << "ended at once";
        EXPECT_EQ(harness.call->error, 66);
        EXPECT_EQ(harness.call->pending, nullptr);
        EXPECT_EQ(proxy->PendingRefs(), nullptr);
    }
    EXPECT_EQ(Release(a), mgNoErr);
    EXPECT_TRUE(Pump([&] { return TSRegistryCount() == 0 && server.Done(); }));
}

}  // namespace ZB_FILE_LOCAL
