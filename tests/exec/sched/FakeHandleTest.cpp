// Fake handles: allocation at an alignment, resizing in place or by moving,
// and the recognition of a fake handle among other handles.
#include <gtest/gtest.h>

#include <cstring>

#include "exec/sched/FakeHandleRecord.h"
#include "support/MemoryTestSupport.h"
#include "support/TestConfig.h"

namespace ZB_FILE_LOCAL {

// Tests fake handles first as bare records, then through the handle functions. A record owns one
// raw block, larger than asked by the alignment, with data pointing at an aligned place inside it.
// Growth that fits the capacity keeps the block; shrinking or growing further copies the bytes to
// a new one. Its life runs from Init through Allocate and any number of Resize calls to Release.
// The handle functions accept only a handle with the right tag and a record, and turn others away
// unchanged.
class FakeHandleTest : public MemoryTest {};

TEST_F(FakeHandleTest, AllocationFailuresLeaveNothingAllocated) {
    struct Case {
        char const* what;
        int32_t alignment;
        int32_t size;
        MgErr err;
    };
    // An alignment must be a positive power of two, so 12, which is 8 plus 4, is refused like 3.
    // The last case passes the argument checks, but adding the alignment 8 to INT32_MAX leaves the
    // 32-bit range. It must come back as out of memory, not as a small wrapped size.
    Case const cases[] = {
        {"alignment 0", 0, 16, mgArgErr},
        {"alignment 3", 3, 16, mgArgErr},
        {"alignment 12", 12, 16, mgArgErr},
        {"a negative alignment", -8, 16, mgArgErr},
        {"a negative size", 8, -1, mgArgErr},
        {"more than memory holds", 8, INT32_MAX, mFullErr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHandleRecord r;
        r.Init();
        EXPECT_EQ(r.Allocate(c.alignment, c.size), c.err);
        EXPECT_EQ(r.data, nullptr);
        EXPECT_EQ(r.raw, nullptr);
        EXPECT_EQ(r.Size(), 0);
        EXPECT_EQ(r.Alignment(), 0);
        EXPECT_EQ(r.allocSize, 0);
        // The tag comes from Init and outlives a failed allocation, while the block and sizes stay
        // empty.
        EXPECT_EQ(r.tag, kFakeHandleTag);
    }
}

TEST_F(FakeHandleTest, TheBlockIsClearedAlignedAndHeldOnce) {
    for (int32_t const alignment : {1, 2, 8, 64, 4096}) {
        SCOPED_TRACE(alignment);
        FakeHandleRecord r;
        r.Init();
        ASSERT_EQ(r.Allocate(alignment, 100), mgNoErr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(r.data) % static_cast<uintptr_t>(alignment), 0u);
        // The extra bytes leave room to move data up to the next aligned address. For alignment 64
        // that is 164 bytes for the 100 asked, and at least 100 remain after the move.
        EXPECT_EQ(r.allocSize, 100 + alignment);
        EXPECT_GE(r.Capacity(), 100);
        uint8_t zeros[100] = {};
        EXPECT_EQ(std::memcmp(r.data, zeros, sizeof zeros), 0);
        void* const data = r.data;
        // A record that already holds a block refuses another, since overwriting the pointers
        // would lose the first. Block and size stay as they were.
        EXPECT_EQ(r.Allocate(8, 10), mgArgErr);
        EXPECT_EQ(r.data, data);
        EXPECT_EQ(r.Size(), 100);
        // The handle is the address of a pointer to the data, so one dereference gives the block,
        // as with other handles.
        EXPECT_EQ(*reinterpret_cast<void**>(r.Handle()), data);
        r.Release();
        EXPECT_EQ(r.data, nullptr);
    }
}

TEST_F(FakeHandleTest, GrowingWithinTheCapacityKeepsTheBlock) {
    FakeHandleRecord r;
    r.Init();
    ASSERT_EQ(r.Allocate(64, 10), mgNoErr);
    std::memset(r.data, 0x5A, 10);
    void* const data = r.data;
    int32_t const capacity = r.Capacity();
    // The capacity depends on where the raw block happens to start. Above 11, capacity - 1 is more
    // than the 10 bytes in use, so the resize below is real growth.
    ASSERT_GT(capacity, 11);
    EXPECT_EQ(r.Resize(capacity - 1), mgNoErr);
    EXPECT_EQ(r.data, data);
    EXPECT_EQ(r.Size(), capacity - 1);
    EXPECT_EQ(static_cast<uint8_t*>(r.data)[9], 0x5A);
    r.Release();
}

TEST_F(FakeHandleTest, ShrinkingAndGrowingPastTheCapacityMoveTheBytes) {
    FakeHandleRecord r;
    r.Init();
    ASSERT_EQ(r.Allocate(16, 64), mgNoErr);
    // The values start at 1, so no copied byte can be mistaken for a cleared one.
    for (int32_t i = 0; i < 64; ++i)
        static_cast<uint8_t*>(r.data)[i] = static_cast<uint8_t>(i + 1);
    void* const before = r.data;
    ASSERT_EQ(r.Resize(32), mgNoErr);
    // Shrinking moves too. The addresses must differ, because the old block still holds the bytes
    // while they are copied.
    EXPECT_NE(r.data, before);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(r.data) % 16, 0u);
    EXPECT_EQ(r.Size(), 32);
    for (int32_t i = 0; i < 32; ++i)
        ASSERT_EQ(static_cast<uint8_t*>(r.data)[i], i + 1) << i;
    int32_t const grown = r.Capacity() + 100;
    ASSERT_EQ(r.Resize(grown), mgNoErr);
    // Byte 31 is the last one kept by the shrink, with value 32. Byte 32 once held 33 but was
    // given up then, so after growing it is 0 like the rest of the new space.
    EXPECT_EQ(static_cast<uint8_t*>(r.data)[31], 32);
    EXPECT_EQ(static_cast<uint8_t*>(r.data)[32], 0);
    EXPECT_EQ(static_cast<uint8_t*>(r.data)[grown - 1], 0);
    r.Release();
}

TEST_F(FakeHandleTest, AFailedMoveKeepsTheOldBlock) {
    FakeHandleRecord r;
    r.Init();
    // Without a block there is nothing to resize; the first one has to come from Allocate.
    EXPECT_EQ(r.Resize(10), mgArgErr);
    ASSERT_EQ(r.Allocate(8, 16), mgNoErr);
    std::memset(r.data, 7, 16);
    void* const data = r.data;
    MemInjectAllocFailures(1);
    // Even a shrink needs a new block, so it can run out of memory. The old block, its size and
    // its bytes must then still be usable.
    EXPECT_EQ(r.Resize(8), mFullErr);
    MemInjectAllocFailures(0);
    EXPECT_EQ(r.data, data);
    EXPECT_EQ(r.Size(), 16);
    EXPECT_EQ(static_cast<uint8_t*>(r.data)[15], 7);
    EXPECT_EQ(r.Resize(-1), mgArgErr);
    r.Release();
}

TEST_F(FakeHandleTest, OnlyFakeHandlesAreTakenByTheHandleFunctions) {
    TestConfig config;
    UHandle const fake = NewFakeHandle(24);
    ASSERT_NE(fake, nullptr);
    // The default alignment is 8, as the next check confirms.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(*fake) % 8, 0u);
    EXPECT_EQ(FakeHandleOf(fake)->Alignment(), 8);
    EXPECT_EQ(FakeHandleSize(fake), 24);
    EXPECT_EQ(SetFakeHandleSize(fake, 40), mgNoErr);
    EXPECT_EQ(FakeHandleSize(fake), 40);

    UHandle const ordinary = DSNewHClr(64);
    ASSERT_NE(ordinary, nullptr);
    // An ordinary handle is recognised as not fake. The size query gives 0, the changing calls
    // give mgArgErr, and the handle keeps its 64 bytes.
    EXPECT_EQ(FakeHandleOf(ordinary), nullptr);
    EXPECT_EQ(FakeHandleSize(ordinary), 0);
    EXPECT_EQ(SetFakeHandleSize(ordinary, 8), mgArgErr);
    EXPECT_EQ(DisposeFakeHandle(ordinary), mgArgErr);
    EXPECT_EQ(DSGetHandleSize(ordinary), 64);
    DSDisposeHandle(ordinary);

    // The self pointer is right but the tag is missing, and that alone makes the size 0.
    FakeHandle untagged{};
    untagged.self = &untagged;
    EXPECT_EQ(FakeHandleSize(reinterpret_cast<UHandle>(&untagged)), 0);
    // The reverse case: the tag is right but there is no record to dispose.
    FakeHandle noRecord{};
    noRecord.tag = kFakeHandleTag;
    EXPECT_EQ(DisposeFakeHandle(reinterpret_cast<UHandle>(&noRecord)), mgArgErr);
    EXPECT_EQ(FakeHandleSize(nullptr), 0);

    EXPECT_EQ(DisposeFakeHandle(fake), mgNoErr);
}

TEST_F(FakeHandleTest, TheCacheAlignmentSettingChoosesTheAlignment) {
    TestConfig config;
    struct Case {
        int32_t setting;
        int32_t alignment;
    };
    // A setting of 64 is used as it is, and 0 becomes 1, which means no alignment at all.
    for (Case const c : {Case{64, 64}, Case{0, 1}}) {
        config.SetLong("POWE_CacheAlign", c.setting);
        UHandle const h = NewFakeHandle(3);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(FakeHandleOf(h)->Alignment(), c.alignment);
        EXPECT_EQ(DisposeFakeHandle(h), mgNoErr);
    }
    // 6 is not a power of two, so the allocation is refused and the caller gets null.
    config.SetLong("POWE_CacheAlign", 6);
    EXPECT_EQ(NewFakeHandle(3), nullptr);
}

}  // namespace ZB_FILE_LOCAL
