// The close sequence's steps past the connection, over a context with VIs in
// the link graph: the tag listeners, remote references and profiling, the
// VIs' channels and remote debugging, the panels the host showed; and the
// link-object side of channels that the linker serves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "context/app/ContextServices.h"
#include "context/execbehavior/ExecBehaviorServices.h"
#include "context/execbehavior/RTOpCodes.h"
#include "context/execbehavior/RTProtocol.h"
#include "context/support/ContextChain.h"
#include "context/support/ContextTestSupport.h"
#include "exec/code/VIDebugHooks.h"
#include "exec/sched/ElementTracing.h"
#include "exec/sched/ExecVIServices.h"
#include "linker/LinkerServices.h"
#include "linker/base/LinkBuckets.h"
#include "linker/linkclass/VIDisposal.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/vihooks/VITestSet.h"
#include "manager/diag/ReportHandler.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/threads/ThreadManager.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/panel/RZBObjectReferenceMapping.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTCloseSteps.h"
#include "server/remote/connections/RTConnTrace.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "server/remote/connections/RTSingleStep.h"
#include "server/remote/packets/HTPPacket.h"
#include "vi/VIExecServices.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

constexpr char kURL[] = "rt://target";

class RTCloseStepsTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        m_contextServices = GetContextServices();
        m_execVI = GetExecVIServices();
        m_exec = GetExecBehaviorServices();
        m_channels = GetRTChannelHooks();
        InstallLinkerServices();
        InstallVIExecServices();
        ASSERT_TRUE(CreateLinkBuckets());
        InstallRTChannelLinkHooks();
        GetExecBehaviorServices().protocolDestroy = RTProtocolLayerDestroy;
        m_chain = std::make_unique<ContextChain>(NewTarget("RT", kURL));
    }

    void TearDown() override {
        delete m_protocol;
        for (VirtualInstrument* vi : m_vis) {
            RemoveAllFPObservers(vi);
            DisposeVIAndLinkObj(vi, 1);
        }
        DestroyLinkBuckets();
        m_chain.reset();
        gRTCloseHooks.notifyTagTargetState.store(nullptr);
        GetRTChannelHooks() = m_channels;
        GetExecBehaviorServices() = m_exec;
        GetExecVIServices() = m_execVI;
        GetContextServices() = m_contextServices;
        ContextTest::TearDown();
    }

    // A VI of the context with its link object, on the context's VI list.
    VirtualInstrument* VI(std::string const& name) {
        std::vector<unsigned char> const pname = PStrOf(name);
        VirtualInstrument* const vi = NewVIOfType(
            VirtualInstrument::kStandardVI,
            LinkIdentity(pname.data(), m_chain->context, nullptr, LinkIdentity::kArchiveUnknown));
        MgErr err = mgNoErr;
        EXPECT_NE(NewVILinkObj(&err, nullptr, vi, kVIFileKind, vi->Identity()), nullptr) << err;
        AddToTestSet(vi);
        m_vis.push_back(vi);
        return vi;
    }

    // A protocol without context with a connection (no socket).
    RTConnection* Connection() {
        m_protocol = new RTProtocol(0, nullptr);
        EXPECT_EQ(RTAllocateConnection(m_protocol, 0x7F000001, 0), mgNoErr);
        return m_protocol->GetConnection();
    }

    // A channel of the connection for the VI's link object.
    static ChanInfo* ChannelOf(RTConnection* conn, VirtualInstrument* vi) {
        ChanInfo* const chan = CreateChannel(conn, 40);
        EXPECT_NE(chan, nullptr);
        if (!chan)
            return nullptr;
        chan->linkObj = static_cast<LinkObj*>(vi->GetLinkObj());
        vi->GetLinkObj()->SetEzbChannel(static_cast<int32_t>(chan->channel));
        return chan;
    }

    std::unique_ptr<ContextChain> m_chain;
    std::vector<VirtualInstrument*> m_vis;
    RTProtocol* m_protocol = nullptr;

private:
    ContextServices m_contextServices;
    ExecVIServices m_execVI;
    ExecBehaviorServices m_exec;
    RTChannelHooks m_channels;
};

std::vector<std::pair<std::string, int32_t>> gTold;

TEST_F(RTCloseStepsTest, TagListenersHearTheTargetIsDisconnected) {
    RTTellTagListenersDisconnected(m_chain->context);
    gTold.clear();
    gRTCloseHooks.notifyTagTargetState.store([](unsigned char const* url, int32_t state) {
        gTold.emplace_back(TextOf(url), state);
    });
    RTTellTagListenersDisconnected(m_chain->context);
    RTTellTagListenersDisconnected(nullptr);
    ASSERT_EQ(gTold.size(), 1u);
    EXPECT_EQ(gTold[0].first, kURL);
    EXPECT_EQ(gTold[0].second, kTagTargetDisconnected);
}

