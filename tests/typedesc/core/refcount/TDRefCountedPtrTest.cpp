/*
 * Checks that holders keep the reference count of an object exact, delete it once when the last
 * one lets go, and tell the allocation tracker about it in the right order. Probe and Shared count
 * their deletions in variables outside themselves, which can still be read when the object is
 * gone. The tracker is reached through the global gTypeTracker, so a test that installs one must
 * leave the global null for the next. The last test runs the same operations on eight threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "manager/diag/FileLoc.h"
#include "manager/memory/AllocTracker.h"
#include "platform/HostRootSandbox.h"
#include "typedesc/core/refcount/TDRefCountedPtr.h"

namespace ZB_FILE_LOCAL {

// Counts its deletions.
class Probe : public TDRefCountedObj {
public:
    explicit Probe(std::atomic<int>* deleted) : m_deleted(deleted) {}
    // The counter belongs to the test and must outlive the object.
    ~Probe() override { m_deleted->fetch_add(1); }

    // Lets one object keep another alive, for the case where a holder moves from parent to child.
    TDRefCountedPtr child;

private:
    std::atomic<int>* m_deleted;
};

// Records what holders tell the tracker.
class RecordingTracker : public AllocTracker {
public:
    // Releases are stored with size 0 and no file, so for them only the item means anything.
    struct Record {
        bool isNew;
        intptr_t item;
        long size;
        std::string file;
    };

    void RecordNewItemLong(intptr_t item, long size, char const* file, long) override {
        // A std::string can't be made from a null pointer, so a null file becomes an empty one.
        records.push_back({true, item, size, file ? file : ""});
    }
    void RecordReleaseItem(intptr_t item) override { records.push_back({false, item, 0, ""}); }

    std::vector<Record> records;
};

// Installs a tracker for the life of the fixture.
class TrackedTest : public ::testing::Test {
protected:
    void SetUp() override { gTypeTracker.store(&tracker); }
    // The tracker is a member of the fixture and dies with it, so the global must let go of it
    // first. Holders local to a test body are gone by now, and their releases have still been
    // recorded.
    void TearDown() override { gTypeTracker.store(nullptr); }

    RecordingTracker tracker;
};

TEST(TDRefCountedPtrTest, NewObjectHasNoCountAndEachHolderAddsOne) {
    std::atomic<int> deleted{0};
    // A new object starts at 0 and belongs to nobody until a first holder takes it.
    auto* p = new Probe(&deleted);
    EXPECT_EQ(p->GetRefCount(), 0u);
    {
        TDRefCountedPtr a(p);
        TDRefCountedPtr b(a);
        TDRefCountedPtr c;
        c = b;
        // One each for a, b and c. When the scope ends the count falls from 3 to 0, and only the
        // last step deletes.
        EXPECT_EQ(p->GetRefCount(), 3u);
    }
    EXPECT_EQ(deleted.load(), 1);
}

TEST(TDRefCountedPtrTest, SelfAssignmentChangesNothing) {
    std::atomic<int> deleted{0};
    TDRefCountedPtr a(new Probe(&deleted));
    TDRefCountedObj* obj = a.GetObj();
    // The count is 1 here, so releasing the old object before noticing that it is also the new one
    // would delete it.
    a.Assign(obj);
    TDRefCountedPtr& alias = a;
    a = alias;
    EXPECT_EQ(obj->GetRefCount(), 1u);
    EXPECT_EQ(deleted.load(), 0);
}

TEST(TDRefCountedPtrTest, NullAssignments) {
    TDRefCountedPtr empty;
    empty.Assign(nullptr);
    EXPECT_FALSE(empty);
    TDRefCountedPtr copy(empty);
    EXPECT_FALSE(copy);

    std::atomic<int> deleted{0};
    TDRefCountedPtr last(new Probe(&deleted));
    // Assigning null drops the only count, which deletes the object at once and not when the
    // holder ends.
    last.Assign(nullptr);
    EXPECT_EQ(deleted.load(), 1);
    EXPECT_FALSE(last);
}

TEST(TDRefCountedPtrTest, ObjectReachableOnlyThroughTheOldOneSurvives) {
    std::atomic<int> parentDeleted{0};
    std::atomic<int> childDeleted{0};
    auto* parent = new Probe(&parentDeleted);
    auto* child = new Probe(&childDeleted);
    parent->child.Assign(child);
    TDRefCountedPtr holder(parent);
    ASSERT_EQ(child->GetRefCount(), 1u);

    // The holder is given the element of the object it holds.
    holder.Assign(parent->child.GetObj());
    EXPECT_EQ(parentDeleted.load(), 1);
    EXPECT_EQ(childDeleted.load(), 0);
    EXPECT_EQ(holder.GetObj(), child);
    EXPECT_EQ(child->GetRefCount(), 1u);
    holder.Assign(nullptr);
    EXPECT_EQ(childDeleted.load(), 1);
}

TEST(TDRefCountedPtrTest, TypedHoldersShareTheLayoutAndCounts) {
    // A typed holder adds no data of its own, so it stays as small as a plain pointer.
    static_assert(sizeof(TDImpPtr) == sizeof(void*));
    static_assert(sizeof(TDNameImpPtr) == sizeof(void*));
    std::atomic<int> deleted{0};
    using ProbePtr = TDTypedPtr<Probe>;
    ProbePtr a(new Probe(&deleted));
    ProbePtr b = a;
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a->GetRefCount(), 2u);
    EXPECT_TRUE(a == b);
    // Gives back the count of b alone; a still holds the object.
    b = nullptr;
    EXPECT_EQ(a->GetRefCount(), 1u);
    EXPECT_TRUE(b == nullptr);
}

TEST_F(TrackedTest, CopyAndDestructionAreRecordedByHolderAddress) {
    std::atomic<int> deleted{0};
    auto* p = new Probe(&deleted);
    TDRefCountedPtr first(p);
    // Forgets what the first holder recorded, so that the indexes below start at 0.
    tracker.records.clear();
    intptr_t key = 0;
    {
        TDRefCountedPtr copy(first);
        // Records are keyed by the address of the holder, not of the object, which tells two
        // holders of one object apart. It is kept here because the copy is gone when the release
        // is checked.
        key = reinterpret_cast<intptr_t>(&copy);
        ASSERT_EQ(tracker.records.size(), 1u);
        EXPECT_TRUE(tracker.records[0].isNew);
        EXPECT_EQ(tracker.records[0].item, key);
        EXPECT_EQ(tracker.records[0].size, 0);
        EXPECT_EQ(tracker.records[0].file, "typedesc/TDRefCountedPtr");
    }
    ASSERT_EQ(tracker.records.size(), 2u);
    EXPECT_FALSE(tracker.records[1].isNew);
    EXPECT_EQ(tracker.records[1].item, key);
}

TEST_F(TrackedTest, ReassignmentRecordsTheReleaseBeforeTheNewItem) {
    std::atomic<int> deleted{0};
    TDRefCountedPtr a(new Probe(&deleted));
    TDRefCountedPtr b(new Probe(&deleted));
    tracker.records.clear();
    // Both records carry the address of a. If the new item came first, the release after it would
    // name the same address and cancel the record just made.
    a = b;
    ASSERT_EQ(tracker.records.size(), 2u);
    EXPECT_FALSE(tracker.records[0].isNew);
    EXPECT_TRUE(tracker.records[1].isNew);
    EXPECT_EQ(tracker.records[0].item, reinterpret_cast<intptr_t>(&a));
    EXPECT_EQ(tracker.records[1].item, reinterpret_cast<intptr_t>(&a));
    // Both objects share one counter, so 1 means that the old object of a died and the one held by
    // b did not.
    EXPECT_EQ(deleted.load(), 1);
}

TEST_F(TrackedTest, TakingOverAHolderMovesItsCountAndItsRecord) {
    std::atomic<int> deleted{0};
    auto* p = new Probe(&deleted);
    TDRefCountedPtr keep(p);
    TDRefCountedPtr from(p);
    tracker.records.clear();
    {
        TDRefCountedPtr to;
        // The count moves along with the pointer: it stays 2, for keep and to, with no rise and
        // fall between them to be recorded. The tracker still hears of a release and a new item,
        // because the address of the holder has changed.
        to.TakeFrom(from);
        EXPECT_EQ(to.GetObj(), p);
        EXPECT_FALSE(from);
        EXPECT_EQ(p->GetRefCount(), 2u);
        ASSERT_EQ(tracker.records.size(), 2u);
        EXPECT_FALSE(tracker.records[0].isNew);
        EXPECT_EQ(tracker.records[0].item, reinterpret_cast<intptr_t>(&from));
        EXPECT_TRUE(tracker.records[1].isNew);
        EXPECT_EQ(tracker.records[1].item, reinterpret_cast<intptr_t>(&to));
        // From an empty holder, or from itself, nothing changes.
        to.TakeFrom(from);
        to.TakeFrom(to);
        EXPECT_EQ(to.GetObj(), p);
        EXPECT_EQ(tracker.records.size(), 2u);
    }
    // Only keep is left; the emptied holder gives nothing back when it ends.
    EXPECT_EQ(p->GetRefCount(), 1u);
    keep = TDRefCountedPtr();
    EXPECT_EQ(deleted.load(), 1);
}

TEST_F(TrackedTest, SelfAssignmentAndNullCopiesTellTheTrackerNothing) {
    std::atomic<int> deleted{0};
    TDRefCountedPtr a(new Probe(&deleted));
    tracker.records.clear();
    // No count changes hands in any of these steps, so a record of one would leave the tracker out
    // of balance.
    a.Assign(a.GetObj());
    TDRefCountedPtr empty;
    TDRefCountedPtr copy(empty);
    copy.Assign(nullptr);
    EXPECT_TRUE(tracker.records.empty());
}

TEST(TDRefCountedPtrTest, InitTypeLeakTrackingLeavesTrackingOff) {
    InitTypeLeakTracking();
    // This relies on the tests before it having left the global null.
    EXPECT_EQ(gTypeTracker.load(), nullptr);
    DumpTypeLeaks();  // no tracker: nothing
    EXPECT_EQ(gTypeTracker.load(), nullptr);
}

TEST(TDRefCountedPtrTest, DumpTypeLeaksWritesOneReportAndDropsTheTracker) {
    namespace fs = std::filesystem;
    HostRootSandbox const sandbox;
    AllocTracker* tracker = NewAllocTracker();
    ASSERT_NE(tracker, nullptr);
    std::atomic<int> deleted{0};
    auto* leaked = new Probe(&deleted);
    gTypeTracker.store(tracker);
    // Made after the tracker is installed, so that its item is recorded, and still alive at the
    // dump, so that it counts as unreleased.
    TDRefCountedPtr unreleased(leaked);
    DumpTypeLeaks();
    // The dump takes the tracker out of use, so the holder's own release at the end of the test
    // goes unrecorded.
    EXPECT_EQ(gTypeTracker.load(), nullptr);
    fs::path const report = sandbox.Host(std::string(kLogFolderPath) + "/zbtypeleaks.txt");
    EXPECT_TRUE(fs::exists(report));
    // Removed so that a second dump, now without a tracker, can be seen to write nothing.
    fs::remove(report);
    DumpTypeLeaks();
    EXPECT_FALSE(fs::exists(report));
}

constexpr int kSharedThreads = 8;

// Written by every thread before it lets go; summed by the destructor.
class Shared : public TDRefCountedObj {
public:
    Shared(std::atomic<int>* deleted, int* sum) : m_deleted(deleted), m_sum(sum) {}
    ~Shared() override {
        int sum = 0;
        // Reads the slots without a lock. This is sound only if the last release comes after the
        // writes of all the threads, which is what the sum checks.
        for (int v : slots)
            sum += v;
        *m_sum = sum;
        m_deleted->fetch_add(1);
    }
    // Plain integers, one for each thread, so nothing but the reference count orders the writes
    // before the destructor's reads.
    int slots[kSharedThreads] = {};

private:
    std::atomic<int>* m_deleted;
    int* m_sum;
};

// Threads copy, assign and release holders of one object and then drop
// their last holders together: the object dies exactly once, after every
// thread's last write to it.
TEST(TDRefCountedPtrTest, ConcurrentCopiesAndReleases) {
    constexpr int kThreads = kSharedThreads;
    constexpr int kRounds = 20000;

    std::atomic<int> deleted{0};
    int sum = 0;
    auto* obj = new Shared(&deleted, &sum);
    TDRefCountedPtr shared(obj);
    std::atomic<int> ready{0};
    std::atomic<bool> release{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Copied while shared still holds the object: the main thread keeps it until all the
            // threads are ready.
            TDRefCountedPtr mine(shared);
            for (int i = 0; i < kRounds; ++i) {
                // Each round adds two counts and gives both back, so the count of a thread returns
                // to the one held by mine.
                TDRefCountedPtr a(mine);
                TDRefCountedPtr b;
                b = a;
                a.Assign(nullptr);
                b = TDRefCountedPtr();
            }
            // Written through the raw pointer, which is valid because mine still holds the object.
            obj->slots[t] = t + 1;
            ready.fetch_add(1);
            while (!release.load())
                std::this_thread::yield();
            mine.Assign(nullptr);
        });
    }
    while (ready.load() < kThreads)
        std::this_thread::yield();
    // All the threads now wait with one holder each, so the count stands still: 8 + 1 = 9.
    EXPECT_EQ(obj->GetRefCount(), static_cast<uint32_t>(kThreads + 1));
    // Dropped before the threads are let go, so that the last release, and with it the deletion,
    // happens on one of them.
    shared.Assign(nullptr);
    release.store(true);
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(deleted.load(), 1);
    // 1 + 2 + ... + 8 = 36. A write that the destructor missed would make the sum smaller.
    EXPECT_EQ(sum, kThreads * (kThreads + 1) / 2);
}

}  // namespace ZB_FILE_LOCAL
