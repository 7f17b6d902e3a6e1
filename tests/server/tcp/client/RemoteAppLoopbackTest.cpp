// This engine as a client of its own VI server over loopback: an
// application reference opened on "127.0.0.1" reads the application's
// properties through its proxy, opens a VI reference there, and carries
// many threads' reads at once, each read completing once with its value.
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <set>
#include <string>
#include <vector>

#include "context/app/TargetRefRequests.h"
#include "diagram/calls/CBRPrepareCall.h"
#include "exec/code/VICallProtocol.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "manager/report/ProcessorGlue.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/text/StringCPStr.h"
#include "server/base/ZBObjLookups.h"
#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/client/GetVIRefRequest.h"
#include "server/tcp/client/PropAsyncRef.h"
#include "server/tcp/client/ProxifyObjRef.h"
#include "server/tcp/client/ProxyApp.h"
#include "server/tcp/client/RemoteAppOpen.h"
#include "server/tcp/RemoteCallTestSupport.h"
#include "server/tcp/client/RemoteGetVIAsyncRef.h"
#include "server/tcp/client/RemoteRefAsyncRefs.h"
#include "server/tcp/connection/TSSocketCalls.h"
#include "server/tcp/message/TSBodyFields.h"
#include "server/tcp/message/TSMessage.h"
#include "server/tcp/server/ServerConnection.h"
#include "server/tcp/VIServerRequestsSupport.h"
#include "server/vis/dispatch/ZBObjRef.h"
#include "server/vis/refs/AppRefs.h"
#include "server/vis/refs/PxCallee.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIServerHooks.h"
#include "support/LStrTestSupport.h"
#include "support/VITestSupport.h"
#include "typedesc/refnum/TDZBObjRefnum.h"
#include "vi/LinkIdentity.h"

namespace ZB_FILE_LOCAL {

// Connects a proxy to the server in the same process and checks what each request leaves on both
// ends. Open yields a greeted ProxyApp; a request on it returns kAsyncInProgress with an async
// reference, to which the test attaches a callback that writes to a local record. The test then
// runs Pump until that record, or a count on the server, shows the answer. Calls of adder.vi go
// through a RemoteCallHarness, whose block ends before CloseApp gives up the application
// reference. Records handed to a request live on the test's stack, so they must outlast the
// answer.
constexpr int32_t kAppClass = 1;
constexpr int32_t kVIClass = 2;
constexpr int32_t kVersionText = 2;
constexpr int32_t kVersionNumber = 55;

// One read of the version text and number.
struct Read {
    // Null until the reply brings a string handle; this object then owns it and disposes of it.
    LStr** text = nullptr;
    uint32_t number = 0;
    // Issue points these records back at text and number of the same object, so a Read must stay
    // where it is until its answer has come.
    ZBObjParamRec recs[2];
    // Atomic because the callback adds to it on the pumping thread while a worker thread may be
    // polling it. It is a count, not a flag, so a second completion would show.
    std::atomic<int> calls{0};
    MgErr err = -1;
    ~Read() {
        if (text)
            DSDisposeHandle(reinterpret_cast<UHandle>(text));
    }
};

// Copies the result out of the async reference and then counts the completion. The order matters:
// a thread that sees calls become nonzero goes on to read err, which is a plain field, and the
// atomic increment is what makes the earlier write visible to it.
void ReadDone(PropAsyncRefBase* ref, void* data) {
    auto* const r = static_cast<Read*>(data);
    r->err = ref->error;
    r->calls.fetch_add(1);
}

// The server's answer to an open, read from the reply's body.
class OpenRecorder final : public AsyncRef {
public:
    // Keeps bare pointers to the opener's locals, so the opener has to wait for done before it
    // returns.
    OpenRecorder(AppRefCore* owner, std::atomic<int>* done, uint32_t* ref) : AsyncRef(owner), m_done(done), m_ref(ref) {}
    void UserCancel() override {}
    // Takes the reference out of the reply: conn is the client connection, whose receive buffer
    // holds header.length bytes of body. The body is read as two integers, the reference first,
    // and both must be there before the reference is stored. Otherwise *m_ref keeps the 0 its
    // owner gave it while done may still say 1, so callers test the reference for 0 too.
    void Finish(int err, unsigned char*, void* conn) override {
        if (err == 0 && conn) {
            auto* const c = static_cast<ClientConnection*>(conn);
            TCPPacketInflateHelper r(nullptr, reinterpret_cast<DSHandle>(c->receiveBuffer),
                                     static_cast<int32_t>(c->header.length));
            int32_t ref = 0, reentrant = 0;
            if (TSReadInt(r, &ref) && TSReadInt(r, &reentrant))
                *m_ref = static_cast<uint32_t>(ref);
        }
        // Stored last, since a nonzero value ends the wait: 1 for an answer without error, 2 for
        // an error. The reference is in place by then.
        m_done->store(err == 0 ? 1 : 2);
    }
    char const* GetClassString() const override { return "OpenRecorder"; }

private:
    std::atomic<int>* m_done;
    uint32_t* m_ref;
};

// Gives the tests a proxy, an issued read, a remote reference to adder.vi and a ready call
// harness, built on one another in that order. One application reference is kept per test, in
// m_app.
class RemoteAppLoopbackTest : public VIServerClassesTest {
protected:
    void SetUp() override {
        VIServerClassesTest::SetUp();
        // Looked up once and kept as members because the read records hold pointers to these
        // descriptors rather than copies.
        m_textType = GetPropTD(kAppClass, kVersionText, nullptr);
        m_numberType = GetPropTD(kAppClass, kVersionNumber, nullptr);
    }
    // A greeted proxy of the engine's own server.
    ProxyApp* Open() {
        GetAppAsyncRef* async = nullptr;
        // The address is a length-prefixed string of 9 characters. The literal is split after the
        // prefix because a hex escape takes in all hex digits that follow, and the 1 of 127 would
        // otherwise become part of it.
        EXPECT_EQ(OpenAppRefByTCP(m_chain->context, reinterpret_cast<unsigned char const*>("\x09" "127.0.0.1"), m_port,
                                  5000, &m_app, nullptr, &async),
                  kAsyncInProgress);
        EXPECT_TRUE(Pump([&] { return IsGreeted(); }));
        return dynamic_cast<ProxyApp*>(ResolveZBAppRef(m_app));
    }
    // Resolves the reference afresh on each poll and tolerates a proxy or connection that is not
    // there yet. It also waits until no request is pending, so that a test which later expects
    // PendingRefs to be null starts from an empty list.
    bool IsGreeted() {
        auto* const proxy = dynamic_cast<ProxyApp*>(ResolveZBAppRef(m_app));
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
        // The count of 2 has to match the records filled above. An answer comes later, under the
        // async reference returned here.
        MgErr const err = proxy->AppAttrVector(&m_app, 2, r->recs, PropMethOptions{}, nullptr, nullptr, nullptr, &async);
        if (err == kAsyncInProgress && async) {
            // Attached before this thread pumps again, so the reply finds the callback. When the
            // request was not accepted, neither the callback nor *uid is set.
            async->SetCallback(ReadDone, r);
            if (uid)
                *uid = async->requestId;
        }
        return err;
    }
    // The server's reference to adder.vi, opened by name (with a type:
    // reserved for calls); 0 when it failed.
    uint32_t OpenRemoteAdder(ProxyApp* proxy, TDR const* type = nullptr) {
        std::atomic<int> done{0};
        uint32_t ref = 0;
        auto* const waiting = new OpenRecorder(proxy, &done, &ref);
        // Put on the proxy's list before the request goes out, because the message carries this
        // reference's requestId and the reply has to find the waiting reference by it.
        AsyncRefListAppend(proxy, waiting);
        CPStrList name;
        EXPECT_EQ(name.Insert(reinterpret_cast<unsigned char const*>("\x08" "adder.vi"), -1), mgNoErr);
        EXPECT_EQ(SendGetVIRefRequest(proxy->m_connInfo, name, nullptr, type, 0, nullptr, waiting->requestId),
                  mgNoErr);
        // The recorder points at done and ref in this frame, so the answer is awaited here before
        // either goes out of scope.
        EXPECT_TRUE(Pump([&] { return done != 0; }));
        EXPECT_EQ(done.load(), 1);
        return ref;
    }
    // A harness for calls of adder.vi through a new proxy, the server's
    // reference opened with the pane's type; null when a step failed.
    std::unique_ptr<RemoteCallHarness> AdderCall(ProxyApp** proxy) {
        *proxy = Open();
        EXPECT_NE(*proxy, nullptr);
        if (!*proxy)
            return nullptr;
        // The same pane type serves the remote open, which makes the server reserve its reference
        // for calls, and the harness, which builds the local side of the call from it.
        TDR const pane = AdderPane();
        uint32_t const remote = OpenRemoteAdder(*proxy, &pane);
        EXPECT_NE(remote, 0u);
        if (remote == 0)
            return nullptr;
        auto harness = std::unique_ptr<RemoteCallHarness>(
            new RemoteCallHarness(m_chain->context, m_app, *proxy, pane, remote, {true, true, true}));
        EXPECT_TRUE(harness->Ready());
        // The move is needed: inside the conditional expression harness is an lvalue, and a
        // unique_ptr cannot be copied. A harness that is not ready is destroyed on return.
        return harness->Ready() ? std::move(harness) : nullptr;
    }
    // Gives up the reference and pumps until the connection registry is empty, so that nothing of
    // this test's connection reaches the next one. The proxy pointer a test got from Open must not
    // be used after this, and harnesses and local references have to be gone before it.
    void CloseApp() {
        EXPECT_EQ(ZBAppRefRelease(RefWord<ZBAppReference_t>(m_app)), mgNoErr);
        EXPECT_TRUE(Pump([] { return TSRegistryCount() == 0; }));
    }

