// A panel client's acknowledgement of a VI image over loopback: once built,
// the client observes the VI, which keeps a local observer, and gets one
// object update per front-panel object and then the VI's state; a second
// acknowledgement adds no second observer; a debugging client is asked for
// its node flags or sent the VI's whole debugging state.
#include <memory>
#include <mutex>
#include <vector>

#include "context/app/ContextServices.h"
#include "context/app/ZBContext.h"
#include "context/support/ContextChain.h"
#include "data/support/DataServicesScope.h"
#include "manager/app/ZBCodeABI.h"
#include "server/net/FPConnWriteQueElm.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/panel/PanelHooks.h"
#include "server/remote/frontpanel/commands/FPDownloadAck.h"
#include "server/remote/frontpanel/FPReferencedVITest.h"
#include "server/remote/frontpanel/FPTestVI.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/support/EngineTDServices.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

using wire::FPPClient;
using wire::FPPFrame;

constexpr VIReference_t kRef = 0x100B00;
constexpr int32_t kObjects = 3;

class FPDownloadAckTest : public FPReferencedVITest {
protected:
    FPDownloadAckTest() : FPReferencedVITest("\x06" "ack.vi", kRef) {}
    void SetUp() override {
        m_services = GetContextServices();
        FPReferencedVITest::SetUp();
        if (HasFatalFailure())
            return;
        m_t.ds->Header()->dcoCount = kObjects;
        ASSERT_EQ(m_conn->AddVIRef(kRef, nullptr, 0), mgNoErr);
    }
    void TearDown() override {
        if (m_t.vi)
            RemoveAllFPObservers(m_t.vi.get());
        FPReferencedVITest::TearDown();
        GetContextServices() = m_services;
    }
    // The frames after the acknowledgement up to the VI state, window
    // acknowledgements left out; empty when no state came.
    std::vector<FPPFrame> Acknowledge() {
        size_t const before = m_client.frames().size();
        std::vector<FPPFrame> got;
        Step(m_client, [&](FPPClient& c) {
            uint32_t const lastSeqNo = before ? c.frames()[before - 1].SeqNo() : 0;
            if (!c.Send(kFPClientDownloadVIAck, {}, {}, 0, kRef))
                return;
            auto const newState = [&](FPPFrame const& f) {
                return f.OpCode() == kFPServerVIState && f.SeqNo() > lastSeqNo;
            };
            if (!c.Await(newState, kFPWaitMs))
                return;
            for (size_t i = before; i < c.frames().size(); ++i)
                if (c.frames()[i].OpCode() != kFPAckWindow)
                    got.push_back(c.frames()[i]);
        });
        return got;
    }
    int32_t RemoteObservers() {
        std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
        int32_t n = 0;
        for (FPObserver* o = m_t.vi->GetLocalObserver(); o; o = o->next)
            n += o->IsRemotePanelObserver() ? 1 : 0;
        return n;
    }

    ContextServices m_services;
};

TEST_F(FPDownloadAckTest, ABuiltPanelGetsEachObjectThenTheVIState) {
    std::vector<FPPFrame> const got = Acknowledge();
    ASSERT_EQ(got.size(), static_cast<size_t>(kObjects) + 1);
    for (int32_t i = 0; i < kObjects; ++i) {
        EXPECT_EQ(got[static_cast<size_t>(i)].OpCode(), uint32_t{kFPServerDCOUpdate});
        EXPECT_EQ(got[static_cast<size_t>(i)].Arg(0), static_cast<uint32_t>(i));
        EXPECT_EQ(got[static_cast<size_t>(i)].ViRef(), kRef);
    }
    EXPECT_EQ(got.back().OpCode(), uint32_t{kFPServerVIState});
    EXPECT_EQ(RemoteObservers(), 1);
    std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
    ASSERT_NE(GetLocalFPObserver(m_t.vi.get()), nullptr);
    EXPECT_EQ(GetLocalFPObserver(m_t.vi.get())->Status(), kFPObsDefaultControl) << "nobody else controls the VI";
}

TEST_F(FPDownloadAckTest, ASecondAcknowledgementAddsNoSecondObserver) {
    ASSERT_FALSE(Acknowledge().empty());
    ASSERT_FALSE(Acknowledge().empty());
    EXPECT_EQ(RemoteObservers(), 1);
}

