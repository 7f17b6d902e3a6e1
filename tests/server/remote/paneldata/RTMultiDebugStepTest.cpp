// A node finished while a hosted VI is stepped: the host reads
// kOpDoMultiDebugStep with the step's flags, the element's index and its
// node record; the request posted from execution reaches it through the
// user-interface thread; a request without flags, a VI without a channel
// and a context serving no host tell nothing.
#include "server/remote/paneldata/RTMultiDebugStep.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "editor/base/MainEventServices.h"
#include "editor/events/InternalMessages.h"
#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "manager/app/ZBCodeABI.h"
#include "server/net/MsgInfo.h"
#include "server/net/RTConnWriteQueElm.h"
#include "server/remote/RTHostVINoticeFixture.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "wire/HTPWire.h"

namespace ZB_FILE_LOCAL {

using namespace rthostvi;

constexpr uint32_t kOpMultiStep = 1171;

int32_t AppProc(WEvent* event, intptr_t) {
    if (event->what == kWEvZBMessage || event->what == -kWEvZBMessage)
        HandleZBMessage(*event);
    return 0;
}

class RTMultiDebugStepTest : public RTHostVINoticeFixture {
protected:
    void SetUp() override {
        RTHostVINoticeFixture::SetUp();
        GetRTChannelHooks().viOfLinkObj = [](void* obj) { return obj == kLinkObj ? s_vi : nullptr; };
        m_element.ds = m_ds->Header();
        m_element.index = 3;
        m_events = GetMainEventServices();
        // No remote debugger controls the VI unless a test says so.
        GetMainEventServices().rdFindVIConnection = nullptr;
    }
    // The user-interface thread of the engine: its queue, its application
    // window and the hand-over of messages for the host.
    void StartEventLoop() {
        ASSERT_EQ(WEventQueueInit(1), mgNoErr);
        ASSERT_EQ(WMgrInit(0, nullptr), mgNoErr);
        WSetEventProc(WRealWind(wAPPWIND, 1), AppProc);
        GetMainEventServices().rzbFinishWriteToFifoQue = RZBFinishWriteToFifoQue;
        m_loop = true;
    }
    void TearDown() override {
        GetMainEventServices() = m_events;
        s_debugged.clear();
        if (m_loop) {
            WMgrCloseAppWindows();
            WMgrUninit();
            WEventQueueInit(0);
        }
        RTHostVINoticeFixture::TearDown();
    }
    static void ExpectStep(wire::HTPHeader const& sent, uint32_t flag1, uint32_t flag2, uint32_t index) {
        EXPECT_EQ(sent.opCode, kOpMultiStep);
        EXPECT_EQ(sent.channelID, uint32_t{kChannel});
        EXPECT_EQ(sent.Param(36), flag1);
        EXPECT_EQ(sent.Param(40), flag2);
        EXPECT_EQ(sent.Param(44), index);
        for (size_t offset = 48; offset <= 72; offset += 4)
            EXPECT_EQ(sent.Param(offset), 0u) << offset;
    }

    // What the remote debugger of the VI was sent: op, a3 .. a7.
    static inline std::vector<std::vector<intptr_t>> s_debugged;
    QElement m_element{};
    MainEventServices m_events;
    bool m_loop = false;
};

TEST_F(RTMultiDebugStepTest, TheHostReadsTheStepsFlagsAndTheElementsIndex) {
    struct Case {
        intptr_t flag1;
        intptr_t flag2;
        bool ownElement;
        uint32_t index;
    } const cases[] = {
        {1, 0, true, 3},
        {0, 1, true, 3},
        {1, 1, false, 0},
    };
    QElement other{};
    other.index = 9;
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flag1 << c.flag2 << c.ownElement);
        QElement* const element = c.ownElement ? &m_element : &other;
        EXPECT_EQ(SendMultiDebugStep(m_vi.get(), 2, 4, reinterpret_cast<intptr_t>(element), c.flag1, c.flag2),
                  mgNoErr);
        std::vector<wire::HTPHeader> const sent = Built();
        ASSERT_EQ(sent.size(), 1u);
        ExpectStep(sent[0], static_cast<uint32_t>(c.flag1), static_cast<uint32_t>(c.flag2), c.index);
    }
}

TEST_F(RTMultiDebugStepTest, ARequestReachesTheHostThroughTheUserInterfaceThread) {
    StartEventLoop();
    EXPECT_EQ(RequestMultiDebugStep(m_vi.get(), 2, 4, &m_element, 1, 0), mgNoErr);
    EXPECT_TRUE(Built().empty()) << "only queued for the user-interface thread";
    WDispatchQueuedEvents();
    std::vector<wire::HTPHeader> const sent = Built();
    ASSERT_EQ(sent.size(), 1u);
    ExpectStep(sent[0], 1, 0, 3);
}

