// A context whose remote-debugging server finds the test's own service
// locator, with debugging clients it admits over loopback and VIs of the
// context they can be given.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "context/app/ContextServices.h"
#include "context/app/ZBContext.h"
#include "context/support/ContextChain.h"
#include "context/support/ContextTestSupport.h"
#include "data/support/DataServicesScope.h"
#include "diagram/calls/DebugNotices.h"
#include "diagram/calls/ProbeServices.h"
#include "editor/base/MainEventServices.h"
#include "editor/vistate/VIExecStates.h"
#include "exec/code/VIDebugHooks.h"
#include "exec/dataspace/SingleStepQueue.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/RunQueue.h"
#include "exec/sched/VIExecState.h"
#include "linker/linkclass/VIDisposal.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkclass/VIPurgeProtection.h"
#include "linker/vihooks/VITestSet.h"
#include "manager/text/StringCPStr.h"
#include "server/base/TcpAccessList.h"
#include "server/net/ServiceLocator.h"
#include "server/panel/FPAsyncRef.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/panel/PanelHooks.h"
#include "server/remote/RTLoopbackSupport.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/frontpanel/connection/FPConnTable.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/connection/FPConnectionIO.h"
#include "server/remote/frontpanel/connection/FPNetLoadReport.h"
#include "server/remote/frontpanel/connection/FPNetTraffic.h"
#include "server/remote/frontpanel/debug/FPDebugTransfer.h"
#include "server/remote/frontpanel/message/FPVIImage.h"
#include "server/remote/frontpanel/panelops/FPPDialogSenders.h"
#include "server/remote/frontpanel/packet/FPPacket.h"
#include "server/remote/frontpanel/FPLoopbackSupport.h"
#include "server/remote/frontpanel/FPNetLoadTotal.h"
#include "server/remote/frontpanel/FPTestVI.h"
#include "server/remote/frontpanel/debug/RDProtocolGlobals.h"
#include "server/remote/messages/RTBuildHooks.h"
#include "server/vis/app/AppProperties.h"
#include "server/vis/VIServerStart.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIServerHooks.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/support/EngineTDServices.h"
#include "typedesc/support/FlatTestSupport.h"
#include "support/HookSlotsRestored.h"
#include "support/SavedTables.h"
#include "support/PathTestSupport.h"
#include "support/VITestSupport.h"
#include "wire/FPPClient.h"
#include "wire/FakeLineServer.h"