    TDR m_textType;
    TDR m_numberType;
    // Filled by Open and released by CloseApp. Requests are given its address, not its value.
    ZBAppReference_t m_app = 0;
};

TEST_F(RemoteAppLoopbackTest, TheApplicationsPropertiesAreReadThroughTheProxy) {
    ProxyApp* const proxy = Open();
    ASSERT_NE(proxy, nullptr);
    Read r;
    ASSERT_EQ(Issue(proxy, &r), kAsyncInProgress);
    ASSERT_TRUE(Pump([&] { return r.calls != 0; }));
    // The wait ends at any nonzero count; this line is what shows that the read completed exactly
    // once.
    EXPECT_EQ(r.calls.load(), 1);
    EXPECT_EQ(r.err, mgNoErr);
    EXPECT_FALSE(LStrText(r.text).empty()) << "the version text";
    EXPECT_NE(r.number, 0u) << "the version number";
    CloseApp();
}

TEST_F(RemoteAppLoopbackTest, AVIReferenceOpensOnTheOtherEngine) {
    ProxyApp* const proxy = Open();
    ASSERT_NE(proxy, nullptr);
    EXPECT_NE(OpenRemoteAdder(proxy), 0u);
    // Checked without another pump, so the server must already hold the reference when its answer
    // arrives.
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
    // A read made before the threads start supplies the text and number that the workers' results
    // are compared with.
    Read first;
    ASSERT_EQ(Issue(proxy, &first), kAsyncInProgress);
    ASSERT_TRUE(Pump([&] { return first.calls != 0; }));
    std::string const text = LStrText(first.text);
    std::mutex lock;
    std::vector<Read*> asked;
    // Ids are added and not taken out, so the set catches an id reused at any time in the run and
    // not just among requests still open. It and collided are touched on the pumping thread alone
    // while the workers run, and need no lock.
    std::set<uint32_t> pendingUids;
    bool collided = false;
    std::atomic<int> issueErrors{0};
    auto const base = onPump;
    // The replacement runs the fixture's own step first and then issues whatever the workers have
    // queued. It refers to locals of this test, so the saved hook has to be put back before they
    // go.
    onPump = [&] {
        base();
        std::vector<Read*> now;
        {
            std::lock_guard<std::mutex> const g(lock);
            // The list is swapped out under the lock and worked through after it is released, so
            // workers can queue their next read while requests are being issued.
            now.swap(asked);
        }
        for (Read* r : now) {
            // Stays 0 if the request is not accepted, which keeps a refused read from counting as
            // a new id more than once.
            uint32_t uid = 0;
            if (Issue(proxy, r, &uid) != kAsyncInProgress)
                ++issueErrors;
            if (!pendingUids.insert(uid).second)
                collided = true;
        }
    };
    std::atomic<int> wrong{0}, finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kReads; ++i) {
                // Lives on the worker's stack and is queued by address. The worker therefore stays
                // in this iteration, waiting for its own answer, before it makes the next Read.
                Read r;
                {
                    std::lock_guard<std::mutex> const g(lock);
                    asked.push_back(&r);
                }
                if (!WaitFor([&] { return r.calls.load() != 0; }, std::chrono::milliseconds(kWait))) {
                    ++wrong;
                    return;
                }
                // Reading the plain fields is allowed here because the worker has seen calls
                // become nonzero, and ReadDone wrote them before that.
                if (r.calls != 1 || r.err != mgNoErr || r.number != first.number || LStrText(r.text) != text)
                    ++wrong;
            }
            ++finished;
        });
    // A worker that gets through its 200 reads adds to finished and one that times out adds to
    // wrong, so a stalled read cannot keep this wait from ending early. This thread has to keep
    // pumping meanwhile, since it is the one that issues the reads and takes in the replies.
    EXPECT_TRUE(Pump([&] { return finished.load() + wrong.load() >= kThreads; }, 60000));
    for (std::thread& t : threads)
        t.join();
    // Done after the join and before the captured locals go out of scope.
    onPump = base;
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(issueErrors.load(), 0);
    EXPECT_FALSE(collided);
    // 16 threads times 200 reads gives 3200 distinct ids. The first read is not among them,
    // because it was issued outside the hook.
    EXPECT_EQ(pendingUids.size(), static_cast<size_t>(kThreads * kReads)) << "every request had its own id";
    EXPECT_EQ(proxy->PendingRefs(), nullptr);
    // Property reads bring back plain data, so they must not leave reference pairs behind on the
    // connection.
    EXPECT_EQ(proxy->m_connInfo->refPairs.vis.Count() + proxy->m_connInfo->refPairs.objs.Count(), 0);
    EXPECT_EQ(Held(kTSVIRefs), 0);
    CloseApp();
}

