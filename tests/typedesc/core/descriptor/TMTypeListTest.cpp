/*
 * Checks a growable list of descriptor pointers in which a slot may be empty. Appending adds a
 * slot at the end, while AddType first fills the empty slot with the highest index; the count or
 * position they hand back is the slot's index plus 1. SetType and ClearType take such positions
 * from 1, but GetType and FindLastEmptySlot count from 0. A filled slot holds a reference to its
 * descriptor until the slot is released.
 */
#include <gtest/gtest.h>

#include "support/CapturedReports.h"
#include "typedesc/core/descriptor/TMTypeList.h"
#include "typedesc/support/FlatTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// The descriptor is interned, so the tests can compare slots with it by pointer.
TDImpPtr I32Imp() {
    return FromFlat(I32()).GetTDImpPtr();
}

TDImpPtr BoolImp() {
    return FromFlat(Bool()).GetTDImpPtr();
}

TEST(TMTypeListTest, GrowsByAtLeast100AndDoubles) {
    TMTypeList list;
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetCapacity(), 100);
    TDImpPtr const a = I32Imp();
    int32_t count = 0;
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(list.AppendType(a, &count), mgNoErr);
    EXPECT_EQ(count, 100);
    EXPECT_EQ(list.GetCapacity(), 100);
    list.AppendType(a, &count);
    EXPECT_EQ(count, 101);
    EXPECT_EQ(list.GetCapacity(), 200);
    // Empty pointers take up slots like any others: these 100 bring the count to 201, past the
    // capacity of 200, which doubles.
    for (int i = 101; i < 201; ++i)
        list.AppendType(TDImpPtr());
    EXPECT_EQ(list.GetCount(), 201);
    EXPECT_EQ(list.GetCapacity(), 400);
}

// Growing by a fixed step copied the whole list every 100 appends, so a long
// read type list cost the square of its length.
TEST(TMTypeListTest, ALongRunOfAppendsGrowsTheListFewTimes) {
    TMTypeList list;
    TDImpPtr const a = I32Imp();
    int grows = 0;
    int32_t capacity = list.GetCapacity();
    for (int i = 0; i < 100000; ++i) {
        ASSERT_TRUE(list.AppendTypeSlot(a, nullptr));
        if (list.GetCapacity() != capacity) {
            capacity = list.GetCapacity();
            ++grows;
        }
    }
    // Ten doublings take 100 slots to 102400, enough for the 100000 appends.
    EXPECT_LE(grows, 11);
}

TEST(TMTypeListTest, AddTypeFillsTheHighestEmptySlot) {
    TDImpPtr const a = I32Imp();
    TDImpPtr const b = BoolImp();
    TMTypeList list;
    for (int i = 0; i < 6; ++i)
        list.AppendType(i == 2 || i == 5 ? TDImpPtr() : a);
    EXPECT_EQ(list.FindLastEmptySlot(), 5);
    int32_t position = 0;
    ASSERT_EQ(list.AddType(b, &position), mgNoErr);
    // Index 5 is position 6. The next call fills index 2, position 3, and with no gap left the
    // third one appends a seventh slot.
    EXPECT_EQ(position, 6);
    EXPECT_EQ(list.GetType(5), b);
    ASSERT_EQ(list.AddType(b, &position), mgNoErr);
    EXPECT_EQ(position, 3);
    EXPECT_EQ(list.FindLastEmptySlot(), -1);
    ASSERT_EQ(list.AddType(b, &position), mgNoErr);
    EXPECT_EQ(position, 7);
    EXPECT_EQ(list.GetCount(), 7);
}

TEST(TMTypeListTest, PositionsAreOneBased) {
    TDImpPtr const a = I32Imp();
    TDImpPtr const b = BoolImp();
    TMTypeList list;
    list.AppendType(a);
    list.AppendType(a);
    EXPECT_EQ(list.SetType(0, b), mgArgErr);
    EXPECT_EQ(list.GetType(0), a);
    EXPECT_EQ(list.SetType(3, b), mgArgErr);
    EXPECT_EQ(list.SetType(2, b), mgNoErr);
    EXPECT_EQ(list.GetType(1), b);
    EXPECT_EQ(list.ClearType(1), mgNoErr);
    EXPECT_FALSE(list.GetType(0));
    CapturedReports reports;
    // Reading past the end gives an empty pointer without a report, even for the largest index.
    EXPECT_FALSE(list.GetType(2));
    EXPECT_FALSE(list.GetType(UINT32_MAX));
    EXPECT_EQ(reports.count(), 0u);
}

