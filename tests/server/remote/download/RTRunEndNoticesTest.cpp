// The end of a downloaded VI's top-level run as the host sees it: the VI's
// state once, its panel values while the host shows the panel, and the
// values it asks for; nothing for a VI that no host channel names.
#include <gtest/gtest.h>

#include "exec/ExecGenCallbacks.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/kernel/TopLevelRun.h"
#include "exec/sched/ExecRunServices.h"
#include "exec/sched/VIExecState.h"
#include "panel/fpdata/FPDataHooks.h"
#include "server/remote/RTHostLoadFixture.h"
#include "server/remote/RTLoopbackSupport.h"
#include "server/remote/commands/RTCommandHandlers.h"
#include "server/remote/commands/RTCommandHooks.h"
#include "server/remote/download/RTRunEndNotices.h"
#include "support/HookSlotsRestored.h"
#include "wire/HTPHostRun.h"
#include "wire/HTPWire.h"

namespace ZB_FILE_LOCAL {

using namespace rtdown;

constexpr int32_t kN = 0, kSum = 1;  // sumcall.vi's front-panel objects

// A queued message built as the write path builds it.
struct Packet {
    uint32_t opCode = 0;
    wire::HTPMessage message;
};

class RTRunEndNoticesTest : public RTHostLoadTest {
protected:
    // The code's set-up reaches the execution system's routines, which lay
    // out the front-panel objects' table.
    void SetUp() override {
        RTHostLoadTest::SetUp();
        WSetEventProc(WRealWind(wAPPWIND, 1), RTTestAppProc);
        ASSERT_EQ(InstallExecGenCallbacks(), mgNoErr);
    }
    // sumcall.vi downloaded through the host channel, Sum set to the value.
    VirtualInstrument* SumCall(int32_t sum) {
        VirtualInstrument* const vi = Downloaded("sumcall.vi");
        if (vi)
            *ValueOf(vi, kSum) = sum;
        return vi;
    }
    static int32_t* ValueOf(VirtualInstrument* vi, int32_t dco) {
        DSHeader* const h = vi->GetDataBlock()->Header();
        return reinterpret_cast<int32_t*>(DCOHome(h, DCOAt(h, dco)));
    }

    // What the connection queued since the last call, each built.
    std::vector<Packet> Built() {
        std::vector<Packet> out;
        while (ConnWriteQueElm* const elm = m_conn->writeQueue.Dequeue()) {
            MsgInfo m = static_cast<RTConnWriteQueElm*>(elm)->Msg();
            unsigned char* packet = nullptr;
            uint32_t length = 0;
            Packet p;
            p.opCode = m.opCode;
            if (m_conn->BuildPacket(&m, &packet, &length) == mgNoErr && length >= 100) {
                p.message.header = wire::DecodeHTPHeader(packet);
                p.message.tail.assign(packet + 100, packet + length);
            }
            out.push_back(p);
            elm->DeleteSelf();
        }
        return out;
    }
    static std::vector<Packet> Of(std::vector<Packet> const& all, uint32_t opCode) {
        std::vector<Packet> out;
        for (Packet const& p : all)
            if (p.opCode == opCode)
                out.push_back(p);
        return out;
    }
};

TEST_F(RTRunEndNoticesTest, ARunsEndSendsItsStateOnceIdle) {
    ZB_SKIP_WITHOUT_CODE();
    VirtualInstrument* const vi = SumCall(0);
    ASSERT_NE(vi, nullptr);
    Drain();
    SetVINeedsState(vi, RunningState(VIExecStateOf(vi)));
    FinishTopLevelRun(vi->GetDataBlock());
    std::vector<Packet> const sent = Built();
    std::vector<Packet> const states = Of(sent, kOpVIStateInfo);
    ASSERT_EQ(states.size(), 1u) << "of " << sent.size() << " messages";
    EXPECT_EQ(wire::HTPExecState(states[0].message), 1u) << "idle again";
    EXPECT_EQ(states[0].message.header.hostChannelID, kHost);
    EXPECT_EQ(states[0].message.header.channelID, uint32_t(vi->GetLinkObj()->GetEzbChannel()));
    EXPECT_TRUE(Of(sent, kOpScheduleUpdateDCODisplay).empty()) << "the host does not show the panel";
}

TEST_F(RTRunEndNoticesTest, WhileTheHostShowsThePanelEveryValueFollowsTheState) {
    ZB_SKIP_WITHOUT_CODE();
    VirtualInstrument* const vi = SumCall(55);
    ASSERT_NE(vi, nullptr);
    *ValueOf(vi, kN) = 10;
    vi->GetDataBlock()->Life().hostWindowOpen = 1;
    Drain();
    RTTellHostRunEnded(vi);
    std::vector<Packet> const sent = Built();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].opCode, uint32_t(kOpVIStateInfo));
    int32_t values[2] = {};
    for (int32_t dco : {kN, kSum}) {
        wire::HTPMessage const& m = sent[size_t(1 + dco)].message;
        EXPECT_EQ(m.header.opCode, uint32_t(kOpScheduleUpdateDCODisplay));
        EXPECT_EQ(m.header.Param(36), uint32_t(dco));
        EXPECT_TRUE(wire::HTPDisplayInt32(m, &values[dco])) << dco;
    }
    EXPECT_EQ(values[kN], 10);
    EXPECT_EQ(values[kSum], 55);
}

