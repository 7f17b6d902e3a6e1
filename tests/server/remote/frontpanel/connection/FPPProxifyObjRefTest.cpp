// The proxifier of front-panel connections: an object reference the
// connection's mapping knows becomes the owner VI's own control reference,
// once, published to the other observers' connections and to the process
// once each; a VI reference becomes a reference to a proxy-callee owner VI,
// paired in the connection's mapping. What cannot be made local leaves the
// value.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "data/core/ArraySizing.h"
#include "server/panel/FPObjRefMappings.h"
#include "server/panel/FPObserverList.h"
#include "server/panel/RZBObjectReferenceMapping.h"
#include "server/remote/ProxifierTestSupport.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/connection/FPPProxifyObjRef.h"
#include "server/tcp/client/ProxifyObjRef.h"
#include "server/vis/dispatch/ZBObjRef.h"
#include "server/vis/refs/VIRef.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/refnum/TDZBObjRefnum.h"

namespace ZB_FILE_LOCAL {

// Each call gives a separate connection that the caller owns, so a test can hold several with
// independent mappings.
std::unique_ptr<FPServerConnection> NewConn() {
    // The name is a Pascal string, a length byte of 1 and then the letter. The literal is split
    // because c is also a hex digit: written together, the escape would swallow it and give one
    // character, 0x1C.
    return std::make_unique<FPServerConnection>(reinterpret_cast<unsigned char const*>("\x01" "c"), 0x7F000001, 1, 0,
                                                false);
}

// The elements of the mapping that name the local reference.
int32_t Naming(RZBObjectReferenceMapping const& m, ZBObjReference_t local) {
    // Counts entries instead of stopping at the first match, so a reference published twice gives
    // 2 and fails the tests that expect 1.
    int32_t n = 0;
    for (int32_t i = 0; i < m.NElts(); ++i)
        n += m.GetNthElt(i)->local == local;
    return n;
}

// Each test gets a new fixture object, and with it a new connection that shares no mapping entries
// with the tests before it.
class FPPProxifyObjRefTest : public ProxifierTest {
protected:
    void TearDown() override {
        // Observers are registered with raw connection pointers, so they leave the VI while m_conn
        // still exists. The base class comes last because the VI must still be there for this
        // call.
        RemoveAllFPObservers(m_vi);
        FPDisposeProcessMapping();
        m_conn.reset();
        ProxifierTest::TearDown();
    }
    // Runs the proxifier on one word, which is both input and output. The context is built anew
    // for each call, so what a second call remembers of the first comes from the mappings and the
    // VI, not from here. The owner may be null.
    MgErr Proxify(uint32_t* value, uint16_t classId, VirtualInstrument* owner) {
        ProxifyContext context{m_proxy, owner};
        return FPPProxifyObjRef(value, TDRZBObjRefnum(classId), &context, m_conn.get());
    }
    RZBObjectReferenceMapping& Mapping() { return m_conn->ObjRefMapping(); }

    std::unique_ptr<FPServerConnection> m_conn = NewConn();
};

TEST_F(FPPProxifyObjRefTest, TheSameRemoteObjectTwiceIsOneControlReferenceOfTheOwnerVI) {
    // The recipe gives the remote value 0x81, UID 7, the class and object index 3. The UID and
    // index must reappear on the reference made below.
    ASSERT_EQ(Mapping().Add(Recipe(0x81, 7, kControlClass, 3)), 0);
    uint32_t first = 0x81, second = 0x81;
    ASSERT_EQ(Proxify(&first, kControlClass, m_vi), mgNoErr);
    ZBObjRef* const made = Resolved(first);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetOwnerVI(), m_vi);
    EXPECT_EQ(made->GetUID(), 7);
    EXPECT_EQ(made->GetObjIndex(), 3);
    EXPECT_EQ(made->GetObroFlags() & kObroImplicitMask, kObroImplicitMask) << "the panel's own, not a stand-in";
    EXPECT_EQ(made->owner->IsThisApp(), true);
    ZBObjReference_t implicit = 0;
    // Asking the VI directly for the implicit reference with the same UID, class and index must
    // give the same cookie; a different one would mean that the proxifier had made a second
    // reference to the control.
    ASSERT_EQ(ZBObjUIDGetImplicitControlRef(m_vi, 7, kControlClass, 3, kZBObjSubKindNone, &implicit), mgNoErr);
    EXPECT_EQ(implicit, first);
    ZBObjReferenceInfo info{};
    ASSERT_EQ(Mapping().GetByRemote(0x81, &info), 0);
    EXPECT_EQ(info.local, first) << "associated with the remote value";

