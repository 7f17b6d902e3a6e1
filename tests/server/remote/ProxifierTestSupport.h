// What the proxifiers of host-target and front-panel connections make
// references local for: a greeted proxy of a scripted server that only
// holds its connection, a proxy-callee VI of that proxy and a plain VI.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "server/panel/RZBObjectReferenceMapping.h"
#include "server/tcp/RemoteAppTestSupport.h"
#include "server/tcp/RemoteCallTestSupport.h"
#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/client/ProxifyObjRef.h"
#include "server/tcp/client/ProxyApp.h"
#include "server/vis/ProxyCallTestSupport.h"
#include "server/vis/dispatch/ZBObjRef.h"
#include "server/vis/refs/VIRef.h"
#include "typedesc/refnum/TDZBObjRefnum.h"
#include "vi/VirtualInstrument.h"

inline constexpr uint16_t kControlClass = 22;

class ProxifierTest : public ProxyCallTestOn<RemoteAppTest> {
protected:
    void SetUp() override {
        ProxyCallTestOn::SetUp();
        ASSERT_EQ(ZBObjRefJarStart(), mgNoErr);
        m_server = std::make_unique<ScriptedServer>([this](int fd) {
            Greet(fd);
            HoldUntil(m_release);
        });
        m_proxy = OpenGreeted(m_server->Port(), &m_app);
        ASSERT_NE(m_proxy, nullptr);
        m_harness = std::make_unique<RemoteCallHarness>(m_chain->context, m_app, m_proxy, Int32Pane(1), 0,
                                                        std::initializer_list<bool>{true});
        ASSERT_TRUE(m_harness->Ready());
    }
    void TearDown() override {
        m_harness.reset();
        if (m_vi)
            ZBObjRefReleaseAll(m_vi);
        if (m_app) {
            EXPECT_EQ(Release(m_app), mgNoErr);
        }
        m_release = true;
        EXPECT_TRUE(Pump([&] { return TSRegistryCount() == 0 && (!m_server || m_server->Done()); }));
        m_server.reset();
        ZBObjRefJarStop();
        ProxyCallTestOn::TearDown();
    }

    VirtualInstrument* Callee() const { return m_harness->callee; }
    // A recipe of an object of the VI's panel the peer knows as remote.
    static ZBObjReferenceInfo Recipe(uint32_t remote, int32_t uid, int32_t classId, int32_t index,
                                     ZBObjReference_t local = 0) {
        return ZBObjReferenceInfo{local, remote, nullptr, {uid, classId, index}, 0, 0};
    }
    static ZBObjRef* Resolved(ZBObjReference_t ref) {
        ZBObjRef* out = nullptr;
        return ZBObjRefResolve(ref, &out) == mgNoErr ? out : nullptr;
    }

    // Through proxify(value, ownerVI), a VI reference becomes one to the
    // proxy callee, counted by the proxy and paired as remoteOf(local)
    // tells; for a plain owner VI or none it is refused (1) and left.
    template <class Proxify, class RemoteOf>
    void ExpectVIRefsOfProxyCalleesOnly(Proxify const& proxify, RemoteOf const& remoteOf) {
        uint32_t const counted = m_proxy->m_viroRefCount;
        uint32_t value = 0x82;
        ASSERT_EQ(proxify(&value, Callee()), mgNoErr);
        VIRef* const local = ResolveVIRef(value);
        ASSERT_NE(local, nullptr);
        EXPECT_EQ(local->vi, Callee());
        EXPECT_EQ(remoteOf(value), 0x82u);
        EXPECT_EQ(m_proxy->m_viroRefCount, counted + 1);
        EXPECT_EQ(VIRefRelease(value), mgNoErr);
        for (VirtualInstrument* other : {m_vi, static_cast<VirtualInstrument*>(nullptr)}) {
            uint32_t refused = 0x82;
            EXPECT_EQ(proxify(&refused, other), mgArgErr);
            EXPECT_EQ(refused, 0x82u);
        }
        EXPECT_EQ(m_proxy->m_viroRefCount, counted);
    }

    ProxyApp* m_proxy = nullptr;
    ZBAppReference_t m_app = 0;
    std::atomic<bool> m_release{false};
    std::unique_ptr<ScriptedServer> m_server;
    std::unique_ptr<RemoteCallHarness> m_harness;
};
