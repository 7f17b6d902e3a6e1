#include "manager/text/HObjList.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/MemoryTestSupport.h"

namespace ZB_FILE_LOCAL {

// Distinct references to store.
int g_objects[8];
void* const a = &g_objects[0];
void* const b = &g_objects[1];
void* const c = &g_objects[2];
void* const d = &g_objects[3];

class HObjListTest : public MemoryTest {
protected:
    void SetUp() override {
        MemoryTest::SetUp();
        m_list = DSNewHClr(kHObjListHeader);
    }
    void TearDown() override {
        DSDisposeHandle(m_list);
        MemoryTest::TearDown();
    }

    std::vector<void*> Entries() {
        void** objs = HObjListEntries(m_list);
        return std::vector<void*>(objs, objs + HObjListData(m_list)->count);
    }
    int32_t Size() { return DSGetHandleSize(m_list); }
    void Fill(std::vector<void*> const& objs) {
        for (void* o : objs)
            ASSERT_EQ(HObjListInsert(m_list, o, 0x7FFFFFFF), mgNoErr);
    }

    UHandle m_list = nullptr;
};

TEST(HObjListLayoutTest, ReferencesArePointerSized) {
    EXPECT_EQ(kHObjListEntry, static_cast<int32_t>(sizeof(void*)));
    EXPECT_EQ(kHObjListHeader, static_cast<int32_t>(sizeof(void*)));  // the count, padded
    EXPECT_EQ(kHObjListStep, 4 * static_cast<int32_t>(sizeof(void*)));
}

TEST_F(HObjListTest, GrowsOneStepAtATime) {
    Fill({a});
    EXPECT_EQ(Size(), kHObjListStep);
    Fill({b, c});
    EXPECT_EQ(Size(), kHObjListStep);  // header and three references fill one step
    Fill({d});
    EXPECT_EQ(Size(), 2 * kHObjListStep);
    EXPECT_EQ(Entries(), (std::vector<void*>{a, b, c, d}));
    EXPECT_EQ(HObjListEntries(m_list)[4], nullptr);  // grown room is zero-filled
}

TEST_F(HObjListTest, AListHoldingOnlyAnInt32CountGrowsToo) {
    UHandle small = DSNewHClr(sizeof(int32_t));
    ASSERT_EQ(HObjListInsert(small, a, 0), mgNoErr);
    EXPECT_EQ(DSGetHandleSize(small), kHObjListStep);
    EXPECT_EQ(HObjListData(small)->count, 1);
    EXPECT_EQ(HObjListEntries(small)[0], a);
    DSDisposeHandle(small);
}

TEST_F(HObjListTest, InsertIndexesAreClamped) {
    Fill({b});
    ASSERT_EQ(HObjListInsert(m_list, a, -5), mgNoErr);
    ASSERT_EQ(HObjListInsert(m_list, d, 1000), mgNoErr);
    ASSERT_EQ(HObjListInsert(m_list, c, 2), mgNoErr);
    EXPECT_EQ(Entries(), (std::vector<void*>{a, b, c, d}));
}

TEST_F(HObjListTest, DeleteIndexesAreClamped) {
    Fill({a, b, c, d});
    EXPECT_EQ(HObjListDelete(m_list, 0x7FFFFFFF), d);
    EXPECT_EQ(HObjListDelete(m_list, -1), a);
    EXPECT_EQ(HObjListDelete(m_list, 50), c);
    EXPECT_EQ(Entries(), (std::vector<void*>{b}));
    EXPECT_EQ(HObjListEntries(m_list)[1], nullptr);  // the old last slot is cleared
    EXPECT_EQ(HObjListDelete(m_list, 0), b);
    EXPECT_EQ(HObjListDelete(m_list, 0), nullptr);
}

TEST_F(HObjListTest, DeleteShrinksOneStepWhenMoreThanAStepIsSpare) {
    Fill({a});
    EXPECT_EQ(HObjListDelete(m_list, 0), a);
    EXPECT_EQ(Size(), kHObjListStep);  // the only entry of a one-step list: no shrink

    Fill({a, b});
    ASSERT_EQ(DSSetHSzClr(m_list, 4 * kHObjListStep), mgNoErr);
    EXPECT_EQ(HObjListDelete(m_list, 0), a);
    EXPECT_EQ(Size(), 3 * kHObjListStep);

    ASSERT_EQ(DSSetHandleSize(m_list, 3 * kHObjListStep - 1), mgNoErr);  // not a multiple of the step
    Fill({c});
    HObjListDelete(m_list, 0);
    EXPECT_EQ(Size(), 2 * kHObjListStep);
    EXPECT_EQ(Entries(), (std::vector<void*>{c}));
}

TEST_F(HObjListTest, SearchFindsTheHighestIndex) {
    Fill({a, b, a});
    EXPECT_EQ(HObjListSearch(m_list, a), 2);
    EXPECT_EQ(HObjListSearch(m_list, b), 1);
    EXPECT_EQ(HObjListSearch(m_list, c), -1);
    EXPECT_EQ(HObjListSearchDelete(m_list, a), 1);
    EXPECT_EQ(Entries(), (std::vector<void*>{a, b}));
    EXPECT_EQ(HObjListSearchDelete(m_list, c), 0);
}

TEST_F(HObjListTest, BringToFront) {
    Fill({a, b, c});
    EXPECT_EQ(HObjListBringToFront(m_list, c), 1);
    EXPECT_EQ(Entries(), (std::vector<void*>{c, a, b}));
    EXPECT_EQ(HObjListBringToFront(m_list, c), 0);
    EXPECT_EQ(m_reports.count(), 0u);
    EXPECT_EQ(HObjListBringToFront(m_list, d), 0);
    EXPECT_EQ(m_reports.last().text, "HObjListBringToFront: object not found!!!");
    EXPECT_EQ(m_reports.last().level, kDPrintf);
    EXPECT_EQ(Entries(), (std::vector<void*>{c, a, b}));
}

TEST_F(HObjListTest, SwapChecksBothPositions) {
    Fill({a, b, c});
    HObjListSwap(m_list, 0, 2);
    EXPECT_EQ(Entries(), (std::vector<void*>{c, b, a}));
    for (auto [i, j] : std::vector<std::pair<int32_t, int32_t>>{{0, 3}, {-1, 1}, {3, 3}}) {
        m_reports.clear();
        HObjListSwap(m_list, i, j);
        EXPECT_EQ(m_reports.last().text, "HObjListSwap: pos out of range") << i << "," << j;
        EXPECT_EQ(m_reports.last().level, kDAbort);
    }
    EXPECT_EQ(Entries(), (std::vector<void*>{c, b, a}));
}

TEST_F(HObjListTest, CompactRemovesNullsAndShrinks) {
    Fill({a, nullptr, b, nullptr});
    EXPECT_EQ(Size(), 2 * kHObjListStep);
    HCompactObjList(m_list);
    EXPECT_EQ(Entries(), (std::vector<void*>{a, b}));
    EXPECT_EQ(Size(), kHObjListStep);
    EXPECT_EQ(HObjListEntries(m_list)[2], nullptr);
}

TEST_F(HObjListTest, FailedGrowthLeavesTheList) {
    Fill({a, b, c});
    MemInjectAllocFailures(1);
    EXPECT_EQ(HObjListInsert(m_list, d, 0), mFullErr);
    MemInjectAllocFailures(0);
    EXPECT_EQ(Entries(), (std::vector<void*>{a, b, c}));
}

TEST_F(HObjListTest, NullListsAreFatalReports) {
    EXPECT_EQ(HObjListInsert(nullptr, a, 0), mgArgErr);
    EXPECT_EQ(HObjListDelete(nullptr, 0), nullptr);
    EXPECT_EQ(HObjListSearch(nullptr, a), -1);
    EXPECT_EQ(HObjListSearchDelete(nullptr, a), 0);
    HCompactObjList(nullptr);
    EXPECT_EQ(m_reports.count(kDAbort), 5u);
    EXPECT_TRUE(m_reports.contains("HObjListInsert"));
    EXPECT_TRUE(m_reports.contains("HCompactObjList"));
}

}  // namespace ZB_FILE_LOCAL
