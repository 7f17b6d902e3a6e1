// Property vectors and method calls on the objects of a VI whose panel a
// remote observer shows: carried to the observer's server connection (here
// one that records what it is given) as the VI server's flat vectors, with
// the pending reply of an observer that holds control answered once.
#include <gtest/gtest.h>

#include <vector>

#include "server/tcp/BodyTestSupport.h"
#include "context/app/TargetRefRequests.h"
#include "server/base/AsyncRef.h"
#include "server/base/ZBObjLookups.h"
#include "server/net/Connection.h"
#include "server/panel/FPObserver.h"
#include "server/panel/PanelHooks.h"
#include "server/tcp/client/ObserverVectors.h"
#include "server/tcp/message/TSMessage.h"
#include "server/vis/dispatch/ObjRefHooks.h"
#include "wire/VIServerBodies.h"

namespace ZB_FILE_LOCAL {

using wire::Bytes;
using wire::VectorEntry;

constexpr int32_t kAppClass = 1;
constexpr int32_t kInt32Prop = 3;
constexpr int32_t kControlClass = 7;
constexpr uint32_t kRemoteRef = 0x99;
constexpr int32_t kViRefS = 0x31;

// A server connection that names one twin for every object and keeps what
// it is asked to send.
class RecordingConnection final : public Connection {
public:
    RecordingConnection() : Connection(reinterpret_cast<unsigned char const*>("\x04" "peer"), 0x7F000001, 3363) {}

    unsigned char* GetCurrentPacketPtr(uint32_t* size) override {
        *size = 0;
        return nullptr;
    }
    int32_t GetCurrentMsgLength() override { return 0; }
    uint32_t GetHeaderSize() override { return 16; }
    unsigned char* GetHeaderPtr() override { return nullptr; }
    int32_t ReceivedError() override { return 0; }
    int32_t SendClose() override { return 0; }
    void CloseSelf(int32_t) override {}
    void DeleteSelf() override {}
    ConnProxifyingProc GetProxifyingProc() override { return nullptr; }
    int32_t IsServer() override { return server; }
    int32_t FindRemoteZBObjRefOrRecepe(ZBObjReference_t*, ZBObjReference_t** remote, void*) override {
        *remote = RefWord<ZBObjReference_t>(kRemoteRef);
        return 0;
    }
    int32_t SendAttrVector(DataSpace*, unsigned char* flat, int32_t size, void*, AsyncRef* ref, int32_t isProperty,
                           int32_t viRefS) override {
        sent.emplace_back(flat, flat + size);
        DSDisposePtr(flat);
        lastRef = ref;
        lastIsProperty = isProperty;
        lastViRefS = viRefS;
        return answer;
    }

    std::vector<Bytes> sent;
    AsyncRef* lastRef = nullptr;
    int32_t lastIsProperty = -1;
    int32_t lastViRefS = 0;
    int32_t server = 1;
    MgErr answer = 55;
};

template <class Ref>
void Count(Ref*, void* calls) {
    ++*static_cast<int*>(calls);
}

// The reply calls its callback on its first finish only; then it is freed.
template <class Ref>
void ExpectFinishedOnce(Ref* reply) {
    int calls = 0;
    reply->SetCallback(Count<Ref>, &calls);
    EXPECT_TRUE(reply->FinishOnce(0, nullptr, nullptr));
    EXPECT_FALSE(reply->FinishOnce(0, nullptr, nullptr));
    EXPECT_EQ(calls, 1);
    delete reply;
}

class ObserverVectorsTest : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        // As the TCP server's start-up installs them.
        GetPanelHooks().sendObjProperties.store(TSSendObserverProperties);
        GetObjRefHooks().sendObjMethod.store(TSSendObserverMethod);
        m_int32 = GetPropTD(kAppClass, kInt32Prop, nullptr);
        m_observer.viRefS = kViRefS;
        m_records[0].sel.selector = kInt32Prop;
        m_records[0].type = &m_int32;
        m_records[0].data = &m_set;
        m_records[1].flags = ZBObjParamRec::kGet;
        m_records[1].sel.selector = kInt32Prop;
        m_records[1].type = &m_int32;
        m_records[1].data = &m_got;
    }
    MgErr SendProperties(uint32_t n, PropAsyncRefBase** out) {
        return m_observer.SendAttrVector(nullptr, nullptr, 0x1234, kControlClass, n, m_records,
                                         PropMethOptions{0x1000}, out, nullptr, nullptr, nullptr);
    }
    // What the kit writes for the vector after the twin and the class.
    static Bytes Expected(uint32_t msgId, bool isMethod, std::vector<VectorEntry> const& entries, Bytes prefix) {
        Bytes out = wire::EncodeVector(11, msgId, isMethod, entries, prefix);
        if (!isMethod) {
            Bytes const options = wire::Writer().U32(0x1000).bytes();
            out.insert(out.end(), options.begin(), options.end());
        }
        return out;
    }
    static std::vector<VectorEntry> SetAndGet() {
        std::vector<VectorEntry> entries(2);
        entries[0].selector = kInt32Prop;
        entries[0].type = wire::Int32();
        entries[0].value = wire::Num(-5);
        entries[1].flags = 1;
        entries[1].selector = kInt32Prop;
        entries[1].type = wire::Int32();
        return entries;
    }

    RecordingConnection m_conn;
    RemoteFPObserver m_observer{&m_conn};
    TDR m_int32;
    int32_t m_set = -5;
    int32_t m_got = 0;
    ZBObjParamRec m_records[2];
};

