// The debugger's notices as the host gets them: a stop at a node with its
// three words, the debug buttons and a highlighted VI, queued on the host's
// connection in the order the debugger sent them; without an established
// host a stop pauses the VI here instead.
#include "server/remote/RTDebugNotices.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "diagram/calls/DebugNotices.h"
#include "editor/base/MainEventServices.h"
#include "exec/sched/VIExecState.h"
#include "server/remote/RTHostLoadFixture.h"
#include "support/HookSlotsRestored.h"
#include "support/VITestSupport.h"
#include "wire/HTPWire.h"

namespace ZB_FILE_LOCAL {

using namespace rtdown;

inline VILinkObj* const kLinkObj = reinterpret_cast<VILinkObj*>(0x2000);
constexpr MagicCookie_t kChannel = 5;

// A queued message as the write path builds it: its 100 header bytes.
using HeaderBytes = std::vector<uint8_t>;

class RTDebugNoticesTest : public RTHostLoadTest {
protected:
    void SetUp() override {
        RTHostLoadTest::SetUp();
        m_vi = NewTestVI(reinterpret_cast<unsigned char const*>("\x08" "break.vi"), Context());
        // The host's channel of the VI (the fixture puts the hooks back).
        m_vi->SetLinkObj(kLinkObj);
        GetRTChannelHooks().ezbChannel = [](void* obj) -> MagicCookie_t { return obj == kLinkObj ? kChannel : 0; };
        // No debugging client holds it: the stand-in link object is no VI's
        // that the remote-debugging server could look up.
        GetMainEventServices().rdFindVIConnection = [](void*, DataSpace**) -> ProtocolConnection* { return nullptr; };
        // One of its context's VIs, which a stop may pause here.
        m_savedFirst = Context()->FirstVI();
        Context()->SetFirstVI(m_vi.get());
    }
    void TearDown() override {
        Context()->SetFirstVI(m_savedFirst);
        if (m_vi)
            m_vi->SetLinkObj(nullptr);
        m_vi.reset();
        RTHostLoadTest::TearDown();
    }
    std::vector<HeaderBytes> Built() {
        std::vector<HeaderBytes> out;
        while (ConnWriteQueElm* const elm = m_conn->writeQueue.Dequeue()) {
            MsgInfo m = static_cast<RTConnWriteQueElm*>(elm)->Msg();
            unsigned char* packet = nullptr;
            uint32_t length = 0;
            if (m_conn->BuildPacket(&m, &packet, &length) == mgNoErr && length >= wire::kHTPHeaderBytes)
                out.emplace_back(packet, packet + wire::kHTPHeaderBytes);
            else
                ADD_FAILURE() << "op " << m.opCode << " was not built";
            elm->DeleteSelf();
        }
        return out;
    }
    static uint32_t OpOf(HeaderBytes const& h) { return wire::DecodeHTPHeader(h.data()).opCode; }
    bool Paused() const { return (m_vi->GetExecState() & kExecStatePauseBit) != 0; }

