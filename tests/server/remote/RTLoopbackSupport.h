// The target side of a loopback host in the tests: the test's thread is the
// user-interface thread, the pump runs its socket completions, its window
// events and the protocols' writes, and a listener of the test's own accepts
// the kit's host.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

#include "context/app/ContextServices.h"
#include "context/execbehavior/ExecBehaviorServices.h"
#include "data/arrays/ChartHistoryServices.h"
#include "editor/StartupStepHooks.h"
#include "editor/appres/BoundFileReport.h"
#include "editor/base/MainEventServices.h"
#include "editor/events/EventPosting.h"
#include "editor/events/InternalMessages.h"
#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "manager/net/TCPConnections.h"
#include "manager/threads/OccurrenceManager.h"
#include "server/remote/RTLeastEstablish.h"
#include "server/remote/RemoteServices.h"
#include "server/remote/commands/RTCommandHooks.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "server/remote/hostservices/RTTargetStartup.h"
#include "server/remote/messages/RTBuildHooks.h"
#include "server/remote/packets/HTPGreeting.h"
#include "support/ProcessZone.h"
#include "support/SavedTables.h"
#include "support/TestThreads.h"
#include "wire/HTPClient.h"

inline constexpr uint32_t kRTTestLoopback = 0x7F000001;
inline constexpr int kRTTestWaitMs = 20000;

// The application window's procedure: the engine's internal messages.
inline int32_t RTTestAppProc(WEvent* event, intptr_t) {
    if (event->what == kWEvZBMessage || event->what == -kWEvZBMessage)
        HandleZBMessage(*event);
    return 0;
}

// The user-interface side of a host-target test: the start-up thread,
// occurrences, the event queue and windows (the application window's
// procedure, when given) and the socket layer, with the remote services
// installed over tables of procedures that Stop puts back. Start asserts:
// call it under ASSERT_NO_FATAL_FAILURE.
class RTTestServices {
public:
    void Start(WEventProc appProc) {
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        ASSERT_EQ(InitOccurrences(), mgNoErr);
        ASSERT_EQ(WEventQueueInit(1), mgNoErr);
        ASSERT_EQ(WMgrInit(0, nullptr), mgNoErr);
        if (appProc)
            WSetEventProc(WRealWind(wAPPWIND, 1), appProc);
        NCPreInit();
        ASSERT_EQ(NCInit(), mgNoErr);
        m_tables.emplace();
        m_boundAppReport = gBoundAppOpenReport.load();
        InstallRemoteServices();
    }
    void Stop() {
        m_tables.reset();
        gBoundAppOpenReport.store(m_boundAppReport);
        gNCShMemQuiting = 0;
        NCUninit();
        WMgrCloseAppWindows();
        WMgrUninit();
        WEventQueueInit(0);
        EndOccurrences();
    }

private:
    // Every table the remote services fill.
    std::optional<saved_tables::SavedTables<GetExecBehaviorServices, GetContextServices, GetMainEventServices,
                                            GetRTActionHooks, GetStartupStepHooks, GetChartHistoryServices,
                                            GetRTBuildHooks, GetRTChannelHooks, GetRTTargetStartupHooks,
                                            GetRTCommandHooks>>
        m_tables;
    BoundAppOpenReport m_boundAppReport = nullptr;
};

inline void RTTestPump() {
    OccurProcessCurrentGroup();
    WDispatchQueuedEvents();
    RTProcessPendingWrites();
}

inline bool RTTestPumpUntil(std::function<bool()> const& done, int ms = kRTTestWaitMs) {
    return WaitFor(done, std::chrono::milliseconds(ms), RTTestPump, std::chrono::microseconds(200));
}

// The kit's client connected to a listener on port 0 and accepted: the
// target's socket into *socket (0 when that failed).
inline void RTAcceptLoopbackHost(wire::HTPClient& client, MagicCookie_t* socket) {
    *socket = 0;
    NetAddr params;
    NCListenParamsInit(&params, 0);
    params.ip = kRTTestLoopback;
    MagicCookie_t listener = 0;
    uint16_t port = 0;
    ASSERT_EQ(NCCreateListener2(&params, &listener, 0, &port), mgNoErr);
    ASSERT_TRUE(client.Connect(kRTTestLoopback, port, kRTTestWaitMs));
    NetAddr peer;
    struct Accepted {
        MagicCookie_t conn = 0;
        bool done = false;
    } accepted;
    MgErr const err = NCWaitOnListen(
        listener, -1,
        [](NCEvt* evt, MagicCookie_t) {
            auto* a = reinterpret_cast<Accepted*>(evt->arg);
            a->conn = evt->result ? 0 : evt->u.accept.conn;
            a->done = true;
            return int32_t{0};
        },
        reinterpret_cast<uintptr_t>(&accepted), socket, &peer);
    if (err == ncInProgress) {
        ASSERT_TRUE(RTTestPumpUntil([&] { return accepted.done; }));
        *socket = accepted.conn;
    } else {
        ASSERT_EQ(err, mgNoErr);
    }
    NCClose(listener);
}

