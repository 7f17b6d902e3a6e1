// User-event refnums: create, post and destroy from VIs of two contexts,
// the private copy each queue receives, the exported post of external code,
// the refnum jars, and the install of the slots and hooks.
#include "execsupp/events/UserEvents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "editor/StartupStepHooks.h"
#include "execsupp/events/EventServices.h"
#include "execsupp/events/UserEventTestSupport.h"
#include "execsupp/fileio/RefnumValidity.h"
#include "manager/app/GenCallbackSlots.h"
#include "objmgr/core/ObjMgrServices.h"
#include "support/LiveHandles.h"
#include "typedesc/core/descriptor/TDServices.h"

namespace ZB_FILE_LOCAL {

using namespace user_events_test;

// New handles and C-heap allocations of the zone.
std::vector<uint32_t> Allocations() {
    // Two of the four counters are kept; comparing them as a vector lets one EXPECT_EQ check both
    // at once.
    uint32_t c[4] = {};
    MemGetCounters(c);
    return {c[0], c[1]};
}

// Needs a non-null record of a user event made from kIntEntry, whose data is the int32 itself and
// not a handle. The bytes are copied out, so the data's alignment does not matter.
int32_t IntOf(EventD const* record) {
    int32_t value = 0;
    std::memcpy(&value, static_cast<UserEventFiredD const*>(record)->m_data, sizeof value);
    return value;
}

// Covers both ways to post, the one for compiled code and the one for external code: without a
// registered queue there is nobody to copy the value for.
TEST_F(UserEventsTest, PostingWithNobodyRegisteredAllocatesNothing) {
    MagicCookie_t const refnum = Create(m_a);
    ASSERT_NE(refnum, 0u);
    LStrHolder const held = HeldLStr("nobody listens");
    LStrHandle h = held.get();
    RunningElement const running(m_a.Top());
    // Taken after the string and the running element exist, so that their own allocations do not
    // count against the posts.
    std::vector<uint32_t> const before = Allocations();
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(UserEventPost(refnum, m_a.Map(), kStringEntry, &h), mgNoErr);
        EXPECT_EQ(PostZBUserEvent(refnum, &h), mgNoErr);
    }
    EXPECT_EQ(Allocations(), before);
}

// The post has to copy the string while the caller waits. If the event shared the caller's handle,
// the overwrite below would show up in the queue.
TEST_F(UserEventsTest, TheQueuedValueIsADeepCopyThePosterCannotChange) {
    MagicCookie_t const refnum = Create(m_a);
    int32_t const queue = QueueFor(refnum);
    LStrHolder const held = HeldLStr("before");
    LStrHandle h = held.get();
    {
        RunningElement const running(m_a.Top());
        ASSERT_EQ(UserEventPost(refnum, m_a.Map(), kStringEntry, &h), mgNoErr);
    }
    // Both texts have six bytes, so overwriting in place leaves the string's length right.
    std::memcpy((*h)->str, "AFTER!", 6);
    auto const* const record = static_cast<UserEventFiredD const*>(gEventOracle.GetFrontEventData(queue));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_eSource, kUserEventSource);
    EXPECT_EQ(record->m_eType, kUserEventType);
    EXPECT_EQ(record->m_flags, 0u);
    EXPECT_EQ(record->m_ref, refnum);
    // The two checks belong together: a different handle shows that nothing is shared, and the old
    // text shows that the copy was made at the time of the post.
    EXPECT_NE(*static_cast<LStrHandle const*>(record->m_data), h) << "a handle of its own";
    EXPECT_EQ(LStrText(*static_cast<LStrHandle const*>(record->m_data)), "before");
    // Finishes the front event, which takes it off the queue. The record and its data must not be
    // used after this.
    gEventOracle.DecrementHandlers(queue);
    EXPECT_EQ(gEventOracle.QueueLength(queue), 0);
}