TEST_F(RTCloseStepsTest, RemoteReferencesAreUnresolvedAndProfilingEnds) {
    RZBObjectReferenceMapping* const saved = gEZBObjRefMapping;
    RZBObjectReferenceMapping mapping;
    gEZBObjRefMapping = &mapping;
    ASSERT_EQ(mapping.AddZBObjRefPair(7, 70), 0);
    SetVIProfileState(1);
    RTEndRemoteReferencesAndProfiling(m_chain->context);
    EXPECT_EQ(VIProfileState(), 0);
    ZBObjReferenceInfo info{};
    EXPECT_NE(mapping.GetByRemote(70, &info), 0);
    ASSERT_EQ(mapping.NElts(), 1);
    EXPECT_EQ(mapping.GetNthElt(0)->remote, 0u);
    gEZBObjRefMapping = nullptr;
    RTEndRemoteReferencesAndProfiling(nullptr);
    gEZBObjRefMapping = saved;
}

TEST_F(RTCloseStepsTest, VIsLoseTheirChannelAndTheirRemoteDebugging) {
    VirtualInstrument* const a = VI("a.vi");
    VirtualInstrument* const b = VI("b.vi");
    a->GetLinkObj()->SetEzbChannel(5);
    b->GetLinkObj()->SetEzbChannel(6);
    ExecSetVIInstrState(a, ExecVIInstrState(a) | kVIStatePanelOpenToRun | kVIStateQueuedToRun);
    RTReleaseContextVIs(m_chain->context);
    EXPECT_EQ(a->GetLinkObj()->GetEzbChannel(), 0);
    EXPECT_EQ(b->GetLinkObj()->GetEzbChannel(), 0);
    EXPECT_EQ(ExecVIInstrState(a) & kVIStatePanelOpenToRun, 0u);
}

TEST_F(RTCloseStepsTest, HostShownPanelsRevertToLocalObservers) {
    VirtualInstrument* const shown = VI("shown.vi");
    VirtualInstrument* const local = VI("local.vi");
    VirtualInstrument* const remote = VI("remote.vi");
    auto* const host = new RZBHostFPObserver(nullptr, shown);
    host->SetFPObserverStatusInternal(kFPObsControl);
    host->SetNumEmbeddedFPObservers(3);
    AddFPObserver(shown, host);
    auto* const own = new LocalFPObserver();
    AddFPObserver(local, own);
    auto* const client = new RemoteFPObserver(nullptr);
    AddFPObserver(remote, client);

    EXPECT_EQ(RTRevertHostPanels(m_chain->context), mgNoErr);
    auto* const reverted = dynamic_cast<LocalFPObserver*>(GetLocalFPObserver(shown));
    ASSERT_NE(reverted, nullptr);
    EXPECT_EQ(reverted->Status(), kFPObsControl);
    EXPECT_EQ(reverted->EmbeddedFPObservers(), 3);
    EXPECT_EQ(reverted->next, nullptr);
    EXPECT_EQ(GetLocalFPObserver(local), own);
    EXPECT_EQ(remote->GetLocalObserver(), client);
    EXPECT_EQ(client->next, nullptr);
}

TEST_F(RTCloseStepsTest, ClosingAVIChannelGivesBackItsReservations) {
    struct Case {
        char const* name;
        uint16_t viCount;
        int16_t channelCount;
        uint16_t viCountAfter;
    };
    Case const cases[] = {
        {"all of the VI's reservations", 2, 2, 0},
        {"more than the VI has", 1, 2, 1},
        {"some of them", 3, 1, 2},
        {"none", 2, 0, 2},
    };
    RTConnection* const conn = Connection();
    ASSERT_NE(conn, nullptr);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualInstrument* const vi = VI(std::string(c.name) + ".vi");
        ChanInfo* const chan = ChannelOf(conn, vi);
        ASSERT_NE(chan, nullptr);
        chan->reservedCount = c.channelCount;
        vi->SetReserveCount(c.viCount);
        EXPECT_EQ(CloseChannel(conn, chan->channel), mgNoErr);
        EXPECT_EQ(vi->GetReserveCount(), c.viCountAfter);
        EXPECT_EQ(vi->GetLinkObj()->GetEzbChannel(), 0);
    }
    EXPECT_EQ(conn->m_nChannels, 0);
}

