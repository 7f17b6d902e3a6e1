// VI references: creation, release and marking, native calls through a
// reference and the destroy they defer to the user-interface thread, the
// references a VI counts, and static references in a data space.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "context/app/ThisApp.h"
#include "editor/base/MainEventServices.h"
#include "editor/events/EventPosting.h"
#include "editor/events/InternalMessages.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecVIServices.h"
#include "linker/vihooks/VITestSet.h"
#include "manager/app/EventQueue.h"
#include "server/vis/VIServerStart.h"
#include "server/vis/VisTestSupport.h"
#include "support/ProcessZone.h"
#include "support/VITestSupport.h"
#include "typedesc/core/dstm/DSTM.h"
#include "vi/VIExecServices.h"

namespace ZB_FILE_LOCAL {

// Drives a VI's reference records from creation to destruction, on the user-interface thread and
// on execution threads. SetUp builds one VI with a data space and an owning application, Open and
// OpenForCalls make references to it, and DeliverDestroys stands in for the main event loop. The
// tests keep the cookie and look the record up with ResolveVIRef: null means destroyed, while a
// record with kViroMarked set has been released but still waits for its destroy. TearDown takes
// everything down in dependency order.
class VIRefTest : public VisTest {
protected:
    void SetUp() override {
        VisTest::SetUp();
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        // Both service tables are copied before the install calls below, and TearDown assigns the
        // copies back, so what is installed here does not stay for the next test.
        m_savedEvents = GetMainEventServices();
        m_savedExec = GetExecVIServices();
        InstallVIExecServices();
        InstallVIServerServices();
        // The owner: an application whose context does not execute remotely.
        m_app = std::make_unique<ThisApp>(nullptr);
        // The name is a Pascal string: a length byte of 4, then four characters. The literal is
        // split because a hex escape swallows the hex digits that follow it: "\x04a" would be the
        // single character 0x4A.
        m_vi = NewTestVI(reinterpret_cast<unsigned char const*>("\x04" "a.vi"), m_chain->context);
        MgErr err = 1;
        m_ds = DataSpace::CreateDefault(&err, m_vi.get(), 8, 1024, &m_map);
        ASSERT_NE(m_ds, nullptr);
        m_vi->SetDataBlock(m_ds);
        // Kept in memory: the tests look at the records, not at purging.
        m_vi->PurgeProtection().store(1);
    }
    void TearDown() override {
        // The references go first because their records point at the data space through targetDS
        // and were made with the application's reference as owner.
        VIReleaseReferencesCore(m_vi.get());
        m_vi->PurgeProtection().store(0);
        // The VI is detached before its data space is freed, so it does not hold a dangling
        // pointer when it is destroyed two lines further on.
        m_vi->SetDataBlock(nullptr);
        DataSpace::Free(m_ds);
        m_vi.reset();
        m_app.reset();
        GetMainEventServices() = m_savedEvents;
        GetExecVIServices() = m_savedExec;
        VisTest::TearDown();
    }

    // Returns null, with a recorded failure, if creation fails. The extra flags are OR-ed in after
    // NewVIRef, so the jar flags it sets survive and creation itself does not see the extra ones.
    VIRef* Open(uint32_t extraFlags = 0) {
        VIRef* ref = nullptr;
        EXPECT_EQ(NewVIRef(m_vi.get(), m_app->SelfRef(), &ref, 0), mgNoErr);
        if (ref)
            ref->flags |= extraFlags;
        return ref;
    }
    // A static reference's options: native calls into the VI's data space.
    VIReference_t OpenForCalls() {
        m_vi->SetExecState(1);
        VIRef* const ref = Open(0x2300);
        VIReference_t cookie = ref ? ref->cookie : 0;
        // The cookie goes by address because a failed reservation can clear it. The last argument
        // is 1 to reserve and 0 to give the reservation back.
        EXPECT_EQ(StatVIRefReserve(nullptr, &cookie, 0, 1), mgNoErr);
        return cookie;
    }
    // Takes the queued internal messages 22 off the queue and hands them to
    // the main event procedure's handler, on this (the user-interface) thread.
    int DeliverDestroys() {
        // Drains the whole queue: events other than the destroy message are taken off too and
        // dropped. The result counts the destroys handled, so 0 means that none was pending.
        int delivered = 0;
        WEvent e;
        while (WGetNextEvent(&e))
            if (e.what == kWEvZBMessage && MsgNumber(e) == kMsgVIRefDestroy) {
                HandleZBMessage(e);
                ++delivered;
            }
        return delivered;
    }