// A continuous run starts again with its state unchanged: the host that
// shows the panel gets the values the run wrote back, each object once
// however many restarts come before the host reads; without the panel,
// nothing.
TEST_F(RTRunEndNoticesTest, ARestartOfAContinuousRunSendsOnlyThePanelValues) {
    ZB_SKIP_WITHOUT_CODE();
    VirtualInstrument* const vi = SumCall(55);
    ASSERT_NE(vi, nullptr);
    auto const restarted = gExecRunHooks.continuousRunRestart.load();
    ASSERT_EQ(restarted, &RTTellHostRunRestarted) << "installed with the remote services";
    Drain();
    restarted(vi->GetDataBlock());
    EXPECT_TRUE(Built().empty()) << "the host does not show the panel";
    vi->GetDataBlock()->Life().hostWindowOpen = 1;
    for (int run = 0; run < 3; ++run)
        restarted(vi->GetDataBlock());
    std::vector<Packet> const sent = Built();
    ASSERT_EQ(sent.size(), 2u);
    for (int32_t dco : {kN, kSum})
        EXPECT_EQ(sent[size_t(dco)].message.header.Param(36), uint32_t(dco));
    EXPECT_TRUE(Of(sent, kOpVIStateInfo).empty());
    int32_t sum = 0;
    EXPECT_TRUE(wire::HTPDisplayInt32(sent[kSum].message, &sum));
    EXPECT_EQ(sum, 55);
    restarted(nullptr);
    EXPECT_TRUE(Built().empty());
}

TEST_F(RTRunEndNoticesTest, AnAskedValueIsSentWhetherOrNotThePanelIsShown) {
    ZB_SKIP_WITHOUT_CODE();
    VirtualInstrument* const vi = SumCall(55);
    ASSERT_NE(vi, nullptr);
    Drain();
    for (uint8_t shown : {0, 1}) {
        vi->GetDataBlock()->Life().hostWindowOpen = shown;
        GetRTCommandHooks().scheduleDCOUpdate(vi, kSum);
        std::vector<Packet> const sent = Built();
        ASSERT_EQ(sent.size(), 1u) << int(shown);
        int32_t value = 0;
        EXPECT_TRUE(wire::HTPDisplayInt32(sent[0].message, &value));
        EXPECT_EQ(value, 55);
    }
}

TEST_F(RTRunEndNoticesTest, AVIWithoutAHostChannelGetsNoNotice) {
    ZB_SKIP_WITHOUT_CODE();
    VirtualInstrument* const vi = SumCall(55);
    ASSERT_NE(vi, nullptr);
    vi->GetDataBlock()->Life().hostWindowOpen = 1;
    DownLoadableLinkObj* const link = vi->GetLinkObj();
    Drain();
    // The channel goes, the VI stays: only its channel is closed here.
    CloseChannel(m_conn, link->GetEzbChannel());
    link->SetEzbChannel(0);
    RTTellHostRunEnded(vi);
    GetRTCommandHooks().scheduleDCOUpdate(vi, kSum);
    EXPECT_TRUE(Built().empty());
    EXPECT_EQ(RTSendVITreeState(nullptr), mgArgErr);
    EXPECT_EQ(RTSendPanelValues(nullptr), mgArgErr);
}

