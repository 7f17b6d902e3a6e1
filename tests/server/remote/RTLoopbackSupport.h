// The target side of a loopback host in the tests: the test's thread is the
// user-interface thread, the pump runs its socket completions, its window
// events and the protocols' writes, and a listener of the test's own accepts
// the kit's host.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "editor/events/EventPosting.h"
#include "editor/events/InternalMessages.h"
#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "manager/net/TCPConnections.h"
#include "manager/threads/OccurrenceManager.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "server/remote/packets/HTPGreeting.h"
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

// The establishing's least part: keep the greeting, choose the byte order,
// answer, and read headers from now on.
inline int32_t RTTestEstablish(RTEmbConnection* conn, MgErr err) {
    if (err)
        return 0;
    RTProtocolPart* const part = FindProtocolPart(conn->m_zbCntxPtr);
    std::copy(conn->receivedHeader, conn->receivedHeader + kHTPGreetingSize, part->greeting);
    conn->swap = HTPSwapFlagFromGreeting(conn->receivedHeader) ? 1 : 0;
    part->closeError = mgNoErr;
    part->state = kRTProtoEstablished;
    conn->greetingDone = 1;
    SendHail(conn->m_zbCntxPtr, 0, 0);
    return 1;
}