TEST(TMTypeListTest, AppendTypeSlotHandsBackTheNewSlot) {
    TDImpPtr const a = I32Imp();
    TMTypeList list;
    int32_t count = 0;
    TDImpPtr const& slot = list.AppendTypeSlot(a, &count);
    EXPECT_EQ(slot, a);
    // The addresses match, so the result refers to the stored slot itself and not to a copy.
    EXPECT_EQ(&slot, &list.GetType(0));
    EXPECT_EQ(count, 1);
}

TEST(TMTypeListTest, RemoveAllReleasesTheSlotsAndTheStorage) {
    TDW const priv = Private(I32());
    TDImpPtr const held = priv.GetTDImpPtr();
    TMTypeList list;
    list.AppendType(held);
    uint32_t const before = held->GetRefCount();
    EXPECT_EQ(list.RemoveAll(), mgNoErr);
    EXPECT_EQ(held->GetRefCount(), before - 1);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetCapacity(), 0);
    list.AppendType(held);
    // RemoveAll gives up the storage too, so the next append starts again with 100 slots.
    EXPECT_EQ(list.GetCapacity(), 100);
    EXPECT_EQ(list.Reserve(250), mgNoErr);
    EXPECT_GE(list.GetCapacity(), 250);
}

TEST(TMTypeListTest, ACopySharesTheDescriptors) {
    TDW const priv = Private(I32());
    TDImpPtr const held = priv.GetTDImpPtr();
    TMTypeList list;
    for (int i = 0; i < 150; ++i)
        list.AppendType(held);
    uint32_t const before = held->GetRefCount();
    {
        TMTypeList const copy(list);
        EXPECT_EQ(copy.GetCount(), 150);
        EXPECT_EQ(copy.GetCapacity(), list.GetCapacity());
        EXPECT_EQ(copy.GetType(149), held);
        // The copy takes one reference for each of its 150 slots, though they share one
        // descriptor, and gives them back at the end of the block.
        EXPECT_EQ(held->GetRefCount(), before + 150);
    }
    EXPECT_EQ(held->GetRefCount(), before);
    EXPECT_EQ(list.GetType(0), held);
}

TEST(TMTypeListTest, UniqueIndexMap) {
    TDImpPtr const a = I32Imp();
    TDImpPtr const b = BoolImp();
    // An equal private copy of a counts as a.
    TDW const a2 = Private(I32());
    TMTypeList list;
    for (TDImpPtr const& td : {a, b, a2.GetTDImpPtr(), TDImpPtr(), b})
        list.AppendType(td);
    int32_t* map = nullptr;
    // The counter goes in as the first index to hand out and comes back as the next free one: a
    // gets 7, b 8, the equal copy 7 again and the empty slot its own 9, which leaves 10. The map
    // has one entry per slot and is the caller's to dispose of.
    int32_t counter = 7;
    ASSERT_EQ(list.MakeUniqueIndexMap(&map, &counter), mgNoErr);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(std::vector<int32_t>(map, map + 5), (std::vector<int32_t>{7, 8, 7, 9, 8}));
    EXPECT_EQ(counter, 10);
    DSDisposePtr(reinterpret_cast<UPtr>(map));
    EXPECT_EQ(list.MakeUniqueIndexMap(nullptr, &counter), mgArgErr);
    EXPECT_EQ(list.MakeUniqueIndexMap(&map, nullptr), mgArgErr);
}

TEST(TMTypeListTest, TheUniqueMapComparesNamesAndFlags) {
    TMTypeList list;
    list.AppendType(FromFlat(Named(I32(), "x")).GetTDImpPtr());
    list.AppendType(FromFlat(Named(I32(), "y")).GetTDImpPtr());
    list.AppendType(FromFlat(Desc(0x03, {}, kFlatFlagEphemeral)).GetTDImpPtr());
    list.AppendType(FromFlat(I32()).GetTDImpPtr());
    int32_t* map = nullptr;
    int32_t counter = 0;
    ASSERT_EQ(list.MakeUniqueIndexMap(&map, &counter), mgNoErr);
    // A different name or flag is enough for an index of its own, although all four have type code
    // 0x03.
    EXPECT_EQ(std::vector<int32_t>(map, map + 4), (std::vector<int32_t>{0, 1, 2, 3}));
    DSDisposePtr(reinterpret_cast<UPtr>(map));
}

}  // namespace ZB_FILE_LOCAL