TEST_F(RTCloseStepsTest, AChannelKnowsItsVIOnlyWhileTheLinkObjectLives) {
    RTConnection* const conn = Connection();
    ASSERT_NE(conn, nullptr);
    VirtualInstrument* const vi = VI("gone.vi");
    ChanInfo* const chan = ChannelOf(conn, vi);
    ASSERT_NE(chan, nullptr);
    void* const obj = chan->linkObj;
    RTChannelHooks const& h = GetRTChannelHooks();
    EXPECT_TRUE(h.isValidLinkObj(obj));
    EXPECT_TRUE(h.isVILinkObj(obj));
    EXPECT_EQ(h.ezbChannel(obj), chan->channel);
    EXPECT_EQ(ChannelVI(m_protocol, chan->channel), vi);
    EXPECT_EQ(ChannelVI(m_protocol, 0), nullptr);
    m_vis.pop_back();
    DisposeVIAndLinkObj(vi, 1);
    EXPECT_FALSE(h.isValidLinkObj(obj));
    EXPECT_EQ(ChannelVI(m_protocol, chan->channel), nullptr);
    EXPECT_EQ(CloseChannel(conn, chan->channel), mgNoErr);
}

TEST_F(RTCloseStepsTest, TraceLinesNameTheVIOfTheChannel) {
    int32_t const debugging = gDebugging.load();
    gDebugging.store(1);
    RTConnection* const conn = Connection();
    ASSERT_NE(conn, nullptr);
    ChanInfo* const chan = ChannelOf(conn, VI("traced.vi"));
    ASSERT_NE(chan, nullptr);
    unsigned char* const packet = *conn->outBuffer;
    std::fill(packet, packet + kHTPHeaderSize, 0);
    SetALong(packet + kHTPOpCode, kOpSetVIState);
    SetALong(packet + kHTPChannelID, static_cast<int32_t>(chan->channel));
    conn->outLength = kHTPHeaderSize;
    CapturedReports named;
    PrintMessage(0, conn);
    EXPECT_TRUE(named.contains("; traced.vi, msgTailSz=0"));
    SetALong(packet + kHTPChannelID, static_cast<int32_t>(chan->channel + 1));
    CapturedReports unnamed;
    PrintMessage(0, conn);
    EXPECT_TRUE(unnamed.contains("; , msgTailSz=0"));
    conn->outLength = 0;
    gDebugging.store(debugging);
}

// kOpEmptySSQAndEnQRunQ posted for a VI's link object empties the VI's
// single-stepping queue before the acknowledgement; a link object that is
// gone empties nothing.
std::vector<VirtualInstrument*> gEmptied;

TEST_F(RTCloseStepsTest, AnEmptySSQAcknowledgementEmptiesTheVIsQueueFirst) {
    ASSERT_NE(Connection(), nullptr);
    VirtualInstrument* const vi = VI("stepped.vi");
    gEmptied.clear();
    gRTSingleStepHooks.emptySSQIntoRunQ.store([](VirtualInstrument* v) { gEmptied.push_back(v); });
    auto const link = reinterpret_cast<intptr_t>(static_cast<LinkObj*>(vi->GetLinkObj()));
    RZBFinishWriteToFifoQue(m_protocol, kOpEmptySSQAndEnQRunQ, link, 3, kOpEmptySSQAndEnQRunQAck, 0, 1, 0);
    RZBFinishWriteToFifoQue(m_protocol, kOpAckOpCode, link, 3, kOpEmptySSQAndEnQRunQAck, 0, 1, 0);
    m_vis.pop_back();
    DisposeVIAndLinkObj(vi, 1);
    RZBFinishWriteToFifoQue(m_protocol, kOpEmptySSQAndEnQRunQ, link, 3, kOpEmptySSQAndEnQRunQAck, 0, 1, 0);
    gRTSingleStepHooks.emptySSQIntoRunQ.store(nullptr);
    EXPECT_EQ(gEmptied, std::vector<VirtualInstrument*>{vi});
}

// Channels still open when their connection is replaced or the protocol
// goes are closed: the link objects forget them and no record stays.
TEST_F(RTCloseStepsTest, ChannelsCloseWithAReplacedConnectionAndWithTheProtocol) {
    RTConnection* const first = Connection();
    ASSERT_NE(first, nullptr);
    VirtualInstrument* const a = VI("a.vi");
    ASSERT_NE(ChannelOf(first, a), nullptr);
    ASSERT_EQ(RTAllocateConnection(m_protocol, 0x7F000001, 0), mgNoErr);
    // The first connection went with the replacement.
    EXPECT_EQ(a->GetLinkObj()->GetEzbChannel(), 0);
    VirtualInstrument* const b = VI("b.vi");
    ASSERT_NE(ChannelOf(m_protocol->GetConnection(), b), nullptr);
    delete m_protocol;
    m_protocol = nullptr;
    EXPECT_EQ(b->GetLinkObj()->GetEzbChannel(), 0);
}

}  // namespace ZB_FILE_LOCAL