struct MethodDone {
    std::atomic<int> calls{0};
    MgErr err = -1;
};

// Stores the error before counting, as ReadDone does, so that a nonzero count means err is final.
void MethodFinished(MethAsyncRef* ref, void* data) {
    auto* const d = static_cast<MethodDone*>(data);
    d->err = ref->error;
    d->calls.fetch_add(1);
}

// A local VI reference paired with the server's reference to adder.vi
// reads the VI's name there.
TEST_F(RemoteAppLoopbackTest, AVIPropertyIsReadThroughARemoteVIReference) {
    constexpr int32_t kVIName = 500;
    ProxyApp* const proxy = Open();
    ASSERT_NE(proxy, nullptr);
    uint32_t const remote = OpenRemoteAdder(proxy);
    ASSERT_NE(remote, 0u);
    VIRef* local = nullptr;
    // Created under m_app, the reference becomes the proxy's, which the next check confirms,
    // although the VI it names is the local adder.
    ASSERT_EQ(NewVIRef(m_adder, m_app, &local, 0), mgNoErr);
    ASSERT_EQ(local->owner, proxy);
    // The pair is what lets the proxy translate: the request is made with the local reference, and
    // the server has to be given its own number for the VI.
    ASSERT_EQ(proxy->m_connInfo->refPairs.vis.AddPair(local->cookie, remote), mgNoErr);
    TDR nameType = GetPropTD(kVIClass, kVIName, nullptr);
    Read r;
    r.recs[0].flags = ZBObjParamRec::kGet;
    r.recs[0].sel.selector = kVIName;
    r.recs[0].type = &nameType;
    r.recs[0].data = &r.text;
    PropAsyncRefBase* async = nullptr;
    ASSERT_EQ(proxy->VIAttrVector(local, 1, r.recs, PropMethOptions{}, nullptr, nullptr, nullptr, &async, nullptr),
              kAsyncInProgress);
    ASSERT_NE(async, nullptr);
    async->SetCallback(ReadDone, &r);
    ASSERT_TRUE(Pump([&] { return r.calls != 0; }));
    EXPECT_EQ(r.err, mgNoErr);
    EXPECT_EQ(LStrText(r.text), "adder.vi");
    // A read must leave the pair in place; it is still looked up under the same cookie afterwards.
    EXPECT_EQ(proxy->m_connInfo->refPairs.vis.FindRemote(local->cookie, true), remote);
    // Set before the release because this reference names the fixture's own m_adder, which is to
    // stay open after the reference is gone.
    local->flags |= kViroKeepVIOpen;
    EXPECT_EQ(ViroRelease(nullptr, local), mgNoErr);
    CloseApp();
}

// An application method runs on the other engine and its output comes
// back; the ping settings are the connection's own, changed without a
// message.
TEST_F(RemoteAppLoopbackTest, ApplicationMethodsGoToTheOtherEngineOrToTheConnection) {
    constexpr int32_t kClassNameMeth = 2156;  // string out, int32 in
    constexpr int32_t kPingSettings = 2040;
    ProxyApp* const proxy = Open();
    ASSERT_NE(proxy, nullptr);
    TDR outType = GetMethParamTD(kAppClass, kClassNameMeth, 0);
    TDR inType = GetMethParamTD(kAppClass, kClassNameMeth, 1);
    LStr** name = nullptr;
    int32_t classId = kAppClass;
    ZBObjParamRec params[2];
    // Marks the first parameter as an output to be filled from the reply. The second has no such
    // flag and is sent as input.
    params[0].flags = ZBObjParamRec::kGet;
    params[0].type = &outType;
    params[0].data = &name;
    params[1].type = &inType;
    params[1].data = &classId;
    MethAsyncRef* async = nullptr;
    ASSERT_EQ(proxy->AppDoMethod(&m_app, kClassNameMeth, 2, params, PropMethOptions{}, nullptr, &async, nullptr),
              kAsyncInProgress);
    ASSERT_NE(async, nullptr);
    EXPECT_STREQ(async->GetClassString(), "ProxyAppMethAsyncRef");
    MethodDone done;
    async->SetCallback(MethodFinished, &done);
    ASSERT_TRUE(Pump([&] { return done.calls != 0; }));
    EXPECT_EQ(done.calls.load(), 1);
    EXPECT_EQ(done.err, mgNoErr);
    EXPECT_FALSE(LStrText(name).empty());
    // The reply's string handle belongs to the caller. It is still null if the method brought
    // nothing back.
    if (name)
        DSDisposeHandle(reinterpret_cast<UHandle>(name));

    int32_t newDelay = 7000, oldDelay = 0, oldTimeout = 0;
    ZBObjParamRec ping[5];
    // Of the five parameters three are used: 1 takes a new delay, 2 returns the previous delay and
    // 4 returns the previous timeout. The others keep their default records.
    ping[1].data = &newDelay;
    ping[2].data = &oldDelay;
    ping[4].data = &oldTimeout;
    // Cleared because it still holds the finished method's reference; without this the null check
    // below would say nothing about the new call.
    async = nullptr;
    ASSERT_EQ(proxy->AppDoMethod(&m_app, kPingSettings, 5, ping, PropMethOptions{}, nullptr, &async, nullptr),
              mgNoErr);
    EXPECT_EQ(async, nullptr);
    EXPECT_NE(oldTimeout, 0);
    int32_t again = 0;
    // With no new value the call just reads. The first call stored 7000, so that is what comes
    // back here as the current delay.
    ping[1].data = nullptr;
    ping[2].data = &again;
    ASSERT_EQ(proxy->AppDoMethod(&m_app, kPingSettings, 5, ping, PropMethOptions{}, nullptr, &async, nullptr),
              mgNoErr);
    EXPECT_EQ(again, newDelay);
    CloseApp();
}