    // The data space is created with this object's address; as a member it outlives the data
    // space, which TearDown frees.
    DSTM m_map;
    std::unique_ptr<ThisApp> m_app;
    std::unique_ptr<VirtualInstrument> m_vi;
    // Owned by the fixture, not by the VI: TearDown detaches it and frees it.
    DataSpace* m_ds = nullptr;
    MainEventServices m_savedEvents;
    ExecVIServices m_savedExec;
};

TEST_F(VIRefTest, ANewReferenceEntersTheJarAndTheVIsList) {
    VIRef* const ref = Open();
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ResolveVIRef(ref->cookie), ref);
    // Compared for equality, not by mask, so a further flag set at creation would fail here.
    EXPECT_EQ(ref->flags, kViroInJar | kViroInJar2);
    EXPECT_EQ(ref->classId, 2);
    EXPECT_EQ(ref->targetDS, m_ds);
    EXPECT_TRUE(IsLocalVIRef(ref->cookie));
    int32_t count = 0;
    EXPECT_TRUE(VIHasReferencesCore(m_vi.get(), &count));
    EXPECT_EQ(count, 1);
    VIRef* none = nullptr;
    // An owner reference of 0 is refused with mFullErr, and no record is handed out.
    EXPECT_EQ(NewVIRef(m_vi.get(), 0, &none, 0), mFullErr);
    EXPECT_EQ(none, nullptr);
}

TEST_F(VIRefTest, ReleaseMarksAndDestroysOnceOnly) {
    VIRef* const ref = Open();
    // Copied first, because the release destroys the record and ref must not be read afterwards.
    const VIReference_t cookie = ref->cookie;
    EXPECT_EQ(VIRefRelease(cookie), mgNoErr);
    // No native call is running and this is the user-interface thread, so the destroy happens
    // inside the release and no message has to be delivered.
    EXPECT_EQ(ResolveVIRef(cookie), nullptr);
    EXPECT_EQ(VIRefRelease(cookie), kViroBadRefErr);
    EXPECT_FALSE(VIHasReferencesCore(m_vi.get(), nullptr));
}

TEST_F(VIRefTest, StaticAndThisVIReferencesAreNotMarked) {
    // For both kinds VIRefRelease reports success but leaves the record unmarked and alive;
    // StatVIRefRelease is what destroys it.
    for (uint32_t flag : {uint32_t{kViroStatic}, uint32_t{kViroIsThis | kViroWeak}}) {
        SCOPED_TRACE(flag);
        VIRef* const ref = Open(flag);
        // The VI keeps the cookie of its own reference, widened to a pointer. StatVIRefRelease has
        // to clear that link, or the VI would go on naming a destroyed record.
        if (flag & kViroIsThis)
            m_vi->SetThisVIRef(reinterpret_cast<void*>(static_cast<uintptr_t>(ref->cookie)));
        EXPECT_EQ(VIRefRelease(ref->cookie), mgNoErr);
        EXPECT_EQ(ResolveVIRef(ref->cookie), ref);
        EXPECT_FALSE(ref->flags & kViroMarked);
        const VIReference_t cookie = ref->cookie;
        EXPECT_EQ(StatVIRefRelease(cookie), mgNoErr);
        EXPECT_EQ(ResolveVIRef(cookie), nullptr);
        EXPECT_EQ(m_vi->GetThisVIRef(), nullptr);
    }
}

TEST_F(VIRefTest, WeakReferencesDoNotCount) {
    Open(kViroWeak | kViroIsThis);
    // Starts at -1 to show that the count is written even when the answer is false. With one weak
    // and one ordinary reference the count below is 1, not 2.
    int32_t count = -1;
    EXPECT_FALSE(VIHasReferencesCore(m_vi.get(), &count));
    EXPECT_EQ(count, 0);
    Open();
    EXPECT_TRUE(VIHasReferencesCore(m_vi.get(), &count));
    EXPECT_EQ(count, 1);
}

