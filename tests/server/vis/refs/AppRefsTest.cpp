// Application references: issue, resolve, release and comparison of their
// cookies, the refusal of a context being torn down and the close of a
// context whose last reference goes.
#include <gtest/gtest.h>

#include "context/app/ThisApp.h"
#include "server/base/AsyncRef.h"
#include "server/vis/VisTestSupport.h"
#include "server/vis/refs/AppRefs.h"

namespace ZB_FILE_LOCAL {

using AppRefsTest = VisTest;

// Issues, resolves, compares and releases application reference cookies against the contexts of
// the base fixture. A cookie comes from NewAppRefCookie, travels through the entry points as the
// pointer-sized word that this helper makes, and resolves to its application until it is released.
// The application counts its open cookies, and they keep a context alive after the chain has
// dropped its hold. The close itself is posted, so a test has to run the posted work to see it.
// The last test covers a separate list, the pending asynchronous references linked through their
// next fields.
ZBAppReference_t* Word(uint32_t cookie) {
    return RefWord<ZBAppReference_t>(cookie);
}

TEST_F(AppRefsTest, CookiesTravelZeroExtendedInAPointerSizedWord) {
    ZBAppReference_t* const word = Word(kUnknownAppRefCookie);
    // The cookie has 32 bits and must not be sign-extended: on a 64-bit build the upper half of
    // the word stays 0.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(word), uintptr_t{0xFFFFFFFFu});
    EXPECT_EQ(RefCookie(word), kUnknownAppRefCookie);
    // The all-ones word resolves without the jar, to the unknown context's
    // application, whose release gives 0 and changes nothing.
    EXPECT_EQ(ResolveZBAppRef(RefCookie(word)), &m_chain->context->App());
    EXPECT_EQ(ZBAppRefRelease(word), mgNoErr);
    EXPECT_EQ(CompareZBAppRefs(word, Word(m_chain->context->App().SelfRef())), 1);
}

TEST_F(AppRefsTest, ReleaseAnswersByCookie) {
    ThisApp& app = m_chain->context->App();
    // Two cookies are opened so that the count can be seen to stay at 2 through the cases below
    // and to fall to 1 after one real release.
    const uint32_t issued = NewAppRefCookie(&app);
    const uint32_t kept = NewAppRefCookie(&app);
    ASSERT_NE(issued, 0u);
    ASSERT_NE(kept, 0u);
    ASSERT_NE(app.SelfRef(), 0u);
    // The two answers are kept apart because they differ for a zero cookie: 1025 from the object,
    // mgArgErr from the entry point.
    struct Case {
        char const* what;
        uint32_t cookie;
        MgErr object;  // ThisApp::ReleaseAppRef
        MgErr entry;   // ZBAppRefRelease
    };
    const Case cases[] = {
        {"the self reference", app.SelfRef(), mgNoErr, mgNoErr},
        {"all ones", kUnknownAppRefCookie, mgNoErr, mgNoErr},
        {"none", 0, 1025, mgArgErr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(app.ReleaseAppRef(Word(c.cookie)), c.object);
        EXPECT_EQ(ZBAppRefRelease(Word(c.cookie)), c.entry);
    }
    // Releasing the self reference or the all-ones cookie succeeds but takes nothing off the
    // count, so both issued cookies are still open.
    EXPECT_EQ(app.AppRefCount(), 2);
    EXPECT_EQ(ZBAppRefRelease(Word(issued)), mgNoErr);
    // The issued cookie is gone: it resolves to nothing, its release by the
    // entry gives 1, and one cookie stays open.
    EXPECT_EQ(ResolveZBAppRef(issued), nullptr);
    EXPECT_EQ(ZBAppRefRelease(Word(issued)), mgArgErr);
    EXPECT_NE(app.ReleaseAppRef(Word(issued)), mgNoErr);
    EXPECT_EQ(app.AppRefCount(), 1);
    // One cookie is still open, so the application stays: the answer is 1 and no close is posted.
    EXPECT_EQ(app.DieIfUnreferenced(), 1);
    EXPECT_TRUE(m_posted.empty());
    EXPECT_EQ(ResolveZBAppRef(kept), &app);
    EXPECT_EQ(ZBAppRefRelease(Word(kept)), mgNoErr);
}

TEST_F(AppRefsTest, ComparisonByCookieThenObjectThenEquality) {
    ZBContext* const second = m_chain->AddContext("Second");
    ThisApp connection(m_chain->context);  // a connection's application on the same context
    const uint32_t mainRef = m_chain->context->App().SelfRef();
    const uint32_t another = NewAppRefCookie(&m_chain->context->App());
    struct Case {
        char const* what;
        uint32_t a, b;
        int32_t equal;
    };
    // Equal cookies answer 1 even when they name nothing, which is why 0 with 0 is equal while 0
    // with a real cookie is not. Different cookies are equal when they lead to one application or
    // to two applications of one context.
    const Case cases[] = {
        {"the same cookie", mainRef, mainRef, 1},
        {"two cookies of one object", mainRef, another, 1},
        {"two objects of one context", mainRef, connection.SelfRef(), 1},
        {"two contexts", mainRef, second->App().SelfRef(), 0},
        {"an unknown cookie", mainRef, 0x12345u, 0},
        {"none", 0, mainRef, 0},
        {"both none", 0, 0, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CompareZBAppRefs(Word(c.a), Word(c.b)), c.equal);
        // Each pair is compared both ways round, since the answer may not depend on the order of
        // the operands.
        EXPECT_EQ(CompareZBAppRefs(Word(c.b), Word(c.a)), c.equal);
    }
    EXPECT_EQ(ZBAppRefRelease(Word(another)), mgNoErr);
}

TEST_F(AppRefsTest, AContextBeingTornDownIssuesNoReference) {
    ZBContext* const c = m_chain->AddContext("Second");
    const uint32_t issued = NewAppRefCookie(&c->App());
    EXPECT_NE(issued, 0u);
    // From here on the context refuses new cookies with 0, but the one issued before stays counted
    // and can still be released.
    c->MarkNoAppRefs(1);
    EXPECT_EQ(NewAppRefCookie(&c->App()), 0u);
    EXPECT_EQ(c->App().AppRefCount(), 1);
    EXPECT_EQ(c->App().ReleaseAppRef(Word(issued)), mgNoErr);
}

TEST_F(AppRefsTest, TheLastReleaseLetsTheContextCloseItself) {
    ZBContext* const c = m_chain->AddContext("Second");
    const uint32_t first = NewAppRefCookie(&c->App());
    const uint32_t second = NewAppRefCookie(&c->App());
    EXPECT_EQ(c->ReleaseRef(), 0);  // the chain's hold; the references keep it
    EXPECT_TRUE(ZBContextIsValid(c));
    EXPECT_EQ(c->App().ReleaseAppRef(Word(first)), mgNoErr);
    EXPECT_TRUE(m_posted.empty());
    EXPECT_EQ(c->App().ReleaseAppRef(Word(second)), mgNoErr);
    // The last release posts the close instead of making it, so ReleaseAppRef returns before the
    // context goes.
    ASSERT_EQ(m_posted.size(), 1u);
    EXPECT_EQ(m_posted[0].proc, &ZBContext::PostedCloseZBContext);
    RunPosted();
    ZBContext::ProcessDelayedUnInits();
    EXPECT_FALSE(ZBContextIsValid(c));
}

TEST_F(AppRefsTest, AfterTheStopReleaseGivesZero) {
    ThisApp& app = m_chain->context->App();
    const uint32_t issued = NewAppRefCookie(&app);
    VIServerRefsStop();
    // After the stop an old cookie no longer resolves, yet its release by the object still answers
    // success.
    EXPECT_EQ(app.ReleaseAppRef(Word(issued)), mgNoErr);
    EXPECT_EQ(ResolveZBAppRef(issued), nullptr);
    // Started again so that whatever follows this test finds the references running.
    ASSERT_EQ(VIServerRefsStart(), mgNoErr);
}

// A pending reference that only records.
class TestAsyncRef final : public AsyncRef {
public:
    using AsyncRef::AsyncRef;
    void UserCancel() override {}
    void Finish(int, unsigned char*, void*) override {}
    char const* GetClassString() const override { return "TestAsyncRef"; }
};

TEST_F(AppRefsTest, PendingReferencesAppendAtTheTailAndRemoveByIdentity) {
    ThisApp& app = m_chain->context->App();
    TestAsyncRef a(&app), b(&app), c(&app);
    AsyncRefListAppend(&app, &a);
    AsyncRefListAppend(&app, &b);
    AsyncRefListAppend(&app, &c);
    EXPECT_EQ(app.PendingRefs(), &a);
    EXPECT_EQ(a.next, &b);
    // Taking b out of a, b, c joins a to c and clears b.next, so b no longer leads into the list.
    EXPECT_EQ(AsyncRefListRemove(&app, &b), 0);
    EXPECT_EQ(b.next, nullptr);
    EXPECT_EQ(a.next, &c);
    // b is not in the list any more: the second remove answers 1 and leaves a and c as they are.
    EXPECT_EQ(AsyncRefListRemove(&app, &b), 1);
    EXPECT_EQ(AsyncRefListRemove(&app, &a), 0);
    EXPECT_EQ(AsyncRefListRemove(&app, &c), 0);
    EXPECT_EQ(app.PendingRefs(), nullptr);
}

}  // namespace ZB_FILE_LOCAL