// An object the proxy has no pair for is refused before anything is sent.
TEST_F(RemoteAppLoopbackTest, AnObjectWithoutRemoteTwinIsRefused) {
    ProxyApp* const proxy = Open();
    ASSERT_NE(proxy, nullptr);
    ZBObjRef object(proxy, m_adder, 1, 7);
    // A cookie that was not entered in the connection's pairs, so the lookup for the server's
    // number fails with 1055. The null async references and the empty pending list show that no
    // request was begun.
    object.cookie = 0x5151;
    ZBObjParamRec rec;
    rec.flags = ZBObjParamRec::kGet;
    PropAsyncRefBase* prop = nullptr;
    EXPECT_EQ(proxy->ObjAttrVector(&object, 7, 1, &rec, PropMethOptions{}, nullptr, nullptr, nullptr, &prop, nullptr),
              1055);
    MethAsyncRef* meth = nullptr;
    EXPECT_EQ(proxy->ObjDoMethod(&object, 7, ZBMethCallRec{}, PropMethOptions{}, nullptr, &meth, nullptr), 1055);
    EXPECT_EQ(prop, nullptr);
    EXPECT_EQ(meth, nullptr);
    EXPECT_EQ(proxy->PendingRefs(), nullptr);
    CloseApp();
}

// Releasing the last reference of a proxy callee tells the server, which
// lets its reference go, and purges the callee; an implicit object
// reference stays.
TEST_F(RemoteAppLoopbackTest, ReleasingTheLastReferenceOfAProxyCalleeTellsTheServer) {
    ProxyApp* const proxy = Open();
    ASSERT_NE(proxy, nullptr);
    uint32_t const remote = OpenRemoteAdder(proxy);
    ASSERT_NE(remote, 0u);
    ASSERT_TRUE(Pump([&] { return Held(kTSVIRefs) == 1; }));
    VirtualInstrument* callee = nullptr;
    ASSERT_EQ(FindOrCreatePxCallee(LinkIdentity(reinterpret_cast<unsigned char const*>("\x09" "callee.vi"),
                                                m_chain->context, nullptr, LinkIdentity::kArchiveUnknown),
                                   AdderPane(), &callee),
              mgNoErr);
    VIRef* local = nullptr;
    ASSERT_EQ(NewVIRef(callee, m_app, &local, 0), mgNoErr);
    // Counted by hand because this test makes the reference with NewVIRef itself. The release
    // takes one off again, so the count goes from 1 to 0.
    ++proxy->m_viroRefCount;
    // Copied out first, since the release below disposes of the record that local points to.
    VIReference_t const cookie = local->cookie;
    ASSERT_EQ(proxy->m_connInfo->refPairs.vis.AddPair(cookie, remote), mgNoErr);
    EXPECT_EQ(VIRefRelease(cookie), mgNoErr);
    EXPECT_FALSE(IsLiveVIRef(cookie));
    EXPECT_EQ(proxy->m_viroRefCount, 0u);
    // The local side is cleared at once, within the release. The server's side follows when the
    // message has been handled, which is why the next check pumps.
    EXPECT_EQ(proxy->m_connInfo->refPairs.vis.Count(), 0);
    EXPECT_TRUE(Pump([&] { return Held(kTSVIRefs) == 0; })) << "the server was told (7)";

    ZBObjRef implicit(proxy, m_adder, 1, 7);
    // Makes the reference implicit, so releasing it succeeds without ending it. The object itself
    // lies on this stack.
    implicit.SetObroFlags(0x80000);
    EXPECT_EQ(proxy->ReleaseObjRef(&implicit), mgNoErr);
    CloseApp();
}

// A new object asked of the engine's own server, which reads the whole
// request (by name and by path) and makes none: the answer ends the
// request, and the local stand-in made for it goes.
TEST_F(RemoteAppLoopbackTest, ANewObjectAskedOfTheOtherEngineIsReadThereAndItsStandInGoes) {
    // Declared before all else in the test, so the jar is stopped after CloseApp, when no object
    // reference of the proxy is left in use.
    struct JarScope {
        JarScope() { EXPECT_EQ(ZBObjRefJarStart(), mgNoErr); }
        ~JarScope() { ZBObjRefJarStop(); }
    } const jar;
    ProxyApp* const proxy = Open();
    ASSERT_NE(proxy, nullptr);
    uint32_t const remote = OpenRemoteAdder(proxy);
    ASSERT_NE(remote, 0u);
    {
        RemoteCallHarness harness(m_chain->context, m_app, proxy, AdderPane(), remote, {true, true, true});
        ASSERT_TRUE(harness.Ready());
        CPStrList names;
        ASSERT_EQ(names.Insert(reinterpret_cast<unsigned char const*>("\x04" "Knob"), -1), mgNoErr);
        std::string const text = "/far/panel/knob.ctl";
        Path_t** path = nullptr;
        ASSERT_EQ(FTextToPath(text.c_str(), static_cast<int32_t>(text.size()), &path), mgNoErr);
        ZBBounds bounds{20, 10};
        // Both the name list and the path are passed in each round; byName picks which one the
        // request goes by, so the server has to read each form to its end.
        for (int32_t byName : {1, 0}) {
            SCOPED_TRACE(byName ? "by name" : "by path");
            VIReference_t vi = harness.cookie;
            unsigned char errText[256] = {};
            CreateNewVIObjAsyncRef* async = nullptr;
            ASSERT_EQ(proxy->CreateNewVIObj(&vi, nullptr, TDR(), 1, nullptr, path, names, byName, Point{3, 4}, nullptr,
                                            nullptr, &bounds, 0, 0, nullptr, errText, &async),
                      kAsyncInProgress);
            ASSERT_NE(async, nullptr);
            ZBObjReference_t const local = async->oRef;
            EXPECT_TRUE(IsLiveZBObjRef(local));
            // Starts at -1 to mean that no answer has come. Success would be 0, so waiting for a
            // change from -1 ends for success and failure alike.
            std::atomic<MgErr> err{-1};
            async->SetCallback(
                [](CreateNewVIObjAsyncRef* r, void* e) { static_cast<std::atomic<MgErr>*>(e)->store(r->error); },
                &err);
            ASSERT_TRUE(Pump([&] { return err.load() != -1; }));
            EXPECT_EQ(err.load(), 1043) << "read whole, not served";
            EXPECT_FALSE(IsLiveZBObjRef(local));
            EXPECT_EQ(proxy->m_connInfo->refPairs.objs.Count(), 0);
        }
        FDisposePath(path);
    }
    CloseApp();
}

void CastDone(TypeCastAsyncRef* ref, void* calls) {
    // A cast that succeeds must give back the same local reference it was asked for, so cRef
    // equals lRef; a failed one is accepted with any values.
    static_cast<std::atomic<int>*>(calls)->fetch_add(1);
    EXPECT_TRUE(ref->error != 0 || ref->cRef == ref->lRef);
}

