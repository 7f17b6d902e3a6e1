// A VI the host was given a channel for, with its link object, over the
// real command dispatch on loopback: the requests on its channel and the
// error words of their answers.
#pragma once

#include "exec/sched/ExecVIServices.h"
#include "linker/linkclass/VILinkObj.h"
#include "server/remote/RTCommandTestSupport.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnection.h"
#include "support/VITestSupport.h"
#include "vi/VIExecServices.h"

class RTHostVIFixture : public RTCommandFixture {
protected:
    void SetUp() override {
        RTCommandFixture::SetUp();
        m_saved = GetRTChannelHooks();
        m_execVI = GetExecVIServices();
        InstallVIExecServices();
        m_vi = NewTestVI(reinterpret_cast<unsigned char const*>("\x07" "host.vi")).release();
        MgErr err = mgNoErr;
        m_link = NewVILinkObj(&err, nullptr, m_vi, kVIFileKind, m_vi->Identity());
        ASSERT_NE(m_link, nullptr) << err;
        Live() = static_cast<LinkObj*>(m_link);
        RTChannelHooks& h = GetRTChannelHooks();
        h.isValidLinkObj = [](void* link) { return link == Live(); };
        h.isVILinkObj = [](void* link) { return link == Live(); };
        m_config.SetBoolean("RTTarget.AuthRequired", false);
        Connect();
        m_chan = CreateChannel(Conn(), kRTTestHostChannel);
        ASSERT_NE(m_chan, nullptr);
        m_chan->linkObj = Live();
    }
    void TearDown() override {
        GetRTChannelHooks() = m_saved;
        GetExecVIServices() = m_execVI;
        if (m_link)
            m_link->RemoveRecurse();
        Live() = nullptr;
        RTCommandFixture::TearDown();
    }

    static void*& Live() {
        static void* live = nullptr;
        return live;
    }

    // The request on the VI's channel; its one answer's error.
    int32_t ErrorOf(wire::HTPHeader request) {
        request.channelID = m_chan->channel;
        auto const got = Exchange(request);
        EXPECT_EQ(got.size(), 1u) << request.opCode;
        return got.empty() ? -1 : got[0].header.error;
    }

    RTChannelHooks m_saved;
    ExecVIServices m_execVI;
    VirtualInstrument* m_vi = nullptr;
    VILinkObj* m_link = nullptr;
    ChanInfo* m_chan = nullptr;
};
