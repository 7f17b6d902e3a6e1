// Whether the host debugs a VI: only while its context's protocol is
// established and the channel the host gave the VI asks for continuous
// updates; the VI execution states then tell the host that the VI stopped
// suspended at a call.
#include "server/remote/connections/RTHostDebugsVI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "context/execbehavior/RTOpCodes.h"
#include "editor/vistate/VIExecStates.h"
#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "server/remote/RTHostVINoticeFixture.h"
#include "server/remote/RTLoopbackSupport.h"
#include "server/remote/commands/RTCommandHandlers.h"
#include "server/remote/commands/RTCommandRequests.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "wire/HTPWire.h"

namespace ZB_FILE_LOCAL {

using namespace rtdown;
using namespace rthostvi;

class RTHostDebugsVITest : public RTHostVINoticeFixture {
protected:
    void SetUp() override {
        RTHostVINoticeFixture::SetUp();
        WSetEventProc(WRealWind(wAPPWIND, 1), RTTestAppProc);
        m_channel = CreateChannel(m_conn, kHost);
        ASSERT_NE(m_channel, nullptr);
        m_channel->linkObj = kLinkObj;
        s_cookie = m_channel->channel;
        GetRTChannelHooks().ezbChannel = [](void* obj) -> MagicCookie_t { return obj == kLinkObj ? s_cookie : 0; };
    }
    void TearDown() override {
        m_channel->linkObj = nullptr;
        CloseChannel(m_conn, s_cookie);
        s_cookie = 0;
        RTHostVINoticeFixture::TearDown();
    }
    // The acknowledgement, posted to the user-interface thread, queued there
    // while the writes are held.
    std::vector<Sent> Acknowledged() {
        m_conn->hold |= 1u;
        WDispatchQueuedEvents();
        m_conn->hold &= ~1u;
        return Drain();
    }
    bool SuspendedNoticeSent() {
        std::vector<wire::HTPHeader> const sent = Built();
        return std::any_of(sent.begin(), sent.end(),
                           [](wire::HTPHeader const& h) { return h.opCode == uint32_t(kOpSetVISuspended); });
    }

    ChanInfo* m_channel = nullptr;
    static inline MagicCookie_t s_cookie = 0;
};

struct DebugCase {
    char const* name;
    uint32_t flags;
    int32_t state;
    bool channel;
    bool debugs;
};

DebugCase const kCases[] = {
    {"continuous updates asked", kChanRemoteDebug, kRTProtoEstablished, true, true},
    {"no continuous updates", 0, kRTProtoEstablished, true, false},
    {"only the purge flag", kChanPurgeProtected, kRTProtoEstablished, true, false},
    {"protocol not yet established", kChanRemoteDebug, kRTProtoAccepted, true, false},
    {"no channel for the VI", kChanRemoteDebug, kRTProtoEstablished, false, false},
};

TEST_F(RTHostDebugsVITest, TheHostDebugsAVIOnlyThroughAChannelAskingForUpdates) {
    for (DebugCase const& c : kCases) {
        SCOPED_TRACE(c.name);
        m_channel->flags = c.flags;
        ProtocolPart(m_protocol)->state = c.state;
        s_cookie = c.channel ? m_channel->channel : 0;
        EXPECT_EQ(RTHostDebugsVI(m_vi.get()), c.debugs);
        ProtocolPart(m_protocol)->state = kRTProtoEstablished;
        Built();
        // The notice is sent while the protocol is established, so only the
        // test's answer decides.
        ProtocolPart(m_protocol)->state = c.state;
        vistate::VISuspendAtCall(m_vi.get());
        ProtocolPart(m_protocol)->state = kRTProtoEstablished;
        EXPECT_EQ(SuspendedNoticeSent(), c.debugs);
        s_cookie = m_channel->channel;
    }
    EXPECT_FALSE(RTHostDebugsVI(nullptr));
}

// The host's continuous-update request (7) is what sets the channel's flag
// and its no-update request (8) clears it.
TEST_F(RTHostDebugsVITest, TheUpdateRequestsSwitchTheHostsDebugging) {
    RTCommandArgs args;
    args.protocol = m_protocol;
    Header(kOpContinuousUpdate, kHost, s_cookie);
    args.header = m_conn->receivedHeader;
    args.vi = m_vi.get();
    args.linkObj = kLinkObj;
    args.channel = m_channel;
    args.replyOpCode = kOpContinuousUpdateAck;
    EXPECT_EQ(RTSetUpdateMode(m_conn, args), 1);
    EXPECT_TRUE(RTHostDebugsVI(m_vi.get()));
    std::vector<Sent> acks = Acknowledged();
    ASSERT_EQ(acks.size(), 1u) << Describe(acks);
    EXPECT_EQ(acks[0].opCode, uint32_t(kOpContinuousUpdateAck));
    EXPECT_EQ(acks[0].error, mgNoErr);
    Header(kOpNoUpdate, kHost, s_cookie);
    args.replyOpCode = kOpNoUpdateAck;
    EXPECT_EQ(RTSetUpdateMode(m_conn, args), 1);
    EXPECT_FALSE(RTHostDebugsVI(m_vi.get()));
    acks = Acknowledged();
    ASSERT_EQ(acks.size(), 1u) << Describe(acks);
    EXPECT_EQ(acks[0].opCode, uint32_t(kOpNoUpdateAck));
}

}  // namespace ZB_FILE_LOCAL