TEST_F(VIRefTest, NativeCallsNeedAReservationAndALiveRecord) {
    VIRef* const open = Open();
    DSHeader** ds = nullptr;
    // A live reference without a reservation and an unknown cookie give different errors;
    // finishing a call on an unknown cookie gives a third.
    EXPECT_EQ(VIRefPrepNativeCall(open->cookie, &ds), kViroNotReservedErr);
    EXPECT_EQ(VIRefPrepNativeCall(0x12345u, &ds), kViroBadRefErr);
    EXPECT_EQ(VIRefFinishNativeCall(0x12345u), kViroBadNativeCallErr);
    const VIReference_t reserved = OpenForCalls();
    ASSERT_EQ(VIRefPrepNativeCall(reserved, &ds), mgNoErr);
    ASSERT_NE(ds, nullptr);
    // The call gets a handle, so one dereference yields the header that GetDSFromVIRef returns
    // directly.
    EXPECT_EQ(*ds, m_ds->Header());
    EXPECT_EQ(GetDSFromVIRef(reserved, 1), m_ds->Header());
    EXPECT_EQ(VIRefFinishNativeCall(reserved), mgNoErr);
    // Finishing a call on a reference that was not released posts no destroy.
    EXPECT_EQ(DeliverDestroys(), 0);
}

TEST_F(VIRefTest, AReleaseDuringANativeCallWaitsForItsEndAndTheUserInterfaceThread) {
    const VIReference_t cookie = OpenForCalls();
    DSHeader** ds = nullptr;
    ASSERT_EQ(VIRefPrepNativeCall(cookie, &ds), mgNoErr);
    // The release succeeds at once for the caller, although the running call still needs the
    // record.
    EXPECT_EQ(VIRefRelease(cookie), mgNoErr);
    // Marked, still there; a new call through it is refused.
    ASSERT_NE(ResolveVIRef(cookie), nullptr);
    EXPECT_TRUE(ResolveVIRef(cookie)->flags & kViroMarked);
    EXPECT_EQ(VIRefPrepNativeCall(cookie, &ds), kViroBadRefErr);
    // The call ends on an execution thread: the destroy is posted.
    std::thread exec([cookie] { EXPECT_EQ(VIRefFinishNativeCall(cookie), mgNoErr); });
    exec.join();
    // Joining the thread ensures that the message is already queued. The record still resolves
    // because its destroy runs in the handler, on this thread.
    EXPECT_NE(ResolveVIRef(cookie), nullptr);
    EXPECT_EQ(DeliverDestroys(), 1);
    EXPECT_EQ(ResolveVIRef(cookie), nullptr);
    EXPECT_FALSE(VIHasReferencesCore(m_vi.get(), nullptr));
}

TEST_F(VIRefTest, AReleaseFromAnExecutionThreadLeavesTheListToTheUserInterfaceThread) {
    constexpr int kRefs = 64;
    std::vector<VIReference_t> cookies;
    for (int i = 0; i < kRefs; ++i)
        cookies.push_back(Open()->cookie);
    // Atomic because the release thread sets it while this thread polls it. The cookie list needs
    // no lock: it is complete before the thread starts and is not changed afterwards.
    std::atomic<bool> done{false};
    std::thread exec([&] {
        for (VIReference_t cookie : cookies)
            EXPECT_EQ(VIRefRelease(cookie), mgNoErr);
        done.store(true);
    });
    // The user-interface thread walks the VI's references meanwhile.
    int delivered = 0;
    // Runs on while releases are under way or destroys are outstanding: done with 60 of 64
    // delivered still means another pass. The pass limit turns a lost message into a failed count
    // below instead of an endless loop.
    for (int pass = 0; pass < 100000 && (!done.load() || delivered < kRefs); ++pass) {
        int32_t count = 0;
        VIHasReferencesCore(m_vi.get(), &count);
        EXPECT_LE(count, kRefs);
        delivered += DeliverDestroys();
        if (done.load() && delivered < kRefs)
            std::this_thread::yield();
    }
    exec.join();
    // After the join no more messages can be posted, so this picks up what the loop left. Exactly
    // 64 means none was lost or delivered twice.
    delivered += DeliverDestroys();
    EXPECT_EQ(delivered, kRefs);
    EXPECT_FALSE(VIHasReferencesCore(m_vi.get(), nullptr));
}