// A failed acknowledgement after a built one lets go of the VI whole: the
// observer the first one made was left on the VI after the reference went,
// where the connection's close no longer found it, pointing at the
// connection once it was deleted.
TEST_F(FPDownloadAckTest, AFailedAcknowledgementAfterABuiltOneLeavesNoObserver) {
    ASSERT_FALSE(Acknowledge().empty());
    ASSERT_EQ(RemoteObservers(), 1);
    size_t const before = m_conn->receivedMsgs.size();
    Step(m_client, [](FPPClient& c) { c.Send(kFPClientDownloadVIAck, {}, {}, 0, kRef, 5); });
    EXPECT_TRUE(FPPump([&] { return m_conn->receivedMsgs.size() > before; }));
    EXPECT_LT(m_conn->FindVIRefRecListEntryIdx(kRef), 0);
    EXPECT_EQ(RemoteObservers(), 0);
}

// A client acknowledges only what it was given: an acknowledgement for a
// reference not in its list neither makes it an observer nor gets values.
TEST_F(FPDownloadAckTest, AnAcknowledgementOfAReferenceNotGivenIsDropped) {
    ASSERT_EQ(m_conn->DeleteVIRef(kRef), mgNoErr);
    size_t const before = m_client.frames().size();
    Step(m_client, [](FPPClient& c) {
        ASSERT_TRUE(c.Send(kFPClientDownloadVIAck, {}, {}, 0, kRef));
        c.Drain(200);
    });
    for (size_t i = before; i < m_client.frames().size(); ++i)
        EXPECT_EQ(m_client.frames()[i].OpCode(), uint32_t{kFPAckWindow});
    EXPECT_EQ(RemoteObservers(), 0);
}

// A debugging client without its panel attached gets no values; a server
// that took no second debugging client asks it for its node flags before
// the VI's state, unless the engine is no hosted client library and the
// client's context has its conception flag 0x100.
TEST_F(FPDownloadAckTest, ADebuggingClientIsAskedForItsNodeFlagsOrSentTheWholeStateThenGetsTheState) {
    static bool s_hosted = false;
    GetContextServices().isHostedClient = [] { return s_hosted; };
    ZBContext* const flagged = m_chain->AddContext("flagged", nullptr, 0x100);
    ZBContext* const plain = m_chain->AddContext("plain", nullptr, 0);
    struct {
        bool hosted;
        ZBContext* context;
        uint32_t first;
    } const cases[] = {
        {false, nullptr, kFPReqNodeFlags},
        {false, plain, kFPReqNodeFlags},
        {false, flagged, kFPServerDbgVIStateFull},
        {true, flagged, kFPReqNodeFlags},
        {true, plain, kFPReqNodeFlags},
    };
    for (auto const& c : cases) {
        s_hosted = c.hosted;
        FPServerConnection debugger(reinterpret_cast<unsigned char const*>("\x01" "d"), 0x7F000001, 1, 0, true);
        debugger.rdContext = c.context;
        // Still connecting: its messages stay queued for the test to take.
        debugger.state = kConnConnecting;
        ASSERT_EQ(debugger.AddVIRef(kRef, nullptr, 0), mgNoErr);
        FPPacketHeader header{};
        header.w[kFPWordViRef] = kRef;
        header.w[kFPWordOpCode] = kFPClientDownloadVIAck;
        FPPDownloadAck(&debugger, header);
        std::vector<uint32_t> sent;
        while (ConnWriteQueElm* const elm = debugger.writeQueue.Dequeue()) {
            sent.push_back(static_cast<FPConnWriteQueElm*>(elm)->Msg().opCode);
            elm->DeleteSelf();
        }
        EXPECT_EQ(sent, (std::vector<uint32_t>{c.first, kFPServerVIState})) << c.hosted << " " << c.context;
        {
            std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
            EXPECT_NE(FindRemoteFPObserver(m_t.vi.get(), &debugger), nullptr);
            EXPECT_NE(GetLocalFPObserver(m_t.vi.get()), nullptr);
        }
        RemoveAllFPObservers(m_t.vi.get());
        debugger.state = kConnClosed;
    }
}

}  // namespace ZB_FILE_LOCAL
