// The engine's VI server over loopback: a context with the server's
// reference jars, the socket layer with this test's thread as the
// user-interface thread, the connection registry and a listener on a port
// the system chooses, whose accepted sockets become server connections.
// Clients of the wire kit run on their own threads while this thread runs
// the engine's completions.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "manager/net/TCPConnections.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/threads/ThreadManager.h"
#include "server/tcp/connection/ConnInfo.h"
#include "server/tcp/server/ServerConnection.h"
#include "server/tcp/connection/TSReadMachine.h"
#include "support/TestThreads.h"
#include "server/vis/VisTestSupport.h"
#include "wire/VIServerClient.h"

inline constexpr uint32_t kLoopbackIP = 0x7F000001;
// The bound of every wait of a client.
inline constexpr int kClientWaitMs = 20000;

class VIServerTest : public VisTest {
protected:
    void SetUp() override {
        VisTest::SetUp();
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        ASSERT_EQ(InitOccurrences(), mgNoErr);
        NCPreInit();
        ASSERT_EQ(NCInit(), mgNoErr);
        ASSERT_EQ(TSConnRegistryCreate(), mgNoErr);
        m_allowed = gTSIncommingConnsAllowed;
        gTSIncommingConnsAllowed = 1;
        NetAddr params;
        NCListenParamsInit(&params, 0);
        params.ip = kLoopbackIP;
        ASSERT_EQ(NCCreateListener2(&params, &m_listener, 0, &m_port), mgNoErr);
        s_current = this;
        WaitOnListen();
    }
    void TearDown() override {
        if (m_listener)
            NCClose(m_listener);
        onPump = nullptr;
        TSCloseAllServerConns(nullptr);
        EXPECT_TRUE(Pump([] { return TSRegistryCount() == 0; }));
        TSConnRegistryDispose();
        NCUninit();
        EndOccurrences();
        gTSIncommingConnsAllowed = m_allowed;
        s_current = nullptr;
        VisTest::TearDown();
    }

    // Runs the engine's completions (and onPump) until done or the bound.
    bool Pump(std::function<bool()> const& done, int ms = 60000) {
        auto const between = [this] {
            OccurProcessCurrentGroup();
            if (onPump)
                onPump();
        };
        return WaitFor(done, std::chrono::milliseconds(ms), between, std::chrono::microseconds(200));
    }
    // Runs each client body on its own thread, with a connected client,
    // while this thread serves them.
    void RunClients(int n, std::function<void(wire::VIServerClient&, int)> const& body) {
        std::atomic<int> done{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < n; ++i)
            threads.emplace_back([&, i] {
                wire::VIServerClient client;
                if (client.Connect(kLoopbackIP, m_port, kClientWaitMs))
                    body(client, i);
                else
                    ADD_FAILURE() << "client " << i << " did not connect";
                ++done;
            });
        EXPECT_TRUE(Pump([&] { return done.load() == n; }));
        for (std::thread& t : threads)
            t.join();
    }
    void RunClient(std::function<void(wire::VIServerClient&)> const& body) {
        RunClients(1, [&](wire::VIServerClient& c, int) { body(c); });
    }
    // The connection accepted last while it lives, else null.
    ServerConnection* LastConnection() { return static_cast<ServerConnection*>(TSFindConnection(m_last)); }

    // Run by the engine's thread between its completions while it serves.
    std::function<void()> onPump;
    uint16_t m_port = 0;
    std::atomic<int> m_accepted{0};

private:
    void WaitOnListen() {
        for (;;) {
            MagicCookie_t socket = 0;
            NetAddr peer;
            MgErr const err = NCWaitOnListen(m_listener, -1, Accepted, 0, &socket, &peer);
            if (err != mgNoErr) {
                EXPECT_EQ(err, ncInProgress);
                return;
            }
            Serve(socket, peer);
        }
    }
    void Serve(MagicCookie_t socket, NetAddr const& peer) {
        ServerConnection* const c =
            TSNewServerConnection(m_chain->context, reinterpret_cast<unsigned char const*>("\x09localhost"), peer.ip,
                                  peer.port, socket);
        ASSERT_NE(c, nullptr);
        m_last = c->conn;
        ++m_accepted;
        TSStartHeaderRead(c);
    }
    static int32_t Accepted(NCEvt* evt, MagicCookie_t) {
        if (!s_current || evt->result != mgNoErr)
            return 0;
        s_current->Serve(evt->u.accept.conn, evt->u.accept.remote);
        s_current->WaitOnListen();
        return 0;
    }

    MagicCookie_t m_listener = 0;
    int32_t m_allowed = 0;
    MagicCookie_t m_last = 0;
    static inline VIServerTest* s_current = nullptr;
};