// The debugger of the VI's panel gets the step (internal op-code 68) with
// the request's words; the host too.
TEST_F(RTMultiDebugStepTest, ARemoteDebuggerOfThePanelGetsTheStepToo) {
    StartEventLoop();
    MainEventServices& me = GetMainEventServices();
    me.rdFindVIConnection = [](void* obj, DataSpace** ds) -> ProtocolConnection* {
        *ds = nullptr;
        return obj == kLinkObj ? reinterpret_cast<ProtocolConnection*>(0x10) : nullptr;
    };
    me.fpServerSendDebugOp = [](ProtocolConnection*, intptr_t op, DataSpace*, intptr_t a3, intptr_t a4, intptr_t a5,
                                intptr_t a6, intptr_t a7) {
        s_debugged.push_back({op, a3, a4, a5, a6, a7});
        return true;
    };
    EXPECT_EQ(RequestMultiDebugStep(m_vi.get(), 2, 4, &m_element, 0, 1), mgNoErr);
    WDispatchQueuedEvents();
    ASSERT_EQ(s_debugged.size(), 1u);
    EXPECT_EQ(s_debugged[0], (std::vector<intptr_t>{68, 2, 4, reinterpret_cast<intptr_t>(&m_element), 0, 1}));
    std::vector<wire::HTPHeader> const sent = Built();
    ASSERT_EQ(sent.size(), 1u);
    ExpectStep(sent[0], 0, 1, 3);
}

TEST_F(RTMultiDebugStepTest, NothingIsToldWithoutFlagsAChannelOrAHost) {
    StartEventLoop();
    EXPECT_EQ(RequestMultiDebugStep(m_vi.get(), 2, 4, &m_element, 0, 0), mgNoErr);
    WDispatchQueuedEvents();
    EXPECT_TRUE(Built().empty()) << "no flags";

    ProtocolPart(m_protocol)->state = kRTProtoAccepted;
    EXPECT_EQ(RequestMultiDebugStep(m_vi.get(), 2, 4, &m_element, 1, 1), mgNoErr);
    WDispatchQueuedEvents();
    EXPECT_TRUE(Built().empty()) << "a host not yet established";

    m_vi->SetLinkObj(nullptr);
    EXPECT_EQ(RequestMultiDebugStep(m_vi.get(), 2, 4, &m_element, 1, 1), mgNoErr);
    EXPECT_EQ(SendMultiDebugStep(m_vi.get(), 2, 4, reinterpret_cast<intptr_t>(&m_element), 1, 1), mgNoErr);
    WDispatchQueuedEvents();
    EXPECT_TRUE(Built().empty()) << "no channel";
}

}  // namespace ZB_FILE_LOCAL

namespace ZB_FILE_LOCAL {

// What was queued for the host, by op-code and first parameter word, taken
// off the queue unbuilt.
std::vector<std::pair<uint32_t, uintptr_t>> TakeQueued(RTEmbConnection* conn) {
    std::vector<std::pair<uint32_t, uintptr_t>> out;
    while (ConnWriteQueElm* const elm = conn->writeQueue.Dequeue()) {
        MsgInfo const m = static_cast<RTConnWriteQueElm*>(elm)->Msg();
        out.emplace_back(m.opCode, m.params[1]);
        elm->DeleteSelf();
    }
    return out;
}

// With probes hooked and the panel shown on the host, the probes of the
// stepped nodes send their values ahead of the step; without probes, or
// without flag 1, the step goes alone.
TEST_F(RTMultiDebugStepTest, TheSteppedNodesProbesGoAheadOfTheStep) {
    constexpr uint32_t kAutoProbe = 1186;
    int32_t hooked = 0;
    m_ds->Life().hostWindowOpen = 1;
    auto const element = reinterpret_cast<intptr_t>(&m_element);
    EXPECT_EQ(SendMultiDebugStep(m_vi.get(), 2, 3, element, 1, 0), mgNoErr);
    EXPECT_EQ(TakeQueued(m_conn), (std::vector<std::pair<uint32_t, uintptr_t>>{{kOpMultiStep, 1}}))
        << "no probes hooked";
    m_ds->Header()->probeList = &hooked;
    m_ds->Header()->tableACount = 6;
    EXPECT_EQ(SendMultiDebugStep(m_vi.get(), 2, 3, element, 1, 1), mgNoErr);
    EXPECT_EQ(TakeQueued(m_conn), (std::vector<std::pair<uint32_t, uintptr_t>>{
                                      {kAutoProbe, 2}, {kAutoProbe, 3}, {kAutoProbe, 4}, {kOpMultiStep, 1}}));
    // No node lies past the node table, however many the step names.
    EXPECT_EQ(SendMultiDebugStep(m_vi.get(), 4, INT32_MAX, element, 1, 0), mgNoErr);
    EXPECT_EQ(TakeQueued(m_conn), (std::vector<std::pair<uint32_t, uintptr_t>>{
                                      {kAutoProbe, 4}, {kAutoProbe, 5}, {kOpMultiStep, 1}}));
    for (auto const& c : {std::pair<intptr_t, intptr_t>{0, 3}, {2, 0}}) {
        EXPECT_EQ(SendMultiDebugStep(m_vi.get(), c.first, c.second, element, 1, 0), mgNoErr);
        EXPECT_EQ(TakeQueued(m_conn).size(), 1u) << c.first << " " << c.second;
    }
    EXPECT_EQ(SendMultiDebugStep(m_vi.get(), 2, 3, element, 0, 1), mgNoErr);
    EXPECT_EQ(TakeQueued(m_conn).size(), 1u) << "flag 1 clear";
    // The panel not shown on the host, the values are not sent.
    m_ds->Life().hostWindowOpen = 0;
    EXPECT_EQ(SendMultiDebugStep(m_vi.get(), 2, 3, element, 1, 0), mgNoErr);
    EXPECT_EQ(TakeQueued(m_conn).size(), 1u);
    m_ds->Header()->probeList = nullptr;
    m_ds->Header()->tableACount = 0;
}

}  // namespace ZB_FILE_LOCAL