// A release posted from an execution thread is still queued when the VI's
// list goes: the list's records go with it, and the queued destroy too, so
// none reaches the VI after it is disposed.
TEST_F(VIRefTest, QueuedDestroysGoWithTheListOfAVIThatIsDisposed) {
    std::unique_ptr<VirtualInstrument> vi =
        NewTestVI(reinterpret_cast<unsigned char const*>("\x04" "b.vi"), m_chain->context);
    VIRef* ref = nullptr;
    ASSERT_EQ(NewVIRef(vi.get(), m_app->SelfRef(), &ref, 0), mgNoErr);
    VIReference_t const cookie = ref->cookie;
    std::thread exec([cookie] { EXPECT_EQ(VIRefRelease(cookie), mgNoErr); });
    exec.join();
    ASSERT_NE(ResolveVIRef(cookie), nullptr);
    VIReleaseReferencesCore(vi.get());
    EXPECT_EQ(ResolveVIRef(cookie), nullptr);
    // The VI is gone before the queue is read, so a destroy left in it would be handled for a
    // disposed VI.
    vi.reset();
    EXPECT_EQ(DeliverDestroys(), 0);
}

TEST_F(VIRefTest, AStaticReservationReservesTheCallDataSpace) {
    const VIReference_t cookie = OpenForCalls();
    EXPECT_EQ(m_ds->Header()->reservationCount, 1);
    EXPECT_TRUE(m_vi->GetVIFlags2() & 0x400);
    // A copy is passed because the call may zero its argument, and the original is needed to look
    // the record up. Giving the reservation back leaves the record alive.
    VIReference_t again = cookie;
    EXPECT_EQ(StatVIRefReserve(nullptr, &again, 0, 0), mgNoErr);
    EXPECT_EQ(ResolveVIRef(cookie)->reservation, 0);
    EXPECT_EQ(m_ds->Header()->reservationCount, 0);
    EXPECT_FALSE(m_vi->GetVIFlags2() & 0x400);
}

TEST_F(VIRefTest, AStaticReservationThatFailsKeepsOrDropsTheReference) {
    m_vi->SetExecState(1);
    m_vi->SetVIType(4);
    VIReference_t kept = Open(kViroStatic | 0x2300)->cookie;
    // With options 0 the failure is returned as 1035 and the reference stays, unreserved.
    EXPECT_EQ(StatVIRefReserve(nullptr, &kept, 0, 1), 1035);
    ASSERT_NE(ResolveVIRef(kept), nullptr);
    EXPECT_EQ(ResolveVIRef(kept)->reservation, 0);
    VIReference_t dropped = Open(kViroStatic | 0x2300)->cookie;
    const VIReference_t cookie = dropped;
    // With 0x40000000 the same failure returns mgNoErr, but the record is destroyed and the cookie
    // set to 0. A caller has to test the cookie as well as the result.
    EXPECT_EQ(StatVIRefReserve(nullptr, &dropped, 0x40000000, 1), mgNoErr);
    EXPECT_EQ(dropped, 0u);
    EXPECT_EQ(ResolveVIRef(cookie), nullptr);
    EXPECT_EQ(m_ds->Header()->reservationCount, 0);
}

// The static references open through the common path: the VI is in its
// context's set for the time of the test.
struct InTestSet {
    // Tied to scope, so the VI leaves the set even when a failed ASSERT returns from the test
    // early.
    explicit InTestSet(VirtualInstrument* vi) : vi(vi) { AddToTestSet(vi); }
    ~InTestSet() { RemoveFromTestSet(vi); }
    VirtualInstrument* vi;
};