// The host sets N (object 0) with a user update: the value is stored and
// acknowledged; a length the tail does not hold is refused, N unchanged.
TEST_F(RTRunEndNoticesTest, AUserUpdateSetsTheControlOrIsRefused) {
    ZB_SKIP_WITHOUT_CODE();
    VirtualInstrument* const vi = SumCall(0);
    ASSERT_NE(vi, nullptr);
    struct Case {
        char const* name;
        uint32_t length;
        MgErr error;
        int32_t n;
    };
    Case const cases[] = {{"fits", 4, mgNoErr, 7}, {"longer than the tail", 8, bogusError, 7}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Drain();
        Bytes const tail = {0, 0, 0, 7};
        Header(kOpUserUpdateDCODisplay, kHost, uint32_t(vi->GetLinkObj()->GetEzbChannel()), int32_t(tail.size()));
        SetALong(m_conn->receivedHeader + kHTPParams, kN);
        SetALong(m_conn->receivedHeader + kHTPParams + 4, int32_t(c.length));
        ASSERT_EQ(DSSetHandleSize(reinterpret_cast<UHandle>(m_conn->receiveBuffer), int32_t(tail.size())), mgNoErr);
        std::copy(tail.begin(), tail.end(), *m_conn->receiveBuffer);
        RTCommandArgs args;
        args.protocol = m_protocol;
        args.header = m_conn->receivedHeader;
        args.tail = *m_conn->receiveBuffer;
        args.tailSize = int32_t(tail.size());
        args.linkObj = vi->GetLinkObj();
        args.vi = vi;
        args.ds = vi->GetDataBlock();
        args.replyOpCode = kOpUserUpdateDCODisplayAck;
        EXPECT_EQ(UserUpdateDCODisplay(m_conn, args), 1);
        // The acknowledgement is posted to the user-interface thread, which
        // queues it; the writes are held, so the queue keeps it here.
        m_conn->hold |= 1u;
        WDispatchQueuedEvents();
        m_conn->hold &= ~1u;
        std::vector<Sent> const sent = Drain();
        ASSERT_EQ(sent.size(), 1u) << Describe(sent);
        EXPECT_EQ(sent[0].opCode, uint32_t(kOpUserUpdateDCODisplayAck));
        EXPECT_EQ(sent[0].error, c.error);
        EXPECT_EQ(*ValueOf(vi, kN), c.n);
    }
}


// The host's heap status attaches its panel to the data space; a panel
// update carried out there then sends the object's value, while the host
// shows the panel.
TEST_F(RTRunEndNoticesTest, APanelUpdateOfAPanelTheHostShowsSendsTheValue) {
    ZB_SKIP_WITHOUT_CODE();
    VirtualInstrument* const vi = SumCall(55);
    ASSERT_NE(vi, nullptr);
    Drain();
    HookSlotsRestored const slots;
    RTCommandHooks const saved = GetRTCommandHooks();
    InstallRTHostViewHooks();
    InstallRTCommandDCOHooks();
    DataSpace* const ds = vi->GetDataBlock();
    GetRTCommandHooks().attachFPHeap(ds, 5);
    EXPECT_EQ(ds->Header()->frontPanel, reinterpret_cast<void*>(uintptr_t{5}));
    auto const update = gFPDataHooks.rtRemotePanelUpdate.load();
    ASSERT_NE(update, nullptr);
    for (uint8_t shown : {1, 0}) {
        ds->Life().hostWindowOpen = shown;
        update(ds, kSum);
        std::vector<Packet> const sent = Built();
        ASSERT_EQ(sent.size(), size_t{shown}) << int(shown);
        if (!shown)
            continue;
        EXPECT_EQ(sent[0].message.header.opCode, uint32_t(kOpScheduleUpdateDCODisplay));
        EXPECT_EQ(sent[0].message.header.Param(36), uint32_t(kSum));
        int32_t value = 0;
        EXPECT_TRUE(wire::HTPDisplayInt32(sent[0].message, &value));
        EXPECT_EQ(value, 55);
    }
    GetRTCommandHooks().attachFPHeap(ds, 0);
    EXPECT_EQ(ds->Header()->frontPanel, nullptr);
    GetRTCommandHooks() = saved;
}
}  // namespace ZB_FILE_LOCAL
