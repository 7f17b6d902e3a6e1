// A VI of the served context with a data space and a channel the host gave
// it, and the headers of what the host-target connection queued for it, as
// the host reads them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "exec/support/DataSpaceTestSupport.h"
#include "server/net/RTConnWriteQueElm.h"
#include "server/remote/RTHostLoadFixture.h"
#include "server/remote/messages/RTBuildHooks.h"
#include "server/remote/paneldata/RTVINotices.h"
#include "support/HookSlotsRestored.h"
#include "support/VITestSupport.h"
#include "wire/HTPWire.h"

namespace rthostvi {

inline void* const kLinkObj = reinterpret_cast<void*>(0x2000);
constexpr MagicCookie_t kChannel = 9;
constexpr uint32_t kInstrState = 0x20;

class RTHostVINoticeFixture : public rtdown::RTHostLoadTest {
protected:
    void SetUp() override {
        rtdown::RTHostLoadTest::SetUp();
        m_savedChannels = GetRTChannelHooks();
        m_savedBuild = GetRTBuildHooks();
        m_vi = NewTestVI(reinterpret_cast<unsigned char const*>("\x08" "state.vi"), Context());
        s_vi = m_vi.get();
        m_map = MapOf({{TDRInt32(), 0}});
        MgErr err = 1;
        m_ds.reset(DataSpace::CreateDefault(&err, m_vi.get(), 8, 0, m_map.get()));
        ASSERT_EQ(err, mgNoErr);
        m_vi->SetDataBlock(m_ds.get());
        m_vi->SetVIInstrState(kInstrState);
        m_vi->SetLinkObj(static_cast<VILinkObj*>(kLinkObj));
        RTChannelHooks& h = GetRTChannelHooks();
        h.ezbChannel = [](void* obj) -> MagicCookie_t { return obj == kLinkObj ? kChannel : 0; };
        h.isValidLinkObj = [](void* obj) { return obj == kLinkObj; };
        h.isVILinkObj = [](void* obj) { return obj == kLinkObj; };
        GetRTBuildHooks().linkObjVI = [](void* obj) { return obj == kLinkObj ? s_vi : nullptr; };
        InstallRTVINotices();
    }
    void TearDown() override {
        m_vi->SetLinkObj(nullptr);
        m_vi->SetDataBlock(nullptr);
        m_ds.reset();
        m_vi.reset();
        s_vi = nullptr;
        GetRTChannelHooks() = m_savedChannels;
        GetRTBuildHooks() = m_savedBuild;
        rtdown::RTHostLoadTest::TearDown();
    }

    // The headers of what was queued, as the host reads them.
    std::vector<wire::HTPHeader> Built() {
        std::vector<wire::HTPHeader> out;
        while (ConnWriteQueElm* const elm = m_conn->writeQueue.Dequeue()) {
            MsgInfo m = static_cast<RTConnWriteQueElm*>(elm)->Msg();
            unsigned char* packet = nullptr;
            uint32_t length = 0;
            if (m_conn->BuildPacket(&m, &packet, &length) == mgNoErr && length >= wire::kHTPHeaderBytes)
                out.push_back(wire::DecodeHTPHeader(packet));
            else
                ADD_FAILURE() << "op " << m.opCode << " was not built";
            elm->DeleteSelf();
        }
        return out;
    }

    HookSlotsRestored const m_slots;
    RTChannelHooks m_savedChannels;
    RTBuildHooks m_savedBuild;
    std::unique_ptr<VirtualInstrument> m_vi;
    static inline VirtualInstrument* s_vi = nullptr;
    DataServicesScope m_dataServices;
    std::unique_ptr<DSTM> m_map;
    OwnedDataSpace m_ds;
};

}  // namespace rthostvi
