// A test VI in a context of its own that the panel hooks resolve from one
// reference, and a loopback client opened against the front-panel server.
#pragma once

#include <memory>

#include "context/support/ContextChain.h"
#include "data/support/DataServicesScope.h"
#include "server/panel/PanelHooks.h"
#include "server/remote/frontpanel/FPLoopbackSupport.h"
#include "server/remote/frontpanel/FPTestVI.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/support/EngineTDServices.h"

class FPReferencedVITest : public FPLoopbackTest {
protected:
    // The VI's name (a Pascal string) and the reference it is resolved from.
    FPReferencedVITest(char const* name, VIReference_t ref) : m_name(name) { s_ref = ref; }

    void SetUp() override {
        FPLoopbackTest::SetUp();
        ASSERT_EQ(InitTDTable(), mgNoErr);
        m_chain = std::make_unique<ContextChain>(NewTarget("RT", "localhost"));
        m_t.Make(m_name, m_chain->context);
        if (HasFatalFailure())
            return;
        s_vi = m_t.vi.get();
        m_saved = GetPanelHooks().resolveVIRef.load();
        GetPanelHooks().resolveVIRef.store([](VIReference_t ref) { return ref == s_ref ? s_vi : nullptr; });
        m_conn = ConnectOpened(m_client);
        ASSERT_NE(m_conn, nullptr);
    }
    void TearDown() override {
        FPLoopbackTest::TearDown();
        GetPanelHooks().resolveVIRef.store(m_saved);
        m_t.Drop();
        m_chain.reset();
        DisposeTDTable();
        s_vi = nullptr;
    }

    DataServicesScope m_dataServices;
    EngineTDServices m_tdServices;
    static inline VirtualInstrument* s_vi = nullptr;
    static inline VIReference_t s_ref = 0;
    VirtualInstrument* (*m_saved)(VIReference_t) = nullptr;
    std::unique_ptr<ContextChain> m_chain;
    FPTestVI m_t;
    wire::FPPClient m_client;
    FPServerConnection* m_conn = nullptr;

private:
    char const* m_name;
};