// A cast of a paired VI reference goes to the server and is answered once;
// one without twin is refused before anything is sent.
TEST_F(RemoteAppLoopbackTest, ATypeCastGoesToTheTwinOnTheOtherEngine) {
    ProxyApp* const proxy = Open();
    ASSERT_NE(proxy, nullptr);
    uint32_t const remote = OpenRemoteAdder(proxy);
    ASSERT_NE(remote, 0u);
    VIRef* local = nullptr;
    ASSERT_EQ(NewVIRef(m_adder, m_app, &local, 0), mgNoErr);
    TypeCastAsyncRef* async = nullptr;
    // The same arguments are used before and after AddPair, so the missing pair is what makes the
    // first attempt fail with mgArgErr. Nothing may be left pending by it.
    EXPECT_EQ(proxy->TypeCastVIRef(local, m_textType, m_textType, 0, nullptr, nullptr, &async), mgArgErr);
    EXPECT_EQ(async, nullptr);
    EXPECT_EQ(proxy->PendingRefs(), nullptr);
    ASSERT_EQ(proxy->m_connInfo->refPairs.vis.AddPair(local->cookie, remote), mgNoErr);
    ASSERT_EQ(proxy->TypeCastVIRef(local, m_textType, m_textType, 0, nullptr, nullptr, &async), kAsyncInProgress);
    ASSERT_NE(async, nullptr);
    std::atomic<int> calls{0};
    async->SetCallback(CastDone, &calls);
    ASSERT_TRUE(Pump([&] { return calls != 0; }));
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(proxy->m_connInfo->refPairs.vis.FindRemote(local->cookie, true), remote);
    local->flags |= kViroKeepVIOpen;
    EXPECT_EQ(ViroRelease(nullptr, local), mgNoErr);
    CloseApp();
}

// A call through a proxy callee runs adder.vi on the other engine: the
// inputs go out, the sum comes back into the caller's output slot, and the
// caller's element is requeued with no error; the server then holds no
// running call.
TEST_F(RemoteAppLoopbackTest, ARemoteCallWithWiredInputsGetsItsOutputBack) {
    ProxyApp* proxy = nullptr;
    {
        // The block ends the harness, and with it the local reference, while the proxy is still
        // open. The release message to the server needs that connection.
        std::unique_ptr<RemoteCallHarness> const harness = AdderCall(&proxy);
        ASSERT_NE(harness, nullptr);
        for (int32_t i = 0; i < 3; ++i) {
            harness->values[0] = 40 + i;
            harness->values[1] = 2;
            // Reset in each round so that a sum left from the round before cannot pass. The rounds
            // give 40+2, 41+2 and 42+2, that is 42, 43 and 44.
            harness->values[2] = -1;
            ASSERT_TRUE(harness->Start()) << "the call waits for its answer";
            EXPECT_NE(harness->call->pending, nullptr);
            // pending is set while the request is out and goes back to null when the answer has
            // been taken in, so it serves as the end signal here.
            ASSERT_TRUE(Pump([&] { return harness->call->pending == nullptr; }));
            EXPECT_TRUE(harness->Resumed());
            EXPECT_EQ(harness->call->error, mgNoErr) << harness->Source();
            EXPECT_EQ(harness->values[2], 42 + i);
            EXPECT_EQ(harness->values[0], 40 + i) << "an input stays as it was";
        }
        EXPECT_EQ(proxy->PendingRefs(), nullptr);
    }
    EXPECT_TRUE(Pump([&] { return Held(kTSVIRefs) == 0; })) << "the reference's release told the server";
    CloseApp();
}

// A call through a reference the server holds but did not reserve for
// calls, and one through a reference without twin (sent as 0), come back
// with the server's refusal; nothing is written.
TEST_F(RemoteAppLoopbackTest, ARefusedRemoteCallResumesTheCallerWithTheServersError) {
    ProxyApp* const proxy = Open();
    ASSERT_NE(proxy, nullptr);
    uint32_t const untyped = OpenRemoteAdder(proxy);
    ASSERT_NE(untyped, 0u);
    for (uint32_t remote : {untyped, 0u}) {
        RemoteCallHarness harness(m_chain->context, m_app, proxy, AdderPane(), remote, {true, true, true});
        ASSERT_TRUE(harness.Ready());
        // A value the sum cannot be mistaken for. If it is still there afterwards, the refusal
        // wrote no output.
        harness.values[2] = -1;
        ASSERT_TRUE(harness.Start());
        ASSERT_TRUE(Pump([&] { return harness.call->pending == nullptr; }));
        EXPECT_TRUE(harness.Resumed());
        EXPECT_NE(harness.call->error, mgNoErr) << remote;
        EXPECT_EQ(harness.values[2], -1) << "no output written";
    }
    EXPECT_EQ(proxy->PendingRefs(), nullptr);
    CloseApp();
}

// A call started on an execution thread is posted to this thread, sent
// from here, and answered like any.
TEST_F(RemoteAppLoopbackTest, ARemoteCallStartedOnAnotherThreadIsSentFromTheInterfaceThread) {
    ProxyApp* proxy = nullptr;
    {
        std::unique_ptr<RemoteCallHarness> const harness = AdderCall(&proxy);
        ASSERT_NE(harness, nullptr);
        harness->values[0] = 5;
        harness->values[1] = 6;
        std::atomic<bool> waiting{false};
        std::thread exec([&] { waiting = harness->Start(); });
        // Joined before any pumping, so whatever Start did on the other thread is complete and can
        // be checked before this thread sends the call.
        exec.join();
        EXPECT_TRUE(waiting.load());
        EXPECT_EQ(harness->call->pending, nullptr) << "nothing is sent off this thread";
        // Waits for the sum 5+6 rather than for pending to become null: pending is null already at
        // this point, as the send has not happened yet, and such a wait would end at once.
        ASSERT_TRUE(Pump([&] { return harness->values[2] == 11; }));
        EXPECT_TRUE(harness->Resumed());
        EXPECT_EQ(harness->call->error, mgNoErr);
    }
    CloseApp();
}

// A reset while the remote call runs is sent for the server's reference;
// the server resets its call and answers, which resumes the caller with
// 1039 and no output.
TEST_F(RemoteAppLoopbackTest, AResetDuringARemoteCallResumesTheCaller) {
    ProxyApp* proxy = nullptr;
    {
        std::unique_ptr<RemoteCallHarness> const harness = AdderCall(&proxy);
        ASSERT_NE(harness, nullptr);
        harness->values[2] = -1;
        // Keeps the server's run of adder.vi from finishing, so that the reset finds a call under
        // way. It is set back to kFinish once the call has ended.
        mode = kHold;
        size_t const before = m_behavior->started.size();
        ASSERT_TRUE(harness->Start());
        // Pumps until one more run has started than before. A reset sent earlier could arrive
        // before there is a call to reset.
        ASSERT_TRUE(Pump([&] { return m_behavior->started.size() > before; })) << "the server runs the call";
        EXPECT_EQ(PxCalleeSendReset(harness->h), mgNoErr);
        ASSERT_TRUE(Pump([&] { return harness->call->pending == nullptr; }));
        EXPECT_TRUE(harness->Resumed());
        EXPECT_EQ(harness->call->error, 1039);
        EXPECT_EQ(harness->values[2], -1);
        EXPECT_EQ(PxCalleeSendReset(harness->h), mgArgErr) << "no call pending: nothing sent";
        mode = kFinish;
    }
    CloseApp();
}

