// A context whose remote-debugging server listens with the test's service
// locator, and debugging clients it admits over loopback.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "context/app/ZBContext.h"
#include "context/support/ContextChain.h"
#include "context/support/ContextTestSupport.h"
#include "manager/app/WindowManager.h"
#include "manager/memory/MemoryManager.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/text/StringCPStr.h"
#include "server/base/TcpAccessList.h"
#include "server/net/ServiceLocator.h"
#include "server/remote/RTLoopbackSupport.h"
#include "server/remote/frontpanel/connection/FPConnTable.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/connection/FPConnectionIO.h"
#include "server/remote/frontpanel/debug/RDProtocolGlobals.h"
#include "support/HookSlotsRestored.h"
#include "support/TestThreads.h"
#include "wire/FPPClient.h"
#include "wire/FakeLineServer.h"

class RDDebugClientTest : public ContextTest {
protected:
    static constexpr int kWaitMs = 20000;

    void SetUp() override {
        ContextTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(m_services.Start(RTTestAppProc));
        m_savedLocator = gSvcLocPort;
        gSvcLocPort = m_locator.Port();
        ASSERT_EQ(InitServiceLocatorClient(), mgNoErr);
        m_chain = std::make_unique<ContextChain>(NewTarget("RT", "localhost"));
        m_accessText = reinterpret_cast<CPStrHandle>(DSNewHClr(sizeof(int32_t)));
        ASSERT_NE(m_accessText, nullptr);
        unsigned char const loopback[] = "\x0A" "+127.0.0.1";
        ASSERT_EQ(CPStrInsert(m_accessText, loopback, CPStrSize(*m_accessText)), mgNoErr);
        ASSERT_EQ(ZBSSpecifyTcpAccess(reinterpret_cast<TcpAccessList*>(&Context()->Config().debugAccessList),
                                      m_accessText),
                  mgNoErr);
    }
    void TearDown() override {
        for (auto& client : m_clients)
            client->Close();
        for (MagicCookie_t const id : FPConnectionIDs())
            if (FPConnection* const conn = ResolveConnectionID(id); conn && !conn->IsClosing())
                conn->CloseNow(mgArgErr);
        EXPECT_TRUE(Pump([] { return FPConnectionIDs().empty(); }));
        DropContextObjects();
        m_chain.reset();
        DSDisposeHandleAndNull(reinterpret_cast<UHandle*>(&m_accessText));
        UninitServiceLocatorClient();
        gSvcLocPort = m_savedLocator;
        m_services.Stop();
        ContextTest::TearDown();
    }

    ZBContext* Context() { return m_chain->context; }
    // What the test made in the context goes, once the clients have gone
    // and before the context does.
    virtual void DropContextObjects() {}

    static void PumpOnce() {
        OccurProcessCurrentGroup();
        WDispatchQueuedEvents();
        FPPWriteAllPendingMsges();
    }
    static bool Pump(std::function<bool()> const& done, int ms = kWaitMs) {
        return WaitFor(done, std::chrono::milliseconds(ms), PumpOnce, std::chrono::microseconds(200));
    }
    // The body on a thread of its own while this one serves.
    static void OnClientThread(std::function<void()> const& body) {
        std::atomic<bool> done{false};
        std::thread t([&] {
            body();
            done = true;
        });
        EXPECT_TRUE(Pump([&] { return done.load(); }, 3 * kWaitMs));
        t.join();
    }

    // The context's server, enabled, and a debugging client it admitted:
    // the client's connection, or null (a failure recorded).
    FPServerConnection* AdmitDebugClient(wire::FPPClient& client) {
        Context()->Config().debugServerEnabled = 1;
        EXPECT_EQ(Context()->InitRemoteDebugProtocol(), mgNoErr);
        RDProtocolGlobals* const server = RDServerOf(Context());
        if (!server || !server->Listening()) {
            ADD_FAILURE() << "no debugging server";
            return nullptr;
        }
        int32_t error = -1;
        OnClientThread([&] {
            if (!client.Connect(kRTTestLoopback, server->Port(), kWaitMs) || !client.SendOpen("debugger"))
                return;
            if (wire::FPPFrame const* f = client.AwaitOp(wire::kFPPOpServerOpenReply, kWaitMs))
                error = f->Error();
        });
        EXPECT_EQ(error, mgNoErr);
        return error == mgNoErr ? RDFindContextConnection(Context()) : nullptr;
    }

    wire::FPPClient& NewClient() {
        m_clients.push_back(std::make_unique<wire::FPPClient>());
        return *m_clients.back();
    }

    // The slots the remote services fill go back to what they were.
    HookSlotsRestored const m_hooks;
    RTTestServices m_services;
    wire::FakeLineServer m_locator;
    std::unique_ptr<ContextChain> m_chain;
    std::vector<std::unique_ptr<wire::FPPClient>> m_clients;
    CPStrHandle m_accessText = nullptr;
    uint16_t m_savedLocator = 0;
};
