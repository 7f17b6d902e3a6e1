// What a server connection does of the services above it: through the
// hooks the install step fills it performs and builds messages; without
// them it performs nothing and builds nothing, spending no sequence number.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "server/net/FPMsgInfo.h"
#include "server/remote/frontpanel/FPConnectionHooksInstall.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/connection/FPConnectionHooks.h"
#include "server/remote/frontpanel/packet/FPPacket.h"
#include "support/HookSlotsRestored.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

class FPConnectionHooksTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        m_conn = std::make_unique<FPServerConnection>(reinterpret_cast<unsigned char const*>("\x01" "c"), 0x7F000001, 1,
                                                      0, false);
    }
    void TearDown() override {
        m_conn->CloseSelf(0);
        m_conn.reset();
    }
    static void ClearHooks() {
        FPConnectionHooks& hooks = GetFPConnectionHooks();
        hooks.commandAction.store(nullptr);
        hooks.buildPacket.store(nullptr);
        hooks.releaseClientVI.store(nullptr);
        hooks.startControlTimer.store(nullptr);
        hooks.stopControlTimer.store(nullptr);
        hooks.debugServerOf.store(nullptr);
    }
    FPMsgInfo CloseMessage() {
        FPMsgInfo msg;
        m_conn->InitMsgInfo(&msg, kFPServerClose, 0, 0);
        return msg;
    }

    HookSlotsRestored const m_hooks;
    std::unique_ptr<FPServerConnection> m_conn;
};

TEST_F(FPConnectionHooksTest, TheInstallFillsEverySlot) {
    ClearHooks();
    InstallFPConnectionHooks();
    FPConnectionHooks const& hooks = GetFPConnectionHooks();
    EXPECT_NE(hooks.commandAction.load(), nullptr);
    EXPECT_NE(hooks.buildPacket.load(), nullptr);
    EXPECT_NE(hooks.releaseClientVI.load(), nullptr);
    EXPECT_NE(hooks.startControlTimer.load(), nullptr);
    EXPECT_NE(hooks.stopControlTimer.load(), nullptr);
    EXPECT_NE(hooks.debugServerOf.load(), nullptr);
}

TEST_F(FPConnectionHooksTest, InstalledTheConnectionBuildsThroughTheBuilder) {
    InstallFPConnectionHooks();
    FPMsgInfo msg = CloseMessage();
    uint32_t length = 0;
    ASSERT_EQ(m_conn->BuildPacket(msg, &length), mgNoErr);
    EXPECT_GE(length, kFPPacketHeaderSize);
    EXPECT_EQ(m_conn->seqCounter, 1u);
    // An op-code the builder does not know is refused there, as before.
    msg.opCode = 0x1FF;
    EXPECT_EQ(m_conn->BuildPacket(msg, &length), mgArgErr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(m_conn->seqCounter, 1u);
}

TEST_F(FPConnectionHooksTest, WithoutTheHooksNothingIsBuiltOrPerformed) {
    ClearHooks();
    FPMsgInfo msg = CloseMessage();
    uint32_t length = 99;
    EXPECT_EQ(m_conn->BuildPacket(msg, &length), mgArgErr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(m_conn->seqCounter, 0u);
    EXPECT_EQ(m_conn->CommandAction(mgNoErr), 0);
    EXPECT_TRUE(m_conn->receivedMsgs.empty());
}

}  // namespace ZB_FILE_LOCAL
