// Target references a proxy holds on the other engine, against a scripted
// server that keeps every message it gets: a property vector read back
// into the caller's buffers, a method, a type cast and the release, each
// with its message; refused before anything is sent without a twin or
// without a caller that waits.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "context/app/TargetRefRequests.h"
#include "context/app/ZBTargetRef.h"
#include "server/tcp/PacketTestSupport.h"
#include "server/tcp/RemoteAppTestSupport.h"
#include "server/tcp/client/ProxyAppMethAsyncRef.h"
#include "server/tcp/client/RemoteRefAsyncRefs.h"
#include "server/base/ZBObjClassIDMap.h"
#include "server/base/ZBObjClassTable.h"
#include "server/tcp/message/TSMessage.h"
#include "support/HookSlotsRestored.h"
#include "typedesc/support/EngineTDServices.h"
#include "typedesc/builtin/TDTable.h"

namespace ZB_FILE_LOCAL {

using Bytes = std::vector<unsigned char>;

constexpr uint32_t kRemoteTarget = 0x61;
constexpr int32_t kTargetClass = 91;
constexpr int32_t kInt32Entry = 3;
// Selectors no class describes: the reply's type is checked against the
// caller's buffer alone.
constexpr uint32_t kGetSelector = 0x7FFF0001;
constexpr uint32_t kSetSelector = 0x7FFF0002;

uint32_t Word(unsigned char const* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

struct Seen {
    uint32_t id;
    uint32_t uid;
    Bytes body;
};

class RemoteTargetRefsTest : public RemoteAppTest {
protected:
    // The services as the test found them, put back after it.
    HookSlotsRestored const m_hooks;

    void SetUp() override {
        RemoteAppTest::SetUp();
        // The entries are typed by the built-in table, as the engine's start-up makes it.
        m_ownTable = !IsTDTableAllocated();
        if (m_ownTable) {
            InstallClassIDMapServices();
            InstallZBObjClassServices();
            m_tdServices = std::make_unique<EngineTDServices>();
            ASSERT_EQ(InitTDTable(), mgNoErr);
        }
        ASSERT_EQ(InitZBTargetRefJar(), mgNoErr);
    }
    void TearDown() override {
        m_release = true;
        m_server.reset();
        EXPECT_EQ(DisposeZBTargetRefJar(), mgNoErr);
        if (m_ownTable)
            DisposeTDTable();
        m_tdServices.reset();
        RemoteAppTest::TearDown();
    }
    // A greeted proxy of a server that keeps each message and answers one
    // with what reply makes of its id, unique id and body (none: no answer).
    ProxyApp* Connect(std::function<Bytes(Seen const&)> reply) {
        m_server = std::make_unique<ScriptedServer>([this, reply](int fd) {
            Greet(fd);
            unsigned char header[16];
            while (!m_release && ReadExactly(fd, header, sizeof header, kClientWaitMs)) {
                Seen seen{Word(header + 4), Word(header + 8), Bytes(Word(header + 12))};
                if (seen.body.size() > (1u << 20) || !ReadExactly(fd, seen.body.data(), seen.body.size(), kClientWaitMs))
                    break;
                Bytes const answer = reply(seen);
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_seen.push_back(seen);
                }
                if (!answer.empty())
                    send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
            }
        });
        return OpenGreeted(m_server->Port(), &m_app);
    }
    std::vector<Seen> SeenOf(uint32_t id) {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Seen> out;
        for (Seen const& s : m_seen)
            if (s.id == id)
                out.push_back(s);
        return out;
    }
    // A target reference of the proxy paired with the server's.
    ZBTargetRef* PairedTarget(ProxyApp* proxy) {
        ZBTargetRef* ref = nullptr;
        EXPECT_EQ(NewZBTargetRefObj(proxy, kTargetClass, 0, nullptr, &ref), mgNoErr);
        if (ref) {
            EXPECT_EQ(proxy->m_connInfo->refPairs.targets.AddPair(ref->Cookie(), kRemoteTarget), mgNoErr);
        }
        return ref;
    }
    void Close() {
        EXPECT_EQ(Release(m_app), mgNoErr);
        m_release = true;
        EXPECT_TRUE(Pump([&] { return TSRegistryCount() == 0 && m_server->Done(); }));
    }

    bool m_ownTable = false;
    std::unique_ptr<EngineTDServices> m_tdServices;
    ZBAppReference_t m_app = 0;
    std::mutex m_mutex;
    std::vector<Seen> m_seen;
    std::atomic<bool> m_release{false};
    std::unique_ptr<ScriptedServer> m_server;
};

Bytes Message(uint32_t id, uint32_t uid, Bytes const& body) {
    Bytes out = Words({0, id, uid, static_cast<uint32_t>(body.size())});
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A get and a set of the target's properties: the request names the
// server's target and class, and the get's value comes back into the
// caller's buffer.
TEST_F(RemoteTargetRefsTest, APropertyVectorOfARemoteTargetReadsItsValueBack) {
    ProxyApp* const proxy = Connect([](Seen const& s) {
        if (s.id != kTSZBTargetAttrVectorSend)
            return Bytes();
        TDR const& type = GetBuiltInTD(kInt32Entry);
        int32_t const value = 4711;
        wire::Bytes const datum = WriteBody([&](TCPServerPacket& p) {
            p.PutTypeDescriptor(type, 0);
            p.PutData(&value, type);
            p.Align2();
        });
        Bytes body = Words({2, 0, 0, 1, kGetSelector, static_cast<uint32_t>(datum.size())});
        body.insert(body.end(), datum.begin(), datum.end());
        Bytes const set = Words({0, kSetSelector, 0});
        body.insert(body.end(), set.begin(), set.end());
        body.push_back(0);
        return Message(kTSZBTargetAttrVectorSend + 1, s.uid, body);
    });
    ASSERT_NE(proxy, nullptr);
    ZBTargetRef* const target = PairedTarget(proxy);
    ASSERT_NE(target, nullptr);
    int32_t got = -1, put = 7;
    VIRefAttrPB pb;
    pb.refnum = target->Cookie();
    pb.classID = kTargetClass;
    pb.attrs.push_back({kGetSelector, {&got, kInt32Entry, true}});
    pb.attrs.push_back({kSetSelector, {&put, kInt32Entry, false}});

    EXPECT_EQ(proxy->ZBTargetAttrVector(target, PropMethOptions{}, &pb, nullptr, nullptr), 53)
        << "nobody would wait for the reply";
    ZBTargetRef* lone = nullptr;
    ASSERT_EQ(NewZBTargetRefObj(proxy, kTargetClass, 0, nullptr, &lone), mgNoErr);
    PropAsyncRefBase* async = nullptr;
    EXPECT_EQ(proxy->ZBTargetAttrVector(lone, PropMethOptions{}, &pb, nullptr, &async), 1055) << "no twin";
    EXPECT_EQ(async, nullptr);
    EXPECT_EQ(proxy->PendingRefs(), nullptr);
    EXPECT_EQ(ObroReleaseCore(lone), mgNoErr);

    ASSERT_EQ(proxy->ZBTargetAttrVector(target, PropMethOptions{}, &pb, nullptr, &async), kAsyncInProgress);
    ASSERT_NE(async, nullptr);
    std::atomic<MgErr> err{-1};
    async->SetCallback([](PropAsyncRefBase* r, void* e) { static_cast<std::atomic<MgErr>*>(e)->store(r->error); },
                       &err);
    ASSERT_TRUE(Pump([&] { return err.load() != -1; }));
    EXPECT_EQ(err.load(), mgNoErr);
    EXPECT_EQ(got, 4711);
    std::vector<Seen> const sent = SeenOf(kTSZBTargetAttrVectorSend);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_GE(sent[0].body.size(), 12u);
    EXPECT_EQ(Word(sent[0].body.data()), kRemoteTarget);
    EXPECT_EQ(Word(sent[0].body.data() + 4), static_cast<uint32_t>(kTargetClass));
    EXPECT_EQ(Word(sent[0].body.data() + 8), 2u) << "the record count";

    // The release tells the server, the pair goes with the reference.
    MagicCookie_t const cookie = target->Cookie();
    EXPECT_EQ(proxy->DestroyZBTargetRef(target), mgNoErr);
    ZBTargetRef* gone = nullptr;
    EXPECT_EQ(LookupZBTargetRef(cookie, &gone, 0), 1055);
    EXPECT_EQ(proxy->m_connInfo->refPairs.targets.Count(), 0);
    ASSERT_TRUE(Pump([&] { return !SeenOf(kTSReleaseZBTargetRef).empty(); }));
    EXPECT_EQ(SeenOf(kTSReleaseZBTargetRef)[0].uid, kRemoteTarget);
    Close();
}

// A method of the target and a cast of it answered with its own twin.
TEST_F(RemoteTargetRefsTest, AMethodAndATypeCastOfARemoteTargetGoToItsTwin) {
    ProxyApp* const proxy = Connect([](Seen const& s) {
        if (s.id == kTSZBTargetMethSend)
            return Message(kTSZBTargetMethSend + 1, s.uid, Words({0}));
        if (s.id == kTSTypeCastZBTargetRefSend)
            return Message(kTSTypeCastZBTargetRefSend + 1, s.uid, Words({kRemoteTarget}));
        return Bytes();
    });
    ASSERT_NE(proxy, nullptr);
    ZBTargetRef* const target = PairedTarget(proxy);
    ASSERT_NE(target, nullptr);
    VIRefMethPB pb;
    pb.refnum = target->Cookie();
    pb.classID = kTargetClass;
    pb.selector = 0x5D37BC01;
    MethAsyncRef* meth = nullptr;
    ASSERT_EQ(proxy->ZBTargetDoMethod(target, PropMethOptions{}, &pb, nullptr, &meth), kAsyncInProgress);
    std::atomic<MgErr> methErr{-1};
    meth->SetCallback([](MethAsyncRef* r, void* e) { static_cast<std::atomic<MgErr>*>(e)->store(r->error); },
                      &methErr);
    TypeCastAsyncRef* cast = nullptr;
    TDR const type = GetBuiltInTD(kInt32Entry);
    ASSERT_EQ(proxy->TypeCastZBTargetRef(target, &type, &type, 0, nullptr, nullptr, &cast), kAsyncInProgress);
    std::atomic<MgErr> castErr{-1};
    cast->SetCallback([](TypeCastAsyncRef* r, void* e) { static_cast<std::atomic<MgErr>*>(e)->store(r->error); },
                      &castErr);
    ASSERT_TRUE(Pump([&] { return methErr.load() != -1 && castErr.load() != -1; }));
    EXPECT_EQ(methErr.load(), mgNoErr);
    EXPECT_EQ(castErr.load(), mgNoErr);
    std::vector<Seen> const sent = SeenOf(kTSZBTargetMethSend);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_GE(sent[0].body.size(), 16u);
    EXPECT_EQ(Word(sent[0].body.data()), kRemoteTarget);
    EXPECT_EQ(Word(sent[0].body.data() + 8), 0x5D37BC01u) << "the selector";
    ASSERT_EQ(SeenOf(kTSTypeCastZBTargetRefSend).size(), 1u);
    EXPECT_EQ(Word(SeenOf(kTSTypeCastZBTargetRefSend)[0].body.data()), kRemoteTarget);
    EXPECT_EQ(proxy->DestroyZBTargetRef(target), mgNoErr);
    Close();
}

}  // namespace ZB_FILE_LOCAL