namespace rdtest {

inline constexpr int kWaitMs = 20000;

inline std::string Name(char const* text) {
    return std::string(1, static_cast<char>(std::strlen(text))) + text;
}
inline unsigned char const* P(std::string const& s) {
    return reinterpret_cast<unsigned char const*>(s.c_str());
}

class RDServerFixture : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(m_services.Start(RTTestAppProc));
        m_savedLocator = gSvcLocPort;
        gSvcLocPort = m_locator.Port();
        ASSERT_EQ(InitServiceLocatorClient(), mgNoErr);
        // Before the context, whose application reference it registers.
        ASSERT_EQ(VIServerRefsStart(), mgNoErr);
        m_chain = std::make_unique<ContextChain>(NewTarget("RT", "localhost"));
        SetDebugAccess({"+127.0.0.1"});
    }
    void TearDown() override {
        for (auto& client : m_clients)
            client->Close();
        EXPECT_TRUE(FPCloseAllConnections());
        DropContextObjects();
        for (auto const& vi : m_vis) {
            RemoveFromTestSet(vi.get());
            vi->SetVIPath(nullptr);
        }
        m_vis.clear();
        m_paths.clear();
        m_chain.reset();
        VIServerRefsStop();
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

    // The context's debug access list.
    void SetDebugAccess(std::vector<std::string> const& entries) {
        if (!m_accessText)
            m_accessText = reinterpret_cast<CPStrHandle>(DSNewHClr(sizeof(int32_t)));
        ASSERT_NE(m_accessText, nullptr);
        CPStrEmpty(m_accessText);
        for (std::string const& e : entries)
            ASSERT_EQ(CPStrInsert(m_accessText, P(Name(e.c_str())), CPStrSize(*m_accessText)), mgNoErr);
        ASSERT_EQ(ZBSSpecifyTcpAccess(reinterpret_cast<TcpAccessList*>(&Context()->Config().debugAccessList),
                                      m_accessText),
                  mgNoErr);
    }

    // The context's server as its start-up makes it.
    RDProtocolGlobals* StartServer(bool enabled) {
        Context()->Config().debugServerEnabled = enabled ? 1 : 0;
        EXPECT_EQ(Context()->InitRemoteDebugProtocol(), mgNoErr);
        return RDServerOf(Context());
    }

    static bool Pump(std::function<bool()> const& done, int ms = kWaitMs) { return FPPump(done, ms); }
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

    wire::FPPClient& NewClient() {
        m_clients.push_back(std::make_unique<wire::FPPClient>());
        return *m_clients.back();
    }
    // A debugging client connects and opens: the error of the open's answer,
    // -1 without an answer.
    int32_t OpenDebugClient(wire::FPPClient& client, uint16_t port) {
        int32_t error = -1;
        OnClientThread([&] {
            if (!client.Connect(kRTTestLoopback, port, kWaitMs) || !client.SendOpen("debugger"))
                return;
            if (wire::FPPFrame const* f = client.AwaitOp(wire::kFPPOpServerOpenReply, kWaitMs))
                error = f->Error();
        });
        return error;
    }

    // An enabled server and a debugging client it admitted: the client's
    // connection, or null (a failure recorded).
    FPServerConnection* AdmitDebugClient(wire::FPPClient& client) {
        RDProtocolGlobals* const server = StartServer(true);
        if (!server || !server->Listening() || OpenDebugClient(client, server->Port()) != mgNoErr) {
            ADD_FAILURE() << "no debugging client";
            return nullptr;
        }
        return RDFindContextConnection(Context());
    }

    // An enabled server whose admitted client controls the VI's panel
    // through an observer of that server reference: its connection, or
    // null (a failure recorded).
    FPServerConnection* DebugClientControlling(wire::FPPClient& client, VirtualInstrument* vi, int32_t viRefS) {
        FPServerConnection* const conn = AdmitDebugClient(client);
        EXPECT_EQ(RDFindVIConnection(vi), nullptr);
        if (!conn || AddRemoteFPObserver(vi, conn, 7, viRefS, 0) != mgNoErr) {
            ADD_FAILURE() << "no observer";
            return nullptr;
        }
        FindRemoteFPObserver(vi, conn)->SetFPObserverStatus(kFPObsControl);
        return conn;
    }

    // The locator's requests that start with the command for the name.
    std::vector<std::string> LocatorRequests(std::string const& command, std::string const& name) {
        std::vector<std::string> found;
        std::string const start = "GET " + command + "?" + SvcLocEscape(name) + (command == "publish" ? "=" : "");
        for (std::string const& r : m_locator.Requests())
            if (r.rfind(start, 0) == 0)
                found.push_back(r);
        return found;
    }
    static bool CarriesPort(std::string const& request, uint16_t port) {
        return request.find(SvcLocEscape("Port=" + std::to_string(port) + "\r\n")) != std::string::npos;
    }

    VirtualInstrument* NewContextVI(char const* name) {
        m_vis.push_back(NewTestVI(P(Name(name)), Context()));
        AddToTestSet(m_vis.back().get());
        return m_vis.back().get();
    }

    // A VI of the context a client can be given: its references resolve to
    // it, its file is its image, and it stays open, as the test owns it,
    // when the client's reference goes.
    VirtualInstrument* NewOfferableVI(char const* name) {
        InstallVIServerServices();
        VirtualInstrument* const vi = NewContextVI(name);
        SetPurgeability(vi, 0);
        WriteFile(name, Bytes{'R', 'S', 'R', 'C', 0, 0, 0, 1});
        m_paths.push_back(PathOf(name));
        vi->SetVIPath(m_paths.back().get());
        return vi;
    }

    // The slots the remote services fill go back to what they were.
    HookSlotsRestored const m_hooks;
    RTTestServices m_services;
    wire::FakeLineServer m_locator;
    std::unique_ptr<ContextChain> m_chain;
    std::vector<std::unique_ptr<wire::FPPClient>> m_clients;
    std::vector<std::unique_ptr<VirtualInstrument>> m_vis;
    std::vector<OwnedPath> m_paths;
    CPStrHandle m_accessText = nullptr;
    uint16_t m_savedLocator = 0;
};

}  // namespace rdtest