// While it lives, the threads on which reset messages (9) are written.
class ResetWriteThreads {
public:
    // The whole table is copied before the body runs, so Forward gets the original write. It must
    // be set before Write is installed, because Write calls through it.
    ResetWriteThreads() : m_calls(GetTSSocketCalls()) {
        Forward() = m_calls.write;
        GetTSSocketCalls().write = Write;
    }
    // Restores the table first and clears the record afterwards, so no new entry is added through
    // the table once the list is empty.
    ~ResetWriteThreads() {
        GetTSSocketCalls() = m_calls;
        std::lock_guard<std::mutex> const hold(Lock());
        Seen().clear();
    }
    // A copy would restore the socket calls a second time, when it is destroyed, and empty the
    // shared list under the first.
    ResetWriteThreads(ResetWriteThreads const&) = delete;
    ResetWriteThreads& operator=(ResetWriteThreads const&) = delete;
    std::vector<std::thread::id> Threads() const {
        std::lock_guard<std::mutex> const hold(Lock());
        return Seen();
    }

private:
    static MgErr Write(MagicCookie_t conn, void const* buffer, int32_t* count, int32_t timeout, NCCompletionProc proc,
                       uintptr_t arg) {
        auto const* const b = static_cast<unsigned char const*>(buffer);
        // Bytes 4 to 7 are compared as a big-endian 32-bit word, so message 9 appears as 0, 0, 0,
        // 9. At least 8 bytes are required before any is read, and shorter writes go through
        // unrecorded.
        if (count && *count >= 8 && b[4] == 0 && b[5] == 0 && b[6] == 0 && b[7] == kTSResetDownSend) {
            std::lock_guard<std::mutex> const hold(Lock());
            Seen().push_back(std::this_thread::get_id());
        }
        // Called for all writes, recorded or not, and after the lock is released, so the real
        // write does not hold up other threads.
        return Forward()(conn, buffer, count, timeout, proc, arg);
    }
    using WriteCall = decltype(TSSocketCalls::write);
    // The table holds plain function pointers, so Write is static and cannot reach an object. Its
    // state is therefore in function-local statics shared by all instances, which means one
    // instance at a time.
    static WriteCall& Forward() {
        static WriteCall forward = nullptr;
        return forward;
    }
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
    static std::vector<std::thread::id>& Seen() {
        static std::vector<std::thread::id> seen;
        return seen;
    }

    TSSocketCalls const m_calls;
};

// A reset made on an execution thread (a VI aborted there) is posted: the
// reset message is written on the user-interface thread, which alone
// touches the proxy's connection, and the call ends as above.
TEST_F(RemoteAppLoopbackTest, AResetOnAnotherThreadIsSentFromTheInterfaceThread) {
    // Declared ahead of the proxy and alive until after CloseApp, so the writes of the whole
    // connection pass through it.
    ResetWriteThreads const writes;
    ProxyApp* proxy = nullptr;
    {
        std::unique_ptr<RemoteCallHarness> const harness = AdderCall(&proxy);
        ASSERT_NE(harness, nullptr);
        harness->values[2] = -1;
        mode = kHold;
        size_t const before = m_behavior->started.size();
        ASSERT_TRUE(harness->Start());
        ASSERT_TRUE(Pump([&] { return m_behavior->started.size() > before; })) << "the server runs the call";
        // A plain variable is enough, since join orders the thread's write before the check here.
        MgErr sent = -1;
        std::thread exec([&] { sent = PxCalleeSendReset(harness->h); });
        exec.join();
        EXPECT_EQ(sent, mgNoErr);
        ASSERT_TRUE(Pump([&] { return harness->call->pending == nullptr; }));
        EXPECT_TRUE(harness->Resumed());
        EXPECT_EQ(harness->call->error, 1039);
        // Compares the whole list: one reset message, written by this thread. A second message or
        // one from exec would both fail.
        EXPECT_EQ(writes.Threads(), std::vector<std::thread::id>{std::this_thread::get_id()});
        mode = kFinish;
    }
    CloseApp();
}

struct OpenDone {
    std::atomic<int> calls{0};
    MgErr err = -1;
    VIReference_t ref = 0;
};

// Copies the error and the reference out before counting, so a test that sees calls change can use
// both without touching the async reference again.
void OpenFinished(GetVIAsyncRef* ref, void* data) {
    auto* const d = static_cast<OpenDone*>(data);
    d->err = ref->error;
    d->ref = ref->vRef;
    d->calls.fetch_add(1);
}

