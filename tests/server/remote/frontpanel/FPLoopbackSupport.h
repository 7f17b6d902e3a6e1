// Front-panel connections over loopback: the engine's web server hands the
// wire kit's clients over to the front-panel protocol. The test's thread is
// the user-interface thread; its pump runs the socket completions, the
// posted events of the main event procedure and the background writes.
// Clients run on threads of their own while it pumps.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "editor/base/MainEventServices.h"
#include "editor/events/EventPosting.h"
#include "editor/events/InternalMessages.h"
#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "server/remote/frontpanel/connection/FPConnTable.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/connection/FPConnectionIO.h"
#include "server/remote/frontpanel/FrontPanelServices.h"
#include "server/web/WebServerTestSupport.h"
#include "support/SavedTables.h"
#include "wire/FPPClient.h"

inline constexpr int kFPWaitMs = 20000;

inline int32_t FPTestAppProc(WEvent* event, intptr_t) {
    if (event->what == kWEvZBMessage || event->what == -kWEvZBMessage)
        HandleZBMessage(*event);
    return 0;
}

// One turn of the user-interface thread: socket completions, posted events
// and the background writes.
inline void FPPumpOnce() {
    OccurProcessCurrentGroup();
    WDispatchQueuedEvents();
    FPPWriteAllPendingMsges();
}
inline bool FPPump(std::function<bool()> const& done, int ms = kFPWaitMs) {
    return WaitFor(done, std::chrono::milliseconds(ms), FPPumpOnce, std::chrono::microseconds(200));
}
// Runs step with the client on a thread of its own while this thread
// pumps; the steps of one client run one after the other.
inline void FPStep(wire::FPPClient& client, std::function<void(wire::FPPClient&)> const& step) {
    std::atomic<bool> done{false};
    std::thread t([&] {
        step(client);
        done = true;
    });
    EXPECT_TRUE(FPPump([&] { return done.load(); }, 3 * kFPWaitMs));
    t.join();
}
// A client handed over by the web server on the port, and its server
// connection.
inline FPServerConnection* FPConnect(wire::FPPClient& client, uint16_t port) {
    size_t const before = FPConnectionIDs().size();
    bool opened = false;
    FPStep(client, [&](wire::FPPClient& c) { opened = c.Open(kLoopback, port, kFPWaitMs); });
    EXPECT_TRUE(opened);
    EXPECT_TRUE(FPPump([&] { return FPConnectionIDs().size() > before; }));
    std::vector<MagicCookie_t> const ids = FPConnectionIDs();
    return ids.size() > before ? static_cast<FPServerConnection*>(ResolveConnectionID(ids.back())) : nullptr;
}
// Connects and exchanges kFPClientOpen with its answer.
inline FPServerConnection* FPConnectOpened(wire::FPPClient& client, uint16_t port) {
    FPServerConnection* const conn = FPConnect(client, port);
    bool answered = false;
    FPStep(client, [&](wire::FPPClient& c) {
        answered = c.SendOpen("client") && c.AwaitOp(wire::kFPPOpServerOpenReply, kFPWaitMs);
    });
    EXPECT_TRUE(answered);
    return conn;
}

// Closes every connection not yet closing; whether the table emptied.
inline bool FPCloseAllConnections() {
    for (MagicCookie_t const id : FPConnectionIDs())
        if (FPConnection* const conn = ResolveConnectionID(id); conn && !conn->IsClosing())
            conn->CloseNow(mgArgErr);
    return FPPump([] { return FPConnectionIDs().empty(); });
}

class FPLoopbackTest : public WebServerTest {
protected:
    void SetUp() override {
        WebServerTest::SetUp();
        ASSERT_EQ(WEventQueueInit(1), mgNoErr);
        ASSERT_EQ(WMgrInit(0, nullptr), mgNoErr);
        WSetEventProc(WRealWind(wAPPWIND, 1), FPTestAppProc);
        m_tables.emplace();
        m_settings = GetFPSettings();
        m_calls = GetFPSocketCalls();
        InstallFrontPanelServices();
    }
    void TearDown() override {
        EXPECT_TRUE(FPCloseAllConnections());
        GetFPSocketCalls() = m_calls;
        GetFPSettings() = m_settings;
        m_tables.reset();
        WMgrCloseAppWindows();
        WMgrUninit();
        WEventQueueInit(0);
        WebServerTest::TearDown();
    }

    // Pumps for that long.
    static void PumpFor(int ms) {
        FPPump([] { return false; }, ms);
    }
    void Step(wire::FPPClient& client, std::function<void(wire::FPPClient&)> const& step) { FPStep(client, step); }
    FPServerConnection* Connect(wire::FPPClient& client) { return FPConnect(client, m_port); }
    FPServerConnection* ConnectOpened(wire::FPPClient& client) { return FPConnectOpened(client, m_port); }
    static MgErr Send(FPConnection* conn, uint32_t opCode, std::vector<uintptr_t> const& params = {},
                      uint32_t viRefS = 0) {
        FPMsgInfo msg;
        conn->InitMsgInfo(&msg, opCode, 0, viRefS);
        for (size_t i = 0; i < params.size(); ++i)
            msg.params[i] = params[i];
        return conn->SendPacket(&msg, 0);
    }
    static bool Gone(MagicCookie_t id) {
        for (MagicCookie_t const live : FPConnectionIDs())
            if (live == id)
                return false;
        return true;
    }

private:
    std::optional<saved_tables::SavedTables<GetMainEventServices>> m_tables;
    FPSettings m_settings;
    FPSocketCalls m_calls;
};

// The op-codes of the frames, in order.
inline std::vector<uint32_t> FPOpCodes(std::vector<wire::FPPFrame> const& frames) {
    std::vector<uint32_t> ops;
    for (wire::FPPFrame const& f : frames)
        ops.push_back(f.OpCode());
    return ops;
}