TEST_F(UserEventsTest, DestroyingTheUserEventKeepsItsQueuedEventsValid) {
    // Stands before the refnum and the posts, so that the zero expected at the end covers the
    // string copies they make.
    LiveHandles const live;
    MagicCookie_t const refnum = Create(m_a);
    int32_t const queue = QueueFor(refnum);
    ASSERT_EQ(Post(m_a, refnum, "first"), mgNoErr);
    ASSERT_EQ(Post(m_a, refnum, "second"), mgNoErr);
    ASSERT_EQ(Destroy(m_a, refnum), mgNoErr);
    EXPECT_EQ(IsUserEventRefnumOf(refnum, kContextA), 0);
    // A destroyed refnum answers mgArgErr and queues nothing, so "first" and "second" stay the
    // only events to be taken below.
    EXPECT_EQ(Post(m_a, refnum, "late"), mgArgErr);
    auto const* const record = static_cast<UserEventFiredD const*>(gEventOracle.GetFrontEventData(queue));
    ASSERT_NE(record, nullptr);
    // The queued event still needs its type after the destroy, because freeing the copied string
    // depends on knowing that it is a string.
    ASSERT_NE(record->m_typeRec, nullptr);
    EXPECT_EQ(record->m_typeRec->type, TDR(TDRString())) << "the type outlives the refnum";
    EXPECT_EQ(LStrText(*static_cast<LStrHandle const*>(record->m_data)), "first");
    gEventOracle.DecrementHandlers(queue);
    EXPECT_EQ(TakeText(queue), "second");
    EXPECT_EQ(gEventOracle.QueueLength(queue), 0);
    EXPECT_EQ(live.Live(), 0) << "both copies went with their events";
}

// A live refnum used from the wrong context gives its own error, kUserEventCtxtErr, and not the
// mgArgErr of a dead one. The refusal must leave both the user event and its registered queue as
// they were.
TEST_F(UserEventsTest, AnotherContextGets1500AndTheRefnumStaysUsable) {
    MagicCookie_t const refnum = Create(m_a);
    int32_t const queue = QueueFor(refnum);
    EXPECT_EQ(Destroy(m_b, refnum), kUserEventCtxtErr);
    EXPECT_EQ(Post(m_b, refnum, "from B"), kUserEventCtxtErr);
    EXPECT_EQ(gEventOracle.QueueLength(queue), 0);
    EXPECT_EQ(IsUserEventRefnumOf(refnum, kContextA), 1);
    EXPECT_EQ(IsUserEventRefnumOf(refnum, kContextB), 0);
    {
        // External code's post checks no context.
        LStrHolder const held = HeldLStr("external");
        LStrHandle h = held.get();
        RunningElement const running(m_b.Top());
        // VI B is the running one here, the same setting in which the compiled post was refused
        // above.
        EXPECT_EQ(PostZBUserEvent(refnum, &h), mgNoErr);
    }
    EXPECT_EQ(Post(m_a, refnum, "from A"), mgNoErr);
    // Events come out in the order posted, and "from B" is missing because its post was refused
    // before anything was queued.
    EXPECT_EQ(TakeText(queue), "external");
    EXPECT_EQ(TakeText(queue), "from A");
    EXPECT_EQ(Destroy(m_a, refnum), mgNoErr);
}

// Three kinds of dead refnum answer alike: one already destroyed, zero, and a number next to a
// real one that was never handed out.
TEST_F(UserEventsTest, DestroyingTwiceAnswersTheJarsError) {
    MagicCookie_t const refnum = Create(m_a);
    ASSERT_EQ(Destroy(m_a, refnum), mgNoErr);
    EXPECT_EQ(Destroy(m_a, refnum), mgArgErr);
    EXPECT_EQ(Destroy(m_a, 0), mgArgErr);
    EXPECT_EQ(Destroy(m_a, refnum + 1), mgArgErr);
    int32_t const value = 1;
    // The refnum was made for strings and the value is an int32, but with the refnum gone the post
    // is refused anyway.
    EXPECT_EQ(PostZBUserEvent(refnum, &value), mgArgErr);
}

TEST_F(UserEventsTest, ExternalCodePostsFromAThreadThatRunsNoVI) {
    MagicCookie_t const refnum = Create(m_a, kIntEntry);
    int32_t const queue = QueueFor(refnum);
    std::vector<MgErr> results;
    // No RunningElement is made in this thread, so no VI, and with it no context, can be found for
    // the posts.
    std::thread external([&] {
        for (int32_t value = 10; value < 15; ++value)
            results.push_back(PostZBUserEvent(refnum, &value));
        int32_t const value = 99;
        // The same refnum and a value of the right type, but this post compares contexts. Without
        // a running VI it answers kUserEventCtxtErr, and 99 never reaches the queue.
        results.push_back(UserEventPost(refnum, m_a.Map(), kIntEntry, &value));
    });
    // The thread writes to results by reference, so it must have ended before the vector is read
    // and the queue emptied.
    external.join();
    EXPECT_EQ(results, (std::vector<MgErr>{0, 0, 0, 0, 0, kUserEventCtxtErr})) << "compiled code's post is a VI's";
    for (int32_t value = 10; value < 15; ++value) {
        EventD const* const record = gEventOracle.GetFrontEventData(queue);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(IntOf(record), value);
        gEventOracle.DecrementHandlers(queue);
    }
    EXPECT_EQ(gEventOracle.QueueLength(queue), 0);
}

