// What the real start-up wires of the VI server and of the refnum validity
// check: a live queue, notifier, application, VI or object reference tests
// valid and a released one does not; the VI server's part of a VI's
// disposal leaves no reference behind, and the clean-up of a context's VIs
// stops its server.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/SandboxedEngine.h"
#include "context/app/AppRefCookies.h"
#include "context/app/ThisApp.h"
#include "context/app/ZBContext.h"
#include "data/core/NumericBuiltInTDs.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sync/MechFactory.h"
#include "exec/sync/MechOps.h"
#include "execsupp/fileio/RefnumValidity.h"
#include "linker/linkclass/VIDisposal.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vihooks/VITestSet.h"
#include "server/net/ServiceLocator.h"
#include "server/vis/app/AppServerHooks.h"
#include "server/vis/dispatch/ZBObjRef.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIRefOpen.h"
#include "support/VITestSupport.h"
#include "typedesc/core/dstm/DSTM.h"

namespace ZB_FILE_LOCAL {

constexpr int32_t kZBObjectKind = 8;
constexpr int32_t kNotifierKind = 17;
constexpr int32_t kQueueKind = 18;
constexpr int16_t kAppClass = 1;
constexpr int16_t kVIClass = 2;
constexpr int16_t kControlClass = 6;
constexpr int16_t kProjectItemClass = 74;
constexpr int16_t kTargetClass = 91;

// A VI on the test set of the first context, with a data space, kept in
// memory: purging is not what these tests look at.
class VIServerWiringTest : public SandboxedEngineTest {
public:
    void SetUp() override {
        SandboxedEngineTest::SetUp();
        m_context = ZBContextList().First();
        ASSERT_NE(m_context, nullptr);
        m_vi = NewTestVI(reinterpret_cast<unsigned char const*>("\x08" "wired.vi"), m_context);
        ASSERT_NE(m_vi, nullptr);
        MgErr err = 1;
        m_ds = DataSpace::CreateDefault(&err, m_vi.get(), 8, 1024, &m_map);
        ASSERT_NE(m_ds, nullptr) << err;
        m_vi->SetDataBlock(m_ds);
        m_vi->PurgeProtection().store(1);
        AddToTestSet(m_vi.get());
        // An application object of no context: its last reference lets no
        // context go.
        m_app = std::make_unique<ThisApp>(nullptr);
    }
    void TearDown() override {
        if (!m_vi)
            return;
        ZBObjRefReleaseAll(m_vi.get());
        VIReleaseReferencesCore(m_vi.get());
        RemoveFromTestSet(m_vi.get());
        m_vi->PurgeProtection().store(0);
        m_vi->SetDataBlock(nullptr);
        if (m_ds)
            DataSpace::Free(m_ds);
        m_vi.reset();
        m_app.reset();
    }

    int32_t Valid(uint32_t refnum, int32_t kind, int16_t classId = 0) const {
        return FPIsARefnumDSP(m_ds, refnum, kind, classId);
    }
    VIRef* OpenVIRef() {
        VIRef* ref = nullptr;
        EXPECT_EQ(NewVIRef(m_vi.get(), m_context->App().SelfRef(), &ref, 0), mgNoErr);
        return ref;
    }
    ZBObjReference_t NewObjRef() {
        ZBObjRef* ref = nullptr;
        EXPECT_EQ(NewZBObjRef(m_vi.get(), 7, kControlClass, 0, -1, kZBObjSubKindNone, &ref, 0), mgNoErr);
        return ref ? ref->cookie : 0;
    }

