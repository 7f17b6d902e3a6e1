// Method 2022, the internal debug commands: a local caller reaches them; a
// remote peer only with "server.tcp.internalCmdAllowed" on and the TCP
// access list admitting its address, else 1032.
#include <gtest/gtest.h>

#include <string>

#include "context/app/TargetRefRequests.h"
#include "manager/text/StringSupport.h"
#include "manager/text/ZBSubString.h"
#include "server/net/PeerConnection.h"
#include "server/vis/DispatchTestSupport.h"
#include "server/vis/app/AppProperties.h"
#include "server/vis/app/AppRemoteAccess.h"
#include "support/TestConfig.h"

namespace ZB_FILE_LOCAL {

// Checks who may run method 2022 by sending it through AppRefDoMethod and looking at m_ran, where
// the methods that got through are recorded. Call varies the caller's options and the connection,
// SetTcpAccess the address rules and m_config the switch, so each refused case lacks a single
// condition.
constexpr uint32_t kPeer = 0x0A000001u;  // 10.0.0.1

class AppInternalCmdTest : public DispatchTest {
protected:
    // Installs the TCP access list of the context through property 27.
    void SetTcpAccess(std::string const& entry) {
        LStrArrayHandle list = nullptr;
        // ASSERT_EQ returns from this helper only; the test that called it goes on.
        ASSERT_EQ(LStrArraySetSize(&list, 1), mgNoErr);
        ASSERT_EQ(LStrHandleSetFromBuf(&(*list)->elt[0], entry.data(), static_cast<int32_t>(entry.size())), mgNoErr);
        EXPECT_EQ(AppSetAttribute(&App(), 27, &list, nullptr), mgNoErr);
        LStrArraySetSize(&list, 0);
    }
    MgErr Call(uint32_t options, Connection const* conn) {
        return AppRefDoMethod(AppCookie(), kAppInternalCmdMethod, 0, nullptr, PropMethOptions(options), nullptr,
                              nullptr, conn);
    }

    TestConfig m_config;
};

TEST_F(AppInternalCmdTest, ARemotePeerNeedsTheSwitchAndTheAccessList) {
    PeerConnection peer(kPeer);
    struct Case {
        char const* name;
        bool allowed;
        char const* access;
        bool withConnection;
        MgErr answer;
    } const cases[] = {
        {"default off", false, "+10.0.0.1", true, 1032},
        {"on, the peer refused", true, "-10.0.0.1", true, 1032},
        {"on, no connection", true, "+10.0.0.1", false, 1032},
        {"on, the peer admitted", true, "+10.0.0.1", true, mgNoErr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        m_config.SetBoolean("server.tcp.internalCmdAllowed", c.allowed);
        SetTcpAccess(c.access);
        // Cleared for each case, because the size check below counts the runs of a single call.
        m_ran.clear();
        EXPECT_EQ(Call(0, c.withConnection ? &peer : nullptr), c.answer);
        EXPECT_EQ(m_ran.size(), c.answer == mgNoErr ? 1u : 0u);
    }
}

TEST_F(AppInternalCmdTest, TheRemoteAdministrationSwitchAloneAdmitsNoPeer) {
    PeerConnection peer(kPeer);
    SetAppRemoteAdminAllowed(true);
    SetTcpAccess("+10.0.0.1");
    // The internal command switch is not turned on here, so an admitted address and the
    // administration switch together still give 1032.
    EXPECT_EQ(Call(0, &peer), 1032);
    // The check above is an EXPECT, so this line is reached even when it fails and the switch does
    // not stay on.
    SetAppRemoteAdminAllowed(false);
}

TEST_F(AppInternalCmdTest, LocalCallersKeepIt) {
    EXPECT_EQ(Call(PropMethOptions::kLocalCaller, nullptr), mgNoErr);
    EXPECT_EQ(m_ran, std::vector<uint32_t>{kAppInternalCmdMethod});
}

}  // namespace ZB_FILE_LOCAL