// The user event carries a string. Without the type check the int32 5 would be taken for a string
// handle and followed.
TEST_F(UserEventsTest, AValueOfAnotherTypeIsRefused) {
    MagicCookie_t const refnum = Create(m_a);
    int32_t const queue = QueueFor(refnum);
    int32_t const value = 5;
    RunningElement const running(m_a.Top());
    EXPECT_EQ(UserEventPost(refnum, m_a.Map(), kIntEntry, &value), mgArgErr);
    // Entry 99 lies outside the VI's map, so it has no type to compare and gets the same answer as
    // a wrong one.
    EXPECT_EQ(UserEventPost(refnum, m_a.Map(), 99, &value), mgArgErr);
    EXPECT_EQ(gEventOracle.QueueLength(queue), 0);
}

// Zero is the answer for no user event. An index past the map, no map at all and a negative index
// are each turned down before a refnum is made.
TEST_F(UserEventsTest, AnEntryWithoutATypeMakesNoUserEvent) {
    RunningElement const running(m_a.Top());
    EXPECT_EQ(UserEventCreate(m_a.Map(), 99), 0u);
    EXPECT_EQ(UserEventCreate(nullptr, kIntEntry), 0u);
    EXPECT_EQ(UserEventCreate(m_a.Map(), -1), 0u);
}

TEST_F(UserEventsTest, TheCreatingVIsCleanupDestroysTheUserEvent) {
    MagicCookie_t const kept = Create(m_a);
    MagicCookie_t const cleaned = Create(m_a);
    // Creating the user event also registers its cleanup with the VI, which is how one that nobody
    // destroys still goes away.
    EXPECT_EQ(CleanupModeOf(UserEventCleanupProc, kept), kCleanupOutermostDS);
    ASSERT_EQ(Destroy(m_a, kept), mgNoErr);
    // -1 means that no cleanup is registered. One left behind would later run on a refnum that is
    // already dead.
    EXPECT_EQ(CleanupModeOf(UserEventCleanupProc, kept), -1) << "the destroy takes its cleanup away";
    RunCleanupProcsForDS(m_a.DS());
    EXPECT_EQ(IsUserEventRefnumOf(cleaned, kContextA), 0);
    EXPECT_EQ(CleanupModeOf(UserEventCleanupProc, cleaned), -1);
}

TEST_F(UserEventsTest, TheRefnumTestOfCompiledCodeKnowsUserEventsOfItsContext) {
    HookSlotsRestored const restored;
    // The hook takes the context first and wants a bool, while IsUserEventRefnumOf takes the
    // refnum first and answers an int, so the lambda swaps and converts.
    GetRefnumValidityHooks().userEvent.store([](ZBContext* c, uint32_t v) { return IsUserEventRefnumOf(v, c) != 0; });
    MagicCookie_t const refnum = Create(m_a);
    // The data space decides the context: the same live refnum counts as valid for VI A and not
    // for VI B.
    EXPECT_EQ(FPIsARefnumDSP(m_a.DS(), refnum, kUserEventSource, 0), 1);
    EXPECT_EQ(FPIsARefnumDSP(m_b.DS(), refnum, kUserEventSource, 0), 0);
    ASSERT_EQ(Destroy(m_a, refnum), mgNoErr);
    EXPECT_EQ(FPIsARefnumDSP(m_a.DS(), refnum, kUserEventSource, 0), 0);
}

TEST_F(UserEventsTest, TheShutdownFreesTheUserEventsLeft) {
    LiveHandles const live;
    MagicCookie_t const refnum = Create(m_a);
    int32_t const queue = QueueFor(refnum);
    ASSERT_EQ(Post(m_a, refnum, "queued"), mgNoErr);
    // The jars go while an event is still queued, so the event must not depend on them. TearDown
    // disposes of them a second time, which has to do no harm.
    DisposeEventRefnumJars();
    EXPECT_EQ(gUserEventRefJar, nullptr);
    EXPECT_EQ(IsUserEventRefnumOf(refnum, kContextA), 0);
    EXPECT_EQ(TakeText(queue), "queued");
    EXPECT_EQ(live.Live(), 0);
}

