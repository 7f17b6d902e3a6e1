// References inside a scripted server's property replies: application,
// VI and object references of that engine become local ones paired with
// theirs (the same remote object twice: one local reference); a project
// reference, or an object with no VI to live on, is cleared in the value
// and leaves the reply's result standing.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/tcp/PacketTestSupport.h"
#include "server/tcp/RemoteAppTestSupport.h"
#include "server/tcp/RemoteCallTestSupport.h"
#include "server/tcp/client/PropAsyncRef.h"
#include "server/tcp/client/ProxyZBObjRef.h"
#include "server/tcp/message/TSMessage.h"
#include "server/vis/ProxyCallTestSupport.h"
#include "server/vis/dispatch/ZBObjRef.h"
#include "server/vis/refs/PxCallee.h"
#include "server/vis/refs/VIRef.h"
#include "typedesc/refnum/TDZBObjRefnum.h"
#include "vi/LinkIdentity.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

using Bytes = std::vector<unsigned char>;

constexpr uint32_t kOwnFlags = 0x4;
constexpr uint32_t kMayHoldRefs = 0x400;
constexpr int32_t kSelector = 3;

struct Done {
    std::atomic<int> calls{0};
    MgErr err = -1;
};

class ProxifiedRefsTest : public ProxyCallTestOn<RemoteAppTest> {
protected:
    void SetUp() override {
        ProxyCallTestOn::SetUp();
        ASSERT_EQ(ZBObjRefJarStart(), mgNoErr);
    }
    void TearDown() override {
        m_release = true;
        m_server.reset();
        ZBObjRefJarStop();
        ProxyCallTestOn::TearDown();
    }
    // A greeted proxy of a server that sends the chunks once Go() is called.
    // closeAfter: the server closes once the chunks are sent.
    ProxyApp* Connect(bool closeAfter = false) {
        m_server = std::make_unique<ScriptedServer>([this, closeAfter](int fd) {
            Greet(fd);
            for (int i = 0; i < kClientWaitMs / 10 && !m_go; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            for (Bytes const& chunk : m_chunks)
                send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            if (m_listenFor) {
                m_heard.resize(m_listenFor);
                m_gotHeard = ReadExactly(fd, m_heard.data(), m_heard.size(), kClientWaitMs);
            }
            if (!closeAfter)
                HoldUntil(m_release);
        });
        return OpenGreeted(m_server->Port(), &m_app);
    }
    // A get of the class's property into value, whose type and flags the
    // record names itself.
    PropAsyncRef* Waiting(ProxyApp* proxy, uint32_t classId, TDR const* type, uint32_t* value, Done* done,
                          VirtualInstrument* ownerVI = nullptr) {
        auto rec = std::make_unique<ZBObjParamRec>();
        rec->flags = ZBObjParamRec::kGet | kOwnFlags;
        rec->extra = kMayHoldRefs;
        rec->sel.selector = kSelector;
        rec->type = const_cast<TDR*>(type);
        rec->data = value;
        auto* const ref = new PropAsyncRef(proxy, classId, 1, rec.get(), ownerVI);
        m_recs.push_back(std::move(rec));
        AsyncRefListAppend(proxy, ref);
        ref->SetCallback(
            [](PropAsyncRefBase* r, void* data) {
                auto* const d = static_cast<Done*>(data);
                d->err = r->error;
                d->calls.fetch_add(1);
            },
            done);
        return ref;
    }
    // The reply to the request: one entry holding the reference.
    static Bytes Reply(uint32_t msgId, uint32_t uid, TDR const& type, uint32_t remote) {
        return PropertyReply(msgId, uid, kSelector, type, &remote);
    }
    void Go(std::vector<Bytes> chunks) {
        m_chunks = std::move(chunks);
        m_go = true;
    }
    // The harness's call is answered with the server's object remote: its
    // stand-in into *value.
    void ReceiveObject(ProxyApp* proxy, RemoteCallHarness& harness, uint32_t remote, uint32_t* value) {
        TDR const objType = TDRZBObjRefnum(22);
        Done done;
        uint32_t const uid = Waiting(proxy, 2, &objType, value, &done, harness.callee)->requestId;
        Go({Reply(kTSVIAttrVectorReturn, uid, objType, remote)});
        ASSERT_TRUE(Pump([&] { return done.calls != 0; }));
        EXPECT_EQ(done.err, mgNoErr);
    }
    void Close() {
        EXPECT_EQ(Release(m_app), mgNoErr);
        m_release = true;
        EXPECT_TRUE(Pump([&] { return TSRegistryCount() == 0 && m_server->Done(); }));
    }

    ZBAppReference_t m_app = 0;
    std::vector<std::unique_ptr<ZBObjParamRec>> m_recs;
    std::vector<Bytes> m_chunks;
    std::atomic<bool> m_go{false};
    std::atomic<bool> m_release{false};
    // What the client sends after the chunks, this many bytes of it.
    std::size_t m_listenFor = 0;
    Bytes m_heard;
    std::atomic<bool> m_gotHeard{false};
    std::unique_ptr<ScriptedServer> m_server;
};

// The other engine's application reference, twice: one local cookie of
// the proxy, which keeps the proxy and its connection until it goes.
TEST_F(ProxifiedRefsTest, AnApplicationReferenceBecomesOneLocalReferenceToTheProxy) {
    constexpr uint32_t kRemoteApp = 0x71;
    ProxyApp* const proxy = Connect();
    ASSERT_NE(proxy, nullptr);
    TDR const type = TDRZBObjRefnum(1);
    uint32_t first = 0, second = 0;
    Done a, b;
    uint32_t const ua = Waiting(proxy, 1, &type, &first, &a)->requestId;
    uint32_t const ub = Waiting(proxy, 1, &type, &second, &b)->requestId;
    Go({Reply(kTSAppAttrVectorReturn, ua, type, kRemoteApp), Reply(kTSAppAttrVectorReturn, ub, type, kRemoteApp)});
    ASSERT_TRUE(Pump([&] { return a.calls && b.calls; }));
    EXPECT_EQ(a.err, mgNoErr);
    EXPECT_EQ(b.err, mgNoErr);
    EXPECT_NE(first, kRemoteApp);
    EXPECT_EQ(first, second);
    EXPECT_EQ(ResolveZBAppRef(first), proxy);
    EXPECT_EQ(proxy->m_connInfo->refPairs.apps.FindRemote(first, false), kRemoteApp);

    EXPECT_EQ(Release(m_app), mgNoErr);
    EXPECT_EQ(ResolveZBAppRef(first), proxy) << "the paired reference keeps the proxy";
    EXPECT_EQ(TSRegistryCount(), 1);
    EXPECT_EQ(ZBAppRefRelease(RefWord<ZBAppReference_t>(first)), mgNoErr);
    EXPECT_FALSE(IsLiveAppRef(first));
    m_release = true;
    EXPECT_TRUE(Pump([&] { return TSRegistryCount() == 0 && m_server->Done(); }));
}

// On a VI the proxy holds: the same remote object twice is one implicit
// stand-in on that VI, and a VI reference becomes a reference to it.
TEST_F(ProxifiedRefsTest, ObjectsAndVIsOfARemoteVIBecomeLocalReferencesOnItsProxyCallee) {
    constexpr uint32_t kRemoteObj = 0x81;
    constexpr uint32_t kRemoteVI = 0x82;
    ProxyApp* const proxy = Connect();
    ASSERT_NE(proxy, nullptr);
    {
        RemoteCallHarness harness(m_chain->context, m_app, proxy, Int32Pane(1), 0x55, {true});
        ASSERT_TRUE(harness.Ready());
        uint32_t const counted = proxy->m_viroRefCount;
        TDR const objType = TDRZBObjRefnum(22);
        TDR const viType = TDRZBObjRefnum(2);
        uint32_t obj1 = 0, obj2 = 0, vi = 0;
        Done a, b, c;
        uint32_t const ua = Waiting(proxy, 2, &objType, &obj1, &a, harness.callee)->requestId;
        uint32_t const ub = Waiting(proxy, 2, &objType, &obj2, &b, harness.callee)->requestId;
        uint32_t const uc = Waiting(proxy, 2, &viType, &vi, &c, harness.callee)->requestId;
        Go({Reply(kTSVIAttrVectorReturn, ua, objType, kRemoteObj), Reply(kTSVIAttrVectorReturn, ub, objType, kRemoteObj),
            Reply(kTSVIAttrVectorReturn, uc, viType, kRemoteVI)});
        ASSERT_TRUE(Pump([&] { return a.calls && b.calls && c.calls; }));
        EXPECT_EQ(a.err, mgNoErr);
        EXPECT_EQ(c.err, mgNoErr);
        EXPECT_EQ(obj1, obj2);
        ZBObjRef* object = nullptr;
        ASSERT_EQ(ZBObjRefResolve(obj1, &object), mgNoErr);
        EXPECT_EQ(object->owner, proxy);
        EXPECT_EQ(object->GetOwnerVI(), harness.callee);
        EXPECT_EQ(object->GetObroFlags() & 0x80000u, 0x80000u) << "implicit";
        EXPECT_EQ(proxy->m_connInfo->refPairs.objs.FindRemote(obj1, false), kRemoteObj);
        VIRef* const local = ResolveVIRef(vi);
        ASSERT_NE(local, nullptr);
        EXPECT_EQ(local->vi, harness.callee);
        EXPECT_EQ(proxy->m_connInfo->refPairs.vis.FindRemote(vi, false), kRemoteVI);
        EXPECT_EQ(proxy->m_viroRefCount, counted + 1);

        EXPECT_EQ(proxy->DestroyObjRef(object), mgNoErr);
        EXPECT_EQ(proxy->m_connInfo->refPairs.objs.Count(), 0);
        EXPECT_EQ(VIRefRelease(vi), mgNoErr);
        EXPECT_EQ(proxy->m_viroRefCount, counted);
    }
    Close();
}

// The connection ends: the stand-ins of the other engine's objects go with
// it, an ordinary one at once, an implicit one with its VI; none is left
// naming the proxy or the purged VI.
TEST_F(ProxifiedRefsTest, TheStandInsOfRemoteObjectsGoWhenTheConnectionEnds) {
    constexpr uint32_t kRemoteObj = 0x83;
    ProxyApp* const proxy = Connect(true);
    ASSERT_NE(proxy, nullptr);
    ZBObjReference_t implicit = 0, plain = 0;
    {
        RemoteCallHarness harness(m_chain->context, m_app, proxy, Int32Pane(1), 0x55, {true});
        ASSERT_TRUE(harness.Ready());
        ZBObjRef* opened = nullptr;
        ASSERT_EQ(NewProxyZBObjRef(proxy, harness.callee, 22, &opened, 0), mgNoErr);
        plain = opened->cookie;
        ASSERT_EQ(proxy->m_connInfo->refPairs.objs.AddPair(plain, 0x84), mgNoErr);
        uint32_t value = 0;
        ASSERT_NO_FATAL_FAILURE(ReceiveObject(proxy, harness, kRemoteObj, &value));
        implicit = value;
        EXPECT_TRUE(IsLiveZBObjRef(implicit));
        ASSERT_TRUE(Pump([&] { return IsProxyUsable(proxy) == 66 && TSRegistryCount() == 0; }));
        EXPECT_FALSE(IsLiveZBObjRef(plain)) << "released with the connection's pairs";
        EXPECT_TRUE(IsLiveZBObjRef(implicit)) << "kept by its VI";
    }
    EXPECT_FALSE(IsLiveZBObjRef(implicit)) << "released with its VI";
    EXPECT_EQ(Release(m_app), mgNoErr);
    EXPECT_FALSE(IsLiveAppRef(m_app));
}

// The bytes of a release of the remote object (34) and of the goodbye.
Bytes ReleaseThenBye(uint32_t remote) {
    Bytes out = Words({0, kTSReleaseObjRef, remote, 0});
    Bytes const bye = Words({0, kTSClientBye, 0, 0});
    out.insert(out.end(), bye.begin(), bye.end());
    return out;
}

// An implicit stand-in stays when released; when the last reference of its
// VI goes (7), the VI's purge lets it go and the other engine is told (34),
// before the goodbye of the proxy that then dies.
TEST_F(ProxifiedRefsTest, AnImplicitStandInThatGoesWithItsVITellsTheOtherEngine) {
    constexpr uint32_t kRemoteObj = 0x85;
    m_listenFor = 48;
    ProxyApp* const proxy = Connect();
    ASSERT_NE(proxy, nullptr);
    uint32_t value = 0;
    {
        RemoteCallHarness harness(m_chain->context, m_app, proxy, Int32Pane(1), 0x55, {true});
        ASSERT_TRUE(harness.Ready());
        ASSERT_NO_FATAL_FAILURE(ReceiveObject(proxy, harness, kRemoteObj, &value));
        ASSERT_TRUE(IsLiveZBObjRef(value));
        EXPECT_EQ(ZBObjRefRelease(value), mgNoErr);
        EXPECT_TRUE(IsLiveZBObjRef(value)) << "its VI keeps it";
        EXPECT_EQ(Release(m_app), mgNoErr);
        EXPECT_EQ(proxy->m_connInfo->refPairs.objs.Count(), 1) << "the VI's references keep the proxy";
    }
    EXPECT_FALSE(IsLiveZBObjRef(value));
    ASSERT_TRUE(Pump([&] { return m_gotHeard.load(); }));
    Bytes expected = Words({0, kTSReleaseRef, 0x55, 0});
    Bytes const rest = ReleaseThenBye(kRemoteObj);
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(m_heard, expected) << "the VI's reference, then its object, then the goodbye";
    m_release = true;
    EXPECT_TRUE(Pump([&] { return TSRegistryCount() == 0 && m_server->Done(); }));
}

// The proxy goes while a VI no reference holds any more still has a
// stand-in of the other engine's object: the stand-in goes first (nothing
// may name the freed proxy), and the other engine is asked to let its
// object go before the goodbye.
TEST_F(ProxifiedRefsTest, AProxyThatGoesReleasesItsObjectsOnTheOtherEngineBeforeTheGoodbye) {
    constexpr uint32_t kRemoteObj = 0x86;
    m_listenFor = 32;
    ProxyApp* const proxy = Connect();
    ASSERT_NE(proxy, nullptr);
    VirtualInstrument* callee = nullptr;
    ASSERT_EQ(FindOrCreatePxCallee(LinkIdentity(reinterpret_cast<unsigned char const*>("\x07" "left.vi"),
                                                m_chain->context, nullptr, LinkIdentity::kArchiveUnknown),
                                   Int32Pane(1), &callee),
              mgNoErr);
    ZBObjRef* standIn = nullptr;
    ASSERT_EQ(NewProxyZBObjRef(proxy, callee, 22, &standIn, 0x80000), mgNoErr);
    ZBObjReference_t const cookie = standIn->cookie;
    ASSERT_EQ(proxy->m_connInfo->refPairs.objs.AddPair(cookie, kRemoteObj), mgNoErr);
    m_go = true;
    EXPECT_EQ(Release(m_app), mgNoErr);
    EXPECT_FALSE(IsLiveAppRef(m_app));
    EXPECT_FALSE(IsLiveZBObjRef(cookie)) << "gone with the proxy";
    ASSERT_TRUE(Pump([&] { return m_gotHeard.load(); }));
    EXPECT_EQ(m_heard, ReleaseThenBye(kRemoteObj));
    ReleasePxCalleeVI(callee);
    m_release = true;
    EXPECT_TRUE(Pump([&] { return TSRegistryCount() == 0 && m_server->Done(); }));
}

// The connection ended by the server's close left an implicit stand-in to
// a VI that outlives the proxy's last reference: the proxy takes it along
// when it goes.
TEST_F(ProxifiedRefsTest, AProxyThatOutlivesItsConnectionTakesTheStandInsLeftToTheirVIs) {
    ProxyApp* const proxy = Connect(true);
    ASSERT_NE(proxy, nullptr);
    VirtualInstrument* callee = nullptr;
    ASSERT_EQ(FindOrCreatePxCallee(LinkIdentity(reinterpret_cast<unsigned char const*>("\x07" "kept.vi"),
                                                m_chain->context, nullptr, LinkIdentity::kArchiveUnknown),
                                   Int32Pane(1), &callee),
              mgNoErr);
    ZBObjRef* standIn = nullptr;
    ASSERT_EQ(NewProxyZBObjRef(proxy, callee, 22, &standIn, 0x80000), mgNoErr);
    ZBObjReference_t const cookie = standIn->cookie;
    ASSERT_EQ(proxy->m_connInfo->refPairs.objs.AddPair(cookie, 0x88), mgNoErr);
    m_go = true;
    ASSERT_TRUE(Pump([&] { return IsProxyUsable(proxy) == 66 && TSRegistryCount() == 0; }));
    EXPECT_TRUE(IsLiveZBObjRef(cookie)) << "kept by its VI at the connection's end";
    EXPECT_EQ(Release(m_app), mgNoErr);
    EXPECT_FALSE(IsLiveAppRef(m_app));
    EXPECT_FALSE(IsLiveZBObjRef(cookie)) << "gone with the proxy";
    ReleasePxCalleeVI(callee);
    EXPECT_TRUE(Pump([&] { return m_server->Done(); }));
}

// The connection ends while the proxy and its VI live on: the goodbye
// follows a release (34) of each object the server handed out; the
// implicit stand-in stays with its VI, as at any connection's end.
TEST_F(ProxifiedRefsTest, AConnectionThatEndsReleasesTheServersObjectsBeforeTheGoodbye) {
    constexpr uint32_t kRemoteObj = 0x87;
    m_listenFor = 32;
    ProxyApp* const proxy = Connect();
    ASSERT_NE(proxy, nullptr);
    uint32_t value = 0;
    {
        RemoteCallHarness harness(m_chain->context, m_app, proxy, Int32Pane(1), 0x55, {true});
        ASSERT_TRUE(harness.Ready());
        ASSERT_NO_FATAL_FAILURE(ReceiveObject(proxy, harness, kRemoteObj, &value));
        EXPECT_EQ(TSCloseConnection(proxy->m_connInfo, 0), 0);
        ASSERT_TRUE(Pump([&] { return m_gotHeard.load(); }));
        EXPECT_EQ(m_heard, ReleaseThenBye(kRemoteObj));
        m_release = true;
        ASSERT_TRUE(Pump([&] { return IsProxyUsable(proxy) == 66 && TSRegistryCount() == 0; }));
        EXPECT_TRUE(IsLiveZBObjRef(value)) << "kept by its VI";
    }
    EXPECT_FALSE(IsLiveZBObjRef(value)) << "released with its VI";
    EXPECT_EQ(Release(m_app), mgNoErr);
    EXPECT_TRUE(Pump([&] { return m_server->Done(); }));
}

struct Refused {
    char const* what;
    uint16_t classId;
    MgErr logged;
};

// The value is cleared, so that the other engine's number cannot name a
// reference of this engine; the read's result stands and the failure is
// logged.
TEST_F(ProxifiedRefsTest, AReferenceThatCannotBeMadeLocalIsClearedAndTheResultStands) {
    for (Refused const& c : {Refused{"a project reference", 74, 53}, Refused{"a target reference", 91, 53},
                             Refused{"an object with no VI to live on", 22, 1}}) {
        SCOPED_TRACE(c.what);
        m_go = false;
        m_release = false;
        ProxyApp* const proxy = Connect();
        ASSERT_NE(proxy, nullptr);
        TDR const type = TDRZBObjRefnum(c.classId);
        uint32_t value = 0;
        Done done;
        uint32_t const uid = Waiting(proxy, 1, &type, &value, &done)->requestId;
        Go({Reply(kTSAppAttrVectorReturn, uid, type, 0x91)});
        ASSERT_TRUE(Pump([&] { return done.calls != 0; }));
        EXPECT_EQ(done.err, mgNoErr);
        EXPECT_EQ(value, 0u);
        EXPECT_TRUE(m_reports.contains("PropAsyncRef::Finish:VisitAllObjRefs returned err " +
                                       std::to_string(c.logged)));
        EXPECT_EQ(proxy->m_connInfo->refPairs.objs.Count(), 0);
        Close();
        m_server.reset();
    }
}

// An entry whose reference cannot be made local does not end the others':
// a later entry's reference is still made local, so that no value keeps a
// number of the other engine's.
TEST_F(ProxifiedRefsTest, AnEntryAfterOneThatCannotBeMadeLocalIsStillMadeLocal) {
    constexpr uint32_t kRemoteProject = 0x91;
    constexpr uint32_t kRemoteApp = 0x71;
    ProxyApp* const proxy = Connect();
    ASSERT_NE(proxy, nullptr);
    TDR const projectType = TDRZBObjRefnum(74);
    TDR const appType = TDRZBObjRefnum(1);
    uint32_t values[2] = {};
    TDR const* const types[2] = {&projectType, &appType};
    std::vector<ZBObjParamRec> recs(2);
    for (int i = 0; i < 2; ++i) {
        recs[i].flags = ZBObjParamRec::kGet | kOwnFlags;
        recs[i].extra = kMayHoldRefs;
        recs[i].sel.selector = kSelector;
        recs[i].type = const_cast<TDR*>(types[i]);
        recs[i].data = &values[i];
    }
    auto* const ref = new PropAsyncRef(proxy, 1, 2, recs.data(), nullptr);
    AsyncRefListAppend(proxy, ref);
    Done done;
    ref->SetCallback(
        [](PropAsyncRefBase* r, void* data) {
            auto* const d = static_cast<Done*>(data);
            d->err = r->error;
            d->calls.fetch_add(1);
        },
        &done);
    Bytes body = Words({2, 0, 0});
    uint32_t const remotes[2] = {kRemoteProject, kRemoteApp};
    for (int i = 0; i < 2; ++i) {
        wire::Bytes const value = WriteBody([&](TCPServerPacket& p) {
            p.PutTypeDescriptor(*types[i], 0);
            p.PutData(&remotes[i], *types[i]);
            p.Align2();
        });
        Bytes const entry = Words({1, static_cast<uint32_t>(kSelector), static_cast<uint32_t>(value.size())});
        body.insert(body.end(), entry.begin(), entry.end());
        body.insert(body.end(), value.begin(), value.end());
    }
    body.push_back(0);
    Bytes reply = Words({0, kTSAppAttrVectorReturn, ref->requestId, static_cast<uint32_t>(body.size())});
    reply.insert(reply.end(), body.begin(), body.end());
    Go({reply});
    ASSERT_TRUE(Pump([&] { return done.calls != 0; }));
    EXPECT_EQ(done.err, mgNoErr);
    EXPECT_EQ(values[0], 0u) << "the project reference is cleared";
    EXPECT_TRUE(m_reports.contains("PropAsyncRef::Finish:VisitAllObjRefs returned err 53"));
    ASSERT_NE(values[1], kRemoteApp);
    EXPECT_EQ(ResolveZBAppRef(values[1]), proxy);
    EXPECT_EQ(proxy->m_connInfo->refPairs.apps.FindRemote(values[1], false), kRemoteApp);
    EXPECT_EQ(ZBAppRefRelease(RefWord<ZBAppReference_t>(values[1])), mgNoErr);
    Close();
}

}  // namespace ZB_FILE_LOCAL