// A strict-typed open by name through the proxy: the local record of the
// proxy callee "adder.vi@127.0.0.1:<port>" is reserved for calls, paired
// with the server's reference once the reply is in, and a call through it
// runs adder.vi there. A second open shares the callee.
TEST_F(RemoteAppLoopbackTest, AVIOpenedByNameThroughTheProxyIsCalledOnTheOtherEngine) {
    ProxyApp* const proxy = Open();
    ASSERT_NE(proxy, nullptr);
    CPStrList name;
    ASSERT_EQ(name.Insert(reinterpret_cast<unsigned char const*>("\x08" "adder.vi"), -1), mgNoErr);
    TDRZBObjRefnum const strict(kVIClass, AdderPane(), nullptr);
    VIRef* ref = nullptr;
    GetVIAsyncRef* async = nullptr;
    EXPECT_EQ(proxy->GetRefByName(&m_app, name, strict, 0, nullptr, nullptr, &ref, nullptr, &async), mgArgErr)
        << "only a native open";
    EXPECT_EQ(async, nullptr);
    EXPECT_EQ(proxy->PendingRefs(), nullptr);
    // Unlike the call above, this passes 0x100 and is accepted. The local record is handed back at
    // once through ref, but it is paired with the server's reference only when the reply comes.
    ASSERT_EQ(proxy->GetRefByName(&m_app, name, strict, 0x100, nullptr, nullptr, &ref, nullptr, &async),
              kAsyncInProgress);
    ASSERT_NE(ref, nullptr);
    ASSERT_NE(async, nullptr);
    EXPECT_STREQ(async->GetClassString(), "GetVIAsyncRef");
    OpenDone done;
    async->SetCallback(OpenFinished, &done);
    ASSERT_TRUE(Pump([&] { return done.calls != 0; }));
    ASSERT_EQ(done.err, mgNoErr);
    VIReference_t const cookie = done.ref;
    ASSERT_EQ(cookie, ref->cookie);
    EXPECT_EQ(ref->reservation, 2);
    EXPECT_TRUE(ref->flags & kViroStrictType);
    EXPECT_TRUE(ref->flags & 0x100);
    EXPECT_EQ(ref->owner, proxy);
    std::string const expected = "adder.vi@127.0.0.1:" + std::to_string(m_port);
    ConstPStr const calleeName = ref->vi->Identity().GetQualifiedPName();
    ASSERT_NE(calleeName, nullptr);
    // The name is length-prefixed: byte 0 holds the count and the characters start at byte 1, with
    // no reliance on a terminator.
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(calleeName + 1), calleeName[0]), expected);
    uint32_t const remote = proxy->m_connInfo->refPairs.vis.FindRemote(cookie, false);
    EXPECT_NE(remote, 0u);
    EXPECT_EQ(proxy->m_viroRefCount, 1u);

    VIRef* second = nullptr;
    GetVIAsyncRef* again = nullptr;
    // Opened without a type, so it is not reserved for calls: its reservation is 0 where the
    // strict one has 2. Both count in m_viroRefCount, which goes to 2.
    ASSERT_EQ(proxy->GetRefByName(&m_app, name, TDR(), 0x100, nullptr, nullptr, &second, nullptr, &again),
              kAsyncInProgress);
    OpenDone secondDone;
    again->SetCallback(OpenFinished, &secondDone);
    ASSERT_TRUE(Pump([&] { return secondDone.calls != 0; }));
    EXPECT_EQ(secondDone.err, mgNoErr);
    EXPECT_EQ(second->vi, ref->vi) << "one callee for the VI";
    EXPECT_EQ(second->reservation, 0);
    EXPECT_EQ(proxy->m_viroRefCount, 2u);
    EXPECT_EQ(VIRefRelease(second->cookie), mgNoErr);

    DSHeader* const h = ref->vi->GetDataBlock()->Header();
    PxCalleeCall* const call = PxCalleeCallOf(h);
    ASSERT_NE(call, nullptr);
    // Raw bytes sized for three terminals and aligned for ParamTable, because the table has a
    // variable length and cannot be declared as a plain object.
    alignas(ParamTable) unsigned char bytes[ParamTableSize(3)] = {};
    auto* const table = reinterpret_cast<ParamTable*>(bytes);
    table->tag = kParamTableTag;
    int32_t values[3] = {19, 23, -1};
    for (int32_t i = 0; i < 3; ++i)
        TableTerminal(table, i)->value = &values[i];
    h->paramTable = table;
    // Installed before the callee runs, as the callee starts its remote call through this hook.
    GetVIServerHooks().startRemoteVICall.store(TSStartRemoteVICall);
    PrEQ queue{};
    ASSERT_EQ(InitPrEQ(&queue, 30), mgNoErr);
    ExecContext context{};
    context.tag = kExecContextTag;
    context.runQueue = &queue;
    // Tells the callee which reference the call goes through; the pair of that cookie gives the
    // server's reference.
    call->viRef = cookie;
    h->viEntry.element.owner = &context;
    h->viEntry.element.runStage = kPxCallReady;
    PxCalleeRunProc(h, &h->viEntry.element);
    ASSERT_TRUE(Pump([&] { return call->pending == nullptr; }));
    // The element must come back on the run queue of the context that owns it, which is how the
    // caller's side learns that the call has ended.
    EXPECT_EQ(DeqExecQ(&queue, 0, &context), &h->viEntry.element);
    EXPECT_EQ(call->error, mgNoErr);
    EXPECT_EQ(values[2], 42);
    // The table is on this stack, so the header must not keep pointing at it when the test goes on
    // to release the callee.
    h->paramTable = nullptr;
    DisposePrEQ(&queue);

    EXPECT_EQ(VIRefRelease(cookie), mgNoErr);
    EXPECT_EQ(proxy->m_viroRefCount, 0u);
    EXPECT_TRUE(Pump([&] { return Held(kTSVIRefs) == 0; })) << "both releases told the server";
    CloseApp();
}

// Compiled code calls a proxy callee by reference as it calls any VI: the
// node's table prepared for the callee and laid down as the caller's call
// site, the callee entered and its code entry run. Each call runs adder.vi
// on the other engine, its sum comes back in the node's output and the
// caller goes on.
TEST_F(RemoteAppLoopbackTest, ACallByReferenceFromCompiledCodeRunsOnTheOtherEngine) {
    ProxyApp* const proxy = Open();
    ASSERT_NE(proxy, nullptr);
    CPStrList name;
    ASSERT_EQ(name.Insert(reinterpret_cast<unsigned char const*>("\x08" "adder.vi"), -1), mgNoErr);
    TDRZBObjRefnum const strict(kVIClass, AdderPane(), nullptr);
    VIRef* ref = nullptr;
    GetVIAsyncRef* async = nullptr;
    ASSERT_EQ(proxy->GetRefByName(&m_app, name, strict, 0x100, nullptr, nullptr, &ref, nullptr, &async),
              kAsyncInProgress);
    OpenDone done;
    async->SetCallback(OpenFinished, &done);
    ASSERT_TRUE(Pump([&] { return done.calls != 0; }));
    ASSERT_EQ(done.err, mgNoErr);
    VIReference_t const cookie = done.ref;
    GetVIServerHooks().startRemoteVICall.store(TSStartRemoteVICall);

    std::unique_ptr<VirtualInstrument> const callerVI =
        NewTestVI(reinterpret_cast<unsigned char const*>("\x09" "caller.vi"));
    // Describes the caller's data space. The VI gets a bare pointer to the map, while the map
    // stays owned by this test.
    std::unique_ptr<DSTM> const callerMap = MapOf({{SizedBlock(sizeof(DSInfo)), 0}, {SizedBlock(64), 0}});
    callerVI->SetDSTM(callerMap.get());
    MgErr err = mgNoErr;
    DataSpace* const callerDS = DataSpace::CreateDefault(&err, callerVI.get(), 16, 0, callerMap.get());
    ASSERT_NE(callerDS, nullptr) << err;
    PrEQ queue{};
    ASSERT_EQ(InitPrEQ(&queue, 30), mgNoErr);
    ExecContext context{};
    context.tag = kExecContextTag;
    context.runQueue = &queue;

    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        DSHeader** callee = nullptr;
        // Done anew for each round and matched by VIRefFinishNativeCall at its end. It yields the
        // callee's header, which the call is then entered on.
        ASSERT_EQ(VIRefPrepNativeCall(cookie, &callee), mgNoErr);
        ASSERT_TRUE(callee && *callee);
        DSHeader* const h = *callee;
        alignas(ParamTable) unsigned char nodeBytes[ParamTableSize(3)] = {};
        alignas(ParamTable) unsigned char calleeBytes[ParamTableSize(3)] = {};
        auto* const node = reinterpret_cast<ParamTable*>(nodeBytes);
        // Two tables are needed: node describes the caller's side, with the addresses of its three
        // values, and CBRPrepareCall builds the callee's table from it. The second one is what
        // becomes the call site.
        auto* const calleeTable = reinterpret_cast<ParamTable*>(calleeBytes);
        uint32_t cell[3] = {0, 0, 0};
        int32_t values[3] = {19 + i, 23, -1};
        node->tag = kParamTableTag;
        node->flags = kParamCallerOnly;
        node->cell.result = cell;
        for (int32_t t = 0; t < 3; ++t)
            TableTerminal(node, t)->value = &values[t];
        ASSERT_EQ(CBRPrepareCall(cookie, callee, callerDS->Header(), calleeTable, node, nullptr, nullptr), mgNoErr);
        EXPECT_EQ(cell[0], cookie);

        QElement caller{};
        caller.owner = &context;
        caller.ds = callerDS->Header();
        caller.callSite = calleeTable;
        // A result of 1 means the callee was entered, so its code is run here directly. Otherwise
        // its element comes through the queue and is run by the loop below.
        if (VIEntrance(&caller, &h->viEntry) == 1) {
            ASSERT_NE(h->codeEntry, 0u) << "a proxy callee has a code entry";
            reinterpret_cast<CompiledCodeProc>(h->codeEntry)(h, nullptr, &h->viEntry.element, nullptr);
        }
        PxCalleeCall const* const call = PxCalleeCallOf(h);
        ASSERT_NE(call, nullptr);
        QElement* back = nullptr;
        ASSERT_TRUE(Pump([&] {
            // The callee's element is run as the execution system would.
            QElement* const e = DeqExecQ(&queue, 0, &context);
            // The queue may deliver the callee's element, which is resumed so that it can finish,
            // or the caller's, which ends the wait. An empty queue gives null and pumping
            // continues.
            if (e == &h->viEntry.element)
                reinterpret_cast<CompiledCodeProc>(e->resume)(h, nullptr, e, nullptr);
            else if (e)
                back = e;
            return back != nullptr;
        }));
        EXPECT_EQ(back, &caller) << "the caller goes on";
        EXPECT_EQ(call->error, mgNoErr);
        EXPECT_EQ(values[2], 42 + i);
        EXPECT_EQ(values[0], 19 + i) << "an input stays as it was";
        EXPECT_EQ(h->paramTable, nullptr) << "the caller's table went with its call";
        EXPECT_EQ(VIRefFinishNativeCall(cookie), mgNoErr);
    }

    DisposePrEQ(&queue);
    DataSpace::Free(callerDS);
    // callerMap is declared after callerVI and so is destroyed first. The VI must let go of the
    // pointer before that.
    callerVI->SetDSTM(nullptr);
    EXPECT_EQ(VIRefRelease(cookie), mgNoErr);
    EXPECT_TRUE(Pump([&] { return Held(kTSVIRefs) == 0; })) << "the release told the server";
    CloseApp();
}