    // The word starts from the remote value again. By now the mapping pairs 0x81 with a local
    // reference, so the same one has to come back.
    ASSERT_EQ(Proxify(&second, kControlClass, m_vi), mgNoErr);
    EXPECT_EQ(second, first);
}

// Observers of the VI on other connections get the record unless their
// mapping names the reference already; the process mapping holds it once.
TEST_F(FPPProxifyObjRefTest, TheLocalReferenceIsPublishedToTheOtherObserversAndTheProcessOnce) {
    // Made before the observers come, so that its making publishes it to
    // none of them.
    ZBObjReference_t expected = 0;
    ASSERT_EQ(ZBObjUIDGetImplicitControlRef(m_vi, 8, kControlClass, 0, kZBObjSubKindNone, &expected), mgNoErr);
    // Three roles: observer watches the VI with an empty mapping, holder watches it and already
    // names the reference, and bystander is never registered with the VI.
    auto const observer = NewConn();
    auto const holder = NewConn();
    auto const bystander = NewConn();
    ASSERT_EQ(AddRemoteFPObserver(m_vi, m_conn.get(), 1, 1, 0), mgNoErr);
    ASSERT_EQ(AddRemoteFPObserver(m_vi, observer.get(), 2, 2, 0), mgNoErr);
    ASSERT_EQ(AddRemoteFPObserver(m_vi, holder.get(), 3, 3, 0), mgNoErr);
    // The last argument fills in the local reference beforehand. The remote value 0x44 differs
    // from the 0x82 used below, so holder can be recognised as already served only by the local
    // reference.
    ASSERT_EQ(holder->ObjRefMapping().Add(Recipe(0x44, 8, kControlClass, 0, expected)), 0);
    ASSERT_EQ(Mapping().Add(Recipe(0x82, 8, kControlClass, 0)), 0);

    uint32_t value = 0x82;
    ASSERT_EQ(Proxify(&value, kControlClass, m_vi), mgNoErr);
    EXPECT_EQ(value, expected);
    EXPECT_EQ(Naming(Mapping(), expected), 1);
    EXPECT_EQ(Naming(observer->ObjRefMapping(), expected), 1);
    ZBObjReferenceInfo info{};
    // Looks the entry up by its local reference. The first recipe word is the UID, 8 here, so the
    // observer's entry describes the object as well as naming it.
    ASSERT_EQ(observer->ObjRefMapping().GetRemoteRefOrRecipe(expected, nullptr, &info), 0);
    EXPECT_EQ(info.words[0], 8) << "the recipe goes along";
    EXPECT_EQ(Naming(holder->ObjRefMapping(), expected), 1) << "named already";
    EXPECT_EQ(bystander->ObjRefMapping().NElts(), 0) << "no observer of the VI";
    ASSERT_NE(FPProcessMapping(), nullptr);
    EXPECT_EQ(Naming(*FPProcessMapping(), expected), 1);

    // Converting the same remote value again must add nothing: the counts for the observer and the
    // process both stay at 1.
    uint32_t again = 0x82;
    ASSERT_EQ(Proxify(&again, kControlClass, m_vi), mgNoErr);
    EXPECT_EQ(Naming(observer->ObjRefMapping(), expected), 1);
    EXPECT_EQ(Naming(*FPProcessMapping(), expected), 1);
    // The observer and holder connections are locals and are destroyed when this body ends, before
    // TearDown runs. Without this call the VI's list would still point to them by then.
    RemoveAllFPObservers(m_vi);
}