    // The hooks the remote services fill, put back after the test.
    HookSlotsRestored const m_slots;
    std::unique_ptr<VirtualInstrument> m_vi;
    VirtualInstrument* m_savedFirst = nullptr;
};

TEST_F(RTDebugNoticesTest, AStopCarriesItsThreeWordsBigEndianAfterTheHeader) {
    ASSERT_TRUE(RTSendDebugNotice(m_vi.get(), kOpShowBreakObj, 1, 0x2A0B, -1));
    std::vector<HeaderBytes> const sent = Built();
    ASSERT_EQ(sent.size(), 1u);
    HeaderBytes const& h = sent[0];
    EXPECT_EQ(HeaderBytes(h.begin() + 4, h.begin() + 8), (HeaderBytes{0x00, 0x00, 0x04, 0x7F})) << "op-code 1151";
    EXPECT_EQ(HeaderBytes(h.begin() + 36, h.begin() + 48),
              (HeaderBytes{0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x2A, 0x0B, 0xFF, 0xFF, 0xFF, 0xFF}));
    wire::HTPHeader const decoded = wire::DecodeHTPHeader(h.data());
    EXPECT_EQ(decoded.channelID, kChannel);
    EXPECT_EQ(decoded.tailSz, 0);
    for (std::size_t offset = 48; offset < 96; offset += 4)
        EXPECT_EQ(decoded.Param(offset), 0u) << offset;
}

TEST_F(RTDebugNoticesTest, TheDebuggersNoticesReachTheHostInTheirOrder) {
    // A remote-debug connection that controls the panel takes the stop too,
    // so the VI is not paused here.
    static ProtocolConnection* const s_debugger = reinterpret_cast<ProtocolConnection*>(0x1000);
    static std::vector<intptr_t> s_debugOps;
    s_debugOps.clear();
    MainEventServices& me = GetMainEventServices();
    me.rdFindVIConnection = [](void*, DataSpace**) { return s_debugger; };
    me.fpServerSendDebugOp = [](ProtocolConnection*, intptr_t op, DataSpace*, intptr_t, intptr_t, intptr_t, intptr_t,
                                intptr_t) {
        s_debugOps.push_back(op);
        return true;
    };
    EnQRunQorPauseMsgProc(m_vi.get(), 8, 3, 1);
    AddHiliteVINotice(m_vi.get());
    ShowBreakObjMsgProc(m_vi.get());
    std::vector<HeaderBytes> const sent = Built();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(OpOf(sent[0]), static_cast<uint32_t>(kOpShowBreakObj));
    EXPECT_EQ(OpOf(sent[1]), static_cast<uint32_t>(kOpAddHiliteVI));
    EXPECT_EQ(OpOf(sent[2]), static_cast<uint32_t>(kOpDrawDbgStateButtons));
    wire::HTPHeader const stop = wire::DecodeHTPHeader(sent[0].data());
    EXPECT_EQ(stop.Param(36), 8u);
    EXPECT_EQ(stop.Param(40), 3u);
    EXPECT_EQ(stop.Param(44), 1u);
    for (std::size_t i : {1u, 2u})
        EXPECT_EQ(wire::DecodeHTPHeader(sent[i].data()).Param(36), 0u) << "header only";
    EXPECT_EQ(s_debugOps, (std::vector<intptr_t>{kFPServerShowBreakObj}));
    EXPECT_FALSE(Paused());
}

// A debugging connection that controls the panel but was not sent the stop
// (it holds no reference of the VI) leaves the VI to pause here.
TEST_F(RTDebugNoticesTest, ADebuggerNotSentTheStopLeavesTheVIToPauseHere) {
    MainEventServices& me = GetMainEventServices();
    me.rdFindVIConnection = [](void*, DataSpace**) { return reinterpret_cast<ProtocolConnection*>(0x1000); };
    me.fpServerSendDebugOp = [](ProtocolConnection*, intptr_t, DataSpace*, intptr_t, intptr_t, intptr_t, intptr_t,
                                intptr_t) { return false; };
    EnQRunQorPauseMsgProc(m_vi.get(), 8, 3, 1);
    std::vector<HeaderBytes> const sent = Built();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(OpOf(sent[0]), static_cast<uint32_t>(kOpShowBreakObj)) << "the host first, then the pause's notices";
    EXPECT_TRUE(Paused());
}

TEST_F(RTDebugNoticesTest, WithoutAnEstablishedHostTheStopPausesTheVIHere) {
    ProtocolPart(m_protocol)->state = kRTProtoAccepted;
    EXPECT_FALSE(RTSendDebugNotice(m_vi.get(), kOpShowBreakObj, 1, 2, 3));
    EXPECT_FALSE(RTSendDebugNotice(m_vi.get(), kOpDrawDbgStateButtons, 0, 0, 0));
    EXPECT_TRUE(Built().empty());
    EnQRunQorPauseMsgProc(m_vi.get(), 8, 3, 1);
    EXPECT_TRUE(Built().empty());
    EXPECT_TRUE(Paused());
    EXPECT_FALSE(RTSendDebugNotice(nullptr, kOpShowBreakObj, 1, 2, 3));
}

TEST_F(RTDebugNoticesTest, AVIWithoutAHostOrAChannelIsNotTold) {
    auto alone = NewTestVI(reinterpret_cast<unsigned char const*>("\x08" "alone.vi"));
    alone->SetLinkObj(kLinkObj);
    EXPECT_FALSE(RTSendDebugNotice(alone.get(), kOpShowBreakObj, 1, 2, 3));
    EXPECT_FALSE(RTSendDebugNotice(alone.get(), kOpAddHiliteVI, 0, 0, 0));
    alone->SetLinkObj(nullptr);
    // The host's own context, but a VI it was given no channel for.
    m_vi->SetLinkObj(nullptr);
    EXPECT_FALSE(RTSendDebugNotice(m_vi.get(), kOpShowBreakObj, 1, 2, 3));
    EXPECT_FALSE(RTSendDebugNotice(m_vi.get(), kOpAddHiliteVI, 0, 0, 0));
    m_vi->SetLinkObj(kLinkObj);
    EXPECT_TRUE(Built().empty());
}

TEST_F(RTDebugNoticesTest, TheRemoteServicesInstallTheSender) {
    EXPECT_EQ(gDiagramDebugHooks.hostNotice.load(), &RTSendDebugNotice);
}

}  // namespace ZB_FILE_LOCAL
