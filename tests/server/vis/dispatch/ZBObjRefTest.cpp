// Object references: implicit control references made once, release and
// comparison, the sorted list of a VI with its stale cookies pruned,
// vectors and methods carried to the panel observers, and insertion from an
// execution thread while the user-interface thread releases.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "server/base/AsyncRef.h"
#include "server/panel/FPObserver.h"
#include "server/vis/DispatchTestSupport.h"
#include "server/vis/dispatch/ObjRefHooks.h"
#include "server/vis/dispatch/ZBObjRef.h"

namespace ZB_FILE_LOCAL {

// Makes references on a VI, explicitly or through the implicit lookup by object, and checks the
// effect in the cookie jar, in the VI's own list and at the observers. Tests keep cookies rather
// than pointers wherever a release follows, since the release ends the record. Vectors and methods
// start at the VI's local observer and go along its next chain. The closing tests let a second
// thread work on the same VI and compare results that must hold for any timing.
PropMethOptions const kLocal{PropMethOptions::kLocalCaller};

// Records what each call carried.
class RecordingObserver final : public FPObserver {
public:
    // Notes the cookie and the data pointers, not the values behind them, because what matters is
    // which entries an observer was given a place to write to.
    MgErr SendAttrVector(AppRefCore*, VirtualInstrument*, ZBObjReference_t ref, int32_t, uint32_t n,
                         ZBObjParamRec* params, PropMethOptions const&, PropAsyncRefBase** out, int32_t*, uint32_t*,
                         unsigned char*) override {
        *out = nullptr;
        lastRef = ref;
        // Starts afresh, so data describes the latest call while calls keeps counting.
        data.clear();
        for (uint32_t i = 0; i < n; ++i)
            data.push_back(params[i].data);
        ++calls;
        return answer;
    }
    bool IsPublishingDataToRemoteObserver() override { return publishing; }
    // The observers here are locals of a test, so a request to delete one must do nothing.
    void DeleteSelf() override {}
    MgErr GiveupControlRight() override { return mgNoErr; }
    bool IsBoolTracking(unsigned char**, int32_t) override { return false; }
    void SetTrackingBoolObj(unsigned char**, int32_t, int32_t) override {}