// One refused conversion. The class the value's type declares and the class stored in the recipe
// are separate, so that a row can make them disagree; ownerVI chooses between the fixture's VI and
// null.
struct Refused {
    char const* what;
    uint16_t valueClass;
    int32_t recipeClass;
    bool ownerVI;
    MgErr err;
};

TEST_F(FPPProxifyObjRefTest, WhatTheMappingCannotMakeLocalLeavesTheValue) {
    // Earlier tests of the process may have left the process's mapping made.
    auto const published = [] { return FPProcessMapping() ? FPProcessMapping()->NElts() : 0; };
    // The first row fails on differing classes, the second on the null owner alone. In the last
    // two the classes agree and an owner is given, so the class itself is what is refused, with
    // mgNotSupported instead of mgArgErr.
    for (Refused const& c : {Refused{"a recipe of another class", kControlClass, 1, true, mgArgErr},
                             Refused{"no owner VI to find it on", kControlClass, kControlClass, false, mgArgErr},
                             Refused{"a project reference", 74, 74, true, mgNotSupported},
                             Refused{"a target reference", 91, 91, true, mgNotSupported}}) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Mapping().Add(Recipe(0x90, 4, c.recipeClass, 0)), 0);
        // Compared as a difference, since the process mapping may already hold entries.
        int32_t const before = published();
        uint32_t value = 0x90;
        EXPECT_EQ(Proxify(&value, c.valueClass, c.ownerVI ? m_vi : nullptr), c.err);
        EXPECT_EQ(value, 0x90u);
        ZBObjReferenceInfo info{};
        ASSERT_EQ(Mapping().GetByRemote(0x90, &info), 0);
        EXPECT_EQ(info.local, 0u) << "nothing associated";
        EXPECT_EQ(published(), before) << "nothing published";
        // Removes the entry this row appended. The rows share the remote value 0x90, so a leftover
        // would let the next lookup find the wrong recipe.
        EXPECT_EQ(Mapping().DeleteNth(Mapping().NElts() - 1), 0);
    }
    EXPECT_TRUE(m_reports.contains("FPPProxifyObjRef : Project refs shouldn't be here"));
}

TEST_F(FPPProxifyObjRefTest, AnObjectTheMappingDoesNotKnowFailsWithTheMappingsResult) {
    uint32_t value = 0x99;
    // The 1 is the mapping's own result for an unknown remote value, passed on unchanged; the
    // mapping is empty here.
    EXPECT_EQ(Proxify(&value, kControlClass, m_vi), 1);
    EXPECT_EQ(value, 0x99u);
}

TEST_F(FPPProxifyObjRefTest, AMappedLocalReferenceStandsInOnlyWhenItLivesAndIsOfTheClass) {
    ZBObjRef* own = nullptr;
    // Makes a real reference whose cookie can be entered as the local half of a mapping entry.
    ASSERT_EQ(NewZBObjRef(m_vi, 9, kControlClass, 0, -1, kZBObjSubKindNone, &own, 0), mgNoErr);
    ASSERT_EQ(Mapping().Add(Recipe(0x83, 9, kControlClass, -1, own->cookie)), 0);
    uint32_t value = 0x83;
    // The owner is null on purpose. A recipe cannot be resolved without an owner, as the refusals
    // above show, so success means that the mapped reference itself was used.
    ASSERT_EQ(Proxify(&value, kControlClass, nullptr), mgNoErr);
    EXPECT_EQ(value, own->cookie);

    uint32_t otherClass = 0x83;
    // The same entry with a type of class 1: the mapped control reference does not fit, and the
    // word comes back as a reference that resolves to the proxy application.
    EXPECT_EQ(Proxify(&otherClass, 1, nullptr), mgNoErr) << "an application reference goes to the proxy";
    EXPECT_EQ(ResolveZBAppRef(otherClass), m_proxy);
    // The conversion handed out an application reference, which the test has to release.
    EXPECT_EQ(ZBAppRefRelease(RefWord<ZBAppReference_t>(otherClass)), mgNoErr);

    // The cookie is copied before the release because own must not be read afterwards.
    ZBObjReference_t const gone = own->cookie;
    ASSERT_EQ(ObroReleaseCore(own), mgNoErr);
    ASSERT_EQ(Mapping().Add(Recipe(0x84, 9, kControlClass, -1, gone)), 0);
    uint32_t stale = 0x84;
    // An owner is supplied this time, so the failure comes from the dead local reference and not
    // from a missing VI.
    EXPECT_EQ(Proxify(&stale, kControlClass, m_vi), kObroBadRefErr);
    EXPECT_EQ(stale, 0x84u);
}

