// This engine as a client of its own VI server over loopback: an
// application reference opened on "127.0.0.1" reads the application's
// properties through its proxy, opens a VI reference there, and carries
// many threads' reads at once, each read completing once with its value.
#include <mutex>
#include <set>

#include "context/app/TargetRefRequests.h"
#include "server/base/ZBObjLookups.h"
#include "server/tcp/GetVIRefRequest.h"
#include "server/tcp/PropAsyncRef.h"
#include "server/tcp/ProxyApp.h"
#include "server/tcp/RemoteAppOpen.h"
#include "server/tcp/TSBodyFields.h"
#include "server/tcp/VIServerRequestsSupport.h"
#include "server/vis/refs/AppRefs.h"
#include "support/LStrTestSupport.h"

namespace ZB_FILE_LOCAL {

// Each test opens a proxy to the fixture's own listener, sends requests through it on the pumping
// thread, and pumps until a callback has counted the completion. Server and client share the
// process, so the pump drives both ends and a test that stopped pumping would wait for an answer
// that cannot come. Results land in storage the test owns, and CloseApp ends each test by
// releasing the reference and draining the connections.
constexpr int32_t kAppClass = 1;
constexpr int32_t kVersionText = 2;
constexpr int32_t kVersionNumber = 55;

// One read of the version text and number.
struct Read {
    // Null until a reply fills it; the destructor then disposes the handle. Issue stores the
    // addresses of text and number in recs.
    LStr** text = nullptr;
    uint32_t number = 0;
    ZBObjParamRec recs[2];
    std::atomic<int> calls{0};
    // Starts as an error, so a read that never completed cannot pass for a good one.
    MgErr err = -1;
    ~Read() {
        if (text)
            DSDisposeHandle(reinterpret_cast<UHandle>(text));
    }
};

// Stores err before raising calls, so a thread that sees calls above 0 also sees the error.
// Counting, instead of setting a flag, lets a second completion show up as 2.
void ReadDone(PropAsyncRefBase* ref, void* data) {
    auto* const r = static_cast<Read*>(data);
    r->err = ref->error;
    r->calls.fetch_add(1);
}

// The server's answer to an open, read from the reply's body.
class OpenRecorder final : public AsyncRef {
public:
    OpenRecorder(AppRefCore* owner, std::atomic<int>* done, uint32_t* ref) : AsyncRef(owner), m_done(done), m_ref(ref) {}
    void UserCancel() override {}
    void Finish(int err, unsigned char*, void* conn) override {
        if (err == 0 && conn) {
            auto* const c = static_cast<ClientConnection*>(conn);
            // The reply's body is read in wire order, the reference first and then the reentrancy
            // word; a body too short for both leaves the caller's reference at 0.
            TCPPacketInflateHelper r(nullptr, reinterpret_cast<DSHandle>(c->receiveBuffer),
                                     static_cast<int32_t>(c->header.length));
            int32_t ref = 0, reentrant = 0;
            if (TSReadInt(r, &ref) && TSReadInt(r, &reentrant))
                *m_ref = static_cast<uint32_t>(ref);
        }
        // Stored last, after the reference is written: 1 for success, 2 for an error, so any
        // nonzero value ends the wait.
        m_done->store(err == 0 ? 1 : 2);
    }
    char const* GetClassString() const override { return "OpenRecorder"; }

private:
    std::atomic<int>* m_done;
    uint32_t* m_ref;
};

class RemoteAppLoopbackTest : public VIServerClassesTest {
protected:
    void SetUp() override {
        VIServerClassesTest::SetUp();
        // Looked up after the base SetUp, which builds the type table and installs the class
        // services.
        m_textType = GetPropTD(kAppClass, kVersionText, nullptr);
        m_numberType = GetPropTD(kAppClass, kVersionNumber, nullptr);
    }
    // A greeted proxy of the engine's own server.
    ProxyApp* Open() {
        GetAppAsyncRef* async = nullptr;
        EXPECT_EQ(OpenAppRefByTCP(m_chain->context, reinterpret_cast<unsigned char const*>("\x09" "127.0.0.1"), m_port,
                                  5000, &m_app, nullptr, &async),
                  kAsyncInProgress);
        EXPECT_TRUE(Pump([&] { return IsGreeted(); }));
        return dynamic_cast<ProxyApp*>(ResolveZBAppRef(m_app));
    }
    bool IsGreeted() {
        auto* const proxy = dynamic_cast<ProxyApp*>(ResolveZBAppRef(m_app));
        // Besides the greeting, this waits for the proxy's pending list to empty, so the open's
        // own request is gone before a test adds others.
        return proxy && proxy->m_connInfo && proxy->m_connInfo->greetingDone && !proxy->PendingRefs();
    }
    // Issues the read on this (the user-interface) thread.
    MgErr Issue(ProxyApp* proxy, Read* r, uint32_t* uid = nullptr) {
        r->recs[0].flags = ZBObjParamRec::kGet;
        r->recs[0].sel.selector = kVersionText;
        r->recs[0].type = &m_textType;
        r->recs[0].data = &r->text;
        r->recs[1].flags = ZBObjParamRec::kGet;
        r->recs[1].sel.selector = kVersionNumber;
        r->recs[1].type = &m_numberType;
        r->recs[1].data = &r->number;
        PropAsyncRefBase* async = nullptr;
        MgErr const err = proxy->AppAttrVector(&m_app, 2, r->recs, PropMethOptions{}, nullptr, nullptr, nullptr, &async);
        if (err == kAsyncInProgress && async) {
            // Only a pending read gets the callback; on any other result calls stays 0 and uid is
            // left untouched.
            async->SetCallback(ReadDone, r);
            if (uid)
                *uid = async->requestId;
        }
        return err;
    }
    void CloseApp() {
        EXPECT_EQ(ZBAppRefRelease(RefWord<ZBAppReference_t>(m_app)), mgNoErr);
        // Pumps until the registry is empty, so the connection's end is handled before TearDown
        // takes the fixture apart.
        EXPECT_TRUE(Pump([] { return TSRegistryCount() == 0; }));
    }