// The jars are counted: a retained cookie outlives the jar's own count.
TEST(EventRefnumJarsTest, BothJarsAreCountedAndMadeOnce) {
    // These tests do not use the fixture, so they set up the thread and the jars themselves and
    // dispose of the jars at the end.
    ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
    ASSERT_EQ(InitEventRefnumJars(), mgNoErr);
    MagicCookieJar const jars[] = {gUserEventRefJar, gDynamicEventRegJar};
    // A second init must keep the jars it finds. New ones would orphan the cookies already handed
    // out.
    ASSERT_EQ(InitEventRefnumJars(), mgNoErr);
    EXPECT_EQ(gUserEventRefJar, jars[0]);
    EXPECT_EQ(gDynamicEventRegJar, jars[1]);
    for (MagicCookieJar jar : jars) {
        int word = 0;
        void* info = &word;
        // The jar copies a pointer-sized item from the address given, so it is passed the address
        // of info and not info itself.
        MagicCookie_t const cookie = MCNewCookie(jar, &info);
        uintptr_t first = 0;
        ASSERT_TRUE(MCRetainCookie(jar, cookie, &first));
        EXPECT_EQ(first, reinterpret_cast<uintptr_t>(&word)) << "pointer-sized items";
        // A release answers the count before it drops. The new cookie counts 1 and the retain
        // makes it 2, so the releases answer 2 and then 1, after which the cookie is gone.
        EXPECT_EQ(MCReleaseCookie(jar, cookie), 2);
        EXPECT_EQ(MCReleaseCookie(jar, cookie), 1);
        EXPECT_FALSE(MCIsACookie(jar, cookie));
    }
    DisposeEventRefnumJars();
    EXPECT_EQ(gUserEventRefJar, nullptr);
    EXPECT_EQ(gDynamicEventRegJar, nullptr);
}

TEST(EventRefnumJarsTest, AJarThatCannotBeMadeAnswers2AndTheNextInitMakesIt) {
    ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
    MemInjectAllocFailures(1);
    MgErr const first = InitEventRefnumJars();
    // Switched off before the second init, which needs its allocations to succeed.
    MemInjectAllocFailures(0);
    EXPECT_EQ(first, mFullErr);
    // Which of the two jars fails is left open; it is enough that one is missing after the error.
    EXPECT_TRUE(!gUserEventRefJar || !gDynamicEventRegJar);
    EXPECT_EQ(InitEventRefnumJars(), mgNoErr);
    EXPECT_NE(gUserEventRefJar, nullptr);
    EXPECT_NE(gDynamicEventRegJar, nullptr);
    DisposeEventRefnumJars();
}

TEST(UserEventSlotsTest, TheInstallFillsTheSlotsTheStepsAndTheRefnumTest) {
    HookSlotsRestored const restored;
    // The install also changes these three tables, so they are copied first and put back by hand
    // at the end.
    StartupStepHooks const steps = GetStartupStepHooks();
    TDServices const td = GetTDServices();
    ObjMgrServices const om = GetObjMgrServices();
    ASSERT_EQ(InstallEventServices(), mgNoErr);
    EXPECT_EQ(GenCallbackSlotRoutine(762), reinterpret_cast<uintptr_t>(&UserEventCreate));
    EXPECT_EQ(GenCallbackSlotRoutine(763), reinterpret_cast<uintptr_t>(&UserEventDestroy));
    EXPECT_EQ(GenCallbackSlotRoutine(764), reinterpret_cast<uintptr_t>(&UserEventPost));
    EXPECT_EQ(GetStartupStepHooks().initEventRefnumJars, &InitEventRefnumJars);
    EXPECT_EQ(GetStartupStepHooks().disposeEventRefnumJars, &DisposeEventRefnumJars);
    // Checks merely that a hook is set; what the refnum test answers is checked with a hook of the
    // test's own above.
    EXPECT_NE(GetRefnumValidityHooks().userEvent.load(), nullptr);
    GetStartupStepHooks() = steps;
    GetTDServices() = td;
    GetObjMgrServices() = om;
}

}  // namespace ZB_FILE_LOCAL