    std::vector<void*> data;
    ZBObjReference_t lastRef = 0;
    int calls = 0;
    // Returned from the next vector call; a test changes it to make this observer fail or answer
    // later.
    MgErr answer = mgNoErr;
    bool publishing = false;
};

class ZBObjRefTest : public DispatchTest {
protected:
    void TearDown() override {
        // The observers were locals of the test body and no longer exist here, so each VI has to
        // drop its pointer before the base class takes the VIs down.
        for (auto& vi : m_vis)
            vi->SetLocalObserver(nullptr);
        DispatchTest::TearDown();
    }
    // Makes a new reference at each call, even for an object that has one already. The result is
    // null if creation failed.
    ZBObjRef* Explicit(VirtualInstrument* vi, int32_t uid, uint32_t flags = 0) {
        ZBObjRef* ref = nullptr;
        EXPECT_EQ(NewZBObjRef(vi, uid, 0, flags, -1, kZBObjSubKindNone, &ref, 0), mgNoErr);
        return ref;
    }
    // Gives the list in its stored order, with -1 for a cookie that no longer resolves, so both
    // sorting and stale entries can be seen.
    static std::vector<int32_t> Uids(VirtualInstrument* vi) {
        std::vector<int32_t> uids;
        for (int32_t c : vi->ObjRefs().Cookies()) {
            ZBObjRef* ref = nullptr;
            uids.push_back(ZBObjRefResolve(static_cast<ZBObjReference_t>(c), &ref) == mgNoErr ? ref->GetUID() : -1);
        }
        return uids;
    }
};

TEST_F(ZBObjRefTest, TheImplicitReferenceOfAControlIsMadeOnce) {
    VirtualInstrument* const vi = NewVI();
    ZBObjReference_t a = 0;
    ZBObjReference_t b = 0;
    EXPECT_EQ(ZBObjUIDGetImplicitControlRef(vi, 7, 0, -1, kZBObjSubKindNone, &a), mgNoErr);
    // The same VI, object and index find the first reference again, so b equals a and nothing is
    // added.
    EXPECT_EQ(ZBObjUIDGetImplicitControlRef(vi, 7, 0, -1, kZBObjSubKindNone, &b), mgNoErr);
    EXPECT_NE(a, 0u);
    EXPECT_EQ(a, b);
    ZBObjRef* ref = nullptr;
    ASSERT_EQ(ZBObjRefResolve(a, &ref), mgNoErr);
    EXPECT_EQ(ref->GetObroFlags(), 0x200C0000u);
    // kept by its release, gone with its VI
    EXPECT_EQ(ZBObjRefRelease(a), mgNoErr);
    EXPECT_TRUE(IsLiveZBObjRef(a));
    ZBObjReference_t other = 0;
    // Index 2 in place of -1 is another key, so the same object 7 gets a second implicit
    // reference.
    EXPECT_EQ(ZBObjUIDGetImplicitControlRef(vi, 7, 0, 2, kZBObjSubKindNone, &other), mgNoErr);
    EXPECT_NE(other, a);
    // Releasing everything on the VI is what ends implicit references, and it empties the list as
    // well.
    EXPECT_EQ(ZBObjRefReleaseAll(vi), mgNoErr);
    EXPECT_FALSE(IsLiveZBObjRef(a));
    EXPECT_FALSE(IsLiveZBObjRef(other));
    EXPECT_EQ(vi->ObjRefs().Cookies().Size(), 0);
}

TEST_F(ZBObjRefTest, ReleaseAndResolve) {
    VirtualInstrument* const vi = NewVI();
    // Only the cookie is kept, as the record is gone after the first release.
    ZBObjReference_t const cookie = Explicit(vi, 3)->cookie;
    EXPECT_EQ(ZBObjRefRelease(cookie), mgNoErr);
    EXPECT_FALSE(IsLiveZBObjRef(cookie));
    // The cookie is no longer live, so a second release gets the same error as cookie 0.
    EXPECT_EQ(ZBObjRefRelease(cookie), kObroBadRefErr);
    EXPECT_EQ(ZBObjRefRelease(0), kObroBadRefErr);
    EXPECT_EQ(vi->ObjRefs().Cookies().Size(), 0);
    EXPECT_EQ(ObroReleaseCore(nullptr), mgArgErr);
    // A caller that does not want the pointer may pass null; the reference is made all the same.
    EXPECT_EQ(NewZBObjRef(vi, 1, 0, 0, -1, kZBObjSubKindNone, nullptr, 0), mgNoErr);
}

TEST_F(ZBObjRefTest, TheListIsSortedAndStaleCookiesArePruned) {
    VirtualInstrument* const vi = NewVI();
    Explicit(vi, 5);
    Explicit(vi, 1);
    ZBObjRef* const stale = Explicit(vi, 3);
    // Inserted as 5, 1, 3 and listed as 1, 3, 5: the order is by object, not by time.
    EXPECT_EQ(Uids(vi), (std::vector<int32_t>{1, 3, 5}));
    // Ends the record without telling the VI, so its list keeps a cookie that resolves to nothing.
    // The cookie goes first because it is read from the record.
    gZBObjRefJar.DisposeCookie(stale->cookie);
    delete stale;
    Explicit(vi, 2);  // its search meets the stale cookie in the middle
    // The new entry took its sorted place and the stale one was dropped; had it stayed, a -1 would
    // appear.
    EXPECT_EQ(Uids(vi), (std::vector<int32_t>{1, 2, 5}));
}

TEST_F(ZBObjRefTest, TheProtocolsMappingsFollowEachReference) {
    // Static because the hooks are plain function pointers, whose lambdas cannot capture; cleared
    // below in case the test is repeated.
    static std::vector<std::string> s_seen;
    s_seen.clear();
    ObjRefHooks& hooks = GetObjRefHooks();
    hooks.fpAddObjRefMapping.store([](VirtualInstrument*, int32_t uid, int32_t, int32_t, int32_t, ZBObjReference_t) {
        s_seen.push_back("fp+" + std::to_string(uid));
    });
    hooks.rtAddObjRefMapping.store([](VirtualInstrument*, int32_t uid, int32_t, int32_t, int32_t, ZBObjReference_t) {
        s_seen.push_back("rt+" + std::to_string(uid));
    });
    hooks.fpRemoveObjRefMapping.store([](ZBObjReference_t) { s_seen.push_back("fp-"); });
    hooks.rtRemoveObjRefMapping.store([](ZBObjReference_t) { s_seen.push_back("rt-"); });
    VirtualInstrument* const vi = NewVI();
    ZBObjReference_t const plain = Explicit(vi, 1)->cookie;
    ZBObjReference_t implicit = 0;
    EXPECT_EQ(ZBObjUIDGetImplicitControlRef(vi, 2, 0, -1, kZBObjSubKindNone, &implicit), mgNoErr);
    EXPECT_EQ(ZBObjRefRelease(plain), mgNoErr);
    // An explicit reference is announced to rt alone, an implicit one to rt and then fp, and the
    // release goes to both, fp first. The implicit reference is not released here.
    EXPECT_EQ(s_seen, (std::vector<std::string>{"rt+1", "rt+2", "fp+2", "fp-", "rt-"}));
    // Cleared before the fixture goes down, so that the end of the implicit reference is not
    // recorded and later tests find no hooks.
    hooks.fpAddObjRefMapping.store(nullptr);
    hooks.rtAddObjRefMapping.store(nullptr);
    hooks.fpRemoveObjRefMapping.store(nullptr);
    hooks.rtRemoveObjRefMapping.store(nullptr);
}

// For this type of VI the list keeps the order of insertion, so 5 stays ahead of 1.
TEST_F(ZBObjRefTest, ProxyCalleeListsAppend) {
    VirtualInstrument* const vi = NewVI(VirtualInstrument::kPxCalleeVI);
    Explicit(vi, 5);
    Explicit(vi, 1);
    EXPECT_EQ(Uids(vi), (std::vector<int32_t>{5, 1}));
}

// Equality is about the object and not the cookie: a and b differ as cookies but both mean object
// 4 of one VI. Another object, the same number on another VI, or a cookie that is not live gives
// 0.
TEST_F(ZBObjRefTest, ComparisonByVIAndObject) {
    VirtualInstrument* const vi = NewVI();
    ZBObjReference_t const a = Explicit(vi, 4)->cookie;
    ZBObjReference_t const b = Explicit(vi, 4)->cookie;
    ZBObjReference_t const c = Explicit(vi, 5)->cookie;
    ZBObjReference_t const d = Explicit(NewVI(), 4)->cookie;
    EXPECT_EQ(CompareZBObjRefs(a, a), 1);
    EXPECT_EQ(CompareZBObjRefs(a, b), 1);
    EXPECT_EQ(CompareZBObjRefs(a, c), 0);
    EXPECT_EQ(CompareZBObjRefs(a, d), 0);
    EXPECT_EQ(CompareZBObjRefs(a, 0x4321), 0);
}

TEST_F(ZBObjRefTest, AMixedVectorGivesAnObserverOfStatusOneOnlyTheSets) {
    VirtualInstrument* const vi = NewVI();
    ZBObjRef* const ref = Explicit(vi, 9);
    RecordingObserver silent;
    RecordingObserver answering;
    silent.status = 1;
    answering.status = 2;
    // The chain is silent, then answering, so each vector meets the observer of status 1 first.
    silent.next = &answering;
    vi->SetLocalObserver(&silent);
    int32_t got = 0;
    int32_t put = 1;
    ZBObjParamRec params[2] = {Param(1, &got, true), Param(2, &put, false)};
    int32_t code = 0;
    uint32_t index = 0;
    EXPECT_EQ(ZBObjRefAttrVector(ref->cookie, 0, 2, params, kLocal, &code, &index, nullptr, nullptr, nullptr), mgNoErr);
    // The get keeps its place in the vector with a null data pointer, so the positions still match
    // the caller's entries.
    EXPECT_EQ(silent.data, (std::vector<void*>{nullptr, &put}));
    EXPECT_EQ(answering.data, (std::vector<void*>{&got, &put}));
    EXPECT_EQ(silent.lastRef, ref->cookie);
    // The pointer withheld from the first observer is back in the caller's record after the call.
    EXPECT_EQ(params[0].data, &got);
    // the first hard error ends the walk
    silent.answer = 9;
    EXPECT_EQ(ZBObjRefAttrVector(ref->cookie, 0, 2, params, kLocal, &code, &index, nullptr, nullptr, nullptr), 9);
    // Still 1 from the first vector: the error 9 came from the first observer, and the second was
    // not asked.
    EXPECT_EQ(answering.calls, 1);
    // a pending answer is 55
    silent.answer = kAsyncInProgress;
    EXPECT_EQ(ZBObjRefAttrVector(ref->cookie, 0, 2, params, kLocal, &code, &index, nullptr, nullptr, nullptr),
              kAsyncInProgress);
}

// With nobody to carry it to, a vector succeeds without touching the value: got stays 4, while
// code and index go from -1 and 7 to 0.
TEST_F(ZBObjRefTest, WithoutObserversAVectorDoesNothing) {
    ZBObjRef* const ref = Explicit(NewVI(), 9);
    int32_t got = 4;
    ZBObjParamRec p = Param(1, &got, true);
    int32_t code = -1;
    uint32_t index = 7;
    EXPECT_EQ(ZBObjRefAttrVector(ref->cookie, 0, 1, &p, kLocal, &code, &index, nullptr, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(got, 4);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(index, 0u);
    // A marked reference is refused although its cookie is still in the jar, with the same error
    // as an unknown cookie.
    ref->SetObroFlags(kObroMarked);
    EXPECT_EQ(ZBObjRefAttrVector(ref->cookie, 0, 1, &p, kLocal, &code, &index, nullptr, nullptr, nullptr),
              kObroBadRefErr);
    EXPECT_EQ(ZBObjRefAttrVector(0x4321, 0, 1, &p, kLocal, &code, &index, nullptr, nullptr, nullptr), kObroBadRefErr);
}

TEST_F(ZBObjRefTest, MethodsGoToPublishingObserversOnly) {
    VirtualInstrument* const vi = NewVI();
    ZBObjRef* const ref = Explicit(vi, 9);
    RecordingObserver quiet;
    RecordingObserver publishing;
    publishing.publishing = true;
    // The publishing observer is second, so the walk has to pass over the quiet one to find it.
    quiet.next = &publishing;
    vi->SetLocalObserver(&quiet);
    ZBMethCallRec call;
    call.selector = 1;
    // The method finds a publishing observer and returns its refusal; once nobody publishes,
    // below, the same call has nobody to go to and succeeds.
    EXPECT_EQ(ZBObjRefDoMethod(ref->cookie, 0, &call, kLocal, nullptr, nullptr, nullptr), kObroNoConnectionErr);
    publishing.publishing = false;
    EXPECT_EQ(ZBObjRefDoMethod(ref->cookie, 0, &call, kLocal, nullptr, nullptr, nullptr), mgNoErr);
    LocalFPObserver local;
    // Starts as a non-null address that is not read through, so that the null afterwards must have
    // been written by the call.
    PropAsyncRefBase* out = reinterpret_cast<PropAsyncRefBase*>(&local);
    EXPECT_EQ(local.SendAttrVector(nullptr, vi, ref->cookie, 0, 0, nullptr, kLocal, &out, nullptr, nullptr, nullptr),
              mgNoErr);
    EXPECT_EQ(out, nullptr);
}

// Execution threads insert implicit references while the user-interface
// thread makes and releases explicit ones on the same VI.
TEST_F(ZBObjRefTest, InsertFromAnExecutionThreadWhileTheUIThreadReleases) {
    VirtualInstrument* const vi = NewVI();
    constexpr int32_t kCount = 200;
    // Holds the thread back until the main loop is about to start, so that the two overlap.
    std::atomic<bool> go{false};
    // Sized in advance, so the thread writes to existing elements; the main thread reads them
    // after the join.
    std::vector<ZBObjReference_t> implicit(kCount);
    std::thread exec([&] {
        while (!go.load())
            std::this_thread::yield();
        for (int32_t uid = 0; uid < kCount; ++uid)
            EXPECT_EQ(ZBObjUIDGetImplicitControlRef(vi, uid, 0, -1, kZBObjSubKindNone, &implicit[uid]), mgNoErr);
    });
    go.store(true);
    for (int32_t i = 0; i < kCount; ++i) {
        // Objects count down from 200 while the thread counts up from 0, so insertions and
        // removals fall on different parts of the sorted list.
        ZBObjRef* const ref = Explicit(vi, kCount - i);
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(ZBObjRefRelease(ref->cookie), mgNoErr);
    }
    exec.join();
    // The explicit references have been released, so exactly the implicit ones for 0 to 199 must
    // remain, in order.
    std::vector<int32_t> expected(kCount);
    for (int32_t uid = 0; uid < kCount; ++uid)
        expected[uid] = uid;
    EXPECT_EQ(Uids(vi), expected);
    for (int32_t uid = 0; uid < kCount; ++uid) {
        ZBObjReference_t again = 0;
        // Asking again must find the reference made by the thread; a different cookie would mean
        // that its entry was lost.
        EXPECT_EQ(ZBObjUIDGetImplicitControlRef(vi, uid, 0, -1, kZBObjSubKindNone, &again), mgNoErr);
        EXPECT_EQ(again, implicit[uid]);
    }
}

TEST_F(ZBObjRefTest, AComparisonWhileTheUIThreadReleasesReadsOnlyLiveRecords) {
    VirtualInstrument* const vi = NewVI();
    ZBObjReference_t const kept = Explicit(vi, 7)->cookie;
    constexpr int kRounds = 3000;
    // Starts at 0, which is not a live cookie, so a comparison made before the first store gives
    // 0.
    std::atomic<ZBObjReference_t> latest{0};
    std::atomic<bool> done{false};
    std::thread exec([&] {
        // Tests the flag last, so at least one comparison is made even if the main loop has
        // already ended.
        do {
            // Whether the other reference is still live depends on timing, so 0 and 1 are both
            // right; the point is that the comparison does not read a record being deleted.
            int32_t const same = CompareZBObjRefs(kept, latest.load());
            EXPECT_TRUE(same == 0 || same == 1);
        } while (!done.load());
    });
    for (int i = 0; i < kRounds; ++i) {
        // Alternates between object 7, which equals kept, and object 8, which does not, so both
        // outcomes can occur.
        ZBObjRef* const ref = Explicit(vi, 7 + i % 2);
        ASSERT_NE(ref, nullptr);
        // Published before the release, so the thread can meet the cookie while it is live, on its
        // way out or already gone.
        latest.store(ref->cookie);
        EXPECT_EQ(ZBObjRefRelease(ref->cookie), mgNoErr);
    }
    done.store(true);
    exec.join();
    // With the thread finished the outcome is certain again: a live reference to object 7 equals
    // kept.
    EXPECT_EQ(CompareZBObjRefs(kept, Explicit(vi, 7)->cookie), 1);
}

}  // namespace ZB_FILE_LOCAL