    TDR m_textType;
    TDR m_numberType;
    ZBAppReference_t m_app = 0;
};

TEST_F(RemoteAppLoopbackTest, TheApplicationsPropertiesAreReadThroughTheProxy) {
    ProxyApp* const proxy = Open();
    ASSERT_NE(proxy, nullptr);
    Read r;
    ASSERT_EQ(Issue(proxy, &r), kAsyncInProgress);
    ASSERT_TRUE(Pump([&] { return r.calls != 0; }));
    EXPECT_EQ(r.calls.load(), 1);
    EXPECT_EQ(r.err, mgNoErr);
    EXPECT_FALSE(LStrText(r.text).empty()) << "the version text";
    EXPECT_NE(r.number, 0u) << "the version number";
    CloseApp();
}

TEST_F(RemoteAppLoopbackTest, AVIReferenceOpensOnTheOtherEngine) {
    ProxyApp* const proxy = Open();
    ASSERT_NE(proxy, nullptr);
    std::atomic<int> done{0};
    uint32_t ref = 0;
    auto* const waiting = new OpenRecorder(proxy, &done, &ref);
    // Listed before the request carrying its requestId is sent, so the reply cannot come ahead of
    // its waiter.
    AsyncRefListAppend(proxy, waiting);
    CPStrList name;
    ASSERT_EQ(name.Insert(reinterpret_cast<unsigned char const*>("\x08" "adder.vi"), -1), mgNoErr);
    ASSERT_EQ(SendGetVIRefRequest(proxy->m_connInfo, name, nullptr, nullptr, 0, nullptr, waiting->requestId),
              mgNoErr);
    ASSERT_TRUE(Pump([&] { return done != 0; }));
    EXPECT_EQ(done.load(), 1);
    EXPECT_NE(ref, 0u);
    // Held gives -1 without a connection, so 1 also shows that the connection is still there.
    EXPECT_EQ(Held(kTSVIRefs), 1) << "the server holds the reference for this client";
    CloseApp();
}

// Threads ask the user-interface thread for reads, one at a time each; the
// reads share one proxy and one connection.
TEST_F(RemoteAppLoopbackTest, ManyThreadsReadsThroughOneProxyEachCompleteOnce) {
    constexpr int kThreads = 16;
    constexpr int kReads = 200;
    ProxyApp* const proxy = Open();
    ASSERT_NE(proxy, nullptr);
    Read first;
    // A single read made beforehand gives the text and number that the threads' results are
    // compared with.
    ASSERT_EQ(Issue(proxy, &first), kAsyncInProgress);
    ASSERT_TRUE(Pump([&] { return first.calls != 0; }));
    std::string const text = LStrText(first.text);
    std::mutex lock;
    std::vector<Read*> asked;
    std::set<uint32_t> pendingUids;
    bool collided = false;
    std::atomic<int> issueErrors{0};
    auto const base = onPump;
    // Wraps the fixture's pump step instead of replacing it, since that step runs the main loop
    // that moves the replies.
    onPump = [&] {
        base();
        std::vector<Read*> now;
        {
            std::lock_guard<std::mutex> const g(lock);
            // Swapping the list out keeps the lock short: threads can queue more reads while these
            // are issued.
            now.swap(asked);
        }
        for (Read* r : now) {
            uint32_t uid = 0;
            if (Issue(proxy, r, &uid) != kAsyncInProgress)
                ++issueErrors;
            // Ids are never removed, so a reuse is caught even after the earlier read has ended.
            // Only the pumping thread touches the set, so it needs no lock.
            if (!pendingUids.insert(uid).second)
                collided = true;
        }
    };
    std::atomic<int> wrong{0}, finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kReads; ++i) {
                Read r;
                {
                    std::lock_guard<std::mutex> const g(lock);
                    asked.push_back(&r);
                }
                if (!WaitFor([&] { return r.calls.load() != 0; }, std::chrono::milliseconds(kWait))) {
                    ++wrong;
                    return;
                }
                if (r.calls != 1 || r.err != mgNoErr || r.number != first.number || LStrText(r.text) != text)
                    ++wrong;
            }
            ++finished;
        });
    // Pumping here is what issues the queued reads. A thread that gives up counts in wrong instead
    // of finished, so the wait can end without it.
    EXPECT_TRUE(Pump([&] { return finished.load() + wrong.load() >= kThreads; }, 60000));
    for (std::thread& t : threads)
        t.join();
    // Restored once the threads are joined, because the wrapper refers to this test's locals and
    // CloseApp pumps again.
    onPump = base;
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(issueErrors.load(), 0);
    EXPECT_FALSE(collided);
    // 16 threads times 200 reads make 3200 ids; the first read is not among them, as it was issued
    // without asking for its id.
    EXPECT_EQ(pendingUids.size(), static_cast<size_t>(kThreads * kReads)) << "every request had its own id";
    EXPECT_EQ(proxy->PendingRefs(), nullptr);
    EXPECT_EQ(proxy->m_connInfo->refPairs.vis.Count() + proxy->m_connInfo->refPairs.objs.Count(), 0);
    EXPECT_EQ(Held(kTSVIRefs), 0);
    CloseApp();
}

}  // namespace ZB_FILE_LOCAL