TEST_F(FPPProxifyObjRefTest, AVIReferenceBecomesAReferenceToAProxyCalleeOwnerOnly) {
    // The shared check works through two callbacks: one converts a word of class 2 for a given
    // owner, the other returns the remote value paired with a local reference in this connection's
    // mapping.
    ExpectVIRefsOfProxyCalleesOnly([this](uint32_t* value, VirtualInstrument* owner) { return Proxify(value, 2, owner); },
                                   [this](uint32_t local) { return Mapping().RemoteVIRef(local); });
}

// The connection hands its own proxifier to the walk of a value (an array
// of references here); another kind's connection is refused.
TEST_F(FPPProxifyObjRefTest, TheFrontPanelConnectionsWalkMakesEachReferenceLocal) {
    EXPECT_EQ(m_conn->GetProxifyingProc(), &FPPProxifyObjRef);
    ASSERT_EQ(Mapping().Add(Recipe(0x85, 6, kControlClass, 0)), 0);
    ASSERT_EQ(Mapping().Add(Recipe(0x86, 7, kControlClass, 0)), 0);
    TDR const elt = TDRZBObjRefnum(kControlClass);
    TDR const type = TDRArray(1, elt);
    DSHandle h = nullptr;
    // Starts from a null handle, so this call allocates the one-dimensional array with room for
    // three elements.
    ASSERT_EQ(SetArraySizeAndDim(elt, &h, 3), mgNoErr);
    // The first and third elements name the same remote object and the middle one another. After
    // the walk, words 0 and 2 must be equal and word 1 different.
    uint32_t words[3] = {0x85, 0x86, 0x85};
    // The elements begin after a header whose size depends on the element type, so the offset is
    // computed, not assumed.
    std::memcpy(*h + ArrayHeaderSize(elt, 1), words, sizeof words);
    ProxifyContext const context{m_proxy, m_vi};
    // The result is kept and checked only after the handle is disposed of: a failing ASSERT
    // returns from the test at once and would leak the array.
    MgErr const walked = ProxifyValue(type, &h, context, m_conn.get());
    std::memcpy(words, *h + ArrayHeaderSize(elt, 1), sizeof words);
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
    ASSERT_EQ(walked, mgNoErr);
    EXPECT_NE(Resolved(words[0]), nullptr);
    EXPECT_NE(words[1], words[0]);
    EXPECT_EQ(words[2], words[0]);

    // The remote value 0x85 was converted successfully just before through m_conn, so the mgArgErr
    // below is due to the kind of connection passed.
    RTEmbConnection other(nullptr, reinterpret_cast<unsigned char const*>("\x04" "host"), 0, 0);
    uint32_t value = 0x85;
    // The proxifier takes a pointer to a non-const context, hence the copy.
    ProxifyContext mutableContext = context;
    EXPECT_EQ(FPPProxifyObjRef(&value, TDRZBObjRefnum(kControlClass), &mutableContext, &other), mgArgErr);
    EXPECT_EQ(value, 0x85u);
}

}  // namespace ZB_FILE_LOCAL