TEST_F(VIRefTest, StaticReferencesLieInsideTheDataSpace) {
    InTestSet const attached(m_vi.get());
    struct Case {
        int32_t offset;
        uint32_t options;
        MgErr answer;
    };
    // Offsets at or past the end and negative ones are refused. Option 0x40000000 turns the
    // refusal into mgNoErr, and the out cookie is 0 either way.
    const Case cases[] = {
        {375, 0, kViroStatOffsetErr},
        {375, 0x40000000, mgNoErr},
        {m_ds->Size(), 0, kViroStatOffsetErr},
        {-4, 0x40000000, mgNoErr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.offset);
        VIReference_t out = 0xDEAD;
        EXPECT_EQ(GetVIRefForStatVIRef(m_ds->Header(), c.offset, &out, c.options), c.answer);
        EXPECT_EQ(out, 0u);
    }
    // Past the header (its size on this host): a null handle names no VI.
    const int32_t inside = kDataSpaceHeaderSize + 16;
    VIReference_t out = 0xDEAD;
    EXPECT_EQ(GetVIRefForStatVIRef(m_ds->Header(), inside, &out, 0), kViroStatOffsetErr);
    // The handle of the VI's own data space: a static reference, not marked.
    DSHeader** const handle = reinterpret_cast<DSHeader**>(m_ds->Block().Handle());
    // Stores the handle value itself in the slot, by memcpy because the offset need not suit a
    // pointer's alignment.
    std::memcpy(m_ds->Data() + inside, &handle, sizeof handle);
    ASSERT_EQ(GetVIRefForStatVIRef(m_ds->Header(), inside, &out, 0), mgNoErr);
    ASSERT_NE(ResolveVIRef(out), nullptr);
    EXPECT_TRUE(ResolveVIRef(out)->flags & kViroStatic);
    EXPECT_EQ(VIRefRelease(out), mgNoErr);
    EXPECT_NE(ResolveVIRef(out), nullptr);
    EXPECT_EQ(StatVIRefRelease(out), mgNoErr);
    EXPECT_EQ(ResolveVIRef(out), nullptr);
    // Puts the slot back to null before TearDown frees the data space.
    std::memset(m_ds->Data() + inside, 0, sizeof handle);
}

TEST_F(VIRefTest, ARecursiveStaticReferenceToItselfIsRefusedWith1042) {
    InTestSet const attached(m_vi.get());
    const int32_t inside = kDataSpaceHeaderSize + 16;
    DSHeader** const handle = reinterpret_cast<DSHeader**>(m_ds->Block().Handle());
    // The slot lies in the VI's own data space and names that same data space, so the VI refers to
    // itself.
    std::memcpy(m_ds->Data() + inside, &handle, sizeof handle);
    uint32_t const flags = m_vi->GetVIFlags();
    // The refusal takes both this VI flag and option 0x10000000: without the option, the same slot
    // opens normally further down.
    m_vi->SetVIFlags(flags | 0x20);
    int32_t count = -1;
    VIReference_t out = 0xDEAD;
    EXPECT_EQ(GetVIRefForStatVIRef(m_ds->Header(), inside, &out, 0x10000000), kViroRecursionErr);
    EXPECT_EQ(out, 0u);
    EXPECT_FALSE(VIHasReferencesCore(m_vi.get(), &count)) << "no reference is made";
    // 0x50000000 is 0x40000000 together with 0x10000000. Unlike a bad offset, recursion is still
    // reported as an error.
    EXPECT_EQ(GetVIRefForStatVIRef(m_ds->Header(), inside, &out, 0x50000000), kViroRecursionErr)
        << "keeping open does not hide the recursion";
    ASSERT_EQ(GetVIRefForStatVIRef(m_ds->Header(), inside, &out, 0), mgNoErr) << "no recursion check asked";
    EXPECT_TRUE(ResolveVIRef(out)->flags & kViroStatic);
    EXPECT_EQ(StatVIRefRelease(out), mgNoErr);
    m_vi->SetVIFlags(flags);
    std::memset(m_ds->Data() + inside, 0, sizeof handle);
}

}  // namespace ZB_FILE_LOCAL