    ZBContext* m_context = nullptr;
    DSTM m_map;
    std::unique_ptr<VirtualInstrument> m_vi;
    DataSpace* m_ds = nullptr;
    std::unique_ptr<ThisApp> m_app;
};

MagicCookie_t NewUnit(MechFactory* factory, ZBContext* context) {
    MagicCookie_t refnum = 0;
    uint8_t created = 0;
    EXPECT_EQ(factory->ObtainMech(context, nullptr, NumericBuiltInTD(0x03), true, &created, &refnum, nullptr, -1, 0),
              mgNoErr);
    return refnum;
}

struct LiveRefnum {
    char const* what;
    int32_t kind;
    int16_t classId;
    uint32_t (*make)(VIServerWiringTest* t);
    void (*release)(VIServerWiringTest* t, uint32_t refnum);
};

TEST_F(VIServerWiringTest, ALiveRefnumTestsValidAndAReleasedOneDoesNot) {
    static LiveRefnum const kRows[] = {
        {"notifier", kNotifierKind, 0, [](VIServerWiringTest* t) { return NewUnit(g_NMF, t->m_context); },
         [](VIServerWiringTest*, uint32_t r) { EXPECT_EQ(NotifierRelease2(r), mgNoErr); }},
        {"queue", kQueueKind, 0, [](VIServerWiringTest* t) { return NewUnit(g_QMF, t->m_context); },
         [](VIServerWiringTest*, uint32_t r) { EXPECT_EQ(QueueRelease2(r), mgNoErr); }},
        {"application reference", kZBObjectKind, kAppClass,
         [](VIServerWiringTest* t) { return NewAppRefCookie(t->m_app.get()); },
         [](VIServerWiringTest* t, uint32_t r) {
             EXPECT_EQ(t->m_app->ReleaseAppRef(RefWord<ZBAppReference_t>(r)), mgNoErr);
         }},
        {"VI reference", kZBObjectKind, kVIClass,
         [](VIServerWiringTest* t) {
             VIRef const* const ref = t->OpenVIRef();
             return ref ? ref->cookie : 0u;
         },
         [](VIServerWiringTest*, uint32_t r) { EXPECT_EQ(VIRefRelease(r), mgNoErr); }},
        {"object reference", kZBObjectKind, kControlClass,
         [](VIServerWiringTest* t) { return t->NewObjRef(); },
         [](VIServerWiringTest*, uint32_t r) { EXPECT_EQ(ZBObjRefRelease(r), mgNoErr); }},
    };
    for (LiveRefnum const& row : kRows) {
        SCOPED_TRACE(row.what);
        uint32_t const refnum = row.make(this);
        ASSERT_NE(refnum, 0u);
        EXPECT_EQ(Valid(refnum, row.kind, row.classId), 1);
        row.release(this, refnum);
        EXPECT_EQ(Valid(refnum, row.kind, row.classId), 0);
    }
}

// A notifier is no queue, and a unit of another context is not found in
// this one.
TEST_F(VIServerWiringTest, AQueueOrNotifierIsValidAsItsOwnKindInItsOwnContext) {
    MagicCookie_t const notifier = NewUnit(g_NMF, m_context);
    MagicCookie_t const queue = NewUnit(g_QMF, m_context);
    EXPECT_EQ(Valid(notifier, kQueueKind), 0);
    EXPECT_EQ(Valid(queue, kNotifierKind), 0);
    int other = 0;
    MagicCookie_t const elsewhere = NewUnit(g_QMF, reinterpret_cast<ZBContext*>(&other));
    EXPECT_EQ(Valid(elsewhere, kQueueKind), 0);
    EXPECT_EQ(IsARefnumOfKind(reinterpret_cast<ZBContext*>(&other), elsewhere, kQueueKind, 0), 1);
    for (MagicCookie_t q : {queue, elsewhere})
        EXPECT_EQ(QueueRelease2(q), mgNoErr);
    EXPECT_EQ(NotifierRelease2(notifier), mgNoErr);
}

// References of the project side and targets are never handed out as object
// references: a live object cookie typed as one of them is not valid.
TEST_F(VIServerWiringTest, AnObjectCookieTypedAsAProjectItemOrTargetIsNotValid) {
    ZBObjReference_t const ref = NewObjRef();
    ASSERT_NE(ref, 0u);
    EXPECT_EQ(Valid(ref, kZBObjectKind, kControlClass), 1);
    EXPECT_EQ(Valid(ref, kZBObjectKind, kProjectItemClass), 0);
    EXPECT_EQ(Valid(ref, kZBObjectKind, kTargetClass), 0);
    // Nor is it an application or VI reference.
    EXPECT_EQ(Valid(ref, kZBObjectKind, kAppClass), 0);
    EXPECT_EQ(Valid(ref, kZBObjectKind, kVIClass), 0);
}

// The disposal's destroy of the this-VI reference: the cookie goes from the
// jar and from the VI's list, and the VI no longer names it.
TEST_F(VIServerWiringTest, TheDisposalDestroysTheThisVIReference) {
    VIReference_t self = 0;
    ASSERT_EQ(ZBObjGetThisVIRef(m_vi.get(), &self), mgNoErr);
    ASSERT_TRUE(IsLiveVIRef(self));
    VIRefDestroy(m_vi.get());
    EXPECT_FALSE(IsLiveVIRef(self));
    EXPECT_EQ(m_vi->GetThisVIRef(), nullptr);
    EXPECT_TRUE(VIRefsOf(m_vi.get()).empty());
    EXPECT_EQ(Valid(self, kZBObjectKind, kVIClass), 0);
    // A VI without one is left as it is.
    VIRefDestroy(m_vi.get());
    VIRefDestroy(nullptr);
}

// The VI server's release of a VI at its disposal: its object references go.
TEST_F(VIServerWiringTest, TheDisposalReleasesTheObjectReferencesOfTheVI) {
    std::vector<ZBObjReference_t> const refs = {NewObjRef(), NewObjRef()};
    VIServerRelease(m_vi.get());
    for (ZBObjReference_t ref : refs)
        EXPECT_FALSE(IsLiveZBObjRef(ref));
    EXPECT_EQ(m_vi->ObjRefs().Cookies().Size(), 0);
    // The second release of the disposal finds nothing.
    VIServerRelease(m_vi.get());
}

// The references that targeted a disposed data space target the VI's main
// one, or none; none stays attached to it. Others are not touched.
TEST_F(VIServerWiringTest, TheDisposalRetargetsTheReferencesOfADisposedDataSpace) {
    MgErr err = 1;
    DataSpace* const gone = DataSpace::CreateDefault(&err, m_vi.get(), 8, 1024, &m_map);
    ASSERT_NE(gone, nullptr) << err;
    VIRef* const onGone = OpenVIRef();
    VIRef* const attached = OpenVIRef();
    VIRef* const onMain = OpenVIRef();
    ASSERT_TRUE(onGone && attached && onMain);
    onGone->targetDS = gone;
    attached->attachedDS = gone;
    VIRefsRetarget(m_vi.get(), gone, m_ds);
    DataSpace::Free(gone);
    for (VIRef const* ref : VIRefsOf(m_vi.get())) {
        EXPECT_EQ(ref->targetDS, m_ds);
        EXPECT_EQ(ref->attachedDS, nullptr);
    }
    EXPECT_EQ(VIRefCallDS(attached), m_ds);
    // The VI's own data space disposed: its references target nothing.
    VIRefsRetarget(m_vi.get(), m_ds, nullptr);
    for (VIRef const* ref : VIRefsOf(m_vi.get()))
        EXPECT_EQ(ref->targetDS, nullptr);
}

// The disposal of a VI as a whole: none of its references stays in a jar or
// in the VI.
TEST_F(VIServerWiringTest, TheDisposalOfAVILeavesNoReferenceOfItBehind) {
    VIReference_t self = 0;
    ASSERT_EQ(ZBObjGetThisVIRef(m_vi.get(), &self), mgNoErr);
    VIRef* const held = OpenVIRef();
    ASSERT_NE(held, nullptr);
    held->attachedDS = m_ds;
    VIReference_t const cookie = held->cookie;
    ZBObjReference_t const obj = NewObjRef();
    VIUninitForDispose(m_vi.get(), 0);
    m_ds = nullptr;
    EXPECT_FALSE(IsLiveVIRef(self));
    EXPECT_FALSE(IsLiveVIRef(cookie));
    EXPECT_FALSE(IsLiveZBObjRef(obj));
    EXPECT_EQ(m_vi->GetThisVIRef(), nullptr);
    EXPECT_EQ(m_vi->GetVIRefs(), nullptr);
    EXPECT_EQ(m_vi->ObjRefs().Cookies().Size(), 0);
}

// The clean-up of a context's VIs first stops the context's VI server.
TEST_F(VIServerWiringTest, TheCleanUpOfAContextStopsItsServer) {
    int32_t const port = m_context->Config().tcpPort;
    m_context->Config().tcpPort = 0;
    uint16_t const locator = gSvcLocPort;
    gSvcLocPort = 0;
    ASSERT_EQ(TSSetServerStatus(m_context, 1), mgNoErr);
    ASSERT_NE(TSGetServerStatus(m_context), 0);
    PrepareContextCleanUp(m_context);
    EXPECT_EQ(TSGetServerStatus(m_context), 0);
    EXPECT_EQ(TSServerPort(m_context), -1);
    m_context->Config().tcpPort = port;
    gSvcLocPort = locator;
}

}  // namespace ZB_FILE_LOCAL