// An observer in control gets the whole vector and a pending reply, which
// is answered once; a send that fails takes its reply along.
TEST_F(ObserverVectorsTest, AControllingObserverGetsTheVectorAndOneReply) {
    m_observer.SetFPObserverStatus(kFPObsControl);
    PropAsyncRefBase* reply = nullptr;
    ASSERT_EQ(SendProperties(2, &reply), 55);
    ASSERT_EQ(m_conn.sent.size(), 1u);
    EXPECT_EQ(m_conn.sent[0], Expected(kTSAppAttrVectorSend, false, SetAndGet(),
                                       wire::Writer().U32(kRemoteRef).I32(kControlClass).bytes()));
    EXPECT_EQ(m_conn.lastIsProperty, 1);
    EXPECT_EQ(m_conn.lastViRefS, kViRefS);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(m_conn.lastRef, reply);
    ExpectFinishedOnce(reply);

    m_conn.answer = 66;
    reply = nullptr;
    EXPECT_EQ(SendProperties(2, &reply), 66);
    EXPECT_EQ(reply, nullptr);
}

// Without control an observer gets the sets without a reply, and nothing
// for gets alone; without a connection 64, not a server's 0.
TEST_F(ObserverVectorsTest, AnObserverWithoutControlGetsOnlySets) {
    m_observer.SetFPObserverStatus(kFPObsAsking);
    PropAsyncRefBase* reply = nullptr;
    EXPECT_EQ(SendProperties(2, &reply), 55);
    EXPECT_EQ(reply, nullptr);
    EXPECT_EQ(m_conn.lastRef, nullptr);
    m_records[0].flags = ZBObjParamRec::kGet;
    EXPECT_EQ(SendProperties(2, &reply), mgNoErr);
    EXPECT_EQ(m_conn.sent.size(), 1u);
    m_conn.server = 0;
    m_records[0].flags = 0;
    EXPECT_EQ(SendProperties(2, &reply), mgNoErr);
    EXPECT_EQ(m_conn.sent.size(), 1u);
    RemoteFPObserver unconnected(nullptr);
    EXPECT_EQ(unconnected.SendAttrVector(nullptr, nullptr, 1, kControlClass, 2, m_records, PropMethOptions{}, &reply,
                                         nullptr, nullptr, nullptr),
              64);
}

// A method goes out as an object method call with its selector; a send that
// fails takes its reply along.
TEST_F(ObserverVectorsTest, AMethodGoesOutWithItsSelectorAndOneReply) {
    m_observer.SetFPObserverStatus(kFPObsDefaultControl);
    int32_t result = 0;
    int32_t input = 4;
    ZBObjParamRec params[2];
    params[0].flags = ZBObjParamRec::kGet;
    params[0].type = &m_int32;
    params[0].data = &result;
    params[1].type = &m_int32;
    params[1].data = &input;
    ZBMethCallRec call;
    call.selector = 1207;
    call.paramCount = 2;
    call.params = params;
    MethAsyncRef* reply = nullptr;
    ASSERT_EQ(SendObjMethod(&m_observer, &m_conn, nullptr, 0x1234, kControlClass, call, PropMethOptions{}, true, &reply),
              55);
    std::vector<VectorEntry> entries(2);
    entries[0].flags = 1;
    entries[0].type = wire::Int32();
    entries[1].type = wire::Int32();
    entries[1].value = wire::Num(4);
    ASSERT_EQ(m_conn.sent.size(), 1u);
    EXPECT_EQ(m_conn.sent[0], Expected(kTSAppDoMethodSend, true, entries,
                                       wire::Writer().U32(kRemoteRef).I32(kControlClass).I32(1207).bytes()));
    EXPECT_EQ(m_conn.lastIsProperty, 0);
    ASSERT_NE(reply, nullptr);
    EXPECT_STREQ(reply->GetClassString(), "ProxyAppMethAsyncRef");
    ExpectFinishedOnce(reply);

    m_conn.answer = 66;
    reply = nullptr;
    EXPECT_EQ(SendObjMethod(&m_observer, &m_conn, nullptr, 0x1234, kControlClass, call, PropMethOptions{}, true, &reply),
              66);
    EXPECT_EQ(reply, nullptr);
}

}  // namespace ZB_FILE_LOCAL