// An open the server refuses releases the local record and still tells
// the caller; a cancelled one whose reply comes later tells nobody and
// releases nothing twice.
TEST_F(RemoteAppLoopbackTest, ARefusedOrCancelledRemoteOpenLeavesNoLocalReference) {
    ProxyApp* const proxy = Open();
    ASSERT_NE(proxy, nullptr);
    CPStrList missing;
    ASSERT_EQ(missing.Insert(reinterpret_cast<unsigned char const*>("\x0A" "missing.vi"), -1), mgNoErr);
    VIRef* ref = nullptr;
    GetVIAsyncRef* async = nullptr;
    ASSERT_EQ(proxy->GetRefByName(&m_app, missing, TDR(), 0x100, nullptr, nullptr, &ref, nullptr, &async),
              kAsyncInProgress);
    // The cookie is kept by value because the refusal disposes of the record ref points to, and
    // its liveness is checked afterwards.
    VIReference_t const first = ref->cookie;
    OpenDone done;
    async->SetCallback(OpenFinished, &done);
    ASSERT_TRUE(Pump([&] { return done.calls != 0; }));
    EXPECT_NE(done.err, mgNoErr);
    EXPECT_EQ(done.ref, 0u);
    EXPECT_FALSE(IsLiveVIRef(first));
    EXPECT_EQ(proxy->m_viroRefCount, 0u);

    CPStrList name;
    ASSERT_EQ(name.Insert(reinterpret_cast<unsigned char const*>("\x08" "adder.vi"), -1), mgNoErr);
    ASSERT_EQ(proxy->GetRefByName(&m_app, name, TDR(), 0x100, nullptr, nullptr, &ref, nullptr, &async),
              kAsyncInProgress);
    VIReference_t const cancelled = ref->cookie;
    OpenDone never;
    async->SetCallback(OpenFinished, &never);
    // The local reference goes at once, but the request stays on the pending list until the
    // server's reply has been taken in. The wait below covers that late reply, which must neither
    // call back nor add a pair.
    async->UserCancel();
    EXPECT_FALSE(IsLiveVIRef(cancelled));
    ASSERT_TRUE(Pump([&] { return proxy->PendingRefs() == nullptr; }));
    EXPECT_EQ(never.calls.load(), 0);
    EXPECT_EQ(proxy->m_connInfo->refPairs.vis.Count(), 0);
    CloseApp();
}

// An object of the server's VI handed to this client becomes an implicit
// stand-in on the proxy callee; when the callee's last reference goes, the
// stand-in goes with it and the server lets its reference go (34).
TEST_F(RemoteAppLoopbackTest, AnImplicitStandInThatGoesLetsTheServerReleaseItsObject) {
    struct JarScope {
        JarScope() { EXPECT_EQ(ZBObjRefJarStart(), mgNoErr); }
        ~JarScope() { ZBObjRefJarStop(); }
    } const jar;
    ProxyApp* const proxy = Open();
    ASSERT_NE(proxy, nullptr);
    uint32_t const remote = OpenRemoteAdder(proxy);
    ASSERT_NE(remote, 0u);
    ZBObjRef* object = nullptr;
    ASSERT_EQ(NewZBObjRef(m_adder, 5, 22, 0, -1, ZBObjSubKindEnum{}, &object, 0), mgNoErr);
    ZBObjReference_t const served = object->cookie;
    ServerConnection* const server = LastConnection();
    ASSERT_NE(server, nullptr);
    // Makes the server's connection hold the object for this client, as if it had sent the
    // reference in a reply. That hold is what the release at the end must undo.
    ASSERT_EQ(server->RetainObjRef(served), mgNoErr);
    uint32_t value = served;
    {
        RemoteCallHarness harness(m_chain->context, m_app, proxy, AdderPane(), remote, {true, true, true});
        ASSERT_TRUE(harness.Ready());
        // Swaps the server's number in value for a new local reference, in place. The context
        // names the proxy and the callee, which makes the new reference depend on that callee.
        EXPECT_EQ(ProxifyValue(TDRZBObjRefnum(22), &value, ProxifyContext{proxy, harness.callee}, proxy->m_connInfo),
                  mgNoErr);
        EXPECT_NE(value, served);
        EXPECT_EQ(ZBObjRefRelease(value), mgNoErr);
        EXPECT_TRUE(IsLiveZBObjRef(value)) << "implicit: its VI keeps it";
        EXPECT_TRUE(Pump([&] { return Held(kTSVIRefs) == 1; }));
        EXPECT_EQ(Held(kTSObjRefs), 1) << "the server was told nothing yet";
    }
    EXPECT_FALSE(IsLiveZBObjRef(value));
    EXPECT_TRUE(Pump([&] { return Held(kTSObjRefs) == 0 && Held(kTSVIRefs) == 0; }));
    EXPECT_FALSE(IsLiveZBObjRef(served)) << "released by the server";
    CloseApp();
}

}  // namespace ZB_FILE_LOCAL
