// The proxifier of host-target connections: an object reference the
// process-wide mapping knows becomes one local reference (made once on the
// owner VI from the mapping's recipe); a VI reference becomes a reference
// to a proxy-callee owner VI; application references go through the
// proxy's client connection. What cannot be made local leaves the value.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "server/panel/RZBObjectReferenceMapping.h"
#include "server/remote/ProxifierTestSupport.h"
#include "server/remote/connections/EZBProxifyObjRef.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/tcp/client/ProxifyObjRef.h"
#include "server/vis/dispatch/ZBObjRef.h"
#include "server/vis/refs/VIRef.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/refnum/TDZBObjRefnum.h"

namespace ZB_FILE_LOCAL {

class EZBProxifyObjRefTest : public ProxifierTest {
protected:
    void SetUp() override {
        ProxifierTest::SetUp();
        std::lock_guard<std::mutex> const hold(EZBObjRefMappingLock());
        m_saved = gEZBObjRefMapping;
        gEZBObjRefMapping = new RZBObjectReferenceMapping;
    }
    void TearDown() override {
        {
            std::lock_guard<std::mutex> const hold(EZBObjRefMappingLock());
            delete gEZBObjRefMapping;
            gEZBObjRefMapping = m_saved;
        }
        ProxifierTest::TearDown();
    }
    MgErr Proxify(uint32_t* value, uint16_t classId, VirtualInstrument* owner) {
        ProxifyContext context{m_proxy, owner};
        return EZBProxifyObjRef(value, TDRZBObjRefnum(classId), &context, &m_conn);
    }
    ZBObjReferenceInfo Mapped(uint32_t remote) {
        ZBObjReferenceInfo info{};
        EXPECT_EQ(gEZBObjRefMapping->GetByRemote(remote, &info), 0);
        return info;
    }

    RZBObjectReferenceMapping* m_saved = nullptr;
    RTEmbConnection m_conn{nullptr, reinterpret_cast<unsigned char const*>("\x04" "host"), 0, 0};
};

TEST_F(EZBProxifyObjRefTest, TheSameRemoteObjectTwiceIsOneLocalReferenceMadeFromTheRecipe) {
    ASSERT_EQ(gEZBObjRefMapping->Add(Recipe(0x81, 7, kControlClass, 3)), 0);
    uint32_t first = 0x81, second = 0x81;
    ASSERT_EQ(Proxify(&first, kControlClass, m_vi), mgNoErr);
    EXPECT_NE(first, 0x81u);
    ZBObjRef* const made = Resolved(first);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetOwnerVI(), m_vi);
    EXPECT_EQ(made->GetUID(), 7);
    EXPECT_EQ(made->GetObjIndex(), 3);
    EXPECT_EQ(made->classId, kControlClass);
    EXPECT_EQ(made->GetObroFlags() & 0xC0000u, 0xC0000u) << "kept by its VI";
    EXPECT_EQ(Mapped(0x81).local, first) << "associated with the remote value";

    ASSERT_EQ(Proxify(&second, kControlClass, m_vi), mgNoErr);
    EXPECT_EQ(second, first);
}

TEST_F(EZBProxifyObjRefTest, AMappedLocalReferenceStandsInWhenItLivesAndIsOfTheClass) {
    ZBObjRef* own = nullptr;
    ASSERT_EQ(NewZBObjRef(m_vi, 9, kControlClass, 0, -1, kZBObjSubKindNone, &own, 0), mgNoErr);
    ASSERT_EQ(gEZBObjRefMapping->Add(Recipe(0x83, 9, kControlClass, -1, own->cookie)), 0);
    uint32_t value = 0x83;
    ASSERT_EQ(Proxify(&value, kControlClass, nullptr), mgNoErr) << "no owner VI needed";
    EXPECT_EQ(value, own->cookie);
}

struct Refused {
    char const* what;
    uint16_t valueClass;
    int32_t recipeClass;
    bool ownerVI;
    bool deadLocal;
    MgErr err;
};

// The peer's mapping entries never choose the class or a gone object.
TEST_F(EZBProxifyObjRefTest, WhatTheMappingCannotMakeLocalLeavesTheValue) {
    for (Refused const& c : {Refused{"a recipe of another class", kControlClass, 1, true, false, mgArgErr},
                             Refused{"a recipe of no class", kControlClass, 0, true, false, mgArgErr},
                             Refused{"no owner VI to make it on", kControlClass, kControlClass, false, false, mgArgErr},
                             Refused{"a mapped local reference that is gone", kControlClass, kControlClass, true, true,
                                     kObroBadRefErr},
                             Refused{"a project reference", 74, 74, true, false, mgNotSupported},
                             Refused{"a target reference", 91, 91, true, false, mgNotSupported}}) {
        SCOPED_TRACE(c.what);
        ZBObjReference_t dead = 0;
        if (c.deadLocal) {
            ZBObjRef* gone = nullptr;
            ASSERT_EQ(NewZBObjRef(m_vi, 4, kControlClass, 0, -1, kZBObjSubKindNone, &gone, 0), mgNoErr);
            dead = gone->cookie;
            ASSERT_EQ(ObroReleaseCore(gone), mgNoErr);
        }
        ASSERT_EQ(gEZBObjRefMapping->Add(Recipe(0x90, 4, c.recipeClass, 0, dead)), 0);
        uint32_t value = 0x90;
        EXPECT_EQ(Proxify(&value, c.valueClass, c.ownerVI ? m_vi : nullptr), c.err);
        EXPECT_EQ(value, 0x90u);
        EXPECT_EQ(Mapped(0x90).local, dead) << "nothing associated";
        EXPECT_EQ(gEZBObjRefMapping->DeleteNth(gEZBObjRefMapping->NElts() - 1), 0);
    }
}

TEST_F(EZBProxifyObjRefTest, AMappedLocalReferenceOfAnotherClassIsRefused) {
    ZBObjRef* app = nullptr;
    ASSERT_EQ(NewZBObjRef(m_vi, 5, 1, 0, -1, kZBObjSubKindNone, &app, 0), mgNoErr);
    ASSERT_EQ(gEZBObjRefMapping->Add(Recipe(0x84, 5, kControlClass, -1, app->cookie)), 0);
    uint32_t value = 0x84;
    EXPECT_EQ(Proxify(&value, kControlClass, m_vi), kObroBadRefErr);
    EXPECT_EQ(value, 0x84u);
}

TEST_F(EZBProxifyObjRefTest, AnObjectTheMappingDoesNotKnowFailsWithTheMappingsResult) {
    uint32_t value = 0x99;
    EXPECT_EQ(Proxify(&value, kControlClass, m_vi), 1);
    EXPECT_EQ(value, 0x99u);
    {
        std::lock_guard<std::mutex> const hold(EZBObjRefMappingLock());
        delete gEZBObjRefMapping;
        gEZBObjRefMapping = nullptr;
    }
    EXPECT_EQ(Proxify(&value, kControlClass, m_vi), mgArgErr) << "no mapping at all";
    EXPECT_EQ(value, 0x99u);
}

TEST_F(EZBProxifyObjRefTest, AVIReferenceBecomesAReferenceToAProxyCalleeOwnerOnly) {
    ExpectVIRefsOfProxyCalleesOnly([this](uint32_t* value, VirtualInstrument* owner) { return Proxify(value, 2, owner); },
                                   [](uint32_t local) { return gEZBObjRefMapping->RemoteVIRef(local); });
}

TEST_F(EZBProxifyObjRefTest, AnApplicationReferenceBecomesTheProxysOwnPairedOne) {
    uint32_t first = 0x71, second = 0x71;
    ASSERT_EQ(Proxify(&first, 1, nullptr), mgNoErr);
    ASSERT_EQ(Proxify(&second, 1, nullptr), mgNoErr);
    EXPECT_NE(first, 0x71u);
    EXPECT_EQ(first, second);
    EXPECT_EQ(ResolveZBAppRef(first), m_proxy);
    EXPECT_EQ(m_proxy->m_connInfo->refPairs.apps.FindRemote(first, true), 0x71u);
    EXPECT_EQ(ZBAppRefRelease(RefWord<ZBAppReference_t>(first)), mgNoErr);
}

// The connection hands its own proxifier to the walk of a value; another
// kind's connection is refused.
TEST_F(EZBProxifyObjRefTest, TheHostTargetConnectionsWalkMakesEachReferenceLocal) {
    EXPECT_EQ(m_conn.GetProxifyingProc(), &EZBProxifyObjRef);
    ASSERT_EQ(gEZBObjRefMapping->Add(Recipe(0x85, 6, kControlClass, 0)), 0);
    TDWCluster w;
    ASSERT_EQ(w.AppendEltTD(TDRInt32()), mgNoErr);
    ASSERT_EQ(w.AppendEltTD(TDRZBObjRefnum(kControlClass)), mgNoErr);
    ASSERT_EQ(w.AppendEltTD(TDRZBObjRefnum(kControlClass)), mgNoErr);
    TDR const type = TDRCluster(w);
    uint32_t words[3] = {0x85, 0x85, 0};
    ASSERT_EQ(type.DataSizeCore(0), static_cast<int32_t>(sizeof words));
    ProxifyContext const context{m_proxy, m_vi};
    ASSERT_EQ(ProxifyValue(type, words, context, &m_conn), mgNoErr);
    EXPECT_EQ(words[0], 0x85u) << "an integer is no reference";
    ASSERT_NE(Resolved(words[1]), nullptr);
    EXPECT_EQ(words[2], 0u) << "a null reference stays null";

    FPServerConnection other(reinterpret_cast<unsigned char const*>("\x01" "c"), 0x7F000001, 1, 0, false);
    uint32_t value = 0x85;
    ProxifyContext mutableContext = context;
    EXPECT_EQ(EZBProxifyObjRef(&value, TDRZBObjRefnum(kControlClass), &mutableContext, &other), mgArgErr);
    EXPECT_EQ(value, 0x85u);
}

}  // namespace ZB_FILE_LOCAL
